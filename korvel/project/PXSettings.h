#pragma once

#include <QFont>
#include <QSettings>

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
    // The tab width in characters, at least 1.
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

signals:
    void fontChanged();

private:
    PXSettings();
    QString underTopDir(const QString &key, const char *folder) const;
};
