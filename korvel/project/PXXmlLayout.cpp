/*
 * Writes a DOM document back in the form of the text it was read from. read() parses that text
 * once into a flat vector of elements that hold offsets into m_text, and learnFormat() then takes
 * the line end, indentation, empty-tag style and attribute orders from it. write() walks the
 * document and the vector side by side: what matches is copied by offset, and children without a
 * match go through writeFresh(). The offsets mean something only against m_text, so the text and
 * the vector must not change after reading.
 */
#include "project/PXXmlLayout.h"

#include "project/PXDomFile.h"
#include "project/PXXmlFile.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QXmlStreamReader>

#include <algorithm>
#include <numeric>

namespace {

// Text as the designer's documents escape it (double quotes too); in an
// attribute value also the value's own quote, line breaks and tabs.
QString escaped(const QString &value, bool attribute, QChar quote = QLatin1Char('"'))
{
    QString result;
    result.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        // Only a value that stands in single quotes needs this: it's becomes it&apos;s between
        // single quotes but stays as it is between double ones.
        case '\'': result += attribute && quote == QLatin1Char('\'') ? QStringLiteral("&apos;") : QStringLiteral("'"); break;
        // A parser turns a raw carriage return into a line feed, and a raw line break or tab in an
        // attribute value into a blank. Written as character references they survive the next
        // read.
        case '\r': result += QLatin1String("&#13;"); break;
        case '\n': result += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
        case '\t': result += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
        default: result += c;
        }
    }
    return result;
}

// The character content of an element: its text and CDATA children.
QString textOf(const QDomElement &element)
{
    // Only direct children count, joined without a separator: a comment between two pieces of text
    // leaves no trace, and the text of nested elements is not included.
    QString text;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection())
            text += child.toCharacterData().data();
    }
    return text;
}

// Keyed by the qualified name, prefix included, as parse() stores the names too. The hash has no
// order, so whoever writes attributes must take their order from elsewhere.
QHash<QString, QString> attributesOf(const QDomElement &element)
{
    QHash<QString, QString> attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    return attributes;
}

// What tells an element apart from its siblings of the same tag: its name, or
// else all its attributes and, without child elements, its text.
template <typename Attributes>
QString identityOf(const QString &tag, const Attributes &attributes, bool leaf, const QString &text)
{
    // For a tag f with p="1" and k="2" this gives the lines f, k=2, p=1. Sorting makes the order
    // of the attributes irrelevant, and a name attribute anywhere in the list drops the parts
    // gathered before it.
    QStringList parts;
    for (const auto &attribute : attributes) {
        if (attribute.first == QLatin1String("name"))
            return tag + QStringLiteral("\nname=") + attribute.second;
        parts << attribute.first + QLatin1Char('=') + attribute.second;
    }
    parts.sort();
    if (leaf)
        parts << QStringLiteral("text=") + text;
    return tag + QLatin1Char('\n') + parts.join(QLatin1Char('\n'));
}

// Must build the same string as the overload above does for the parsed elements, since
// matchChildren() compares the two. The early return only saves collecting attributes and text
// that a named element does not use.
QString identityOf(const QDomElement &element)
{
    const QString tag = element.tagName();
    if (element.hasAttribute(QStringLiteral("name")))
        return tag + QStringLiteral("\nname=") + element.attribute(QStringLiteral("name"));
    QVector<QPair<QString, QString>> attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.append({map.item(i).nodeName(), map.item(i).nodeValue()});
    return identityOf(tag, attributes, element.firstChildElement().isNull(), textOf(element));
}

// Exactly the four white space characters of XML. QChar::isSpace() would accept more, such as the
// no-break space, which does not separate anything in a tag.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

PXXmlLayout::PXXmlLayout(const QString &text)
    : m_text(text)
{
}

std::unique_ptr<PXXmlLayout> PXXmlLayout::read(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Text of another encoding, or bytes that are no UTF-8, would not come back.
    if (text.toUtf8() != bytes)
        return nullptr;
    std::unique_ptr<PXXmlLayout> layout(new PXXmlLayout(text));
    if (!layout->parse())
        return nullptr;
    // Needs the elements that parse() has filled in, so it cannot run earlier.
    layout->learnFormat();
    return layout;
}

// Fills m_elements in document order, each parent before its children, and records the places of
// the tags as offsets into m_text. False for XML that is not well-formed and for files whose text
// the offsets could not describe.
bool PXXmlLayout::parse()
{
    QXmlStreamReader reader(m_text);
    // The chain of elements not yet closed, innermost last. It holds indexes and not pointers,
    // because appending to m_elements can move the elements.
    QVector<int> open;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The reader stands just after the token it returned, so this is the end of a tag; its
        // beginning is found by searching backwards.
        const int offset = int(reader.characterOffset());
        if (token == QXmlStreamReader::StartDocument) {
            // Without a declared encoding XML of this kind is UTF-8. Another name would contradict
            // the output, as the declaration is copied from the file and write() encodes in UTF-8.
            const QString encoding = reader.documentEncoding().toString().toUpper();
            if (!encoding.isEmpty() && encoding != QLatin1String("UTF-8") && encoding != QLatin1String("UTF8"))
                return false;
        } else if (token == QXmlStreamReader::DTD && !reader.entityDeclarations().isEmpty()) {
            // Text that entities put in place lies nowhere in the file's text.
            return false;
        } else if (token == QXmlStreamReader::StartElement) {
            Element element;
            element.tag = reader.qualifiedName().toString();
            // A start tag holds no '<' but its first: attribute values cannot.
            element.start = m_text.lastIndexOf(QLatin1Char('<'), offset - 1);
            element.startEnd = offset;
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                element.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            const int index = m_elements.size();
            if (open.isEmpty())
                m_root = index;
            else
                m_elements[open.last()].children.append(index);
            m_elements.append(element);
            open.append(index);
        } else if (token == QXmlStreamReader::EndElement) {
            Element &element = m_elements[open.takeLast()];
            // An empty-element tag yields a start and an end token at the same offset. For <a/> at
            // 0 both come at 4; for <a></a> the start tag ends at 3 and the end token comes at 7.
            element.selfClosing = offset == element.startEnd
                && m_text.midRef(element.start, element.startEnd - element.start).endsWith(QLatin1String("/>"));
            element.endStart = element.selfClosing ? offset : m_text.lastIndexOf(QLatin1Char('<'), offset - 1);
            element.end = offset;
        } else if (token == QXmlStreamReader::Characters && !open.isEmpty()) {
            // Text can arrive in several pieces, split by comments or CDATA sections, so it is
            // appended. Outside the root no element is open and the white space there is left out.
            m_elements[open.last()].text += reader.text();
        }
    }
    // Only now are the children and the text of each element complete, and the identity of an
    // element without a name depends on both.
    for (Element &element : m_elements)
        element.identity = identityOf(element.tag, element.attributes, element.children.isEmpty(), element.text);
    return !reader.hasError() && m_root >= 0;
}

// Takes the file's habits from the first place that shows each of them; what the file does not
// show keeps the defaults of the members.
void PXXmlLayout::learnFormat()
{
    if (m_text.contains(QLatin1String("\r\n")))
        m_newline = QStringLiteral("\r\n");
    bool unitFound = false;
    bool emptyTagFound = false;
    for (const Element &element : qAsConst(m_elements)) {
        if (!emptyTagFound && element.selfClosing) {
            emptyTagFound = true;
            // The tag ends in "/>", so the character three before startEnd is the one ahead of the
            // slash: for <a /> at 0, startEnd is 5 and index 2 is the blank.
            if (isBlank(m_text.at(element.startEnd - 3)))
                m_emptyTagEnd = QStringLiteral(" />");
        }
        if (!m_attributeOrders.contains(element.tag)) {
            QStringList names;
            for (const auto &attribute : element.attributes)
                names << attribute.first;
            m_attributeOrders.insert(element.tag, names);
        }
        // The first parent whose first child is indented deeper sets the unit: 2 blanks outside
        // and 6 inside give 4. A child on its parent's line has the same indent and is passed
        // over, and so is one whose indent does not begin with the parent's, as when tabs and
        // blanks are mixed.
        if (unitFound || element.children.isEmpty())
            continue;
        const QString outer = lineIndent(element.start);
        const QString inner = lineIndent(m_elements.at(element.children.first()).start);
        if (inner.size() > outer.size() && inner.startsWith(outer)) {
            m_indentUnit = inner.mid(outer.size());
            unitFound = true;
        }
    }
}

QString PXXmlLayout::lineIndent(int position) const
{
    // Without a line feed before the position the search gives -1, and the line starts at 0. For
    // an element in the middle of a line the result is the indent of that line, not the element's
    // column.
    const int lineStart = m_text.lastIndexOf(QLatin1Char('\n'), position - 1) + 1;
    int end = lineStart;
    while (end < position && (m_text.at(end) == QLatin1Char(' ') || m_text.at(end) == QLatin1Char('\t')))
        ++end;
    return m_text.mid(lineStart, end - lineStart);
}

// Where new children go: level with the first child the file has, or one unit deeper than the
// parent's line if it has none.
QString PXXmlLayout::childIndent(const Element &original) const
{
    return original.children.isEmpty() ? lineIndent(original.start) + m_indentUnit
                                       : lineIndent(m_elements.at(original.children.first()).start);
}

// Everything outside the root element, such as the declaration and comments before it, comes from
// the file and not from the document. With a different root tag there is no form to take over, and
// the document is serialized as new.
QByteArray PXXmlLayout::write(const QDomDocument &document) const
{
    const QDomElement root = document.documentElement();
    const Element &original = m_elements.at(m_root);
    if (root.tagName() != original.tag)
        return PXXmlFile::serialize(document);
    QString out = m_text.left(original.start);
    writeElement(out, root, m_root);
    out += m_text.midRef(original.end);
    return out.toUtf8();
}

// Writes the start tag, the content and the end tag in turn, each copied from m_text where it
// still fits. It calls itself through writeChildren(), so the recursion is as deep as the matched
// elements are nested.
void PXXmlLayout::writeElement(QString &out, const QDomElement &element, int originalIndex) const
{
    const Element &original = m_elements.at(originalIndex);
    const QList<QDomElement> children = PXDomFile::childElements(element);
    const QString text = textOf(element);
    // White space beside child elements is only layout: it is dropped here, and writeChildren()
    // puts the file's own gaps in its place.
    if (!children.isEmpty() && !text.trimmed().isEmpty()) {
        // Mixed content is no part of the formats; it is written as new.
        writeFresh(out, element, lineIndent(original.start));
        return;
    }
    QString tag = startTag(element, original);
    const bool tagClosesItself = tag.endsWith(QLatin1String("/>"));
    if (children.isEmpty() && text.isEmpty()) {
        // Empty before and after: copying up to the end keeps <a></a> as it is, with a comment
        // inside it if there is one. For <a/> the range is empty, as the tag is already complete.
        if (original.children.isEmpty() && original.text.isEmpty()) {
            out += tag + m_text.midRef(original.startEnd, original.end - original.startEnd);
        } else {
            // The original had content, so its start tag ends in a plain ">". That and the blanks
            // before it make way for the file's empty-tag ending: <a > becomes <a/>.
            tag.chop(1);
            while (isBlank(tag.back()))
                tag.chop(1);
            out += tag + m_emptyTagEnd;
        }
        return;
    }
    // The element was empty in the file and now has content, so its tag must stay open: <a x="1"
    // /> becomes <a x="1">.
    if (tagClosesItself) {
        tag.chop(2);
        while (!tag.isEmpty() && isBlank(tag.back()))
            tag.chop(1);
        tag += QLatin1Char('>');
    }
    out += tag;
    if (children.isEmpty()) {
        // The raw range is copied, not the decoded text, so that CDATA sections, character
        // references and comments come back as they were.
        if (original.children.isEmpty() && original.text == text)
            out += m_text.midRef(original.startEnd, original.endStart - original.startEnd);
        else
            out += escaped(text, false);
    } else {
        writeChildren(out, children, original);
    }
    // An original that closed itself has no end tag to copy, so one is made.
    if (original.selfClosing)
        out += QStringLiteral("</") + element.tagName() + QLatin1Char('>');
    else
        out += m_text.midRef(original.endStart, original.end - original.endStart);
}

// Each matched child brings along the gap before it, from the end of the original sibling before
// it, or of the start tag, to its own start. With A, B and C in the file and B gone from the
// document, C still brings the text between B and C, and the gap before B goes with B.
void PXXmlLayout::writeChildren(QString &out, const QList<QDomElement> &children, const Element &original) const
{
    const QVector<int> match = matchChildren(children, original);
    const QString indent = childIndent(original);
    for (const int i : outputOrder(children, match)) {
        const int position = match.at(i);
        if (position < 0) {
            out += m_newline + indent;
            writeFresh(out, children.at(i), indent);
            continue;
        }
        const Element &child = m_elements.at(original.children.at(position));
        const int gapStart = position == 0 ? original.startEnd : m_elements.at(original.children.at(position - 1)).end;
        out += m_text.midRef(gapStart, child.start - gapStart);
        writeElement(out, children.at(i), original.children.at(position));
    }
    // An original without children has no closing gap, so the end tag is put on a line of its own
    // at the parent's indent. Otherwise the text after the last original child is copied, even if
    // that child is gone.
    if (original.children.isEmpty()) {
        out += m_newline + lineIndent(original.start);
    } else {
        const int lastEnd = m_elements.at(original.children.last()).end;
        out += m_text.midRef(lastEnd, original.endStart - lastEnd);
    }
}

QVector<int> PXXmlLayout::matchChildren(const QList<QDomElement> &children, const Element &original) const
{
    // With p=1, p=2 and p=3 in the file and p=1, p=9 and p=3 in the document, the first pass
    // matches positions 0 and 2, and p=9 then takes the form of position 1. Each original is used
    // at most once, and a child left at -1 is written as new.
    QVector<int> match(children.size(), -1);
    // First the children that the file holds as they are (by identity), then
    // the changed ones: the n-th unmatched child of a tag takes the form of the
    // n-th unmatched original of that tag.
    QHash<QString, QList<int>> byIdentity;
    QHash<QString, QList<int>> byTag;
    for (int position = 0; position < original.children.size(); ++position)
        byIdentity[m_elements.at(original.children.at(position)).identity].append(position);
    for (int i = 0; i < children.size(); ++i) {
        const auto candidates = byIdentity.find(identityOf(children.at(i)));
        if (candidates != byIdentity.end() && !candidates->isEmpty())
            match[i] = candidates->takeFirst();
    }
    for (const QList<int> &left : qAsConst(byIdentity)) {
        for (const int position : left)
            byTag[m_elements.at(original.children.at(position)).tag].append(position);
    }
    // The hash hands out its lists in no fixed order, so the positions must be sorted before "the
    // n-th unmatched" means anything.
    for (QList<int> &left : byTag)
        std::sort(left.begin(), left.end());
    for (int i = 0; i < children.size(); ++i) {
        QList<int> &candidates = byTag[children.at(i).tagName()];
        if (match.at(i) < 0 && !candidates.isEmpty())
            match[i] = candidates.takeFirst();
    }
    return match;
}

QVector<int> PXXmlLayout::outputOrder(const QList<QDomElement> &children, const QVector<int> &match) const
{
    // Each child stands where its original stood; a new one follows the child of
    // its tag before it (else its sibling before it). The document's order of the
    // children of one tag is kept: where the file's order would break it, the
    // document's order is taken.
    const int count = children.size();
    // If the file has b at 0 and a at 1, and the document has a, a new a, then b, the anchors are
    // 1, 1 and 0, and the output is b, a, new a. A new child with nothing before it gets -1 and
    // comes first.
    QVector<int> anchor(count);
    QHash<QString, int> lastOfTag;
    for (int i = 0; i < count; ++i) {
        const QString tag = children.at(i).tagName();
        if (match.at(i) >= 0)
            anchor[i] = match.at(i);
        else if (lastOfTag.contains(tag))
            anchor[i] = anchor.at(lastOfTag.value(tag));
        else
            anchor[i] = i > 0 ? anchor.at(i - 1) : -1;
        lastOfTag.insert(tag, i);
    }
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // The sort must be stable: a new child shares the anchor of the one it follows and has to stay
    // behind it.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return anchor.at(a) < anchor.at(b); });
    QHash<QString, int> previousOfTag;
    for (const int i : qAsConst(order)) {
        const QString tag = children.at(i).tagName();
        // Two children of one tag swapped in the document have the matches 1 and 0, so the sorted
        // order is 1, 0. Meeting 0 after 1 shows the conflict, and the document's order replaces
        // the sorted one for all the children.
        if (previousOfTag.value(tag, -1) > i) {
            std::iota(order.begin(), order.end(), 0);
            return order;
        }
        previousOfTag.insert(tag, i);
    }
    return order;
}

// Scans the raw start tag without checks for its end, which holds because parse() accepted the
// text as well-formed. For <a x = 'v'> at 0 the span has from 2, valueStart 8 and valueEnd 9.
QVector<PXXmlLayout::AttributeSpan> PXXmlLayout::attributeSpans(const Element &original) const
{
    QVector<AttributeSpan> spans;
    int position = original.start + 1 + original.tag.size();
    for (;;) {
        const int from = position;
        while (isBlank(m_text.at(position)))
            ++position;
        if (m_text.at(position) == QLatin1Char('/') || m_text.at(position) == QLatin1Char('>'))
            return spans;
        AttributeSpan span;
        span.from = from;
        const int nameStart = position;
        while (!isBlank(m_text.at(position)) && m_text.at(position) != QLatin1Char('='))
            ++position;
        span.name = m_text.mid(nameStart, position - nameStart);
        position = m_text.indexOf(QLatin1Char('='), position) + 1;
        while (isBlank(m_text.at(position)))
            ++position;
        span.quote = m_text.at(position);
        span.valueStart = position + 1;
        // A value cannot hold its own quote unescaped, so the next one closes it. A ">" or "/"
        // inside the value is skipped this way and does not end the scan.
        span.valueEnd = m_text.indexOf(span.quote, span.valueStart);
        position = span.valueEnd + 1;
        spans.append(span);
    }
}

QString PXXmlLayout::startTag(const QDomElement &element, const Element &original) const
{
    // Equal counts and every original attribute present with its value mean equal sets, whatever
    // their order, so the raw tag can be returned whole.
    const bool same = element.attributes().count() == original.attributes.size()
        && std::all_of(original.attributes.cbegin(), original.attributes.cend(), [&](const QPair<QString, QString> &had) {
               return element.hasAttribute(had.first) && element.attribute(had.first) == had.second;
           });
    if (same)
        return m_text.mid(original.start, original.startEnd - original.start);
    const QHash<QString, QString> wanted = attributesOf(element);
    QHash<QString, QString> had;
    for (const auto &attribute : original.attributes)
        had.insert(attribute.first, attribute.second);
    // The file's attributes keep their places and their text where their values
    // stay; the others are added at the end.
    const QVector<AttributeSpan> spans = attributeSpans(original);
    // The tail is what follows the last value, blanks included. Adding y="2" to <a x="1" /> thus
    // gives <a x="1" y="2" />.
    const int tail = spans.isEmpty() ? original.start + 1 + original.tag.size() : spans.last().valueEnd + 1;
    QString tag = m_text.mid(original.start, 1 + original.tag.size());
    for (const AttributeSpan &span : spans) {
        // Namespace declarations are no attributes of the document's elements: they stay.
        const bool declaration = span.name == QLatin1String("xmlns") || span.name.startsWith(QLatin1String("xmlns:"));
        if (!declaration && !wanted.contains(span.name))
            continue;
        // This range holds the white space before the name, the name, the equals sign and the
        // opening quote. An attribute that is skipped therefore takes its white space with it, and
        // one on a line of its own keeps that line.
        tag += m_text.midRef(span.from, span.valueStart - span.from);
        const QString value = wanted.value(span.name);
        tag += declaration || had.value(span.name) == value ? m_text.mid(span.valueStart, span.valueEnd - span.valueStart)
                                                            : escaped(value, true, span.quote);
        tag += span.quote;
    }
    for (const QString &name : freshAttributeOrder(element)) {
        if (!had.contains(name))
            tag += QLatin1Char(' ') + name + QStringLiteral("=\"") + escaped(wanted.value(name), true) + QLatin1Char('"');
    }
    return tag + m_text.midRef(tail, original.startEnd - tail);
}

QStringList PXXmlLayout::freshAttributeOrder(const QDomElement &element) const
{
    QStringList names = PXXmlFile::attributeOrder(element);
    const QStringList fileOrder = m_attributeOrders.value(element.tagName());
    // Names the file's first element of this tag does not have share the last rank, and the stable
    // sort leaves them in the order of attributeOrder(). With b, a in the file, the names a, b, c
    // come out as b, a, c.
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int rankA = fileOrder.contains(a) ? fileOrder.indexOf(a) : fileOrder.size();
        const int rankB = fileOrder.contains(b) ? fileOrder.indexOf(b) : fileOrder.size();
        return rankA < rankB;
    });
    return names;
}

// The caller has already written the line break and the indent before the element; the indent
// given here serves the end tag and, one unit deeper, the children.
void PXXmlLayout::writeFresh(QString &out, const QDomElement &element, const QString &indent) const
{
    out += QLatin1Char('<') + element.tagName();
    for (const QString &name : freshAttributeOrder(element))
        out += QLatin1Char(' ') + name + QStringLiteral("=\"") + escaped(element.attribute(name), true) + QLatin1Char('"');
    bool nested = false;
    // A comment counts as nesting too, so that an element holding only a comment is spread over
    // lines and not taken for an empty one.
    for (QDomNode child = element.firstChild(); !child.isNull() && !nested; child = child.nextSibling())
        nested = child.isElement() || child.isComment();
    const QString text = textOf(element);
    if (!nested && text.isEmpty()) {
        out += m_emptyTagEnd;
        return;
    }
    out += QLatin1Char('>');
    if (!nested) {
        out += escaped(text, false);
    } else {
        const QString inner = indent + m_indentUnit;
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isElement()) {
                out += m_newline + inner;
                writeFresh(out, child.toElement(), inner);
            } else if (child.isComment()) {
                out += m_newline + inner + QStringLiteral("<!--") + child.toComment().data() + QStringLiteral("-->");
            } else if (child.isText() || child.isCDATASection()) {
                // Text between nested nodes gets no line break or indent of its own, as that would
                // change the content. CDATA comes out as escaped text.
                out += escaped(child.toCharacterData().data(), false);
            }
        }
        out += m_newline + indent;
    }
    out += QStringLiteral("</") + element.tagName() + QLatin1Char('>');
}
