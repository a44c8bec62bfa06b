#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// What the viewer tells the user about a trace file: the text, which names the file,
// then a line with the file's full path.
inline QString aboutFile(const QString& text, const QString& path)
{
    return text + "\nFile: " + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
