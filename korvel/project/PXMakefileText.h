#pragma once

#include <QString>

// Values that go into environment.mk and so into the commands of the build:
// only characters that neither make nor the shell act on may reach them.
namespace PXMakefileText {

// Letters, digits and . _ - + only: a project file name.
bool isSafeName(const QString &name);
// As a name, and / , @ : besides: an RTOS folder.
bool isSafePath(const QString &path);

// Why the project name or the RTOS folder cannot be used.
QString nameRefusal(const QString &name);
QString rtosDirRefusal(const QString &rtosDir);

} // namespace PXMakefileText
