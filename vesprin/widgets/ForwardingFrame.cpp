/*
 * Packs a file path into a fixed-size, zero-padded message and unpacks it again.
 */
#include "widgets/ForwardingFrame.h"

#include <QDir>
#include <QFile>

namespace ForwardingFrame {

QByteArray encode(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // A path of 4095 bytes still fits; an embedded zero would cut it short in decode.
    if (bytes.size() >= size || bytes.contains('\0'))
        return QByteArray();
    QByteArray frame(size, '\0');
    frame.replace(0, bytes.size(), bytes);
    return frame;
}

std::optional<QString> decode(const QByteArray& received)
{
    const int end = received.indexOf('\0');
    // Covers both no zero byte (-1) and an empty path (0).
    if (end <= 0)
        return std::nullopt;
    const QString path = QFile::decodeName(received.left(end));
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    return path;
}

} // namespace ForwardingFrame
