#pragma once

#include <QByteArray>
#include <QString>

#include "SyntheticSystem.h"

// A generated project on disk for the designer's benchmarks.
namespace ProjectFiles {

// Writes <folder>/bench.tnx and its system description Configuration/bench.system;
// false when either cannot be written.
bool write(const QString &folder, const QByteArray &systemDescription);
// Writes the synthetic system of `shape` so, with the source files its bodies list.
bool write(const QString &folder, const SyntheticSystem::Shape &shape);

} // namespace ProjectFiles
