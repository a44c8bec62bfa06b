/*
 * Wraps the application's QSettings store in typed getters and setters, and starts the help
 * viewer. A getter reads the store afresh on every call and passes its own default, so a key need
 * not exist before it is read. The folder getters share underTopDir, which builds their default
 * from the TopDir key. Callers go through instance(), so a slot connected to that one object hears
 * every fontChanged.
 */
#include "project/PXSettings.h"

#include "editor/TabExpansion.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
const char organisation[] = "Morvane";
// QSettings derives the location of the store from these two names, so changing either one starts
// with an empty store and leaves the earlier settings unread.
const char application[] = "Korvel-1.6.9.0";
} // namespace

PXSettings::PXSettings()
    : QSettings(QString::fromLatin1(organisation), QString::fromLatin1(application))
{
}

PXSettings *PXSettings::instance()
{
    static PXSettings settings;
    return &settings;
}

QString PXSettings::underTopDir(const QString &key, const char *folder) const
{
    // The two parts are joined without a separator: a TopDir of "/opt/k/" gives "/opt/k/projects",
    // and with no TopDir the default is the relative path "projects".
    return value(key, value(QStringLiteral("TopDir")).toString() + QLatin1String(folder)).toString();
}

QString PXSettings::make() const
{
    return value(QStringLiteral("Make"), QStringLiteral("make")).toString();
}

void PXSettings::setMake(const QString &make)
{
    setValue(QStringLiteral("Make"), make);
}

QFont PXSettings::font() const
{
    const QVariant stored = value(QStringLiteral("Font"));
    // Only an absent key gives Courier New; a stored value that cannot become a font gives Qt's
    // default font instead.
    if (!stored.isValid())
        return QFont(QStringLiteral("Courier New"), 12);
    return stored.canConvert<QFont>() ? stored.value<QFont>() : QFont();
}

void PXSettings::setFont(const QFont &font)
{
    setValue(QStringLiteral("Font"), font);
    setValue(QStringLiteral("FontName"), font.family() + QLatin1Char(' ') + QString::number(font.pointSize()));
    // Emitted after both writes, so a slot that calls font() already gets the new font.
    emit fontChanged();
}

int PXSettings::tabSpacer() const
{
    // A width below one would make tabs vanish; a huge one would make a tab
    // more spaces than memory holds.
    return qBound(1, value(QStringLiteral("TabSpacer"), 4).toInt(), TabExpansion::largestWidth);
}

void PXSettings::setTabSpacer(int tabSpacer)
{
    // Stored as given, because the getter does the bounding: a stored 0 is read back as 1.
    setValue(QStringLiteral("TabSpacer"), tabSpacer);
}

int PXSettings::buildDontAsk() const
{
    return value(QStringLiteral("BuildDontAsk"), 0).toInt();
}

void PXSettings::setBuildDontAsk(int buildDontAsk)
{
    setValue(QStringLiteral("BuildDontAsk"), buildDontAsk);
}

bool PXSettings::showError() const
{
    return value(QStringLiteral("ShowError"), false).toBool();
}

void PXSettings::setShowError(bool showError)
{
    setValue(QStringLiteral("ShowError"), showError);
}

QString PXSettings::defaultProjectDir() const
{
    return underTopDir(QStringLiteral("DefaultProjectDir"), "projects");
}

void PXSettings::setDefaultProjectDir(const QString &dir)
{
    setValue(QStringLiteral("DefaultProjectDir"), dir);
}

QString PXSettings::lastProjectDirectory() const
{
    return underTopDir(QStringLiteral("LastProjectDirectory"), "projects");
}

void PXSettings::setLastProjectDirectory(const QString &dir)
{
    setValue(QStringLiteral("LastProjectDirectory"), dir);
}

QString PXSettings::lastSaveAsDirectory() const
{
    return underTopDir(QStringLiteral("LastSaveAsDirectory"), "projects");
}

void PXSettings::setLastSaveAsDirectory(const QString &dir)
{
    setValue(QStringLiteral("LastSaveAsDirectory"), dir);
}

int PXSettings::startupAction() const
{
    return value(QStringLiteral("StartupAction"), 1).toInt();
}

void PXSettings::setStartupAction(int startupAction)
{
    setValue(QStringLiteral("StartupAction"), startupAction);
}

QString PXSettings::lastRtosDir() const
{
    // This key starts in lower case, unlike the others; getter and setter must spell it alike,
    // since some platforms distinguish case in keys.
    return underTopDir(QStringLiteral("lastRtosDir"), "targets");
}

void PXSettings::setLastRtosDir(const QString &dir)
{
    setValue(QStringLiteral("lastRtosDir"), dir);
}

QString PXSettings::generatorPath()
{
    return QStringLiteral("/bin/Loomwright-posix32");
}

QString PXSettings::assistantName()
{
    return QStringLiteral("assistant");
}

namespace {

PXSettings::DetachedStarter &detachedStarter()
{
    // Starts out empty, which launchAssistant tests as false and answers by using QProcess.
    static PXSettings::DetachedStarter starter;
    return starter;
}

} // namespace

void PXSettings::setDetachedStarter(DetachedStarter starter)
{
    detachedStarter() = std::move(starter);
}

QStringList PXSettings::assistantArguments(const QString &applicationDir)
{
    return {QStringLiteral("-collectionFile"), applicationDir + QStringLiteral("/../share/doc/Korvel.qhc"),
            QStringLiteral("-showUrl"), QStringLiteral("qthelp://morvane.korvel/korvel/index.html")};
}

void PXSettings::launchAssistant()
{
    // The arguments go separately, so that a folder with blanks stays whole.
    const QStringList arguments = assistantArguments(QCoreApplication::applicationDirPath());
    if (detachedStarter())
        detachedStarter()(assistantName(), arguments);
    else
        QProcess::startDetached(assistantName(), arguments);
}
