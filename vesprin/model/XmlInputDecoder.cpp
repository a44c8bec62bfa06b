/*
 * Works out a device's text encoding on the first read and then hands out UTF-8. Bytes fetched for
 * detection are kept in head and must be used up before more is taken from the device. If
 * detection sets a decoder, readConverted() fills a buffer with converted text and serves reads
 * from it; without one, read() copies the bytes unchanged. An encoding that is unknown or
 * contradicts the bytes leaves its message in problem.
 */
#include "model/XmlInputDecoder.h"

#include "model/XmlCharacters.h"
#include "model/XmlDeclaration.h"

#include <QIODevice>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace {

constexpr int utf8Mib = 106;
constexpr int utf16BigEndianMib = 1013;
constexpr int utf16LittleEndianMib = 1014;
constexpr int utf16Mib = 1015;
constexpr int utf32Mib = 1017;
constexpr int utf32BigEndianMib = 1018;
constexpr int utf32LittleEndianMib = 1019;
// A declaration longer than this is left to the reader, read as UTF-8.
constexpr int longestDeclaration = 1 << 16;
constexpr qint64 convertedBlock = 1 << 16;
// Stands for an unpaired surrogate in the converted text; never part of UTF-8.
constexpr char notUtf8 = '\xFF';

bool startsWith(const QByteArray& bytes, const char* prefix, int size)
{
    // The size is passed in because some prefixes hold zero bytes, where a C string would end.
    return bytes.size() >= size && std::memcmp(bytes.constData(), prefix, size_t(size)) == 0;
}

// Appends UTF-16 text as UTF-8.
void appendUtf8(const QString& text, std::string* target)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        // The pair D83D DE00 becomes the one character U+1F600, and its second unit is skipped.
        // Encoded one by one, the halves would not be valid UTF-8.
        const ushort unit = text.at(i).unicode();
        if (unit < 0x80) {
            target->push_back(static_cast<char>(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            XmlCharacters::appendUtf8(target, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            target->push_back(notUtf8);
        } else {
            XmlCharacters::appendUtf8(target, unit);
        }
    }
}

} // namespace

// With KnownUtf8 the first read goes straight to the device, so a byte order mark is not removed.
XmlInputDecoder::XmlInputDecoder(QIODevice& device, Detection detection)
    : device(device)
    , detected(detection == KnownUtf8)
{
}

// Defined here because the header only declares QTextDecoder, and unique_ptr needs the complete
// type to delete it.
XmlInputDecoder::~XmlInputDecoder() = default;

qint64 XmlInputDecoder::read(char* target, qint64 size)
{
    if (!detected) {
        if (!detectEncoding())
            return -1;
        detected = true;
    }
    if (decoder)
        return readConverted(target, size);
    if (!head.isEmpty()) {
        const qint64 count = std::min<qint64>(size, head.size());
        std::memcpy(target, head.constData(), size_t(count));
        head.remove(0, int(count));
        return count;
    }
    return device.read(target, size);
}

// Reads raw bytes until the head holds `size` of them or the device ends; false on a
// read error.
bool XmlInputDecoder::readHead(int size)
{
    while (head.size() < size && !deviceAtEnd) {
        char bytes[4096];
        // Asks for no more than is missing, and the loop makes up for short reads. Getting 0 bytes
        // counts as the end.
        const qint64 got = device.read(bytes, std::min<qint64>(sizeof bytes, size - head.size()));
        if (got < 0)
            return false;
        deviceAtEnd = got == 0;
        head.append(bytes, int(got));
    }
    return true;
}

bool XmlInputDecoder::detectEncoding()
{
    if (!readHead(4))
        return false;
    // This mark settles the encoding; one named in the XML declaration is then not looked at.
    if (startsWith(head, "\xEF\xBB\xBF", 3)) {
        head.remove(0, 3);
        return true;
    }
    // The UTF-32 marks are tested first because FF FE 00 00 also begins with the UTF-16 mark FF
    // FE. The last two tests find UTF-16 without a mark, so there is nothing to cut off.
    if (startsWith(head, "\x00\x00\xFE\xFF", 4))
        useCodec(utf32BigEndianMib, 4);
    else if (startsWith(head, "\xFF\xFE\x00\x00", 4))
        useCodec(utf32LittleEndianMib, 4);
    else if (startsWith(head, "\xFE\xFF", 2))
        useCodec(utf16BigEndianMib, 2);
    else if (startsWith(head, "\xFF\xFE", 2))
        useCodec(utf16LittleEndianMib, 2);
    else if (startsWith(head, "\x00<\x00?", 4))
        useCodec(utf16BigEndianMib, 0);
    else if (startsWith(head, "<\x00?\x00", 4))
        useCodec(utf16LittleEndianMib, 0);
    else
        return chooseDeclaredEncoding();
    return true;
}

// A document in an encoding that keeps ASCII as it is: the XML declaration, if any,
// names the encoding.
bool XmlInputDecoder::chooseDeclaredEncoding()
{
    if (!readHead(6))
        return false;
    // Without the white space as sixth byte, "<?xml-stylesheet" would pass for the declaration.
    if (!startsWith(head, "<?xml", 5) || head.size() < 6 || !XmlCharacters::is(head[5], XmlCharacters::SpaceByte))
        return true;
    XmlDeclaration declaration;
    XmlDeclaration::Status status = XmlDeclaration::Status::Incomplete;
    // Tries with 64 bytes, then 128 and so on up to 65536, parsing from the start each time, so a
    // short declaration needs little reading ahead.
    for (int size = 64; status == XmlDeclaration::Status::Incomplete && size <= longestDeclaration; size *= 2) {
        if (!readHead(size))
            return false;
        status = XmlDeclaration::read(std::string_view(head.constData(), size_t(head.size())), &declaration);
        if (deviceAtEnd)
            break;
    }
    if (status != XmlDeclaration::Status::Complete || declaration.encoding.empty())
        return true;
    const QByteArray encoding(declaration.encoding.data(), int(declaration.encoding.size()));
    const QTextCodec* codec = QTextCodec::codecForName(encoding);
    if (!codec) {
        problem = QString("unsupported encoding '%1'").arg(QString::fromLatin1(encoding));
        return false;
    }
    const int mib = codec->mibEnum();
    const bool wide = mib == utf16Mib || mib == utf16BigEndianMib || mib == utf16LittleEndianMib
        || mib == utf32Mib || mib == utf32BigEndianMib || mib == utf32LittleEndianMib;
    // The declaration was just read as single bytes, so the document cannot be in UTF-16 or
    // UTF-32, whatever it says.
    if (wide) {
        problem = QString("document labelled %1 but written in single bytes").arg(QString::fromLatin1(encoding));
        return false;
    }
    // For UTF-8 the decoder stays null, which makes read() pass the bytes through.
    if (mib != utf8Mib)
        useCodec(mib, 0);
    return true;
}

void XmlInputDecoder::useCodec(int mib, int byteOrderMark)
{
    QTextCodec* codec = QTextCodec::codecForMib(mib);
    head.remove(0, byteOrderMark);
    // A mark has just been cut from the head, so the decoder is told not to handle one.
    decoder.reset(codec->makeDecoder(QTextCodec::IgnoreHeader));
    name = QString::fromLatin1(codec->name());
    if (mib == utf16BigEndianMib || mib == utf16LittleEndianMib)
        name = QStringLiteral("UTF-16");
    else if (mib == utf32BigEndianMib || mib == utf32LittleEndianMib)
        name = QStringLiteral("UTF-32");
}

qint64 XmlInputDecoder::readConverted(char* target, qint64 size)
{
    // Goes on until there is text to hand out. A block may decode to nothing, such as a single
    // byte of UTF-16, and returning 0 for it would tell the caller that the document ended.
    while (convertedAt == converted.size()) {
        converted.clear();
        convertedAt = 0;
        QByteArray raw = head;
        head.clear();
        if (raw.isEmpty() && !deviceAtEnd) {
            raw.resize(int(convertedBlock));
            const qint64 got = device.read(raw.data(), convertedBlock);
            if (got < 0)
                return -1;
            deviceAtEnd = got == 0;
            raw.resize(int(got));
        }
        if (raw.isEmpty()) {
            // The bytes of an unfinished character at the end are no character.
            if (!decoderDrained && (decoder->needsMoreData() || !heldBack.isEmpty())) {
                // Adds the byte once; without the flag each further call would add another and the
                // text would not end.
                decoderDrained = true;
                converted.push_back(notUtf8);
                break;
            }
            return 0;
        }
        // A high surrogate at the end waits for its low one in the next block.
        QString text = heldBack + decoder->toUnicode(raw);
        heldBack.clear();
        if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate()) {
            heldBack = text.right(1);
            text.chop(1);
        }
        appendUtf8(text, &converted);
    }
    const qint64 count = std::min<qint64>(size, qint64(converted.size() - convertedAt));
    std::memcpy(target, converted.data() + convertedAt, size_t(count));
    convertedAt += size_t(count);
    return count;
}
