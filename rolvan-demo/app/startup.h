#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The model folder named by the only command-line argument "--model-dir=<folder>";
// empty for any other argument list (arguments include the program name).
QString modelFolderFromArguments(const QStringList &arguments);

// A window that covers three quarters of the desktop or more opens maximised.
bool opensMaximized(const QSize &window, const QSize &desktop);
