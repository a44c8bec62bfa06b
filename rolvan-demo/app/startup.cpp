/*
 * Start-up decisions kept as functions of their arguments alone, without touching a window or the
 * application.
 */
#include "app/startup.h"

QString modelFolderFromArguments(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return QString();
    const QStringList parts = arguments[1].split('=', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts[0] != QLatin1String("--model-dir"))
        return QString();
    return parts[1];
}

bool opensMaximized(const QSize &window, const QSize &desktop)
{
    // Areas are doubles so that large sizes cannot overflow int. 1200x800 on 1280x1000 gives
    // exactly 0.75 and maximises.
    const double windowArea = double(window.width()) * window.height();
    const double desktopArea = double(desktop.width()) * desktop.height();
    return desktopArea <= 0 || windowArea / desktopArea >= 0.75;
}
