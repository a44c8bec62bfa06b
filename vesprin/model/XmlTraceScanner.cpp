#include "model/XmlTraceScanner.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// The buffer holds the whole of a small file, and a large one in blocks of 1 MiB.
constexpr qint64 minimumBufferSize = 4096;
constexpr qint64 maximumInitialBufferSize = 1 << 20;

const char* const unexpectedCharacter = "unexpected character";
const char* const unexpectedEnd = "unexpected end of file";
const char* const tagMismatch = "tag mismatch";
const char* const badReference = "invalid entity reference";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Length in UTF-16 units of UTF-8 text.
qint64 utf16Units(const char* begin, const char* end)
{
    qint64 units = 0;
    for (const char* c = begin; c < end; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        units += byte >= 0xF0 ? 1 : 0;
    }
    return units;
}

void appendUtf8(std::string* text, quint32 code)
{
    if (code < 0x80) {
        text->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text->push_back(static_cast<char>(0xC0 | (code >> 6)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        text->push_back(static_cast<char>(0xE0 | (code >> 12)));
        text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text->push_back(static_cast<char>(0xF0 | (code >> 18)));
        text->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool characterReference(std::string_view digits, quint32* code)
{
    int base = 10;
    if (!digits.empty() && digits.front() == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 8)
        return false;
    quint32 value = 0;
    for (char c : digits) {
        int digit = 99;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit >= base)
            return false;
        value = value * base + digit;
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    *code = value;
    return true;
}

} // namespace

std::string_view XmlTraceScanner::Attributes::value(std::string_view name) const
{
    for (const Attribute& attribute : list) {
        if (attribute.name.size() == name.size() && attribute.name.front() == name.front()
            && std::memcmp(attribute.name.data(), name.data(), name.size()) == 0)
            return attribute.value;
    }
    return {};
}

void XmlTraceScanner::Attributes::clear()
{
    list.clear();
    if (!decodedValues.empty())
        decodedValues.clear();
}

XmlTraceScanner::XmlTraceScanner(QIODevice& device)
    : device(device)
    , buffer(size_t(qBound<qint64>(minimumBufferSize, device.size() + 1, maximumInitialBufferSize)))
{
}

bool XmlTraceScanner::parse(Handler& handler)
{
    if (!skipByteOrderMark())
        return false;
    while (true) {
        if (committed.pos == fill) {
            if (atEnd)
                break;
            if (!refill() && readError)
                return false;
            continue;
        }
        Cursor at = committed;
        const Step step = buffer[at.pos] == '<' ? scanMarkup(at, handler) : scanText(at);
        if (step == Step::Failed)
            return false;
        if (step == Step::Done) {
            committed = at;
            continue;
        }
        if (!refill() && readError)
            return false;
    }
    if (!rootSeen || !openElements.empty()) {
        fail(fill, unexpectedEnd);
        return false;
    }
    return true;
}

// A UTF-8 byte order mark at the start is no character of the document.
bool XmlTraceScanner::skipByteOrderMark()
{
    while (fill < 3 && !atEnd) {
        if (!refill() && readError)
            return false;
    }
    if (startsWith(committed, "\xEF\xBB\xBF")) {
        committed.pos = 3;
        committed.lineStart = 3;
    }
    return true;
}

XmlTraceScanner::Step XmlTraceScanner::scanText(Cursor& at)
{
    const bool outsideRoot = openElements.empty();
    for (; at.pos < fill && buffer[at.pos] != '<'; ++at.pos) {
        const char c = buffer[at.pos];
        if (c == '\n')
            passNewline(at, at.pos);
        else if (outsideRoot && !isSpace(c))
            return fail(at.pos, unexpectedCharacter);
    }
    return Step::Done;
}

XmlTraceScanner::Step XmlTraceScanner::scanMarkup(Cursor& at, Handler& handler)
{
    if (fill - at.pos < 9 && !atEnd)
        return Step::NeedMore;
    const char kind = fill - at.pos > 1 ? buffer[at.pos + 1] : 0;
    if (kind != '?' && kind != '!' && kind != '/')
        return scanStartTag(at, handler);
    if (startsWith(at, "<?")) {
        at.pos += 2;
        return skipPast(at, "?>");
    }
    if (startsWith(at, "<!--")) {
        at.pos += 4;
        return skipPast(at, "-->");
    }
    if (startsWith(at, "<![CDATA[")) {
        if (openElements.empty())
            return fail(at.pos + 1, unexpectedCharacter);
        at.pos += 9;
        return skipPast(at, "]]>");
    }
    if (startsWith(at, "<!DOCTYPE")) {
        if (rootSeen)
            return fail(at.pos + 1, unexpectedCharacter);
        at.pos += 9;
        return skipDoctype(at);
    }
    if (kind == '/')
        return scanEndTag(at);
    return fail(at.pos + 1, unexpectedCharacter);
}

XmlTraceScanner::Step XmlTraceScanner::scanStartTag(Cursor& at, Handler& handler)
{
    const size_t tagStart = at.pos;
    if (rootSeen && openElements.empty())
        return fail(tagStart + 1, unexpectedCharacter);
    at.pos += 1;
    std::string_view name;
    Step step = scanName(at, &name);
    if (step != Step::Done)
        return step;
    attributes.clear();
    size_t tagEnd = 0;
    bool empty = false;
    while (true) {
        const bool spaced = skipSpace(at);
        if (at.pos >= fill)
            return outOfInput();
        const char c = buffer[at.pos];
        if (c == '>' || c == '/') {
            if (c == '/') {
                if (at.pos + 1 >= fill)
                    return outOfInput();
                if (buffer[at.pos + 1] != '>')
                    return fail(at.pos + 1, unexpectedCharacter);
            }
            tagEnd = at.pos;
            empty = c == '/';
            at.pos += empty ? 2 : 1;
            break;
        }
        if (!spaced)
            return fail(at.pos, unexpectedCharacter);
        std::string_view attributeName;
        std::string_view value;
        step = scanName(at, &attributeName);
        if (step != Step::Done)
            return step;
        step = expectAfterSpace(at, '=');
        if (step != Step::Done)
            return step;
        ++at.pos;
        skipSpace(at);
        step = scanAttributeValue(at, &value);
        if (step != Step::Done)
            return step;
        attributes.list.push_back({attributeName, value});
    }
    const size_t colon = name.rfind(':');
    const std::string_view localName = colon == std::string_view::npos ? name : name.substr(colon + 1);
    if (!handler.startElement(localName, attributes))
        return fail(tagEnd, handler.errorString());
    rootSeen = true;
    if (!empty)
        openElements.emplace_back(name);
    return Step::Done;
}

XmlTraceScanner::Step XmlTraceScanner::scanEndTag(Cursor& at)
{
    at.pos += 2;
    std::string_view name;
    Step step = scanName(at, &name);
    if (step == Step::Done)
        step = expectAfterSpace(at, '>');
    if (step != Step::Done)
        return step;
    if (openElements.empty() || openElements.back() != name)
        return fail(at.pos, tagMismatch);
    openElements.pop_back();
    ++at.pos;
    return Step::Done;
}

XmlTraceScanner::Step XmlTraceScanner::scanName(Cursor& at, std::string_view* name)
{
    const size_t start = at.pos;
    if (start >= fill)
        return outOfInput();
    if (!isNameStart(static_cast<unsigned char>(buffer[start])))
        return fail(start, unexpectedCharacter);
    size_t pos = start + 1;
    while (pos < fill && isNameChar(static_cast<unsigned char>(buffer[pos])))
        ++pos;
    if (pos >= fill)
        return outOfInput();
    *name = std::string_view(buffer.data() + start, pos - start);
    at.pos = pos;
    return Step::Done;
}

XmlTraceScanner::Step XmlTraceScanner::scanAttributeValue(Cursor& at, std::string_view* value)
{
    if (at.pos >= fill)
        return outOfInput();
    const char quote = buffer[at.pos];
    if (quote != '"' && quote != '\'')
        return fail(at.pos, unexpectedCharacter);
    Cursor inValue = at;
    const size_t start = at.pos + 1;
    size_t close = start;
    bool plain = true;
    for (; close < fill && buffer[close] != quote; ++close) {
        const char c = buffer[close];
        if (c == '<')
            return fail(close, unexpectedCharacter);
        if (c == '\n')
            passNewline(inValue, close);
        plain = plain && c != '&' && c != '\n' && c != '\t' && c != '\r';
    }
    if (close >= fill)
        return outOfInput();
    *value = std::string_view(buffer.data() + start, close - start);
    if (!plain) {
        std::string decoded;
        if (!decodeValue(*value, &decoded))
            return fail(at.pos, badReference);
        attributes.decodedValues.push_back(std::move(decoded));
        *value = attributes.decodedValues.back();
    }
    at = inValue;
    at.pos = close + 1;
    return Step::Done;
}

bool XmlTraceScanner::decodeValue(std::string_view raw, std::string* decoded) const
{
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        if (isSpace(c)) {
            decoded->push_back(' ');
            continue;
        }
        if (c != '&') {
            decoded->push_back(c);
            continue;
        }
        const size_t semicolon = raw.find(';', i);
        if (semicolon == std::string_view::npos)
            return false;
        const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
        quint32 code = 0;
        if (entity == "lt")
            code = '<';
        else if (entity == "gt")
            code = '>';
        else if (entity == "amp")
            code = '&';
        else if (entity == "apos")
            code = '\'';
        else if (entity == "quot")
            code = '"';
        else if (entity.empty() || entity.front() != '#' || !characterReference(entity.substr(1), &code))
            return false;
        appendUtf8(decoded, code);
        i = semicolon;
    }
    return true;
}

XmlTraceScanner::Step XmlTraceScanner::skipPast(Cursor& at, std::string_view terminator)
{
    const std::string_view rest(buffer.data() + at.pos, fill - at.pos);
    const size_t found = rest.find(terminator);
    if (found == std::string_view::npos)
        return outOfInput();
    passLines(at, at.pos + found + terminator.size());
    return Step::Done;
}

XmlTraceScanner::Step XmlTraceScanner::skipDoctype(Cursor& at)
{
    char quote = 0;
    int brackets = 0;
    for (size_t pos = at.pos; pos < fill; ++pos) {
        const char c = buffer[pos];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            passLines(at, pos + 1);
            return Step::Done;
        }
    }
    return outOfInput();
}

bool XmlTraceScanner::skipSpace(Cursor& at)
{
    const size_t start = at.pos;
    for (; at.pos < fill && isSpace(buffer[at.pos]); ++at.pos) {
        if (buffer[at.pos] == '\n')
            passNewline(at, at.pos);
    }
    return at.pos != start;
}

bool XmlTraceScanner::startsWith(const Cursor& at, std::string_view text) const
{
    return fill - at.pos >= text.size() && std::memcmp(buffer.data() + at.pos, text.data(), text.size()) == 0;
}

// Notes the line feed at buffer index `pos`: the next line starts after it.
void XmlTraceScanner::passNewline(Cursor& at, size_t pos)
{
    ++at.line;
    at.lineStart = pos + 1;
    at.lineCharsBefore = 0;
}

// Moves `at` to buffer index `pos`, counting the lines passed on the way.
void XmlTraceScanner::passLines(Cursor& at, size_t pos)
{
    const char* c = buffer.data() + at.pos;
    const char* end = buffer.data() + pos;
    while ((c = static_cast<const char*>(std::memchr(c, '\n', end - c)))) {
        passNewline(at, c - buffer.data());
        ++c;
    }
    at.pos = pos;
}

bool XmlTraceScanner::refill()
{
    const size_t keep = committed.pos;
    committed.lineCharsBefore += utf16Units(buffer.data() + committed.lineStart, buffer.data() + keep);
    committed.lineStart = keep;
    if (keep > 0) {
        std::memmove(buffer.data(), buffer.data() + keep, fill - keep);
        fill -= keep;
        committed.pos = 0;
        committed.lineStart = 0;
    }
    if (fill == buffer.size())
        buffer.resize(buffer.size() * 2);
    const qint64 got = device.read(buffer.data() + fill, static_cast<qint64>(buffer.size() - fill));
    if (got < 0) {
        readError = true;
        message.clear();
        return false;
    }
    atEnd = got == 0;
    fill += static_cast<size_t>(got);
    return got > 0;
}

// Records the message with the line and column of buffer index `pos`.
XmlTraceScanner::Step XmlTraceScanner::outOfInput()
{
    return atEnd ? fail(fill, unexpectedEnd) : Step::NeedMore;
}

XmlTraceScanner::Step XmlTraceScanner::expectAfterSpace(Cursor& at, char c)
{
    skipSpace(at);
    if (at.pos >= fill)
        return outOfInput();
    if (buffer[at.pos] != c)
        return fail(at.pos, unexpectedCharacter);
    return Step::Done;
}

XmlTraceScanner::Step XmlTraceScanner::fail(size_t pos, const QString& text)
{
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
    const qint64 errorColumn = charsBefore + utf16Units(buffer.data() + lineStart, buffer.data() + pos) + 1;
    message = text;
    line = static_cast<int>(std::min<qint64>(errorLine, INT_MAX));
    column = static_cast<int>(std::min<qint64>(errorColumn, INT_MAX));
    return Step::Failed;
}
