/*
 * Scans an XML document block by block and hands each start tag, with its attributes, to a
 * handler. parse() works from a committed position: a step scans one piece of text or markup on a
 * copy of it, and the copy is committed only when the step is done. A step that runs out of data
 * returns NeedMore; refill() then drops what is committed and reads on, and the piece is scanned
 * again from its start. An internal entity in content is read by a nested scanner that shares the
 * handler and the entity accounts. fail() ends the scan with a message, line and column.
 */
#include "model/XmlTraceScanner.h"

#include "model/ShownName.h"
#include "model/XmlCharacters.h"
#include "model/XmlDeclaration.h"
#include "model/XmlReference.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstring>

using XmlCharacters::is;

namespace {

// The buffer holds the whole of a small file, and a large one in blocks of 1 MiB.
constexpr qint64 minimumBufferSize = 4096;
constexpr qint64 maximumInitialBufferSize = 1 << 20;
// Entities replaced within entities, at most this deep; and the bytes of replacement
// text read up to a reference, at most this much beyond four times the document before it.
constexpr size_t deepestEntity = 40;
constexpr qint64 expansionAllowance = 1 << 20;

const char* const unexpectedCharacter = "unexpected character";
const char* const unexpectedEnd = "unexpected end of file";
const char* const tagMismatch = "tag mismatch";
const char* const badReference = "invalid entity reference";
const char* const invalidCharacter = "invalid character";
const char* const reservedTarget = "invalid name for processing instruction";

QString latin1(const char* text)
{
    return QString::fromLatin1(text);
}

QString undeclared(std::string_view name)
{
    return QString("undeclared entity '%1'").arg(shownName(QString::fromUtf8(name.data(), int(name.size()))));
}

bool namesXml(std::string_view name)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter, so XML and xMl match too;
    // xml-stylesheet does not, being longer.
    return name.size() == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l';
}

} // namespace

// The document type and what expanding its entities has cost so far; shared by the
// reader of a document and the readers of the entities replaced in its content.
struct XmlTraceScanner::Entities {
    XmlDocumentType documentType;
    // Pushed by enterEntity() and popped by its caller once the replacement text is read; a name
    // that is found here again is a recursion.
    std::vector<std::string> expanding; // the entities being replaced, outermost first
    qint64 expandedBytes = 0;
    qint64 referenceOffset = 0; // where in the document the outermost reference stands
};

// The search starts after the last hit and wraps round, so names asked for in tag order are found
// at the first comparison. With three attributes, next goes 1, 2, 3, and 3 wraps to 0 for the next
// tag, as clear() leaves it alone. An absent name costs a full round, does not move next and
// yields an empty view, which compares equal to an empty value.
std::string_view XmlTraceScanner::Attributes::search(std::string_view name) const
{
    const size_t count = list.size();
    for (size_t i = 0, k = next; i < count; ++i, ++k) {
        if (k >= count)
            k = 0;
        if (sameName(list[k].name, name)) {
            next = k + 1;
            return list[k].value;
        }
    }
    return {};
}

void XmlTraceScanner::Attributes::clear()
{
    list.clear();
    if (!decodedValues.empty())
        decodedValues.clear();
}

// The buffer keeps one byte beyond its data for a terminating zero. The 1 added to the device size
// leaves room for the read that finds the end: for 5000 bytes of UTF-8 the buffer has 5002, 5001
// of them for data, so it need not grow.
XmlTraceScanner::XmlTraceScanner(QIODevice& device)
    : input(device)
    , inEntity(false)
    , ownEntities(new Entities)
    , entities(ownEntities.get())
    , buffer(size_t(qBound<qint64>(minimumBufferSize, device.size() + 1, maximumInitialBufferSize)) + 1, 0)
{
}

// For replacement text, which is UTF-8 already because it comes from the decoded document. The
// outer scanner's Entities must outlive this scanner, which has none of its own.
XmlTraceScanner::XmlTraceScanner(QIODevice& replacement, Entities& entities)
    : input(replacement, XmlInputDecoder::KnownUtf8)
    , inEntity(true)
    , entities(&entities)
    , buffer(size_t(qBound<qint64>(minimumBufferSize, replacement.size() + 1, maximumInitialBufferSize)) + 1, 0)
{
}

XmlTraceScanner::~XmlTraceScanner() = default;

bool XmlTraceScanner::parse(Handler& handler)
{
    this->handler = &handler;
    while (true) {
        if (committed.pos == fill) {
            if (atEnd)
                break;
            // refill() also returns false at the end of the data, which is no failure: atEnd is
            // then set and the loop looks again.
            if (!refill() && readError)
                return false;
            continue;
        }
        // A copy, so that a step which needs more data leaves committed at the start of the piece,
        // its line count included.
        Cursor at = committed;
        const Step step = buffer[at.pos] == '<' ? scanMarkup(at) : scanText(at);
        if (step == Step::Failed)
            return false;
        if (step == Step::Done) {
            committed = at;
            // Buffer index 0 comes back after each shift in refill(), so the index alone cannot
            // tell the start of the document.
            atDocumentStart = false;
            continue;
        }
        // NeedMore: the piece is scanned again with more data or with atEnd set. Once atEnd is set
        // a step must not ask for more, or this loop would not end.
        if (!refill() && readError)
            return false;
    }
    // A replacement text needs no root but must close the elements it opens, as its scanner has
    // its own openElements.
    if (!openElements.empty() || (!rootSeen && !inEntity)) {
        fail(fill, latin1(inEntity ? tagMismatch : unexpectedEnd));
        return false;
    }
    return true;
}

// Character data up to the next markup: white space only outside the root element.
// Stops before a character or reference that the buffer does not hold whole yet.
XmlTraceScanner::Step XmlTraceScanner::scanText(Cursor& at)
{
    const char* const base = buffer.data();
    const char* const end = base + fill;
    const char* p = base + at.pos;
    // A replacement text counts as inside the root, as only a reference there can lead to it.
    const bool outsideRoot = openElements.empty() && !inEntity;
    // Text before the stop is committed, so refill() can drop it and long text needs no larger
    // buffer. Without progress the answer is NeedMore.
    const auto stopAt = [&](const char* q) {
        if (q == base + at.pos)
            return Step::NeedMore;
        at.pos = size_t(q - base);
        return Step::Done;
    };
    while (true) {
        // The zero after the data ends these runs, so they need no check against end.
        if (outsideRoot) {
            while (is(*p, XmlCharacters::SpaceByte) && *p != '\n')
                ++p;
        } else {
            while (is(*p, XmlCharacters::TextByte))
                ++p;
        }
        const char c = *p;
        // The position decides the end, not the zero: a zero byte within the data goes on to the
        // checks below and fails.
        if (c == '<' || p == end)
            return stopAt(p);
        if (c == '\n') {
            passNewline(at, size_t(p - base));
            ++p;
            continue;
        }
        if (outsideRoot)
            return failUnexpected(size_t(p - base));
        if (c == '&') {
            at.pos = size_t(p - base);
            return scanContentReference(at);
        }
        if (c == ']') {
            // Two bytes of the forbidden ]]> may be here and the last in the next block, so wait
            // until three can be seen.
            if (end - p < 3 && !atEnd)
                return stopAt(p);
            if (end - p >= 3 && p[1] == ']' && p[2] == '>')
                return fail(size_t(p - base), latin1(unexpectedCharacter));
            ++p;
            continue;
        }
        quint32 code = 0;
        int length = 0;
        const XmlCharacters::Decoded decoded = XmlCharacters::decodeUtf8(p, end, &code, &length);
        if (decoded == XmlCharacters::Decoded::Incomplete && !atEnd)
            return stopAt(p);
        if (decoded != XmlCharacters::Decoded::Character || !XmlCharacters::isChar(code))
            return failUnexpected(size_t(p - base));
        p += length;
    }
}

// A reference in content at `position`: a character, a predefined entity, or an entity
// of the document type, whose replacement text is read as content in its place.
XmlTraceScanner::Step XmlTraceScanner::scanContentReference(Cursor& at)
{
    const size_t position = at.pos;
    XmlReference reference;
    const std::string_view rest(buffer.data() + position, fill - position);
    switch (XmlReference::read(rest, atEnd, &reference)) {
    case XmlReference::Status::Incomplete: return outOfInput();
    case XmlReference::Status::Malformed: return fail(position, latin1(badReference));
    case XmlReference::Status::Complete: break;
    }
    quint32 character = 0;
    // Predefined names are tried first, so the document type is not asked about lt or amp. A
    // character needs no further work, since text is not passed to the handler.
    if (!reference.isCharacter() && !reference.predefined(&character)) {
        noteReference(position);
        const XmlDocumentType::Entity* entity = entities->documentType.entity(reference.name);
        if (!entity)
            return fail(position, undeclared(reference.name));
        if (entity->kind == XmlDocumentType::Kind::Unparsed)
            return fail(position, QStringLiteral("unparsed entity reference in wrong context"));
        // An entity that is neither unparsed nor internal is passed over without content.
        if (entity->kind == XmlDocumentType::Kind::Internal) {
            const QString refusal = enterEntity(reference.name, qint64(entity->text.size()));
            if (!refusal.isEmpty())
                return fail(position, refusal);
            // No copy is made, so the entity's text must stay in place while inner reads it. It
            // does, as inner refuses a DOCTYPE and so cannot read the document type anew.
            const QByteArray text = QByteArray::fromRawData(entity->text.data(), int(entity->text.size()));
            QBuffer device;
            device.setData(text);
            device.open(QIODevice::ReadOnly);
            XmlTraceScanner inner(device, *entities);
            // Elements from an entity get the line of the outermost reference, because a nested
            // scanner leaves the handler's line alone.
            if (!inEntity)
                handler->line = at.line;
            const bool read = inner.parse(*handler);
            entities->expanding.pop_back();
            // Only the inner message is kept; the place reported is that of the reference, level
            // by level out to the document.
            if (!read)
                return fail(position, inner.message);
        }
    }
    at.pos = position + reference.length;
    return Step::Done;
}

// Notes where in the document a reference to an entity of the document type stands:
// the replacement text allowed grows with the document read, counted the same
// whatever blocks the device hands out.
void XmlTraceScanner::noteReference(size_t position)
{
    if (!inEntity)
        entities->referenceOffset = discarded + qint64(position);
}

// Starts replacing an entity: a refusal when it refers to itself, lies too deep or
// costs too much.
QString XmlTraceScanner::enterEntity(std::string_view name, qint64 replacementSize)
{
    auto& expanding = entities->expanding;
    // A chain such as a, b, a ends here: a is still in expanding when it comes up the second time.
    if (std::find(expanding.begin(), expanding.end(), name) != expanding.end())
        return QStringLiteral("recursive entities");
    // With 40 entities open the next one is refused, which also bounds the nesting of scanners and
    // of appendReplacement().
    if (expanding.size() >= deepestEntity)
        return QStringLiteral("entities nested too deeply");
    entities->expandedBytes += replacementSize;
    // For a reference at byte 1000 the total may reach 1048576 + 4000 = 1052576 bytes.
    if (entities->expandedBytes > expansionAllowance + 4 * entities->referenceOffset)
        return QStringLiteral("entity expansion too large");
    // The one path that pushes: a caller that gets a refusal must not pop.
    expanding.emplace_back(name);
    return QString();
}

XmlTraceScanner::Step XmlTraceScanner::scanMarkup(Cursor& at)
{
    // 9 bytes is the length of the CDATA and DOCTYPE openings, the longest ones, so a single look
    // decides. A short end tag that closes the file thus waits for the read that sets atEnd.
    if (fill - at.pos < 9 && !atEnd)
        return Step::NeedMore;
    const char kind = buffer[at.pos + 1];
    if (kind != '?' && kind != '!' && kind != '/')
        return scanStartTag(at);
    const std::string_view rest(buffer.data() + at.pos, fill - at.pos);
    const auto startsWith = [&rest](std::string_view opening) { return rest.substr(0, opening.size()) == opening; };
    if (startsWith("<?"))
        return scanProcessingInstruction(at);
    if (startsWith("<!--"))
        return scanComment(at);
    if (startsWith("<![CDATA["))
        return scanCharacterData(at);
    if (startsWith("<!DOCTYPE"))
        return scanDocumentType(at);
    if (startsWith("</"))
        return scanEndTag(at);
    return fail(at.pos + 1, latin1(unexpectedCharacter));
}

// Holds the bytes of the name, not a view, since the buffer moves between tags. A name of 12 bytes
// has bytes 0 to 7 in head and 4 to 11 in tail; the overlap spares a loop over single bytes.
XmlTraceScanner::KnownName::KnownName(std::string_view name)
    : size(name.size())
{
    if (size > 16)
        return; // never matched: longer names are read each time
    std::memcpy(&head, name.data(), std::min<size_t>(size, 8));
    if (size > 8)
        std::memcpy(&tail, name.data() + size - 8, 8);
}

bool XmlTraceScanner::KnownName::standsAt(const char* p, const char* end) const
{
    // Eight bytes are loaded at once and p[size] is looked at, so both must lie within the data;
    // near its end the name is read the long way.
    if (size > 16 || end - p < 8 || size_t(end - p) <= size)
        return false;
    quint64 word = 0;
    std::memcpy(&word, p, 8);
    // Keeps the first size bytes in memory on a little-endian machine: 0xFFFF for size 2. Size 8
    // stays out, as a shift by 64 is undefined.
    if (size < 8)
        word &= (quint64(1) << (8 * size)) - 1;
    if (word != head)
        return false;
    if (size > 8) {
        std::memcpy(&word, p + size - 8, 8);
        if (word != tail)
            return false;
    }
    // The name must end here, or event would match the start of events. A byte from 0x80 on may
    // belong to another name character, so that case goes to the full reader.
    return !is(p[size], XmlCharacters::NameByte) && static_cast<unsigned char>(p[size]) < 0x80;
}

// The name at `p`, the index-th of its tag (the element's first): when it repeats the
// name at that place of the last tag, as the names of events do, it is not looked at
// again; otherwise *repeated is cleared.
inline XmlCharacters::NameRead XmlTraceScanner::readTagName(const char* p, size_t index, const char** nameEnd,
                                                            bool* repeated)
{
    const char* end = buffer.data() + fill;
    if (*repeated && index < knownNames.size() && knownNames[index].standsAt(p, end)) {
        *nameEnd = p + knownNames[index].size;
        return XmlCharacters::NameRead::Name;
    }
    *repeated = false;
    return XmlCharacters::readName(p, end, atEnd, nameEnd);
}

XmlTraceScanner::Step XmlTraceScanner::scanStartTag(Cursor& at)
{
    const char* const base = buffer.data();
    const char* const end = base + fill;
    const size_t tagStart = at.pos;
    if (rootSeen && openElements.empty() && !inEntity)
        return fail(tagStart + 1, latin1(unexpectedCharacter));
    const char* p = base + tagStart + 1;
    const char* nameEnd = nullptr;
    bool namesRepeated = true;
    switch (readTagName(p, 0, &nameEnd, &namesRepeated)) {
    case XmlCharacters::NameRead::Incomplete: return outOfInput();
    case XmlCharacters::NameRead::None: return failUnexpected(size_t(p - base));
    case XmlCharacters::NameRead::Name: break;
    }
    const std::string_view name(p, size_t(nameEnd - p));
    p = nameEnd;
    // Names and plain values are views of the buffer, so they last only until the next refill() or
    // the next tag.
    attributes.clear();
    const char* tagEnd = nullptr;
    while (true) {
        const char* spaceStart = p;
        for (; is(*p, XmlCharacters::SpaceByte); ++p) {
            if (*p == '\n')
                passNewline(at, size_t(p - base));
        }
        if (*p == '>') {
            tagEnd = p++;
            break;
        }
        if (*p == '/') {
            if (p + 1 >= end)
                return outOfInput();
            if (p[1] != '>')
                return failUnexpected(size_t(p + 1 - base));
            tagEnd = p;
            p += 2;
            break;
        }
        // Tested before the missing space, as a blank may still come with the next block.
        // Attributes need white space between them: a="1"b="2" fails at b.
        if (p >= end)
            return outOfInput();
        if (p == spaceStart)
            return failUnexpected(size_t(p - base));

        switch (readTagName(p, attributes.list.size() + 1, &nameEnd, &namesRepeated)) {
        case XmlCharacters::NameRead::Incomplete: return outOfInput();
        case XmlCharacters::NameRead::None: return failUnexpected(size_t(p - base));
        case XmlCharacters::NameRead::Name: break;
        }
        const std::string_view attributeName(p, size_t(nameEnd - p));
        p = nameEnd;
        if (*p != '=') { // white space around '=' is rare
            // at is lent to the cursor helpers and may be left anywhere, as its final position is
            // set after the loop.
            at.pos = size_t(p - base);
            const Step step = expectAfterSpace(at, '=');
            if (step != Step::Done)
                return step;
            p = base + at.pos;
        }
        ++p;
        if (is(*p, XmlCharacters::SpaceByte)) {
            at.pos = size_t(p - base);
            skipSpace(at);
            p = base + at.pos;
        }
        if (p >= end)
            return outOfInput();
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return failUnexpected(size_t(p - base));
        const char* valueStart = ++p;
        // False when the value must go through decodeValue(): line feeds, tabs, carriage returns
        // and references are replaced there, while a plain value stays a view of the buffer.
        bool plain = true;
        while (true) {
            while (is(*p, XmlCharacters::ValueByte))
                ++p;
            const char c = *p;
            if (c == quote)
                break;
            if (c == '"' || c == '\'') {
                ++p;
            } else if (c == '\n' || c == '\t' || c == '\r' || c == '&') {
                if (c == '\n')
                    passNewline(at, size_t(p - base));
                plain = false;
                ++p;
            } else if (c == '<') {
                return fail(size_t(p - base), latin1(unexpectedCharacter));
            } else if (p >= end) {
                return outOfInput();
            } else {
                quint32 code = 0;
                int length = 0;
                const XmlCharacters::Decoded decoded = XmlCharacters::decodeUtf8(p, end, &code, &length);
                if (decoded == XmlCharacters::Decoded::Incomplete && !atEnd)
                    return outOfInput();
                if (decoded != XmlCharacters::Decoded::Character || !XmlCharacters::isChar(code))
                    return failUnexpected(size_t(p - base));
                p += length;
            }
        }
        attributes.list.push_back({attributeName, std::string_view(valueStart, size_t(p - valueStart)), plain});
        ++p;
    }
    at.pos = size_t(p - base);
    // With 5 attributes knownNames holds 6 entries, the element's name first, hence the 1 added. A
    // full repeat cannot contain a duplicate, because knownNames takes only names that passed this
    // check.
    const Step checked = checkAttributes(namesRepeated && attributes.list.size() + 1 == knownNames.size());
    if (checked != Step::Done)
        return checked;
    if (!namesRepeated || attributes.list.size() + 1 != knownNames.size()) {
        knownNames.assign(1, KnownName(name));
        for (const auto& attribute : attributes.list)
            knownNames.emplace_back(attribute.name);
    }
    const size_t colon = name.rfind(':');
    // Prefixes are dropped: t:event is handed over as event, while openElements keeps the full
    // name for the end tag.
    const std::string_view localName = colon == std::string_view::npos ? name : name.substr(colon + 1);
    // The line where the tag ends, since at has passed the line feeds within it.
    if (!inEntity)
        handler->line = at.line;
    if (!handler->startElement(localName, attributes)) {
        // fail() sets line and column, so the handler's own stopLine must be applied after it.
        fail(size_t(tagEnd - base), handler->errorString());
        if (handler->stopLine > 0) {
            line = handler->stopLine;
            column = 1;
        }
        return Step::Failed;
    }
    rootSeen = true;
    // An empty element has no end tag to match, so it is not opened.
    if (*tagEnd != '/')
        openElements.emplace_back(name);
    return Step::Done;
}

// Once the whole tag is read: no attribute twice (known when the names repeat the
// last tag's), and the values that need it decoded.
XmlTraceScanner::Step XmlTraceScanner::checkAttributes(bool namesKnownUnique)
{
    if (!namesKnownUnique) {
        if (const Attributes::Attribute* duplicate = firstDuplicate())
            return fail(size_t(duplicate->name.data() - buffer.data()), QStringLiteral("duplicate attribute"));
    }
    for (auto& attribute : attributes.list) {
        size_t errorAt = 0;
        QString error;
        if (!attribute.plain && !decodeValue(attribute, &errorAt, &error))
            return fail(errorAt, error);
    }
    return Step::Done;
}

// The first attribute of the tag whose name an earlier one has; null when none has.
const XmlTraceScanner::Attributes::Attribute* XmlTraceScanner::firstDuplicate() const
{
    const auto& list = attributes.list;
    constexpr size_t fewAttributes = 16;
    // 16 attributes need at most 120 comparisons; longer tags are sorted, so that the cost does
    // not grow with the square.
    if (list.size() <= fewAttributes) {
        for (size_t i = 1; i < list.size(); ++i) {
            for (size_t k = 0; k < i; ++k) {
                if (Attributes::sameName(list[k].name, list[i].name))
                    return &list[i];
            }
        }
        return nullptr;
    }
    std::vector<const Attributes::Attribute*> byName;
    for (const auto& attribute : list)
        byName.push_back(&attribute);
    // Stable, so that equal names keep their order in the tag and the later one comes second.
    std::stable_sort(byName.begin(), byName.end(), [](auto a, auto b) { return a->name < b->name; });
    const Attributes::Attribute* duplicate = nullptr;
    for (size_t i = 1; i < byName.size(); ++i) {
        // Addresses follow the order in the tag. For names a, b, a, b the sort gives a0, a2, b1,
        // b3; a2 and b3 are duplicates, and a2 is the first.
        if (byName[i]->name == byName[i - 1]->name && (!duplicate || byName[i] < duplicate))
            duplicate = byName[i];
    }
    return duplicate;
}

// An attribute value as the document means it: references replaced, each white-space
// character (a CR LF pair counting as one) a blank.
bool XmlTraceScanner::decodeValue(Attributes::Attribute& attribute, size_t* errorAt, QString* error)
{
    // raw keeps viewing the buffer throughout, so that errorAt can be worked out as a buffer
    // index.
    const std::string_view raw = attribute.value;
    std::string decoded;
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c != '&') {
            if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            decoded.push_back(is(c, XmlCharacters::SpaceByte) ? ' ' : c);
            ++i;
            continue;
        }
        *errorAt = size_t(raw.data() + i - buffer.data());
        XmlReference reference;
        // The value is whole, so its end is the end of the text: a reference without its ';' is
        // malformed, not incomplete.
        if (XmlReference::read(raw.substr(i), true, &reference) != XmlReference::Status::Complete) {
            *error = latin1(badReference);
            return false;
        }
        quint32 character = reference.code;
        if (reference.isCharacter() || reference.predefined(&character)) {
            // A character written as a reference is kept as it is: &#10; gives a line feed, not a
            // blank.
            XmlCharacters::appendUtf8(&decoded, character);
        } else {
            noteReference(*errorAt);
            if (!appendReplacement(reference.name, &decoded, error))
                return false;
        }
        i += reference.length;
    }
    attributes.decodedValues.push_back(std::move(decoded));
    // The value now views a string held by decodedValues, which must keep its strings in place
    // while more are added.
    attribute.value = attributes.decodedValues.back();
    return true;
}

// Appends the replacement text of a general entity to an attribute value, the entities
// it refers to replaced in turn.
bool XmlTraceScanner::appendReplacement(std::string_view name, std::string* value, QString* error)
{
    const XmlDocumentType::Entity* entity = entities->documentType.entity(name);
    if (!entity) {
        *error = undeclared(name);
        return false;
    }
    if (entity->kind != XmlDocumentType::Kind::Internal) {
        *error = entity->kind == XmlDocumentType::Kind::Unparsed
            ? QStringLiteral("unparsed entity reference in wrong context")
            : QStringLiteral("external parsed general entity reference not allowed in attribute value");
        return false;
    }
    *error = enterEntity(name, qint64(entity->text.size()));
    if (!error->isEmpty())
        return false;
    const std::string_view text = entity->text;
    bool appended = true;
    for (size_t i = 0; appended && i < text.size();) {
        const char c = text[i];
        if (c == '<') {
            *error = latin1(unexpectedCharacter);
            appended = false;
        } else if (c != '&') {
            value->push_back(is(c, XmlCharacters::SpaceByte) ? ' ' : c);
            ++i;
        } else {
            XmlReference reference;
            quint32 character = 0;
            if (XmlReference::read(text.substr(i), true, &reference) != XmlReference::Status::Complete) {
                *error = latin1(badReference);
                appended = false;
            } else if (reference.isCharacter() || reference.predefined(&character)) {
                XmlCharacters::appendUtf8(value, reference.isCharacter() ? reference.code : character);
            } else {
                // The recursion is bounded by enterEntity(), which refuses a name already open and
                // a depth beyond 40.
                appended = appendReplacement(reference.name, value, error);
            }
            i += reference.length;
        }
    }
    // Reached on each path after a successful enterEntity(), failures included, so pushes and pops
    // match.
    entities->expanding.pop_back();
    return appended;
}

// The name that starts at buffer index `pos`.
XmlTraceScanner::Step XmlTraceScanner::readName(size_t pos, std::string_view* name)
{
    const char* p = buffer.data() + pos;
    const char* end = buffer.data() + fill;
    const char* nameEnd = nullptr;
    switch (XmlCharacters::readName(p, end, atEnd, &nameEnd)) {
    case XmlCharacters::NameRead::Incomplete: return outOfInput();
    case XmlCharacters::NameRead::None: return failUnexpected(pos);
    case XmlCharacters::NameRead::Name: break;
    }
    *name = std::string_view(p, size_t(nameEnd - p));
    return Step::Done;
}

XmlTraceScanner::Step XmlTraceScanner::scanEndTag(Cursor& at)
{
    std::string_view name;
    Step step = readName(at.pos + 2, &name);
    if (step != Step::Done)
        return step;
    at.pos += 2 + name.size();
    step = expectAfterSpace(at, '>');
    if (step != Step::Done)
        return step;
    // Names are compared with their prefixes. In an entity openElements is the nested scanner's
    // own, so an end tag there cannot close an element of the text around it.
    if (openElements.empty() || openElements.back() != name)
        return fail(at.pos, latin1(tagMismatch));
    openElements.pop_back();
    ++at.pos;
    return Step::Done;
}

// <!-- ... -->: no "--" inside.
XmlTraceScanner::Step XmlTraceScanner::scanComment(Cursor& at)
{
    // The search starts after the opening, so its own dashes cannot close the comment.
    const size_t content = at.pos + 4;
    size_t dashes = 0;
    Step step = find(content, "--", &dashes);
    if (step != Step::Done)
        return step;
    if (dashes + 2 >= fill)
        return outOfInput();
    if (buffer[dashes + 2] != '>')
        return fail(dashes, QStringLiteral("error occurred while parsing comment"));
    step = checkCharacters(content, dashes);
    if (step == Step::Done)
        passLines(at, dashes + 3);
    return step;
}

// <?target ...?>; the target "xml" only for the declaration at the very start.
XmlTraceScanner::Step XmlTraceScanner::scanProcessingInstruction(Cursor& at)
{
    const size_t target = at.pos + 2;
    std::string_view name;
    const Step step = readName(target, &name);
    if (step != Step::Done)
        return step;
    if (namesXml(name)) {
        if (name == "xml" && atDocumentStart && at.pos == 0 && !inEntity)
            return scanXmlDeclaration(at);
        return fail(target, latin1(reservedTarget));
    }
    const size_t afterTarget = target + name.size();
    if (afterTarget >= fill)
        return outOfInput();
    if (buffer[afterTarget] != '?' && !is(buffer[afterTarget], XmlCharacters::SpaceByte))
        return failUnexpected(afterTarget);
    return passContent(at, afterTarget, "?>");
}

XmlTraceScanner::Step XmlTraceScanner::scanXmlDeclaration(Cursor& at)
{
    XmlDeclaration declaration;
    switch (XmlDeclaration::read(std::string_view(buffer.data() + at.pos, fill - at.pos), &declaration)) {
    case XmlDeclaration::Status::Incomplete: return outOfInput();
    case XmlDeclaration::Status::Malformed: return fail(at.pos + declaration.errorAt, declaration.error);
    case XmlDeclaration::Status::Complete: break;
    }
    passLines(at, at.pos + declaration.length);
    return Step::Done;
}

// <![CDATA[ ... ]]>, only inside an element.
XmlTraceScanner::Step XmlTraceScanner::scanCharacterData(Cursor& at)
{
    if (openElements.empty() && !inEntity)
        return fail(at.pos + 1, latin1(unexpectedCharacter));
    return passContent(at, at.pos + 9, "]]>");
}

// <!DOCTYPE ...>, once, before the root element.
XmlTraceScanner::Step XmlTraceScanner::scanDocumentType(Cursor& at)
{
    if (rootSeen || inEntity)
        return fail(at.pos + 1, latin1(unexpectedCharacter));
    if (documentTypeSeen)
        return fail(at.pos + 1, QStringLiteral("more than one document type definition"));
    const XmlDocumentType::Result read =
        entities->documentType.read(std::string_view(buffer.data() + at.pos, fill - at.pos));
    switch (read.status) {
    case XmlDocumentType::Status::Incomplete: {
        if (!atEnd)
            return Step::NeedMore;
        const Step step = checkCharacters(at.pos, fill);
        return step == Step::Done ? outOfInput() : step;
    }
    case XmlDocumentType::Status::Malformed: {
        // A character that may not stand there is the better reason.
        const size_t errorAt = at.pos + read.errorAt;
        const Step step = checkCharacters(at.pos, errorAt);
        if (step != Step::Done)
            return step;
        const QString problem = characterProblem(errorAt);
        return fail(errorAt, problem.isEmpty() ? read.error : problem);
    }
    case XmlDocumentType::Status::Complete: break;
    }
    const Step step = checkCharacters(at.pos, at.pos + read.length);
    if (step != Step::Done)
        return step;
    // Set only on success: a try that needed more data must not count as the first declaration.
    documentTypeSeen = true;
    passLines(at, at.pos + read.length);
    return Step::Done;
}

// Every character of [from, to) is one the document may hold.
XmlTraceScanner::Step XmlTraceScanner::checkCharacters(size_t from, size_t to)
{
    XmlCharacters::Problem problem = XmlCharacters::Problem::None;
    const char* invalid = XmlCharacters::findInvalid(buffer.data() + from, buffer.data() + to, &problem);
    if (problem == XmlCharacters::Problem::None)
        return Step::Done;
    return failUnexpected(size_t(invalid - buffer.data()));
}

// Passes the content from `from` up to and with the terminator, its characters checked.
XmlTraceScanner::Step XmlTraceScanner::passContent(Cursor& at, size_t from, std::string_view terminator)
{
    size_t close = 0;
    Step step = find(from, terminator, &close);
    if (step == Step::Done)
        step = checkCharacters(from, close);
    if (step == Step::Done)
        passLines(at, close + terminator.size());
    return step;
}

// Finds the terminator from `from` on: `*found` is where it starts.
XmlTraceScanner::Step XmlTraceScanner::find(size_t from, std::string_view terminator, size_t* found)
{
    // A terminator not found means the piece is not whole. The next try searches from the start
    // again, and refill() enlarges the buffer when it is full.
    const std::string_view rest(buffer.data() + from, fill - from);
    const size_t offset = rest.find(terminator);
    if (offset == std::string_view::npos)
        return outOfInput();
    *found = from + offset;
    return Step::Done;
}

void XmlTraceScanner::skipSpace(Cursor& at)
{
    for (; at.pos < fill && is(buffer[at.pos], XmlCharacters::SpaceByte); ++at.pos) {
        if (buffer[at.pos] == '\n')
            passNewline(at, at.pos);
    }
}

XmlTraceScanner::Step XmlTraceScanner::expectAfterSpace(Cursor& at, char c)
{
    skipSpace(at);
    if (at.pos >= fill)
        return outOfInput();
    if (buffer[at.pos] != c)
        return failUnexpected(at.pos);
    return Step::Done;
}

// Notes the line feed at buffer index `pos`: the next line starts after it.
void XmlTraceScanner::passNewline(Cursor& at, size_t pos)
{
    // Columns count from lineStart; lineCharsBefore stands for the part of a line already dropped
    // from the buffer, and a new line has none.
    ++at.line;
    at.lineStart = pos + 1;
    at.lineCharsBefore = 0;
}

// Moves `at` to buffer index `pos`, counting the lines passed on the way.
void XmlTraceScanner::passLines(Cursor& at, size_t pos)
{
    const char* c = buffer.data() + at.pos;
    const char* end = buffer.data() + pos;
    while ((c = static_cast<const char*>(std::memchr(c, '\n', size_t(end - c))))) {
        passNewline(at, size_t(c - buffer.data()));
        ++c;
    }
    at.pos = pos;
}

bool XmlTraceScanner::refill()
{
    const size_t keep = committed.pos;
    // Must come before the move: the part of the current line about to be dropped is counted now,
    // for the columns of later messages.
    committed.lineCharsBefore +=
        XmlCharacters::utf16Length(buffer.data() + committed.lineStart, buffer.data() + keep);
    committed.lineStart = keep;
    if (keep > 0) {
        std::memmove(buffer.data(), buffer.data() + keep, fill - keep);
        fill -= keep;
        committed.pos = 0;
        committed.lineStart = 0;
    }
    // No room although the used part is gone, so an unfinished piece fills the buffer: 4097 bytes
    // become 8193, which doubles the data part.
    if (fill + 1 == buffer.size())
        buffer.resize((buffer.size() - 1) * 2 + 1);
    // discarded is the offset, in the decoded text, of the byte at index 0, which noteReference()
    // builds on.
    discarded += qint64(keep);
    const qint64 got = input.read(buffer.data() + fill, static_cast<qint64>(buffer.size() - 1 - fill));
    if (got < 0) {
        // An encoding that cannot be read is reported where the document starts.
        readError = true;
        if (input.error().isEmpty())
            message.clear();
        else
            fail(committed.pos, input.error());
        return false;
    }
    // Only an empty read means the end; a short one does not.
    atEnd = got == 0;
    fill += static_cast<size_t>(got);
    buffer[fill] = 0;
    return got > 0;
}

XmlTraceScanner::Step XmlTraceScanner::outOfInput()
{
    return atEnd ? fail(fill, latin1(unexpectedEnd)) : Step::NeedMore;
}

XmlTraceScanner::Step XmlTraceScanner::failUnexpected(size_t pos)
{
    if (pos >= fill)
        return outOfInput();
    quint32 code = 0;
    int length = 0;
    // A character cut off by the end of the block may turn out valid, so there is no verdict yet.
    if (XmlCharacters::decodeUtf8(buffer.data() + pos, buffer.data() + fill, &code, &length)
            == XmlCharacters::Decoded::Incomplete
        && !atEnd)
        return Step::NeedMore;
    const QString problem = characterProblem(pos);
    return fail(pos, problem.isEmpty() ? latin1(unexpectedCharacter) : problem);
}

// Why the character at `pos` may not stand in a document; empty when it may.
QString XmlTraceScanner::characterProblem(size_t pos) const
{
    if (pos >= fill)
        return QString();
    quint32 code = 0;
    int length = 0;
    // An incomplete character counts as invalid here, so failUnexpected() has to ask for more data
    // before it calls this.
    switch (XmlCharacters::decodeUtf8(buffer.data() + pos, buffer.data() + fill, &code, &length)) {
    case XmlCharacters::Decoded::Incomplete:
    case XmlCharacters::Decoded::Invalid: return QString("invalid %1 sequence").arg(input.encodingName());
    case XmlCharacters::Decoded::Character: break;
    }
    return XmlCharacters::isChar(code) ? QString() : latin1(invalidCharacter);
}

// Records the message with the line and column of buffer index `pos`.
XmlTraceScanner::Step XmlTraceScanner::fail(size_t pos, const QString& text)
{
    // Lines are counted anew from committed, because the caller's cursor may have passed pos
    // already or stopped short of it.
    qint64 errorLine = committed.line;
    qint64 charsBefore = committed.lineCharsBefore;
    size_t lineStart = committed.lineStart;
    for (size_t i = committed.pos; i < pos; ++i) {
        if (buffer[i] == '\n') {
            ++errorLine;
            lineStart = i + 1;
            charsBefore = 0;
        }
    }
    // Columns start at 1 and count UTF-16 units. With 10 units dropped earlier and 5 ASCII
    // characters since lineStart, the column is 16.
    const qint64 errorColumn = charsBefore + XmlCharacters::utf16Length(buffer.data() + lineStart, buffer.data() + pos) + 1;
    message = text;
    line = static_cast<int>(std::min<qint64>(errorLine, INT_MAX));
    column = static_cast<int>(std::min<qint64>(errorColumn, INT_MAX));
    return Step::Failed;
}
