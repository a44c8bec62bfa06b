#pragma once

#include <QFont>
#include <QSettings>

#include <functional>

// The one settings store of the designer, kept in the user's native settings.
class PXSettings : public QSettings
{
    Q_OBJECT
public:
    static PXSettings *instance();

    QString make() const;
    void setMake(const QString &make);
    QFont font() const;
    void setFont(const QFont &font);
    // The tab width in characters, from 1 to the widest tab a source takes
    // (TabExpansion::largestWidth), whatever the store holds.
    int tabSpacer() const;
    void setTabSpacer(int tabSpacer);
    int buildDontAsk() const;
    void setBuildDontAsk(int buildDontAsk);
    bool showError() const;
    void setShowError(bool showError);
    QString defaultProjectDir() const;
    void setDefaultProjectDir(const QString &dir);
    QString lastProjectDirectory() const;
    void setLastProjectDirectory(const QString &dir);
    QString lastSaveAsDirectory() const;
    void setLastSaveAsDirectory(const QString &dir);
    int startupAction() const;
    void setStartupAction(int startupAction);
    QString lastRtosDir() const;
    void setLastRtosDir(const QString &dir);

    // Appended to the installation folder to name the configuration generator.
    static QString generatorPath();
    static QString assistantName();

    // Starts a program detached with its arguments; true when it started.
    using DetachedStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
    // Puts another starter in place of QProcess::startDetached; null restores it.
    static void setDetachedStarter(DetachedStarter starter);
    // The help viewer's arguments: the designer's collection beside the
    // executable's folder, opened at the manual's start page.
    static QStringList assistantArguments(const QString &applicationDir);
    // Starts the help viewer on the designer's manual and forgets it; a viewer
    // that cannot start shows nothing.
    void launchAssistant();

signals:
    void fontChanged();

private:
    PXSettings();
    QString underTopDir(const QString &key, const char *folder) const;
};
