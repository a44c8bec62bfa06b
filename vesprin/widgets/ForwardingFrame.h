#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The message by which a second start of the viewer hands its trace file to the
// running one: the file's absolute path in the file-name encoding, followed by zero
// bytes up to a fixed size. Every path the system can open fits with a zero after it.
namespace ForwardingFrame {

constexpr int size = 4096;

// The frame of a path; empty when the path's bytes leave no room for a zero after them.
QByteArray encode(const QString& path);
// The path in the bytes received of a frame; nothing when they hold no zero byte that
// ends it, or a path that is not absolute: the running viewer's own working folder means
// nothing to the sender, which always sends absolute paths.
std::optional<QString> decode(const QByteArray& received);

} // namespace ForwardingFrame
