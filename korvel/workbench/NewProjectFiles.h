#pragma once

#include <QString>

// The files of a new, empty project: the project folder with its folders
// Configuration, Include, Include/Nodes and Source, the project file and the
// system description of version 1.4 naming the RTOS folder.
namespace NewProjectFiles {

// Makes the project whose project file is projectPath, in a folder that does not
// exist yet (ProjectLocation::refusal tells). A failure is shown through the
// prompt and gives false, and what was made is removed again.
bool write(const QString &projectPath, const QString &rtosDir);

// The bytes of the two files, for the project's base name and RTOS folder.
QByteArray projectFileText(const QString &baseName);
QByteArray systemFileText(const QString &rtosDir);

} // namespace NewProjectFiles
