#include "project/PXMakefileText.h"

namespace PXMakefileText {

bool isSafe(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('$') || c == QLatin1Char('#') || c == QLatin1Char(';') || c == QLatin1Char('"')
            || c == QLatin1Char('\'') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    }
    return true;
}

} // namespace PXMakefileText
