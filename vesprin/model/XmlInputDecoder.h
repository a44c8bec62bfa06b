#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

class QIODevice;
class QTextDecoder;

// Hands a document's bytes to the reader as UTF-8 text. The encoding comes from a byte
// order mark (UTF-8, UTF-16, UTF-32), from the first bytes of "<?xml" in UTF-16
// without one, or else from the XML declaration's encoding (UTF-8 when it names none).
// UTF-8 text passes through untouched and without its byte order mark; any other
// encoding that Qt's codecs know is converted, an unpaired UTF-16 surrogate becoming
// a byte that is no UTF-8, so that the reader refuses it where it stands.
class XmlInputDecoder
{
public:
    enum Detection { DetectEncoding, KnownUtf8 };
    explicit XmlInputDecoder(QIODevice& device, Detection detection = DetectEncoding);
    ~XmlInputDecoder();

    // Reads up to `size` (at least 4) bytes of UTF-8 text: their count, 0 at the end,
    // -1 on a read error or when the encoding cannot be read (error() tells which).
    qint64 read(char* target, qint64 size);

    // The encoding's name once the first read returned, such as "UTF-8" or "UTF-16".
    QString encodingName() const { return name; }
    // Why the document cannot be read, such as an unknown encoding; empty otherwise.
    QString error() const { return problem; }

private:
    bool detectEncoding();
    bool readHead(int size);
    bool chooseDeclaredEncoding();
    void useCodec(int mib, int byteOrderMark);
    qint64 readConverted(char* target, qint64 size);

    QIODevice& device;
    bool detected = false;
    bool deviceAtEnd = false;
    QByteArray head; // bytes read while detecting, not handed out yet
    std::unique_ptr<QTextDecoder> decoder; // null for UTF-8
    bool decoderDrained = false;
    QString heldBack; // a high surrogate that ended the last decoded block
    std::string converted;                 // UTF-8 text made by the decoder, not handed out yet
    size_t convertedAt = 0;
    QString name = QStringLiteral("UTF-8");
    QString problem;
};
