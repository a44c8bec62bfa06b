// The main window: its actions, menus, tool bars, status bar and docks, the
// start-up project, the settings it keeps, and closing with a project open.
#include "WorkbenchTestSupport.h"

#include "workbench/DockTreeView.h"
#include "workbench/LayoutChecks.h"
#include "workbench/MainWindow.h"
#include "PromptRecorder.h"
#include "workbench/TabDockWidget.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// One line per menu entry: "menu path|text|icon|shortcut|state", "menu path|—"
// for a separator; the state is on, off or hidden.
QStringList describeMenu(QMenu *menu, const QString &path)
{
    // The walk is depth first: a submenu gives its own line and then, by recursion, the lines of
    // its entries under the longer path, so the result stands in the order a user reads the menus.
    // Hidden entries are listed too.
    QStringList lines;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            lines << path + QStringLiteral("|—");
        } else if (action->menu()) {
            // The line of a submenu holds neither icon nor state, so a test that cares whether the
            // submenu is enabled must ask its action itself, as actionTableAndMenuOrder does for
            // Recent Projects.
            lines << path + QStringLiteral("|▸ ") + action->text();
            lines << describeMenu(action->menu(), path + QLatin1Char('/') + action->text());
        } else {
            // A QIcon does not give back the resource path it was made from, so the name is found
            // by drawing the icon and each candidate at 16 pixels and comparing the images. It
            // stays empty when no candidate matches.
            QString icon;
            for (const char *name : {"newFile", "newProject", "openProject", "save", "saveall", "closeProject", "undo",
                                     "redo", "cut", "copy", "paste", "delete", "build", "run", "stop", "help"}) {
                const QIcon candidate(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
                // The null check comes first because an action without an icon draws a null image,
                // which would equal that of a candidate whose resource could not be loaded.
                if (!action->icon().isNull()
                    && action->icon().pixmap(16).toImage() == candidate.pixmap(16).toImage())
                    icon = QLatin1String(name);
            }
            // Visibility is asked before the enabled state, so an invisible entry reads "hidden"
            // whether or not it is enabled.
            const QString state = !action->isVisible() ? "hidden" : action->isEnabled() ? "on" : "off";
            // Empty fields keep their place between the bars: an unused recent entry has no text,
            // icon or shortcut and reads "File/Recent Projects||||hidden", five fields with four
            // bars.
            lines << QStringList{path, action->text(), icon, action->shortcut().toString(), state}.join('|');
        }
    }
    return lines;
}

// The bar's own entries add no line of their own; their text becomes the path that starts the
// lines of their menu. Each entry must have a menu, since describeMenu goes through it without a
// check.
QStringList describeMenuBar(QMenuBar *bar)
{
    QStringList lines;
    for (QAction *menu : bar->actions())
        lines << describeMenu(menu->menu(), menu->text());
    return lines;
}

QStringList describeToolBar(QToolBar *bar)
{
    QStringList entries;
    for (QAction *action : bar->actions())
        entries << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return entries;
}

// The value that a settings file with the line holds under the key, read as the
// store reads it.
QVariant storedValue(const QByteArray &line, const QString &key)
{
    // The folder lives only as long as this call. That is enough, because the value is read and
    // returned by value before the folder is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath("stored.conf");
    QFile file(path);
    // A failure gives an invalid QVariant, which becomes an empty byte array;
    // damagedLayoutsAreReset refuses such a row instead of passing on it.
    if (!file.open(QIODevice::WriteOnly))
        return QVariant();
    // The line is written raw, so its escapes are decoded by QSettings itself. The General section
    // is where the INI format keeps keys that have no group, which is why the bare key finds it.
    file.write("[General]\n" + line + "\n");
    // Closing flushes the text to the disk before QSettings opens the same path.
    file.close();
    return QSettings(path, QSettings::IniFormat).value(key);
}

// The layout with a 32-bit number put in at the offset from its start, or from
// its end when negative.
QByteArray withNumber(QByteArray layout, int offset, quint32 number)
{
    // With 100 bytes and the offset -17 the number starts at byte 83 and fills 83 to 86. All four
    // bytes must lie inside the layout, so a negative offset is -4 or lower.
    const int at = offset < 0 ? layout.size() + offset : offset;
    // The highest byte goes first, the order QDataStream uses by default: the shifts are 24, 16, 8
    // and 0, so 0x7fffffff becomes 7f ff ff ff. The layout came by value, so the caller's bytes
    // stay as they were.
    for (int i = 0; i < 4; ++i)
        layout[at + i] = char(number >> (24 - 8 * i));
    return layout;
}

// A diagram page made by the test's factories.
MainWindowPage *testDiagram(PXSystem *, MainWindow *window)
{
    // The title given here is the text that diagramPagesCarryTheSystemsModifiedMark later expects
    // on the tab, with a star behind it.
    return new TestPage(window, QStringLiteral("Diagram"));
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows of the test it is
// named after. The tests make their own windows but share the settings behind
// PXSettings::instance(), through which one window hands its layout and recent projects to the
// next.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again before every data row, but after the
    // data function. Without it a geometry, a column layout or a recent list left by one window
    // would shape the next and break the tests of the defaults.
    void init() { clearSettings(); }

    // Every action of the window with its text, icon, shortcut and state at
    // creation, in menu order.
    void actionTableAndMenuOrder()
    {
        MainWindow window;
        // The fields are those of describeMenu. Five hidden recent entries are expected even with
        // an empty list, because the actions exist from the start and are only given a path and
        // shown when a project is opened.
        const QStringList expected{
            "File|▸ New",
            "File/New|New File|newFile|Ctrl+N|off",
            "File/New|New Project|newProject||on",
            "File|Open Project|openProject|Ctrl+O|on",
            "File|—",
            "File|Save|save|Ctrl+S|off",
            "File|Save Project As|||off",
            "File|Save All|saveall|Ctrl+Shift+S|off",
            "File|—",
            "File|Close||Ctrl+F4|off",
            "File|Close Project|closeProject||off",
            "File|—",
            "File|▸ Recent Projects",
            "File/Recent Projects||||hidden",
            "File/Recent Projects||||hidden",
            "File/Recent Projects||||hidden",
            "File/Recent Projects||||hidden",
            "File/Recent Projects||||hidden",
            "File|—",
            "File|Exit|||on",
            "Edit|Undo|undo|Ctrl+Z|off",
            "Edit|Redo|redo|Ctrl+Y|off",
            "Edit|—",
            "Edit|Cut|cut|Ctrl+X|off",
            "Edit|Copy|copy|Ctrl+C|off",
            "Edit|Paste|paste|Ctrl+V|off",
            "Edit|Delete|delete|Del|off",
            "Edit|—",
            "Edit|Select All||Ctrl+A|off",
            "Edit|—",
            "Edit|Find / Replace||Ctrl+F|off",
            "Edit|Find Next||F3|off",
            "Edit|Find Prev||Shift+F3|off",
            "Edit|Project wide search||Ctrl+Shift+F|off",
            "Edit|—",
            "Edit|Project Settings|||off",
            "View|Show Node Diagram|||off",
            "View|Show Application Diagram|||off",
            "View|—",
            "View|▸ Toolbars",
            "View/Toolbars|Standard|||on",
            "View/Toolbars|Build|||on",
            "View/Toolbars|—",
            "Build|Build|build|F8|off",
            "Build|Run|run|F9|off",
            "Build|Stop|stop||off",
            "Build|Clean|||off",
            "Build|Cancel|||hidden",
            "Build|—",
            "Tools|Options...|||on",
            "Help|Help|help|F1|on",
            "Help|Context Help||Ctrl+F1|on",
            "Help|About ...|||on",
        };
        const QStringList actual = describeMenuBar(window.menuBar());
        // The common part is compared line by line before the sizes, so a missing or extra entry
        // is reported where the two lists part and not just as a different count. qMin keeps both
        // indexes in range.
        for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        QCOMPARE(actual.size(), expected.size());
        // The Recent Projects menu is off while the list is empty.
        QMenu *file = window.menuBar()->actions().first()->menu();
        // The table above has already shown that this submenu exists, so the loop cannot pass
        // merely because it found nothing.
        for (QAction *entry : file->actions()) {
            if (entry->menu() && entry->text() == QLatin1String("Recent Projects"))
                QVERIFY(!entry->isEnabled());
        }
        // The enumerators count up from 0 to ActionCount, so an action added before ActionCount is
        // held to these two rules without a change here.
        for (int which = 0; which < MainWindow::ActionCount; ++which) {
            QVERIFY(window.action(MainWindow::Action(which))->statusTip().isEmpty());
            QVERIFY(!window.action(MainWindow::Action(which))->isCheckable());
        }
    }

    void toolBars()
    {
        MainWindow window;
        QCOMPARE(window.standardToolBar()->objectName(), QStringLiteral("ToolBarStandard"));
        QCOMPARE(window.standardToolBar()->windowTitle(), QStringLiteral("Standard"));
        QCOMPARE(describeToolBar(window.standardToolBar()),
                 (QStringList{"New Project", "New File", "Open Project", "Save", "Save All", "—", "Cut", "Copy",
                              "Paste", "—", "Undo", "Redo"}));
        QCOMPARE(window.buildToolBar()->objectName(), QStringLiteral("ToolBarBuild"));
        QCOMPARE(describeToolBar(window.buildToolBar()), (QStringList{"Build", "Run", "Stop"}));
        for (QToolBar *bar : {window.standardToolBar(), window.buildToolBar()}) {
            QCOMPARE(bar->iconSize(), QSize(16, 16));
            QCOMPARE(window.toolBarArea(bar), Qt::TopToolBarArea);
        }
        // QMainWindow would by default offer a context menu that hides and shows tool bars and
        // docks; a null menu means there is none. The cast gives both sides of QCOMPARE the same
        // type.
        QCOMPARE(window.createPopupMenu(), static_cast<QMenu *>(nullptr));
    }

    void statusBarAndDocks()
    {
        MainWindow window;
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Ready"));
        QCOMPARE(window.statusBar()->minimumHeight(), 23);
        QCOMPARE(window.statusLabel()->parentWidget(), window.statusBar());
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvel-1.6.9.0"));

        // Each row is title, object name and area, the area as Qt::DockWidgetArea numbers it: 1 is
        // left, 2 right and 8 bottom. The rows are looked up by the value of MainWindow::Dock, so
        // a new dock needs its row at the same place.
        const QStringList docks{"Files|filesDock|1", "Nodes|nodesDock|1", "Entities|entitiesDock|1",
                                "Bodies|Bodies_Dock|1", "Mem-Groups|Groups_Dock|1", "Output|outputDock|8",
                                "Error List|errorsDock|8", "Properties|propertyDock|2"};
        for (int which = 0; which < MainWindow::DockCount; ++which) {
            TabDockWidget *dock = window.dock(MainWindow::Dock(which));
            QCOMPARE(QStringList({dock->windowTitle(), dock->objectName(), QString::number(dock->area())}).join('|'),
                     docks.at(which));
            // Without features a dock cannot be closed, moved or floated by the user.
            QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
            // Only the Output dock has an icon: for it the right side is false, so its icon must
            // not be null, and for the others it must be.
            QCOMPARE(dock->windowIcon().isNull(), which != MainWindow::OutputDock);
        }
        QCOMPARE(window.dock(MainWindow::OutputDock)->widget(), window.outputPane());
        QCOMPARE(window.dock(MainWindow::ErrorsDock)->widget(), window.errorTable());
        QVERIFY(qobject_cast<DockTreeView *>(window.dock(MainWindow::NodesDock)->widget()));
        QCOMPARE(window.outputPane()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(window.outputPane()->isReadOnly());

        QStandardItemModel *errors = window.errorModel();
        QCOMPARE(errors->columnCount(), 3);
        QStringList headers;
        // The count was compared just above, so three columns are known to exist before their
        // headers are read.
        for (int column = 0; column < 3; ++column)
            headers << errors->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Description", "File", "Line"}));
        QCOMPARE(window.errorTable()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(window.errorTable()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(window.errorTable()->verticalHeader()->isHidden());
        QCOMPARE(window.errorTable()->textElideMode(), Qt::ElideMiddle);
    }

    // The rows fix this rule: exactly one argument after the program's name is opened whatever the
    // start-up action; otherwise action 1 opens the newest recent project, if there is one; in the
    // remaining cases nothing is opened.
    void startupMatrix_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("startupAction");
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QString>("opened");
        const QStringList none{"korvel"};
        const QStringList one{"korvel", "/p/named.tnx"};
        const QStringList two{"korvel", "/p/a.tnx", "/p/b.tnx"};
        const QStringList recent{"/p/last.tnx", "/p/older.tnx"};
        const QStringList empty;
        struct Row
        {
            const char *name;
            QStringList arguments;
            int action;
            QStringList recent;
            const char *opened;
        };
        // Two arguments count as none: with action 1 and a recent list the answer is /p/last.tnx
        // and not /p/a.tnx, and with action 0 it is empty.
        const QList<Row> rows{
            {"one argument, action 1, recent list", one, 1, recent, "/p/named.tnx"},
            {"one argument, action 0, recent list", one, 0, recent, "/p/named.tnx"},
            {"one argument, action 1, no list", one, 1, empty, "/p/named.tnx"},
            {"no argument, action 1, recent list", none, 1, recent, "/p/last.tnx"},
            {"no argument, action 1, no list", none, 1, empty, ""},
            {"no argument, action 0, recent list", none, 0, recent, ""},
            {"no argument, action 2, recent list", none, 2, recent, ""},
            {"two arguments, action 1, recent list", two, 1, recent, "/p/last.tnx"},
            {"two arguments, action 0, recent list", two, 0, recent, ""},
            {"two arguments, action 1, no list", two, 1, empty, ""},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.arguments << row.action << row.recent << QString(row.opened);
    }

    void startupMatrix()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, startupAction);
        QFETCH(QStringList, recent);
        QFETCH(QString, opened);
        // The function is static and gets everything it decides by as arguments, so no window is
        // made and the paths need not exist.
        QCOMPARE(MainWindow::startupProjectPath(arguments, startupAction, recent), opened);
    }

    void geometryAndErrorTableStateSurviveASecondWindow()
    {
        QRect geometry;
        QByteArray headerState;
        {
            MainWindow first;
            first.show();
            // The geometry is set after show(), and the events are processed before it is read
            // back, so what is remembered is what the window really got.
            first.setGeometry(40, 50, 620, 430);
            QHeaderView *header = first.errorTable()->horizontalHeader();
            // The first column stretches by default, and a stretched section takes its width from
            // the space left over. It must become interactive before a width of 123 can hold.
            header->setSectionResizeMode(QHeaderView::Interactive);
            header->resizeSection(0, 123);
            header->resizeSection(1, 77);
            QCoreApplication::processEvents();
            geometry = first.geometry();
            headerState = header->saveState();
        }
        // The block above has ended, so the first window is destroyed and its layout stored before
        // this one starts.
        MainWindow second;
        second.show();
        QCOMPARE(second.geometry(), geometry);
        QHeaderView *header = second.errorTable()->horizontalHeader();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(header->sectionSize(0), 123);
        QCOMPARE(header->saveState().size(), headerState.size());
        // An empty Output pane shows that the stored layout was accepted, since a dropped one is
        // reported there.
        QVERIFY(second.outputPane()->toPlainText().isEmpty());
    }

    // What the window saves in its usual arrangements passes the checks, and only that.
    void savedLayoutsPassTheirChecks()
    {
        MainWindow window;
        // The first two checks come before show(), so the state of a window that never appeared
        // must pass as well.
        QHeaderView *header = window.errorTable()->horizontalHeader();
        QVERIFY(HeaderStateCheck::fits(header->saveState(), header));
        QVERIFY(GeometryCheck::fits(window.saveGeometry()));
        window.show();
        // Sorting, moving and hiding fill parts of the header's state that an untouched header
        // leaves empty or at their defaults, so the check must accept states of differing length
        // and content.
        header->setSortIndicator(2, Qt::AscendingOrder);
        header->setSortIndicatorShown(true);
        header->moveSection(0, 2);
        header->hideSection(1);
        header->resizeSection(2, 77);
        QVERIFY(HeaderStateCheck::fits(header->saveState(), header));
        window.showMaximized();
        QCoreApplication::processEvents();
        QVERIFY(GeometryCheck::fits(window.saveGeometry()));

        // A well-formed state must still be refused when it belongs to something else: one of four
        // columns does not fit the three of the Error List, and a window's geometry and a header's
        // state are not taken for each other.
        QTableView otherTable;
        QStandardItemModel fourColumns(0, 4);
        otherTable.setModel(&fourColumns);
        QVERIFY(!HeaderStateCheck::fits(otherTable.horizontalHeader()->saveState(), header));
        QVERIFY(!HeaderStateCheck::fits(window.saveGeometry(), header));
        QVERIFY(!GeometryCheck::fits(header->saveState()));
    }

    // A stored layout damaged as a fuzzer damages it is dropped for the default
    // layout, the window starts, and the Output pane says that nothing else is lost.
    void damagedLayoutsAreReset_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        QByteArray header;
        QByteArray geometry;
        {
            // The undamaged bytes are taken from a real window, so they have the format of the Qt
            // in use and each row differs from a good layout only by the damage it names.
            MainWindow window;
            window.show();
            QCoreApplication::processEvents();
            header = window.errorTable()->horizontalHeader()->saveState();
            geometry = window.saveGeometry();
        }
        const QString headerKey = "ErrorTableState";
        QTest::newRow("header truncated") << headerKey << header.left(header.size() / 2);
        QTest::newRow("header marker alone") << headerKey << header.left(4);
        QTest::newRow("header of another version") << headerKey << withNumber(header, 4, 1);
        // The list of the section order starts at byte 21: four bytes of marker, four of version,
        // three numbers of four bytes and one flag make 4 + 4 + 12 + 1. The number put there is
        // the list's count, which then runs far past the end.
        QTest::newRow("header with a huge section order") << headerKey << withNumber(header, 21, 0x7fffffff);
        // The last section item stands before the nine bytes that end the state.
        QTest::newRow("header with a huge section span") << headerKey << withNumber(header, -17, 0x7fffffff);
        // A section item is three numbers of four bytes: size, span and resize mode. With nine
        // bytes after the last item, its size starts at 9 + 12 = 21 from the end and its span at
        // 17.
        QTest::newRow("header with a huge section size") << headerKey << withNumber(header, -21, 0x7fffffff);
        // All the fields before the extra byte are good, so this is caught only by a check that
        // the state ends where its last field does.
        QTest::newRow("header with bytes after it") << headerKey << header + "x";
        // This row and the next pass through storedValue, so the window gets the bytes that
        // QSettings makes of the escaped text and not the text itself.
        QTest::newRow("header as found crashing every start")
            << headerKey << storedValue(R"(ErrorTableState=@ByteArray(\0\0\0\xff\0\0\0\0\\0\\000\\xffxxxxxx0))", headerKey).toByteArray();
        QTest::newRow("header as found taking all memory")
            << headerKey
            << storedValue(R"(ErrorTableState=@ByteArray(\0\0\0\xff\0\0\0\0\0\0\0\x1\0\0\0\x1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x1\xfc\0\0\0\x3\0\x1\0\0\0\0\0\0\x1\0\0\0\0\0\0\0h\xff\xff\xff\xff\0\0\0\x84\0\0\0\0\0\0\0\x3\0\0\0h\0\0\0\x1\0\inf\0\x1\0\0\x1@\0\0\0\x1\0\0\0\0\0\0\0T\0\0\0\x1\0\0\0\0\0\0\x3\xe8\0\0\0\0\0))",
                           headerKey)
                   .toByteArray();
        const QString geometryKey = "MainWindowGeometry";
        QTest::newRow("geometry truncated") << geometryKey << geometry.left(geometry.size() / 2);
        QTest::newRow("geometry of another version") << geometryKey << withNumber(geometry, 4, 0x00090000);
        // Eight bytes of marker and version come first, then the frame's rectangle of 16 bytes,
        // then the normal one as left, top, right and bottom. Byte 8 + 16 + 8 = 32 is thus the
        // right edge of the normal rectangle, which makes the window immensely wide.
        QTest::newRow("geometry of a huge window") << geometryKey << withNumber(geometry, 32, 0x7fffffff);
        QTest::newRow("geometry with bytes after it") << geometryKey << geometry + "x";
        QTest::newRow("geometry that is text") << geometryKey << QByteArray("800x600");
    }

    void damagedLayoutsAreReset()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        // An empty value would mean that the row could not be built, and the test would then say
        // nothing about damage.
        QVERIFY(!stored.isEmpty());
        // The value must be in place before the window is made, as it would be at a start of the
        // program.
        PXSettings::instance()->setValue(key, stored);
        MainWindow window;
        window.show();
        QCoreApplication::processEvents();
        // The damaged value has to leave the settings, or the next start would meet it again.
        QVERIFY(!PXSettings::instance()->contains(key));
        const QString layout = key == "ErrorTableState" ? "layout of the Error List's columns" : "size and place of the window";
        // The whole text is compared, so exactly one message is allowed. The other layout was
        // cleared by init(), and one that is merely absent must not be reported.
        QCOMPARE(window.outputPane()->toPlainText(),
                 "The stored " + layout + " could not be restored and is back at its default; no other setting and "
                 "nothing of a project is lost.\n");
        // Columns and window are both checked for either key: the damaged layout falls back to its
        // default, and the one that was never stored starts there.
        QHeaderView *header = window.errorTable()->horizontalHeader();
        QCOMPARE(header->count(), 3);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(header->sectionSize(1), 320);
        QCOMPARE(window.geometry(), MainWindow::firstGeometry(QGuiApplication::primaryScreen()->availableGeometry()));
    }

    // A recent list that the store cannot read as one leaves no recent project to
    // offer or open, and the window starts.
    void damagedRecentListsOfferNoProject_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("list whose count runs past its end")
            << QByteArray(R"(recentProjectList=@Variant(\0\0\0\xb\0\x7f\xff\xff\xff))");
        QTest::newRow("list of a huge count, truncated")
            << QByteArray(R"(recentProjectList=@Variant(\0\0\0\xb\0\xff\xff\xff\xff\0\0\0\x4\0a))");
        QTest::newRow("bytes") << QByteArray(R"(recentProjectList=@ByteArray(\0\0\0\xff))");
        QTest::newRow("variant of an unknown type") << QByteArray(R"(recentProjectList=@Variant(\0\0\xff\xff\0))");
    }

    void damagedRecentListsOfferNoProject()
    {
        QFETCH(QByteArray, line);
        // The window is given what QSettings makes of the line, not the line itself, so the value
        // may arrive with another type or empty.
        PXSettings::instance()->setValue("recentProjectList", storedValue(line, "recentProjectList"));
        MainWindow window;
        window.openStartupProject();
        window.show();
        QCoreApplication::processEvents();
        QVERIFY(!window.project());
        // The slash in the filter leaves out the submenu's own line, which reads "File|▸ Recent
        // Projects", and keeps its five entries.
        QCOMPARE(describeMenu(window.menuBar()->actions().first()->menu(), "File").filter("File/Recent Projects"),
                 QStringList(QVector<QString>(5, "File/Recent Projects||||hidden").toList()));
    }

    void firstGeometryFillsMostOfTheAvailableArea_data()
    {
        // The expected window takes four fifths of each side, rounded down, and is centred. For
        // the panel row, 968 gives 774, half of the remaining 194 is 97, and with the panel's 32
        // the top is 129. The last row shows that the area's own left edge, 1920, is added too.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("whole screen") << QRect(0, 0, 1600, 1000) << QRect(160, 100, 1280, 800);
        QTest::newRow("panel on top") << QRect(0, 32, 1600, 968) << QRect(160, 129, 1280, 774);
        QTest::newRow("screen to the right") << QRect(1920, 0, 1280, 1024) << QRect(2048, 102, 1024, 819);
    }

    void firstGeometryFillsMostOfTheAvailableArea()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, geometry);
        QCOMPARE(MainWindow::firstGeometry(available), geometry);
    }

    // Without a stored geometry the window takes the first one, with a project
    // open as without; the next start takes the stored one.
    void aFirstStartOpensLarge()
    {
        // Declared before the window, the recorder is destroyed after it and still takes whatever
        // the window asks while it goes down.
        PromptRecorder prompt;
        QTemporaryDir dir;
        const QString path = copySampleProject(dir);
        const QRect first = MainWindow::firstGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        {
            MainWindow window;
            // The factories are set before the project is opened, because opening it makes the
            // diagram pages.
            window.setDiagramPageFactories(testDiagram, testDiagram);
            QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, path)));
            window.show();
            QCoreApplication::processEvents();
            QCOMPARE(window.geometry(), first);
            // This moves the left edge by 10, the top by 20, the right edge by -30 and the bottom
            // by -40, so the window is 40 narrower and 60 lower than the first geometry and cannot
            // be mistaken for it.
            window.setGeometry(first.adjusted(10, 20, -30, -40));
            QCoreApplication::processEvents();
        }
        MainWindow second;
        second.show();
        QCOMPARE(second.geometry(), first.adjusted(10, 20, -30, -40));
    }

    void firstStartShowsTheDefaultErrorColumns()
    {
        MainWindow window;
        QCOMPARE(window.errorTable()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    }

    void exitClosesTheWindowWithoutAProject()
    {
        MainWindow window;
        window.show();
        window.action(MainWindow::Exit)->trigger();
        QVERIFY(!window.isVisible());
    }

    void openingAndClosingAProject()
    {
        PromptRecorder prompt;
        QTemporaryDir dir;
        const QString path = copySampleProject(dir);
        MainWindow window;
        window.setDiagramPageFactories(testDiagram, testDiagram);
        // invokeMethod finds the slot by name and reports only that the call was made, not that
        // the project loaded, which is why project() is checked next.
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, path)));
        QVERIFY(window.project());
        QCOMPARE(window.windowTitle(), QStringLiteral("sample.tnx - Korvel-1.6.9.0"));
        // Opening enters the path in the stored list and in the first recent action at once,
        // without a restart or a close.
        QCOMPARE(PXSettings::instance()->value("recentProjectList").toStringList(), QStringList{path});
        QCOMPARE(window.recentProjectAction(0)->text(), path);
        QVERIFY(window.recentProjectAction(0)->isVisible());
        QVERIFY(!window.recentProjectAction(1)->isVisible());
        for (MainWindow::Action on :
             {MainWindow::NewFile, MainWindow::SaveProjectAs, MainWindow::CloseProject, MainWindow::Build,
              MainWindow::Run, MainWindow::Clean, MainWindow::Options, MainWindow::ProjectSettings,
              MainWindow::FindReplace, MainWindow::FindNext, MainWindow::FindPrevious, MainWindow::ProjectSearch,
              MainWindow::Close})
            QVERIFY2(window.action(on)->isEnabled(), qPrintable(window.action(on)->text()));
        // Both diagram pages are open, the node diagram current, their Show commands off.
        QCOMPARE(window.pages().size(), 2);
        QCOMPARE(window.currentPage(), window.topologyDiagram());
        QVERIFY(!window.action(MainWindow::ShowNodeDiagram)->isEnabled());
        QVERIFY(!window.action(MainWindow::ShowApplicationDiagram)->isEnabled());
        QVERIFY(!window.action(MainWindow::Stop)->isEnabled());

        // A closed diagram page can be shown again.
        QVERIFY(window.applicationDiagram()->close());
        // The page is deleted at once, so that the next line can check that the window no longer
        // hands out a pointer to it and the Show command has to make a new page.
        delete window.applicationDiagram();
        QVERIFY(!window.applicationDiagram());
        window.action(MainWindow::ShowApplicationDiagram)->setEnabled(true);
        window.action(MainWindow::ShowApplicationDiagram)->trigger();
        QVERIFY(window.applicationDiagram());

        QVERIFY(QMetaObject::invokeMethod(&window, "closeProject"));
        QVERIFY(!window.project());
        QVERIFY(window.pages().isEmpty());
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvel-1.6.9.0"));
        for (MainWindow::Action off :
             {MainWindow::NewFile, MainWindow::SaveProjectAs, MainWindow::SaveAll, MainWindow::CloseProject,
              MainWindow::ShowNodeDiagram, MainWindow::ShowApplicationDiagram, MainWindow::ProjectSettings,
              MainWindow::Build, MainWindow::Run, MainWindow::Stop, MainWindow::FindReplace,
              MainWindow::ProjectSearch, MainWindow::Clean})
            QVERIFY2(!window.action(off)->isEnabled(), qPrintable(window.action(off)->text()));
        // Options belongs to the program and not to the project, so it stays on, as it was at
        // creation.
        QVERIFY(window.action(MainWindow::Options)->isEnabled());
    }

    void diagramPagesCarryTheSystemsModifiedMark()
    {
        PromptRecorder prompt;
        prompt.answer = PXPrompt::No;
        QTemporaryDir dir;
        MainWindow window;
        window.setDiagramPageFactories(testDiagram, testDiagram);
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, copySampleProject(dir))));
        // The bare command changes nothing in the system, but pushing it moves the undo stack off
        // its clean state, which counts as an unsaved change. The stack takes ownership of the
        // command.
        window.project()->system()->undoStack()->push(new QUndoCommand(QStringLiteral("change property")));
        // The page is closed and shown again after the change, so the star must come from the
        // system's present state and not only from a signal sent when it changed.
        window.topologyDiagram()->close();
        window.action(MainWindow::ShowNodeDiagram)->trigger();
        QCOMPARE(window.pageTabs()->tabText(window.pageTabs()->indexOf(window.topologyDiagram())),
                 QStringLiteral("Diagram*"));
        QVERIFY(window.action(MainWindow::SaveAll)->isEnabled());
    }

    // Exit while the project has unsaved changes: Cancel keeps the window open
    // with the project, No lets it close.
    void closingIsRefusedWhileTheUserCancels()
    {
        PromptRecorder prompt;
        QTemporaryDir dir;
        MainWindow window;
        window.show();
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, copySampleProject(dir))));
        window.project()->system()->undoStack()->push(new QUndoCommand(QStringLiteral("change property")));

        // The recorder gives this answer to the question that Exit raises. Cancel must leave the
        // window, the project and the change as they are, or the second Exit would have nothing to
        // ask about.
        prompt.answer = PXPrompt::Cancel;
        window.action(MainWindow::Exit)->trigger();
        QVERIFY(window.isVisible());
        QVERIFY(window.project());
        // The filter picks out this one question among all recorded calls; a count of 1 also shows
        // that a single Exit does not ask twice.
        QCOMPARE(prompt.calls.filter("question|Korvel|The system has been modified.").size(), 1);

        prompt.answer = PXPrompt::No;
        window.action(MainWindow::Exit)->trigger();
        QVERIFY(!window.isVisible());
        // The window object still exists here, so a null project means that closing the window
        // also closed the project.
        QVERIFY(!window.project());
    }

    void aProjectThatDoesNotLoadLeavesNoProject()
    {
        PromptRecorder prompt;
        MainWindow window;
        // The call itself succeeds although the file does not exist; the failure shows in the
        // missing project, the plain title and the recent list, which must not take up a path that
        // failed to load.
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, "/nonexistent/none.tnx")));
        QVERIFY(!window.project());
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvel-1.6.9.0"));
        QVERIFY(PXSettings::instance()->value("recentProjectList").toStringList().isEmpty());
    }

    void recentListKeepsFiveNewestFirst()
    {
        PromptRecorder prompt;
        QTemporaryDir dir;
        const QString path = copySampleProject(dir);
        // The path already stands fourth in a full list. Opening it must move it to the front
        // without a second entry, so a, b, c, path, d becomes path, a, b, c, d and nothing drops
        // off the end.
        PXSettings::instance()->setValue("recentProjectList",
                                         QStringList{"/a.tnx", "/b.tnx", "/c.tnx", path, "/d.tnx"});
        MainWindow window;
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, path)));
        QCOMPARE(PXSettings::instance()->value("recentProjectList").toStringList(),
                 (QStringList{path, "/a.tnx", "/b.tnx", "/c.tnx", "/d.tnx"}));
        // The other four paths name no real files, yet they stay visible: entries are not dropped
        // because their file is missing.
        for (int i = 0; i < MainWindow::recentProjectCount; ++i)
            QVERIFY(window.recentProjectAction(i)->isVisible());
        QCOMPARE(window.recentProjectAction(4)->text(), QStringLiteral("/d.tnx"));
    }

    void theOpenProjectDialogGoesThroughThePrompt()
    {
        PromptRecorder prompt;
        MainWindow window;
        window.action(MainWindow::OpenProject)->trigger();
        // The call is recorded as kind, title and starting folder. Comparing the whole list also
        // shows that no message followed the dialog.
        QCOMPARE(prompt.calls, (QStringList{"file|Open Project|projects"}));
        QCOMPARE(PXSettings::instance()->lastProjectDirectory(), QStringLiteral("projects"));
    }
};

// The macro writes a main() that makes the application object and runs the slots. The moc output
// is included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
