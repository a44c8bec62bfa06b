/*
 * Parses an XML declaration in one pass with a cursor, trying version, encoding and standalone in
 * that order. A Reader step that fails because the text ran out also sets the incomplete flag; by
 * that flag read() tells Incomplete from Malformed, so a caller can try again with more text.
 */
#include "model/XmlDeclaration.h"

#include "model/XmlCharacters.h"

using XmlCharacters::is;

namespace {

// A cursor over the declaration; `incomplete` is set once it runs past the text.
struct Reader {
    std::string_view text;
    size_t at = 0;
    bool incomplete = false;

    char peek()
    {
        if (at < text.size())
            return text[at];
        incomplete = true;
        return 0;
    }
    bool skipSpace()
    {
        const size_t start = at;
        while (is(peek(), XmlCharacters::SpaceByte))
            ++at;
        return at > start;
    }
    bool take(std::string_view word)
    {
        for (size_t i = 0; i < word.size(); ++i) {
            if (at + i >= text.size()) {
                incomplete = true;
                return false;
            }
            if (text[at + i] != word[i])
                return false;
        }
        // The cursor moves only on a full match, so after a failed take("encoding") the same place
        // can be tried for "standalone".
        at += word.size();
        return true;
    }
    // After the pseudo-attribute's name: Eq and a quoted value, whose characters pass `valid`.
    template <typename Valid>
    bool value(std::string_view* result, Valid valid)
    {
        skipSpace();
        if (!take("="))
            return false;
        skipSpace();
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        const size_t start = ++at;
        while (peek() != quote) {
            // At the end of the text peek() gives 0, which is no quote, so the incomplete test
            // must come before text[at] is read.
            if (incomplete || !valid(text[at], at - start))
                return false;
            ++at;
        }
        *result = text.substr(start, at - start);
        ++at;
        return true;
    }
};

bool versionCharacter(char c, size_t index)
{
    // Accepts "1." and then digits; the length test in read() refuses "1." alone.
    return index == 0 ? c == '1' : index == 1 ? c == '.' : c >= '0' && c <= '9';
}

bool encodingCharacter(char c, size_t index)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (index > 0 && ((c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'));
}

bool anyCharacter(char, size_t)
{
    return true;
}

} // namespace

XmlDeclaration::Status XmlDeclaration::read(std::string_view text, XmlDeclaration* declaration)
{
    // The cursor starts at 5, just after "<?xml".
    Reader reader{text, 5};
    const auto malformed = [&](const char* message) {
        if (reader.incomplete)
            return Status::Incomplete;
        declaration->errorAt = reader.at;
        declaration->error = QString::fromLatin1(message);
        return Status::Malformed;
    };
    std::string_view version;
    if (!reader.skipSpace() || !reader.take("version") || !reader.value(&version, versionCharacter)
        || version.size() < 3)
        return malformed("version expected while reading the XML declaration");
    bool spaced = reader.skipSpace();
    // Without an encoding, the white space after the version serves for standalone; after an
    // encoding, new white space is needed.
    if (spaced && reader.take("encoding")) {
        if (!reader.value(&declaration->encoding, encodingCharacter) || declaration->encoding.empty())
            return malformed("invalid encoding name in the XML declaration");
        spaced = reader.skipSpace();
    }
    if (spaced && reader.take("standalone")) {
        std::string_view standalone;
        if (!reader.value(&standalone, anyCharacter) || (standalone != "yes" && standalone != "no"))
            return malformed("wrong value for standalone declaration");
        declaration->standalone = standalone == "yes";
        reader.skipSpace();
    }
    // A text that ends in '?' matches half of this and gives Incomplete, not Malformed.
    if (!reader.take("?>"))
        return malformed("unexpected character");
    declaration->length = reader.at;
    return Status::Complete;
}
