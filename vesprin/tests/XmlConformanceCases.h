#pragma once

// Documents that an XML parser refuses, each with the reader's message and position,
// and well-formed ones it must read, each holding a <node> element with an ID and a
// name. Shared by the reader's tests, which also compare each verdict with xmllint's.
#include <QByteArray>
#include <QString>
#include <QVector>

struct RefusedDocument {
    const char* name;
    QByteArray bytes;
    QString message; // the reader's message
    int line;
    int column;
};

struct ReadDocument {
    const char* name;
    QByteArray bytes;
    int nodeId;
    QString nodeName;
};

// The bytes of a literal, NUL bytes inside it included.
template <int size>
QByteArray bytes(const char (&text)[size])
{
    return QByteArray(text, size - 1);
}

// The text in UTF-16, little-endian unless `bigEndian`, after a byte order mark if asked.
inline QByteArray utf16(const QString& text, bool bigEndian, bool byteOrderMark)
{
    QByteArray bytes;
    const QString marked = byteOrderMark ? QChar(QChar::ByteOrderMark) + text : text;
    for (const QChar c : marked) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Nested entities that would expand to 10^9 copies of "lol".
inline QByteArray billionLaughs()
{
    QByteArray declarations = "<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        declarations += QString("<!ENTITY l%1 \"").arg(level).toLatin1();
        for (int i = 0; i < 10; ++i)
            declarations += QString("&l%1;").arg(level - 1).toLatin1();
        declarations += "\">";
    }
    return "<!DOCTYPE t [" + declarations + "]>\n<t><node id=\"1\" name=\"&l9;\"/></t>";
}

inline QVector<RefusedDocument> refusedDocuments()
{
    QByteArray loneSurrogate = utf16("<t><node id=\"1\" name=\"", false, true);
    loneSurrogate += QByteArray("\x00\xD8", 2) + utf16("\"/></t>", false, false);
    return {
        {"empty", QByteArray(), "unexpected end of file", 1, 1},
        {"byte order mark only", QByteArray("\xEF\xBB\xBF"), "unexpected end of file", 1, 1},
        {"after byte order mark", QByteArray("\xEF\xBB\xBFx"), "unexpected character", 1, 1},
        {"only a declaration", QByteArray("<?xml version=\"1.0\"?>\n"), "unexpected end of file", 2, 1},
        {"unclosed root", QByteArray("<t>"), "unexpected end of file", 1, 4},
        {"unclosed tag", QByteArray("<t>\n<node id=\"1\""), "unexpected end of file", 2, 13},
        {"mismatched end tag", QByteArray("<t>\n <b></c></t>"), "tag mismatch", 2, 8},
        {"second root", QByteArray("<t/>\n<u/>"), "unexpected character", 2, 2},
        {"text outside root", QByteArray("<t/>\nx"), "unexpected character", 2, 1},
        {"unquoted value", QByteArray("<t a=1/>"), "unexpected character", 1, 6},
        {"attributes not apart", QByteArray("<t a=\"1\"b=\"2\"/>"), "unexpected character", 1, 9},
        {"unterminated comment", QByteArray("<t><!-- x\n"), "unexpected end of file", 2, 1},
        {"less-than in value", QByteArray("<t a=\"<\"/>"), "unexpected character", 1, 7},
        {"name starting with a digit", QByteArray("<t>\n<1node/></t>"), "unexpected character", 2, 2},
        // Found by a new user's malformed files.
        {"duplicate attribute", QByteArray("<t>\n<node id=\"1\" id=\"2\"/></t>"), "duplicate attribute", 2, 14},
        {"NUL byte in text", bytes("<t>\n<node id=\"1\"/>\0</t>"), "invalid character", 2, 15},
        {"NUL byte in a value", bytes("<t>\n<node id=\"1\" name=\"a\0b\"/></t>"), "invalid character", 2, 21},
        {"invalid UTF-8 in a value", QByteArray("<t>\n<node id=\"1\" name=\"a\xFF\"/></t>"), "invalid UTF-8 sequence", 2, 21},
        {"invalid UTF-8 in a name", QByteArray("<t>\n<node id=\"1\" na\xC3me=\"x\"/></t>"), "invalid UTF-8 sequence", 2, 16},
        {"invalid UTF-8 in text", QByteArray("<t>\n<node id=\"1\"/>a\x80</t>"), "invalid UTF-8 sequence", 2, 16},
        {"encoded surrogate", QByteArray("<t>\n<node id=\"1\" name=\"\xED\xA0\x80\"/></t>"), "invalid UTF-8 sequence", 2, 20},
        {"overlong form", QByteArray("<t>\n<node id=\"1\" name=\"\xC0\xBC\"/></t>"), "invalid UTF-8 sequence", 2, 20},
        {"undeclared entity in text", QByteArray("<t>\n<node id=\"1\"/>&bogus;</t>"), "undeclared entity 'bogus'", 2, 15},
        {"undeclared entity in a value", QByteArray("<t>\n<node id=\"&bogus;\"/></t>"), "undeclared entity 'bogus'", 2, 11},
        // A name longer than a message can show is cut.
        {"undeclared entity of a long name", "<t>\n<node id=\"1\"/>&" + QByteArray(300, 'e') + ";</t>",
         "undeclared entity '" + QString(255, 'e') + QChar(0x2026) + "'", 2, 15},
        {"undeclared parameter entity of a long name", "<!DOCTYPE t [%" + QByteArray(300, 'p') + ";]>\n<t/>",
         "undeclared entity '" + QString(255, 'p') + QChar(0x2026) + "'", 1, 14},
        // Further faults of the same kinds.
        {"control character", QByteArray("<t>\n<node id=\"1\"/>\x01</t>"), "invalid character", 2, 15},
        {"U+FFFE", QByteArray("<t>\n<node id=\"1\" name=\"\xEF\xBF\xBE\"/></t>"), "invalid character", 2, 20},
        {"reference to NUL", QByteArray("<t>\n<node id=\"1\"/>&#0;</t>"), "invalid entity reference", 2, 15},
        {"reference without semicolon", QByteArray("<t>\n<node id=\"1&amp\"/></t>"), "invalid entity reference", 2, 12},
        {"]]> in text", QByteArray("<t>\n<node id=\"1\"/>]]></t>"), "unexpected character", 2, 15},
        {"-- in a comment", QByteArray("<t>\n<!-- a -- b --><node id=\"1\"/></t>"), "error occurred while parsing comment", 2, 8},
        {"declaration not at the start", QByteArray("\n<?xml version=\"1.0\"?><t/>"), "invalid name for processing instruction", 2, 3},
        {"declaration without version", QByteArray("<?xml encoding=\"UTF-8\"?><t/>"), "version expected while reading the XML declaration", 1, 7},
        {"two document types", QByteArray("<!DOCTYPE t>\n<!DOCTYPE t><t/>"), "more than one document type definition", 2, 2},
        {"unsupported encoding", QByteArray("<?xml version=\"1.0\" encoding=\"FOO-1\"?><t/>"), "unsupported encoding 'FOO-1'", 1, 1},
        {"UTF-16 label on single bytes", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><t/>"),
         "document labelled UTF-16 but written in single bytes", 1, 1},
        {"UTF-16 with an unpaired surrogate", loneSurrogate, "invalid UTF-16 sequence", 1, 23},
        {"recursive entities", QByteArray("<!DOCTYPE t [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>\n<t>&a;</t>"), "recursive entities", 2, 4},
        {"unbalanced entity", QByteArray("<!DOCTYPE t [<!ENTITY e \"<a>\">]>\n<t>&e;</a></t>"), "tag mismatch", 2, 4},
        {"less-than from an entity in a value", QByteArray("<!DOCTYPE t [<!ENTITY e \"a&#60;b\">]>\n<t a=\"&e;\"/>"),
         "unexpected character", 2, 7},
        {"unparsed entity in content", QByteArray("<!DOCTYPE t [<!NOTATION n SYSTEM \"n\"><!ENTITY e SYSTEM \"x\" NDATA n>]>\n<t>&e;</t>"),
         "unparsed entity reference in wrong context", 2, 4},
        {"percent in an entity value", QByteArray("<!DOCTYPE t [\n<!ENTITY e \"a%b\">]><t/>"),
         "error occurred while parsing document type definition", 2, 14},
        {"billion laughs", billionLaughs(), "entity expansion too large", 2, 23},
    };
}

inline QVector<ReadDocument> readDocuments()
{
    const QString declaredUtf16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<t><node id=\"4\" name=\"Kn\u00f6tchen \U0001F600\"/></t>";
    return {
        {"apostrophe in a comment of the internal subset",
         QByteArray("<!DOCTYPE t [\n<!-- it's the node's type -->\n<!ELEMENT t ANY>]>\n<t><node id=\"3\" name=\"three\"/></t>"), 3, "three"},
        {"UTF-16 little-endian with byte order mark", utf16(declaredUtf16, false, true), 4, "Kn\u00f6tchen \U0001F600"},
        {"UTF-16 big-endian with byte order mark", utf16(declaredUtf16, true, true), 4, "Kn\u00f6tchen \U0001F600"},
        {"UTF-16 little-endian without byte order mark", utf16(declaredUtf16, false, false), 4, "Kn\u00f6tchen \U0001F600"},
        {"ISO-8859-1", QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><t><node id=\"5\" name=\"caf\xE9\"/></t>"), 5, "caf\u00e9"},
        {"UTF-8 with byte order mark and declaration",
         QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><t><node id=\"6\" name=\"\xC3\xA9\"/></t>"), 6, "\u00e9"},
        {"entities in values and content",
         QByteArray("<!DOCTYPE t [<!ENTITY id \"7\"><!ENTITY n \"seven &amp; &#x37;\">"
                    "<!ENTITY e \"<!-- in content --><node id='&id;' name='&n;'/>\">]>\n<t>&e;</t>"), 7, "seven & 7"},
        {"entity declared by a parameter entity",
         QByteArray("<!DOCTYPE t [<!ENTITY % p \"<!ENTITY n 'eight'>\"> %p;]>\n<t><node id=\"8\" name=\"&n;\"/></t>"), 8, "eight"},
        {"external entity not read", QByteArray("<!DOCTYPE t SYSTEM \"t.dtd\" [<!ENTITY x SYSTEM \"x.xml\">]>\n<t>&x;<node id=\"9\" name=\"n\"/></t>"), 9, "n"},
        {"markup of every kind",
         QByteArray("<?xml version=\"1.0\"?>\n<?style sheet?>\n<!-- note -->\n<t><![CDATA[<node id=\"1\">]]><?pi x?>"
                    "<node\tid = '10'\r\n name=\"a&#9;b\r\nc&lt;&#x10000;\"/>&#x10FFFF;</t>\n<!-- end -->\n"), 10, "a\tb c<\U00010000"},
    };
}
