#pragma once

#include <QByteArray>
#include <QString>

// A generated project on disk for the designer's benchmarks.
namespace ProjectFiles {

// Writes <folder>/bench.tnx and its system description Configuration/bench.system;
// false when either cannot be written.
bool write(const QString &folder, const QByteArray &systemDescription);

} // namespace ProjectFiles
