/*
 * Reads a document type declaration and keeps the entities that its internal subset declares.
 * XmlDocumentType::read() empties both entity maps and runs an XmlSubsetReader over the text,
 * which moves one offset forward and fills the maps directly. For a parameter entity referred to
 * between declarations it starts a nested reader on the replacement text, sharing the maps and the
 * list of entities being read. A step that fails fills in the result and returns false, and its
 * callers pass that up without reading on.
 */
#include "model/XmlDocumentType.h"

#include "model/ShownName.h"
#include "model/XmlCharacters.h"
#include "model/XmlReference.h"

#include <algorithm>

using XmlCharacters::is;

namespace {

const char* const malformedDeclaration = "error occurred while parsing document type definition";
// Parameter entities may hold declarations that refer to further ones, this deep.
constexpr size_t deepestParameterEntity = 40;

} // namespace

// Reads markup declarations from one text: the document's, or the replacement text of
// a parameter entity referred to between declarations. The first fault stops it.
class XmlSubsetReader
{
public:
    // False for textEnds means that more text may follow, as with the document's own; replacement
    // text is whole and passes true. The text is only viewed, so it must outlive the reader.
    XmlSubsetReader(std::string_view text, bool textEnds, XmlDocumentType& type, std::vector<std::string>& expanding)
        : text(text)
        , textEnds(textEnds)
        , type(type)
        , expanding(expanding)
    {
    }

    XmlDocumentType::Result readDeclaration();
    // Reads declarations up to the end of the text, or up to a ']' when `bracketed`.
    bool readSubset(bool bracketed);

    XmlDocumentType::Result result;

private:
    bool fail(size_t position, const QString& message);
    bool failHere(const char* message) { return fail(at, QString::fromLatin1(message)); }
    bool ranOut();
    bool atEnd() const { return at >= text.size(); }
    bool startsWith(std::string_view word) const { return text.substr(at, word.size()) == word; }
    // The text ends within a start of the word, which more text might complete.
    bool couldStart(std::string_view word) const
    {
        // With more text to come, "<!EL" could start "<!ELEMENT" but not "<!ENTITY", and an empty
        // rest could start any word.
        const std::string_view rest = text.substr(std::min(at, text.size()));
        return !textEnds && rest.size() < word.size() && word.substr(0, rest.size()) == rest;
    }
    bool skipSpace();
    bool requireSpace();
    bool readName(std::string_view* name);
    bool readQuoted(std::string_view* literal);
    bool readExternalId(bool systemLiteralOptional);
    bool readComment();
    bool readProcessingInstruction();
    bool readEntityDeclaration();
    bool readEntityValue(std::string* replacement);
    bool readParameterReference();
    bool passDeclaration();
    bool expect(char c);

    std::string_view text;
    bool textEnds;
    XmlDocumentType& type;
    std::vector<std::string>& expanding; // parameter entities being read, outermost first
    // Offset of the next unread byte in this reader's own text; a nested reader's offsets
    // therefore mean nothing in the document.
    size_t at = 0;
};

bool XmlSubsetReader::fail(size_t position, const QString& message)
{
    result.status = XmlDocumentType::Status::Malformed;
    result.errorAt = position;
    result.error = message;
    return false;
}

// The text ended where more was expected: Incomplete when more may come.
bool XmlSubsetReader::ranOut()
{
    // Replacement text has no continuation, so a declaration cannot begin inside it and end
    // outside: running out there is a fault.
    if (textEnds)
        return failHere(malformedDeclaration);
    result.status = XmlDocumentType::Status::Incomplete;
    return false;
}

bool XmlSubsetReader::skipSpace()
{
    const size_t start = at;
    while (at < text.size() && is(text[at], XmlCharacters::SpaceByte))
        ++at;
    return at > start;
}

bool XmlSubsetReader::requireSpace()
{
    if (skipSpace())
        return true;
    return atEnd() ? ranOut() : failHere(malformedDeclaration);
}

bool XmlSubsetReader::readName(std::string_view* name)
{
    const char* end = nullptr;
    switch (XmlCharacters::readName(text.data() + at, text.data() + text.size(), textEnds, &end)) {
    case XmlCharacters::NameRead::Incomplete: return ranOut();
    case XmlCharacters::NameRead::None: return atEnd() ? ranOut() : failHere(malformedDeclaration);
    case XmlCharacters::NameRead::Name: break;
    }
    *name = text.substr(at, size_t(end - (text.data() + at)));
    at += name->size();
    return true;
}

bool XmlSubsetReader::expect(char c)
{
    if (atEnd())
        return ranOut();
    if (text[at] != c)
        return failHere(malformedDeclaration);
    ++at;
    return true;
}

bool XmlSubsetReader::readQuoted(std::string_view* literal)
{
    if (atEnd())
        return ranOut();
    const char quote = text[at];
    if (quote != '"' && quote != '\'')
        return failHere(malformedDeclaration);
    const size_t close = text.find(quote, at + 1);
    if (close == std::string_view::npos) {
        at = text.size();
        return ranOut();
    }
    *literal = text.substr(at + 1, close - at - 1);
    at = close + 1;
    return true;
}

// SYSTEM "literal" or PUBLIC "public id" "literal"; a notation may name a public id alone.
bool XmlSubsetReader::readExternalId(bool systemLiteralOptional)
{
    // The literals are checked for their form and then dropped, since nothing external is loaded;
    // one variable serves for both.
    std::string_view literal;
    if (startsWith("SYSTEM")) {
        at += 6;
        return requireSpace() && readQuoted(&literal);
    }
    // A keyword cut off as "SYS" waits for more text, while "SYX" fails at once.
    if (!startsWith("PUBLIC"))
        return couldStart("SYSTEM") || couldStart("PUBLIC") ? ranOut() : failHere(malformedDeclaration);
    at += 6;
    if (!requireSpace())
        return false;
    const size_t idAt = at;
    if (!readQuoted(&literal))
        return false;
    const auto publicIdCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '\r'
            || c == '\n' || std::string_view("-'()+,./:=?;!*#@$_%").find(c) != std::string_view::npos;
    };
    const auto wrong = std::find_if_not(literal.begin(), literal.end(), publicIdCharacter);
    // idAt is the opening quote, so 1 is added to reach the literal. In PUBLIC "a{b", counted from
    // the P, the quote is at 7, the '{' at index 1 of the literal and the fault at 9.
    if (wrong != literal.end())
        return fail(idAt + 1 + size_t(wrong - literal.begin()), malformedDeclaration);
    const size_t afterId = at;
    const bool spaced = skipSpace();
    if (atEnd())
        return ranOut();
    if (systemLiteralOptional && (text[at] == '>' || !spaced)) {
        at = afterId;
        return true;
    }
    if (!spaced)
        return failHere(malformedDeclaration);
    return readQuoted(&literal);
}

// Expects to stand on "<!--". XML forbids two dashes inside a comment, so the first pair must
// close it: "<!-- a -- b -->" fails at the dashes after the a.
bool XmlSubsetReader::readComment()
{
    at += 4;
    const size_t dashes = text.find("--", at);
    if (dashes == std::string_view::npos) {
        at = text.size();
        return ranOut();
    }
    at = dashes + 2;
    if (atEnd())
        return ranOut();
    if (text[at] != '>')
        return fail(dashes, QStringLiteral("error occurred while parsing comment"));
    ++at;
    return true;
}

bool XmlSubsetReader::readProcessingInstruction()
{
    const size_t start = at;
    at += 2;
    std::string_view target;
    if (!readName(&target))
        return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter ('X' is 0x58, 'x' 0x78), so
    // xml, XML and Xml are all refused. The length test lets xml-stylesheet pass.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
        return fail(start, QStringLiteral("invalid name for processing instruction"));
    const size_t close = text.find("?>", at);
    if (close == std::string_view::npos) {
        at = text.size();
        return ranOut();
    }
    // Data must be set off from the target by white space; "<?a?>" has no data, so its close
    // stands right here and no space is needed.
    if (close != at && !is(text[at], XmlCharacters::SpaceByte))
        return failHere(malformedDeclaration);
    at = close + 2;
    return true;
}

// <!ENTITY [%] name (value | external id [NDATA name]) >
bool XmlSubsetReader::readEntityDeclaration()
{
    at += 8;
    if (!requireSpace())
        return false;
    bool parameter = false;
    if (!atEnd() && text[at] == '%') {
        parameter = true;
        ++at;
        if (!requireSpace())
            return false;
    }
    std::string_view name;
    if (!readName(&name) || !requireSpace())
        return false;
    if (atEnd())
        return ranOut();
    // Starts as an internal entity with empty text. It enters a map only after its '>' was read,
    // so a declaration that fails midway leaves nothing behind.
    XmlDocumentType::Entity entity;
    if (text[at] == '"' || text[at] == '\'') {
        if (!readEntityValue(&entity.text))
            return false;
    } else {
        entity.kind = XmlDocumentType::Kind::External;
        if (!readExternalId(false))
            return false;
        const bool spaced = skipSpace();
        // The rest may be a cut-off NDATA or nothing yet, so the decision waits. Without this
        // test, text ending in "ND" would be refused by expect() instead of being Incomplete.
        if (!parameter && spaced && couldStart("NDATA"))
            return ranOut();
        // A parameter entity cannot be unparsed: an NDATA after one runs into expect('>') and
        // fails. The notation's name is checked and dropped.
        if (!parameter && spaced && startsWith("NDATA")) {
            at += 5;
            std::string_view notation;
            if (!requireSpace() || !readName(&notation))
                return false;
            entity.kind = XmlDocumentType::Kind::Unparsed;
        }
    }
    skipSpace();
    if (!expect('>'))
        return false;
    // With separate maps, a parameter entity and a general one may share a name without hiding
    // each other.
    auto& entities = parameter ? type.parameterEntities : type.generalEntities;
    entities.emplace(std::string(name), std::move(entity)); // the first declaration binds
    return true;
}

// A quoted entity value: character references are replaced, references to general
// entities kept for when the entity is used; parameter entities are not allowed in
// values of the internal subset.
bool XmlSubsetReader::readEntityValue(std::string* replacement)
{
    const size_t start = at;
    std::string_view literal;
    if (!readQuoted(&literal))
        return false;
    for (size_t i = 0; i < literal.size();) {
        const size_t position = start + 1 + i;
        if (literal[i] == '%')
            return fail(position, malformedDeclaration);
        if (literal[i] != '&') {
            replacement->push_back(literal[i++]);
            continue;
        }
        XmlReference reference;
        // The value is already closed, so the reference is read as if the text ended: a missing
        // ';' is a fault here and not a wait for more.
        if (XmlReference::read(literal.substr(i), true, &reference) != XmlReference::Status::Complete)
            return fail(position, QStringLiteral("invalid entity reference"));
        // The value a&#60;b&c; gives the replacement text a<b&c;. A character reference to '%' is
        // likewise stored as a plain '%', which is how a parameter entity's text can come to refer
        // to a further parameter entity.
        if (reference.isCharacter())
            XmlCharacters::appendUtf8(replacement, reference.code);
        else
            replacement->append(literal.substr(i, reference.length));
        i += reference.length;
    }
    return true;
}

bool XmlSubsetReader::readParameterReference()
{
    const size_t start = at;
    XmlReference reference;
    switch (XmlReference::read(text.substr(at), textEnds, &reference, '%')) {
    case XmlReference::Status::Incomplete: return ranOut();
    case XmlReference::Status::Malformed: return failHere(malformedDeclaration);
    case XmlReference::Status::Complete: break;
    }
    at += reference.length;
    const auto found = type.parameterEntities.find(std::string(reference.name));
    if (found == type.parameterEntities.end())
        return fail(start, QString("undeclared entity '%1'")
                               .arg(shownName(QString::fromUtf8(reference.name.data(), int(reference.name.size())))));
    if (found->second.kind != XmlDocumentType::Kind::Internal)
        return true; // external subsets and entities are not read
    // The list holds the entities whose text is being read right now, not those already finished.
    // So "%a; %a;" is fine, while an entity a whose own text is "%a;" is refused.
    if (std::find(expanding.begin(), expanding.end(), found->first) != expanding.end())
        return fail(start, QStringLiteral("recursive entities"));
    // Forty entities may be open at once; the limit bounds how deep readSubset() and this method
    // call each other.
    if (expanding.size() >= deepestParameterEntity)
        return fail(start, QStringLiteral("entities nested too deeply"));
    expanding.push_back(found->first);
    const std::string replacement = found->second.text; // declarations may add entities
    // The iterator found must not be used after the nested read: an entity declared inside may
    // rehash the map and invalidate it.
    XmlSubsetReader inner(replacement, true, type, expanding);
    const bool read = inner.readSubset(false);
    expanding.pop_back();
    // The nested reader's position counts within the replacement text, so the fault is put at the
    // reference instead. Passed up level by level, it ends at the outermost reference, in the
    // document itself, with the innermost message.
    return read || fail(start, inner.result.error);
}

// Element, attribute-list and notation declarations: up to the '>' outside literals.
bool XmlSubsetReader::passDeclaration()
{
    // A '>' in quotes does not end the declaration, so <!ATTLIST a b CDATA ">"> runs to its last
    // byte. A '<' outside quotes is refused, or a forgotten '>' would swallow the next
    // declaration.
    at += 2;
    for (char quote = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>') {
            ++at;
            return true;
        } else if (c == '<')
            return failHere(malformedDeclaration);
    }
    return ranOut();
}

// Stops on the ']' and leaves it to the caller. When not bracketed, a ']' fails like other stray
// text, so replacement text cannot close the document's subset.
bool XmlSubsetReader::readSubset(bool bracketed)
{
    while (true) {
        skipSpace();
        if (atEnd())
            return bracketed ? ranOut() : true;
        if (bracketed && text[at] == ']')
            return true;
        if (text[at] == '%') {
            if (!readParameterReference())
                return false;
        } else if (startsWith("<!--")) {
            if (!readComment())
                return false;
        } else if (startsWith("<?")) {
            if (!readProcessingInstruction())
                return false;
        } else if (startsWith("<!ENTITY")) {
            if (!readEntityDeclaration())
                return false;
        } else if (startsWith("<!ELEMENT") || startsWith("<!ATTLIST") || startsWith("<!NOTATION")) {
            if (!passDeclaration())
                return false;
        } else if (couldStart("<!--") || couldStart("<!ENTITY") || couldStart("<!ELEMENT")
                   || couldStart("<!ATTLIST") || couldStart("<!NOTATION")) {
            // Full openings were matched above, so just cut-off ones get here. "<?" needs no
            // entry: its unfinished form "<" could also start "<!--".
            return ranOut();
        } else {
            return failHere(malformedDeclaration);
        }
    }
}

// <!DOCTYPE name [external id] [ '[' internal subset ']' ] >
XmlDocumentType::Result XmlSubsetReader::readDeclaration()
{
    // Skips "<!DOCTYPE", which the caller must have found at the start of the text; it is not
    // checked again.
    at = 9;
    std::string_view name;
    if (!requireSpace() || !readName(&name))
        return result;
    const bool spaced = skipSpace();
    if (atEnd()) {
        ranOut();
        return result;
    }
    if (spaced && (text[at] == 'S' || text[at] == 'P')) {
        if (!readExternalId(false))
            return result;
        skipSpace();
    }
    if (!atEnd() && text[at] == '[') {
        ++at;
        if (!readSubset(true) || !expect(']'))
            return result;
        skipSpace();
    }
    if (expect('>')) {
        result.status = XmlDocumentType::Status::Complete;
        // For <!DOCTYPE a> the offset goes from 9 over the space to 10, over the name to 11 and
        // past the '>' to 12, the length.
        result.length = at;
    }
    return result;
}

XmlDocumentType::Result XmlDocumentType::read(std::string_view text)
{
    // Each call starts over, so after Incomplete the caller passes the declaration again from its
    // beginning, with more text behind it. Entities left from an earlier call would otherwise win
    // over the new ones, since emplace() does not replace.
    generalEntities.clear();
    parameterEntities.clear();
    std::vector<std::string> expanding;
    XmlSubsetReader reader(text, false, *this, expanding);
    return reader.readDeclaration();
}

// Parameter entities are not looked up here. The pointer leads into the map and is invalid after
// the next read(), which clears it.
const XmlDocumentType::Entity* XmlDocumentType::entity(std::string_view name) const
{
    const auto found = generalEntities.find(std::string(name));
    return found == generalEntities.end() ? nullptr : &found->second;
}
