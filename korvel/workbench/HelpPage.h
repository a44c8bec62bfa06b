#pragma once

#include "workbench/MainWindowPage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebView>

class QGridLayout;
class QHelpEngineCore;

// One answered request of a help page: the file's bytes, handed over through
// signals queued for the next turn of the event loop, finished() last and once.
// It goes with its manager, as the manager's own replies do: its end calls
// into the manager.
class HelpNetworkReply : public QNetworkReply
{
    Q_OBJECT
public:
    HelpNetworkReply(const QNetworkRequest &request, const QByteArray &fileData, const QString &mimeType,
                     QNetworkAccessManager *manager);

    qint64 bytesAvailable() const override;
    void abort() override {}

protected:
    qint64 readData(char *buffer, qint64 maxSize) override;

private:
    QByteArray m_data;
    qint64 m_fullLength;
};

// Answers every request of a help page from the help engine's collection.
class HelpNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    HelpNetworkAccessManager(QHelpEngineCore *engine, QObject *parent);

    // The type a URL is served as, by how its text ends.
    static QString mimeType(const QString &urlText);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    QHelpEngineCore *m_engine;
};

// The web view of a help page: scripts and plug-ins off, every request served
// from the help collection.
class HelpBrowser : public QWebView
{
    Q_OBJECT
public:
    HelpBrowser(QHelpEngineCore *engine, QWidget *parent);

    // Loads the first page of the keyword, from the index or else the
    // identifiers, or shows "Page Not Found".
    void showKeyword(const QString &keyword);

private:
    QHelpEngineCore *m_engine;
};

// A tab showing the RTOS installation's help on one keyword, titled
// "Help Page: " and its title. It has nothing to edit or save.
class HelpPage : public MainWindowPage
{
    Q_OBJECT
public:
    HelpPage(MainWindow *mainWindow, QHelpEngineCore *engine, const QString &title);

    static QString windowTitleFor(const QString &title);
    void showKeyword(const QString &keyword);
    HelpBrowser *browser() const { return m_browser; }

    void activate() override;
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void deleteSelected() override {}
    void selectAll() override {}
    void save() override {}
    void contextHelp() override {}

private:
    QGridLayout *m_layout;
    HelpBrowser *m_browser;
};
