/*
 * Checks that a name or folder holds nothing but permitted characters, and words the refusal when
 * it does not. Checks and messages draw on the same two punctuation strings, so a mark added there
 * is accepted and listed together.
 */
#include "project/PXMakefileText.h"

#include <QStringList>

namespace PXMakefileText {

namespace {

const QString namePunctuation = QStringLiteral("._-+");
// Built from namePunctuation, which has to stay defined above it: constants of one file are
// initialised in order.
const QString pathPunctuation = namePunctuation + QStringLiteral("/,@:");

bool holdsOnly(const QString &text, const QString &punctuation)
{
    // An empty text passes, as no character can fail; "my app" fails at the space.
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && !punctuation.contains(c))
            return false;
    }
    return true;
}

// The punctuation as the messages list it.
QString listed(const QString &punctuation)
{
    QStringList marks;
    for (const QChar c : punctuation)
        marks << QString(c);
    return marks.join(QLatin1Char(' '));
}

} // namespace

bool isSafeName(const QString &name)
{
    return holdsOnly(name, namePunctuation);
}

bool isSafePath(const QString &path)
{
    return holdsOnly(path, pathPunctuation);
}

QString nameRefusal(const QString &name)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name is not
    // replaced in turn.
    return QStringLiteral("The project name %1 cannot be used: it goes into the build's commands, where only "
                          "letters, digits and %2 are taken literally.").arg(name, listed(namePunctuation));
}

QString rtosDirRefusal(const QString &rtosDir)
{
    return QStringLiteral("The RTOS folder %1 cannot be used: it goes into the build's commands, where only "
                          "letters, digits and %2 are taken literally.").arg(rtosDir, listed(pathPunctuation));
}

} // namespace PXMakefileText
