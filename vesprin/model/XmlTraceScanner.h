#pragma once

#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// A streaming reader of the small XML documents that trace files are. It checks that
// the document is well formed (one root element, matching end tags, quoted attributes,
// known entity references), hands every start tag to a handler with its local name and
// attributes, and ignores end tags, character data, comments, processing instructions
// and the document type. Positions are counted like Qt's XML readers count them: lines
// from 1, columns from 1 in UTF-16 units; a start tag is located at its closing '>' or
// '/'. The device is read in blocks, so memory does not grow with the file.
class XmlTraceScanner
{
public:
    class Attributes
    {
    public:
        // The value of the named attribute; empty when the attribute is absent.
        std::string_view value(std::string_view name) const;

    private:
        friend class XmlTraceScanner;
        struct Attribute {
            std::string_view name;
            std::string_view value;
        };
        void clear();
        std::vector<Attribute> list;
        std::deque<std::string> decodedValues;
    };

    class Handler
    {
    public:
        virtual ~Handler() = default;
        // False stops the read with errorString() at the tag's position.
        virtual bool startElement(std::string_view localName, const Attributes& attributes) = 0;
        virtual QString errorString() const = 0;
    };

    explicit XmlTraceScanner(QIODevice& device);

    // Reads the whole device. False on a stop, a document that is not well formed, or a
    // read error (which leaves the message empty).
    bool parse(Handler& handler);

    QString errorMessage() const { return message; }
    int errorLine() const { return line; }
    int errorColumn() const { return column; }

private:
    // Where the reader stands: a byte of the buffer and the line around it.
    struct Cursor {
        size_t pos = 0;
        int line = 1;
        size_t lineStart = 0;     // buffer index of the current line's first kept byte
        qint64 lineCharsBefore = 0; // characters of the current line no longer in the buffer
    };
    enum class Step { Done, NeedMore, Failed };

    bool skipByteOrderMark();
    Step scanText(Cursor& at);
    Step scanMarkup(Cursor& at, Handler& handler);
    Step scanStartTag(Cursor& at, Handler& handler);
    Step scanEndTag(Cursor& at);
    Step skipPast(Cursor& at, std::string_view terminator);
    Step skipDoctype(Cursor& at);
    Step scanName(Cursor& at, std::string_view* name);
    Step scanAttributeValue(Cursor& at, std::string_view* value);
    bool skipSpace(Cursor& at);
    bool startsWith(const Cursor& at, std::string_view text) const;
    void passNewline(Cursor& at, size_t pos);
    void passLines(Cursor& at, size_t pos);
    bool decodeValue(std::string_view raw, std::string* decoded) const;
    bool refill();

    Step fail(size_t pos, const QString& text);
    // The input ran out: an error once the device has no more, else more to read.
    Step outOfInput();
    // After optional space, the character c, which is not consumed.
    Step expectAfterSpace(Cursor& at, char c);

    QIODevice& device;
    std::vector<char> buffer;
    size_t fill = 0;
    bool atEnd = false;
    bool readError = false;
    Cursor committed;
    std::vector<std::string> openElements;
    bool rootSeen = false;
    Attributes attributes;

    QString message;
    int line = 0;
    int column = 0;
};
