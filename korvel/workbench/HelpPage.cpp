/*
 * Serves help pages to a web view from a help engine instead of the network. A keyword is resolved
 * to a URL, the view loads it, and the access manager installed in the view answers that request
 * with a reply that already holds the file's bytes. The reply announces itself once control is
 * back in the event loop, and its bytes are then drained through readData.
 */
#include "workbench/HelpPage.h"

#include "workbench/MainWindow.h"

#include <QAction>
#include <QGridLayout>
#include <QHelpEngineCore>
#include <QLabel>
#include <QTimer>
#include <QWebPage>
#include <QWebSettings>

HelpNetworkReply::HelpNetworkReply(const QNetworkRequest &request, const QByteArray &fileData, const QString &mimeType,
                                   QNetworkAccessManager *manager)
    : QNetworkReply(manager)
    , m_data(fileData)
    , m_fullLength(fileData.size())
{
    setRequest(request);
    setUrl(request.url());
    // QIODevice refuses reads on a device that is not open, so this has to come before the signals
    // that invite reading.
    open(QIODevice::ReadOnly);
    setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
    setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(m_fullLength));
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
    // The whole file is here already, so the reply is finished as soon as it is
    // announced, however much of it has been read: the web view reads a reply of
    // any scheme but file: only once it has finished.
    QTimer::singleShot(0, this, &QNetworkReply::metaDataChanged);
    QTimer::singleShot(0, this, &QNetworkReply::readyRead);
    QTimer::singleShot(0, this, [this] {
        setFinished(true);
        emit finished();
    });
}

// Counts the bytes still in m_data and those QIODevice has already moved into its own buffer, so
// none drop out of sight between the two.
qint64 HelpNetworkReply::bytesAvailable() const
{
    return m_data.size() + QNetworkReply::bytesAvailable();
}

// Hands out the front of m_data and removes it, so the next call goes on where this one ended.
// With 10 bytes left and room for 4, it returns 4 and keeps 6.
qint64 HelpNetworkReply::readData(char *buffer, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, qint64(m_data.size()));
    if (count != 0) {
        memcpy(buffer, m_data.constData(), size_t(count));
        m_data.remove(0, int(count));
    }
    return count;
}

HelpNetworkAccessManager::HelpNetworkAccessManager(QHelpEngineCore *engine, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_engine(engine)
{
}

// Compares the end of the whole URL text, case included: "a.css" gives text/css, while "a.CSS" and
// "a.css?x" fall through to text/html.
QString HelpNetworkAccessManager::mimeType(const QString &urlText)
{
    if (urlText.endsWith(QLatin1String(".svg")) || urlText.endsWith(QLatin1String(".svgz")))
        return QStringLiteral("image/svg+xml");
    if (urlText.endsWith(QLatin1String(".css")))
        return QStringLiteral("text/css");
    if (urlText.endsWith(QLatin1String(".js")))
        return QStringLiteral("text/javascript");
    if (urlText.endsWith(QLatin1String(".txt")))
        return QStringLiteral("text/plain");
    return QStringLiteral("text/html");
}

QNetworkReply *HelpNetworkAccessManager::createRequest(Operation, const QNetworkRequest &request, QIODevice *)
{
    QByteArray data = m_engine->fileData(request.url());
    // A file that is empty or not found is answered with one space, so the reply still has a byte
    // to deliver and a length of 1.
    if (data.isEmpty())
        data = QByteArray(" ");
    return new HelpNetworkReply(request, data, mimeType(request.url().toString()), this);
}

HelpBrowser::HelpBrowser(QHelpEngineCore *engine, QWidget *parent)
    : QWebView(parent)
    , m_engine(engine)
{
    page()->setNetworkAccessManager(new HelpNetworkAccessManager(engine, this));
    settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebSettings::PluginsEnabled, false);
}

void HelpBrowser::showKeyword(const QString &keyword)
{
    // A QMap is sorted by key, so first() is the link whose title sorts first.
    const QMap<QString, QUrl> indexLinks = m_engine->linksForKeyword(keyword);
    if (!indexLinks.isEmpty()) {
        load(indexLinks.first());
        return;
    }
    const QMap<QString, QUrl> identifierLinks = m_engine->linksForIdentifier(keyword);
    if (!identifierLinks.isEmpty()) {
        load(identifierLinks.first());
        return;
    }
    setHtml(QStringLiteral("<html><body><h1>Page Not Found</h1></body></html>"), QUrl());
}

HelpPage::HelpPage(MainWindow *mainWindow, QHelpEngineCore *engine, const QString &title)
    : MainWindowPage(mainWindow)
    , m_layout(new QGridLayout(this))
    , m_browser(new HelpBrowser(engine, this))
{
    setWindowTitle(windowTitleFor(title));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_browser, 0, 0);
    m_browser->installEventFilter(this);
}

// MainWindow::showHelpPage compares this text with the titles of open tabs to find a page again.
QString HelpPage::windowTitleFor(const QString &title)
{
    return tr("Help Page: ") + title;
}

void HelpPage::showKeyword(const QString &keyword)
{
    m_browser->showKeyword(keyword);
}

void HelpPage::activate()
{
    MainWindow *window = mainWindow();
    if (!window)
        return;
    window->action(MainWindow::Undo)->setEnabled(false);
    window->action(MainWindow::Save)->setEnabled(false);
    window->action(MainWindow::Redo)->setEnabled(false);
    window->statusLabel()->setText(QString());
}
