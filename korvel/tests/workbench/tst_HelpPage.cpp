// Context help: the replies served from a help collection, the help tabs of the
// main window, one per title, and what a help page leaves of the edit actions.
#include "WorkbenchTestSupport.h"

#include "workbench/HelpPage.h"
#include "workbench/MainWindow.h"
#include "PromptRecorder.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QAction>
#include <QHelpEngineCore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

class HelpPageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<MainWindow> m_window;

    QList<HelpPage *> helpPages() const
    {
        QList<HelpPage *> found;
        for (MainWindowPage *page : m_window->pages())
            if (auto *help = qobject_cast<HelpPage *>(page))
                found << help;
        return found;
    }
    // The page the browser was asked to load.
    static QUrl requested(HelpPage *page) { return page->browser()->page()->mainFrame()->requestedUrl(); }
    // Waits for the page's load to end; true when it loaded.
    static bool loadedOk(HelpPage *page)
    {
        QSignalSpy loaded(page->browser(), &QWebView::loadFinished);
        return loaded.wait(10000) && loaded.at(0).at(0).toBool();
    }
    QString shownText(HelpPage *page) const
    {
        QSignalSpy loaded(page->browser(), &QWebView::loadFinished);
        if (page->browser()->page()->mainFrame()->toPlainText().isEmpty())
            loaded.wait(5000);
        return page->browser()->page()->mainFrame()->toPlainText();
    }

private slots:
    void init()
    {
        clearSettings();
        m_prompt = std::make_unique<PromptRecorder>();
        const QString project = copySampleProject(m_dir);
        m_window = std::make_unique<MainWindow>();
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, project)));
        QVERIFY(m_window->project());
        QVERIFY(m_window->project()->system()->helpEngine());
    }
    void cleanup()
    {
        m_window.reset();
        m_prompt.reset();
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        QTest::newRow("svg") << "qthelp://a/b/p.svg" << "image/svg+xml";
        QTest::newRow("svgz") << "qthelp://a/b/p.svgz" << "image/svg+xml";
        QTest::newRow("css") << "qthelp://a/b/s.css" << "text/css";
        QTest::newRow("js") << "qthelp://a/b/s.js" << "text/javascript";
        QTest::newRow("txt") << "qthelp://a/b/r.txt" << "text/plain";
        QTest::newRow("html") << "qthelp://a/b/i.html" << "text/html";
        QTest::newRow("capitals") << "qthelp://a/b/P.SVG" << "text/html";
        QTest::newRow("fragment") << "qthelp://a/b/p.svg#top" << "text/html";
    }
    void mimeTypes()
    {
        QFETCH(QString, url);
        QFETCH(QString, type);
        QCOMPARE(HelpNetworkAccessManager::mimeType(url), type);
    }

    // Announced, readable and finished on the next turn, in that order and once,
    // whether or not it has been read: the web view reads a reply only once it
    // has finished.
    void anEmptyFileIsOneBlankAndFinishesOnTheNextTurn()
    {
        HelpNetworkAccessManager manager(m_window->project()->system()->helpEngine(), nullptr);
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl("qthelp://morvane.rtos/rtos/none.css"))));
        QStringList emitted;
        connect(reply.get(), &QNetworkReply::metaDataChanged, [&] { emitted << "metaDataChanged"; });
        connect(reply.get(), &QNetworkReply::readyRead, [&] { emitted << "readyRead"; });
        connect(reply.get(), &QNetworkReply::finished, [&] { emitted << "finished"; });
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QString("text/css"));
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toString(), QString("1"));
        QVERIFY(emitted.isEmpty());
        QVERIFY(!reply->isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(emitted, (QStringList{"metaDataChanged", "readyRead", "finished"}));
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->bytesAvailable(), 1);
        QCOMPARE(reply->readAll(), QByteArray(" "));
        reply->readAll();
        QCoreApplication::processEvents();
        QCOMPARE(emitted.count("finished"), 1);
    }

    // A help page closed before its requests are served takes them along: a
    // reply that finished later would call into the manager that is gone.
    void aReplyGoesWithItsManager()
    {
        auto manager = std::make_unique<HelpNetworkAccessManager>(m_window->project()->system()->helpEngine(), nullptr);
        QPointer<QNetworkReply> reply = manager->get(QNetworkRequest(QUrl("qthelp://morvane.rtos/rtos/task.html")));
        manager.reset();
        QVERIFY(reply.isNull());
        QCoreApplication::processEvents();
    }

    void aPageIsServedWhole()
    {
        HelpNetworkAccessManager manager(m_window->project()->system()->helpEngine(), nullptr);
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl("qthelp://morvane.rtos/rtos/task.html"))));
        QCoreApplication::processEvents();
        QByteArray read;
        while (reply->bytesAvailable() > 0)
            read += reply->read(7);
        QVERIFY(read.contains("<h1>Task</h1>"));
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toString(), QString::number(read.size()));
    }

    void oneTabPerTitle()
    {
        m_window->showHelpPage("task", "task.html");
        m_window->showHelpPage("L1_PutPacket", "L1_PutPacket");
        m_window->showHelpPage("task", "fifo.html");
        QCOMPARE(helpPages().size(), 2);
        QCOMPARE(helpPages().at(0)->windowTitle(), QString("Help Page: task"));
        QCOMPARE(helpPages().at(1)->windowTitle(), QString("Help Page: L1_PutPacket"));
        QCOMPARE(m_window->currentPage(), helpPages().at(0));
        // The identifier of the first request, the index keyword of the second;
        // asking again for "task" did not look fifo.html up.
        QCOMPARE(requested(helpPages().at(0)), QUrl("qthelp://morvane.rtos/rtos/task.html"));
        QCOMPARE(requested(helpPages().at(1)), QUrl("qthelp://morvane.rtos/rtos/services.html#put"));
    }

    // The page of the collection is what the web view shows, whether the keyword
    // is an index keyword or only an identifier, with or without an anchor.
    void aKeywordShowsItsPage_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("heading");
        QTest::newRow("entity type") << "task" << "Task";
        QTest::newRow("hub type") << "Fifo" << "Fifo hub";
        QTest::newRow("platform") << "posix32" << "posix32 platform";
        QTest::newRow("service at an anchor") << "L1_PutPacket" << "Services";
    }
    void aKeywordShowsItsPage()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, heading);
        m_window->showHelpPage(keyword, keyword);
        QVERIFY(loadedOk(helpPages().at(0)));
        const QString text = helpPages().at(0)->browser()->page()->mainFrame()->toPlainText();
        QVERIFY2(text.startsWith(heading + "\n"), qPrintable(text));
    }

    // The page's style sheet comes from the collection too, served as CSS.
    void aPagesStyleSheetApplies()
    {
        m_window->showHelpPage("task", "task");
        QVERIFY(loadedOk(helpPages().at(0)));
        const QWebElement heading = helpPages().at(0)->browser()->page()->mainFrame()->findFirstElement("h1");
        QCOMPARE(heading.styleProperty("color", QWebElement::ComputedStyle), QString("rgb(58, 90, 64)"));
    }

    void anUnknownKeywordIsNotFound()
    {
        m_window->showHelpPage("nothing", "no_such_keyword");
        QCOMPARE(shownText(helpPages().at(0)), QString("Page Not Found"));
    }

    // The engine goes with its project, also when the project closes right after
    // the first look-up, before anything else of the engine has had its turn.
    void closingRightAfterTheFirstLookUp()
    {
        const QString project = m_window->project()->projectDirectory() + "/sample.tnx";
        for (int round = 0; round < 40; ++round) {
            QVERIFY(QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, project)));
            QVERIFY(m_window->project());
            m_window->showHelpPage("task", "task");
            QCOMPARE(helpPages().size(), 1);
            QCoreApplication::processEvents();
            bool closed = false;
            QVERIFY(QMetaObject::invokeMethod(m_window.get(), "closeProject", Q_RETURN_ARG(bool, closed)));
            QVERIFY(closed);
        }
    }

    void activatingLeavesTheOtherEditActions()
    {
        for (MainWindow::Action action : {MainWindow::Undo, MainWindow::Redo, MainWindow::Save, MainWindow::Cut,
                                          MainWindow::Copy, MainWindow::Paste})
            m_window->action(action)->setEnabled(true);
        m_window->showHelpPage("task", "task");
        helpPages().at(0)->activate();
        QVERIFY(!m_window->action(MainWindow::Undo)->isEnabled());
        QVERIFY(!m_window->action(MainWindow::Redo)->isEnabled());
        QVERIFY(!m_window->action(MainWindow::Save)->isEnabled());
        QVERIFY(m_window->action(MainWindow::Cut)->isEnabled());
        QVERIFY(m_window->action(MainWindow::Paste)->isEnabled());
    }
};

QTEST_MAIN(HelpPageTest)
#include "tst_HelpPage.moc"
