// The Files dock: the open project's folder by name, double clicks that open
// files, and nothing to edit.
#include "ViewTestSupport.h"

#include "workbench/TabDockWidget.h"
#include "view/FilesView.h"

#include <QAction>
#include <QFileSystemModel>
#include <QtTest>

// The model here is a QFileSystemModel, which reads folders in the background. Checks on names and
// rows are therefore retried until the entries have arrived instead of being made once.
class TestFilesView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheProjectFolderByName();
    void doubleClicksOpenFiles();
    void activateDisablesEverything();
    void noContextMenu();
    void followsTheOpenProject();

private:
    // The names the tree shows under the index, once the folder has been read.
    QStringList namesUnder(const QModelIndex &parent) const;
    // Takes a path relative to the project folder; the empty path gives the folder itself.
    QModelIndex entry(const QString &relative) const;

    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<OpenWindow> m_open;
    std::unique_ptr<FilesView> m_view;
};

void TestFilesView::init()
{
    m_prompt = std::make_unique<PromptRecorder>();
    m_open = std::make_unique<OpenWindow>(nodesFixture);
    // Written before the opening so that Source/Gateway is part of the folder from the start.
    m_open->writeFile("Source/Gateway/extra.c", "int extra;\n");
    QVERIFY(m_open->open());
    // A view of our own, shown where the mouse reaches it.
    m_view = std::make_unique<FilesView>(&m_open->window, nullptr);
    // The view is built without a project and bound to the open one afterwards.
    m_view->setProject(m_open->window.project());
    m_view->resize(360, 600);
    m_view->show();
    QApplication::setActiveWindow(m_view.get());
    // Mouse and focus tests need an active window, and activation is up to the window system, so
    // init waits for it.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

void TestFilesView::cleanup()
{
    m_view.reset();
    m_open.reset();
    m_prompt.reset();
}

QStringList TestFilesView::namesUnder(const QModelIndex &parent) const
{
    QStringList names;
    const QAbstractItemModel *model = m_view->treeView()->model();
    // Counts only the rows loaded so far, so the result can be empty or partial for a folder that
    // is still being read.
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    // Sorting makes the result independent of the order in which entries arrive. It is
    // case-sensitive, which puts "Source" before "sample.tnx" in the expected lists.
    names.sort();
    return names;
}

QModelIndex TestFilesView::entry(const QString &relative) const
{
    return m_view->fileSystemModel()->index(m_open->path(relative));
}

void TestFilesView::listsTheProjectFolderByName()
{
    QTreeView *tree = m_view->treeView();
    QCOMPARE(m_view->toolBar()->windowTitle(), QString("Files"));
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->rootIndex(), entry(""));
    QTRY_COMPARE(namesUnder(tree->rootIndex()), (QStringList{"Configuration", "Makefile", "Source", "sample.tnx"}));
    // Starts at 1 and runs to the model's own column count, so every column but the name must be
    // hidden.
    for (int column = 1; column < m_view->fileSystemModel()->columnCount(); ++column)
        QVERIFY(tree->isColumnHidden(column));
    QVERIFY(!tree->isColumnHidden(0));
    // The file system model reads a folder when it is asked for, and expanding does that; the
    // names below Source follow a little later.
    tree->expand(entry("Source"));
    QTRY_COMPARE(namesUnder(entry("Source")), QStringList{"Gateway"});
    // Changes on disk show through the model's own watching.
    m_open->writeFile("notes.txt", "later\n");
    QTRY_VERIFY(namesUnder(tree->rootIndex()).contains("notes.txt"));
}

// A file opens in the page its suffix asks for; a folder opens nothing.
void TestFilesView::doubleClicksOpenFiles()
{
    MainWindow &window = m_open->window;
    QTreeView *tree = m_view->treeView();
    QTRY_VERIFY(entry("Source/Gateway/extra.c").isValid() && entry("Configuration/sample.system").isValid());
    tree->expandAll();
    // Waits for the deepest folder to be filled, since a row has to be in the tree before it can
    // be double-clicked.
    QTRY_COMPARE(namesUnder(entry("Source/Gateway")), QStringList{"extra.c"});
    const int pages = window.pages().size();
    doubleClickRow(tree, entry("Source"));
    QCOMPARE(window.pages().size(), pages);
    for (const QString &file : QStringList{"Source/Gateway/extra.c", "Configuration/sample.system"}) {
        doubleClickRow(tree, entry(file));
        const QString canonical = QFileInfo(m_open->path(file)).canonicalFilePath();
        QVERIFY2(window.filePage(canonical), qPrintable(file));
        QCOMPARE(window.currentPage(), window.filePage(canonical));
    }
    // Two files, two new pages: neither took over the other's page, and the folder added none.
    QCOMPARE(window.pages().size(), pages + 2);
}

void TestFilesView::activateDisablesEverything()
{
    const QList<MainWindow::Action> actions = {MainWindow::Undo,  MainWindow::Redo,   MainWindow::Cut,
                                               MainWindow::Copy,  MainWindow::Paste,  MainWindow::Save,
                                               MainWindow::Delete, MainWindow::SelectAll};
    // Enabled beforehand, so that finding them disabled proves that activating the view did it.
    for (MainWindow::Action action : actions)
        m_open->window.action(action)->setEnabled(true);
    giveFocus(m_view->treeView());
    QCOMPARE(m_open->window.activeView(), m_view.get());
    for (MainWindow::Action action : actions)
        QVERIFY(!m_open->window.action(action)->isEnabled());
}

void TestFilesView::noContextMenu()
{
    QTRY_VERIFY(entry("sample.tnx").isValid());
    rightClickRow(m_view->treeView(), entry("sample.tnx"));
    // The test relies on the recorder, which would have noted a menu; an empty list means that the
    // right click brought up none.
    QCOMPARE(m_prompt->calls, QStringList());
}

// Closing the project empties the tree and drops the model; the next project
// shows its own folder.
void TestFilesView::followsTheOpenProject()
{
    auto *installed = qobject_cast<FilesView *>(m_open->window.dock(MainWindow::FilesDock)->widget());
    QVERIFY(installed);
    QCOMPARE(installed->treeView()->rootIndex(), installed->fileSystemModel()->index(m_open->path("")));
    // A QPointer turns null when its object is deleted. The check after the closing thus shows
    // that the model itself is gone, not just detached from the tree.
    QPointer<QFileSystemModel> model = installed->fileSystemModel();
    QVERIFY(m_open->close());
    QVERIFY(!model);
    QCOMPARE(installed->fileSystemModel(), nullptr);
    QCOMPARE(installed->treeView()->model(), nullptr);

    // The folder is deleted with this object, so it is declared here to outlast the checks on the
    // second project.
    QTemporaryDir copy;
    const QString sample = copySampleProject(copy);
    QVERIFY(QMetaObject::invokeMethod(&m_open->window, "openProject", Q_ARG(QString, sample)));
    QCOMPARE(installed->treeView()->rootIndex(), installed->fileSystemModel()->index(QFileInfo(sample).path()));
    // Fetched only after the second opening, because the model of the first project no longer
    // exists.
    const QAbstractItemModel *shown = installed->treeView()->model();
    // Retried while the new folder is being read; the copied project has four entries at its top
    // level.
    QTRY_COMPARE(shown->rowCount(installed->treeView()->rootIndex()), 4);
}

// Supplies main with the application object that the view and its window need.
QTEST_MAIN(TestFilesView)
#include "tst_FilesView.moc"
