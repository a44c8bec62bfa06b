/*
 * Turns the bytes of a source file into editor text and back again. Reading loads the whole file
 * and hands it to decode, which sets the text and, beside it, the format and the loss. Encoding
 * uses the format that the last decode left, so a read has to come before a write for a file to
 * keep its byte-order mark and line ends.
 */
#include "editor/SourceFile.h"

#include "files/AtomicFile.h"
#include "files/FileVersion.h"

#include <QFile>
#include <QTextCodec>

namespace {
const char byteOrderMark[] = "\xEF\xBB\xBF";
} // namespace

bool SourceFile::read(const QString &path, FileVersion *version)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Taken from the open file and the very bytes decoded below, so that version and text describe
    // the same reading.
    if (version)
        *version = FileVersion::ofOpenFile(file.handle(), bytes);
    decode(bytes);
    return true;
}

void SourceFile::decode(QByteArray bytes)
{
    loss = NoLoss;
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
        loss = NulByte;
    }
    format.byteOrderMark = bytes.startsWith(byteOrderMark);
    const int start = format.byteOrderMark ? 3 : 0;
    const int firstLineEnd = bytes.indexOf('\n');
    // The first line end decides for the whole file: "a\r\nb\n" counts as CR LF, and both lines
    // are written back that way.
    format.crlf = firstLineEnd > 0 && bytes.at(firstLineEnd - 1) == '\r';

    const char *begin = bytes.constData() + start;
    const int size = bytes.size() - start;
    // The quick decoder turns what is not UTF-8 into replacement characters
    // and drops a byte-order mark at its start without saying so; the codec,
    // slower, tells both apart, and decodes the text where either may be.
    text = QString::fromUtf8(begin, size);
    if (text.contains(QChar::ReplacementCharacter) || QByteArray::fromRawData(begin, size).startsWith(byteOrderMark)) {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        text = QTextCodec::codecForMib(106)->toUnicode(begin, size, &state);
        // A NUL byte found earlier stays the reported loss. remainingChars counts a sequence cut
        // off at the end.
        if (loss == NoLoss && (state.invalidChars > 0 || state.remainingChars > 0))
            loss = InvalidUtf8;
    }
    if (bytes.contains('\r'))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QByteArray SourceFile::encode(const QString &text) const
{
    QByteArray bytes;
    if (format.byteOrderMark)
        bytes = byteOrderMark;
    // replace works in place, so it gets a copy of the text.
    bytes += format.crlf ? QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8() : text.toUtf8();
    return bytes;
}

QString SourceFile::write(const QString &path, const QString &text, FileVersion *written) const
{
    QString error;
    AtomicFile::replace(path, encode(text), QString(), &error, written);
    return error;
}
