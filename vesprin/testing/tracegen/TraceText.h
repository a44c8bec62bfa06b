#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class QIODevice;

// How the trace generators write their documents.
namespace TraceText {

// The entity ID of a task, hub or port: the node's ID above the local ID of `width` bits.
inline int entity(int node, int local, int width)
{
    return (node << width) | local;
}

// Appends the printf-style formatted text, however long it comes out.
template <typename... Args>
void append(std::string& text, const char* format, Args... args)
{
    char line[256];
    const int length = std::snprintf(line, sizeof line, format, args...);
    if (length < int(sizeof line)) {
        text.append(line, size_t(length));
        return;
    }
    std::vector<char> longer(size_t(length) + 1);
    std::snprintf(longer.data(), longer.size(), format, args...);
    text.append(longer.data(), size_t(length));
}

// Writes node1.trace .. nodeN.trace into the folder, node k's bytes by write(file, k);
// the paths, empty when a file cannot be written whole.
QStringList writeNodeFiles(const QString& folder, int nodeCount, const std::function<bool(QIODevice&, int)>& write);

} // namespace TraceText
