#pragma once

#include "model/XmlCharacters.h"
#include "model/XmlDocumentType.h"
#include "model/XmlInputDecoder.h"

#include <QString>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// A streaming XML reader for trace files. It refuses what is not well-formed XML 1.0
// (the first fault ends the read with its message and position) and hands every start
// tag to a handler with its local name and attributes; end tags, character data,
// comments and processing instructions are checked and passed over. Documents come in
// UTF-8, UTF-16 or any encoding Qt's codecs know (see XmlInputDecoder). Entities that
// the internal subset of the document type declares are expanded in attribute values
// and in content; nothing outside the document is ever read. Positions are counted like
// Qt's XML readers count them: lines from 1, columns from 1 in UTF-16 units; a start
// tag is located at its closing '>' or '/'. The device is read in blocks, so memory does
// not grow with the file.
class XmlTraceScanner
{
public:
    class Attributes
    {
    public:
        // The value of the named attribute; empty when the attribute is absent. Looking
        // the attributes up in the order they stand in is fastest.
        std::string_view value(std::string_view name) const
        {
            const size_t k = next < list.size() ? next : 0;
            if (k < list.size() && sameName(list[k].name, name)) {
                next = k + 1;
                return list[k].value;
            }
            return search(name);
        }

        // Equality of two names: those of attributes are short enough to compare as two
        // overlapping words each.
        static bool sameName(std::string_view a, std::string_view b)
        {
            const size_t size = a.size();
            if (size != b.size())
                return false;
            const char* x = a.data();
            const char* y = b.data();
            if (size >= 8 && size <= 16)
                return word<quint64>(x) == word<quint64>(y) && word<quint64>(x + size - 8) == word<quint64>(y + size - 8);
            if (size >= 4 && size < 8)
                return word<quint32>(x) == word<quint32>(y) && word<quint32>(x + size - 4) == word<quint32>(y + size - 4);
            return std::memcmp(x, y, size) == 0;
        }

    private:
        friend class XmlTraceScanner;
        template <typename Word>
        static Word word(const char* p)
        {
            Word value;
            std::memcpy(&value, p, sizeof value);
            return value;
        }
        std::string_view search(std::string_view name) const;
        struct Attribute {
            std::string_view name;
            std::string_view value;
            bool plain; // the value needs no decoding: no references, no white space but blanks
        };
        void clear();
        std::vector<Attribute> list;
        std::deque<std::string> decodedValues;
        mutable size_t next = 0; // where the next lookup starts
    };

    class Handler
    {
    public:
        virtual ~Handler() = default;
        // False stops the read with errorString() at the tag's position.
        virtual bool startElement(std::string_view localName, const Attributes& attributes) = 0;
        virtual QString errorString() const = 0;

    protected:
        // In startElement: the line of the tag's position, counted as the error positions
        // are; a tag from an entity's replacement text stands at the entity's reference.
        int tagLine() const { return line; }
        // In startElement, before it returns false: the stop concerns the element of an
        // earlier line, where the error is placed (at its column 1) instead.
        void stopAtLine(int earlierLine) { stopLine = earlierLine; }

    private:
        friend class XmlTraceScanner;
        int line = 0;
        int stopLine = 0;
    };

    explicit XmlTraceScanner(QIODevice& device);
    ~XmlTraceScanner();

    // Reads the whole device. False on a stop, a document that is not well formed, or a
    // read error (which leaves the message empty).
    bool parse(Handler& handler);

    QString errorMessage() const { return message; }
    int errorLine() const { return line; }
    int errorColumn() const { return column; }

private:
    struct Entities;
    // Reads the replacement text of a general entity referred to in content.
    XmlTraceScanner(QIODevice& replacement, Entities& entities);

    // Where the reader stands: a byte of the buffer and the line around it.
    struct Cursor {
        size_t pos = 0;
        int line = 1;
        size_t lineStart = 0;       // buffer index of the current line's first kept byte
        qint64 lineCharsBefore = 0; // characters of the current line no longer in the buffer
    };
    enum class Step { Done, NeedMore, Failed };

    Step scanText(Cursor& at);
    Step scanContentReference(Cursor& at);
    Step scanMarkup(Cursor& at);
    Step scanStartTag(Cursor& at);
    XmlCharacters::NameRead readTagName(const char* p, size_t index, const char** nameEnd, bool* repeated);
    Step checkAttributes(bool namesKnownUnique);
    const Attributes::Attribute* firstDuplicate() const;
    Step readName(size_t pos, std::string_view* name);
    Step scanEndTag(Cursor& at);
    Step scanComment(Cursor& at);
    Step scanProcessingInstruction(Cursor& at);
    Step scanCharacterData(Cursor& at);
    Step scanDocumentType(Cursor& at);
    Step scanXmlDeclaration(Cursor& at);
    Step checkCharacters(size_t from, size_t to);
    Step find(size_t from, std::string_view terminator, size_t* found);
    Step passContent(Cursor& at, size_t from, std::string_view terminator);
    Step expectAfterSpace(Cursor& at, char c);
    void skipSpace(Cursor& at);
    bool decodeValue(Attributes::Attribute& attribute, size_t* errorAt, QString* error);
    bool appendReplacement(std::string_view name, std::string* value, QString* error);
    void noteReference(size_t position);
    QString enterEntity(std::string_view name, qint64 replacementSize);
    void passNewline(Cursor& at, size_t pos);
    void passLines(Cursor& at, size_t pos);
    bool refill();

    Step fail(size_t pos, const QString& text);
    // The character at `pos` is not one the document may hold there: says why.
    Step failUnexpected(size_t pos);
    QString characterProblem(size_t pos) const;
    // The input ran out: an error once the device has no more, else more to read.
    Step outOfInput();

    XmlInputDecoder input;
    const bool inEntity;
    std::unique_ptr<Entities> ownEntities;
    Entities* entities;
    Handler* handler = nullptr;
    std::vector<char> buffer; // the text read, followed by one NUL byte
    size_t fill = 0;
    qint64 discarded = 0; // bytes of the document read and let go before the buffer's first
    bool atEnd = false;
    bool readError = false;
    Cursor committed;
    std::vector<std::string> openElements;
    bool atDocumentStart = true;
    bool rootSeen = false;
    bool documentTypeSeen = false;
    Attributes attributes;
    // A name of the last start tag, kept as words to compare a new one with at once.
    struct KnownName {
        explicit KnownName(std::string_view name);
        // The name stands at p, followed by no further name character.
        bool standsAt(const char* p, const char* end) const;
        quint64 head = 0; // the first 8 bytes, or all, masked
        quint64 tail = 0; // the last 8 bytes of a name of 9 to 16
        size_t size;
    };
    std::vector<KnownName> knownNames; // the last start tag's names, the element's first

    QString message;
    int line = 0;
    int column = 0;
};
