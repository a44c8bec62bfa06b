/*
 * Hands texts to Qt's logging through a fixed "%s" format, so a percent sign prints literally.
 */
#include "project/PXLog.h"

#include <QtGlobal>

namespace PXLog {

void critical(const QString &text)
{
    qCritical("%s", qUtf8Printable(text));
}

void warning(const QString &text)
{
    qWarning("%s", qUtf8Printable(text));
}

} // namespace PXLog
