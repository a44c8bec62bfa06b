#pragma once

#include "workbench/MainWindow.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "WorkbenchTestSupport.h"
#include "project/PXProject.h"
#include "project/PXSettings.h"
#include "project/PXSystem.h"
#include "view/DockViews.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTreeView>

#include <memory>

// A system of two free nodes and a node group of two members, with entries in
// every build-setting list, entities on three nodes and two memory groups.
const QByteArray nodesFixture = R"(<?xml version="1.0"?>
<system systemVersion="1.0" rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <properties/>
        <sourceFile value="Source/Gateway/Gateway.c"/>
        <sourceFile value="Source/Gateway/extra.c"/>
        <CFLAGS>
            <CFLAG>-O2</CFLAG>
            <CFLAG>-g</CFLAG>
        </CFLAGS>
        <LDFLAGS>
            <LDFLAG>-lrt</LDFLAG>
        </LDFLAGS>
        <lib name="m"/>
        <lib name="pthread"/>
        <lib name="m"/>
        <qelLib name="L1_Trace"/>
        <includePath path="include"/>
        <libraryPath path="/opt/lib"/>
        <task name="Dispatcher">
            <entrypoint value="DispatcherBody"/>
            <priority value="10"/>
        </task>
        <task name="Router">
            <entrypoint value="RouterBody"/>
            <priority value="11"/>
        </task>
    </node>
    <node name="Monitor" type="posix32">
        <properties/>
        <task name="Logger">
            <entrypoint value="LoggerBody"/>
            <priority value="20"/>
        </task>
    </node>
    <nodeGroup name="Board" type="dualboard" metaModelId="dualboard">
        <properties/>
        <lib name="board"/>
        <CFLAGS>
            <CFLAG>-DBOARD</CFLAG>
        </CFLAGS>
        <nodes>
            <node name="cpu0" type="cortexm3" index="0">
                <properties/>
                <CFLAGS>
                    <CFLAG>-mthumb</CFLAG>
                </CFLAGS>
                <task name="Sampler">
                    <entrypoint value="SamplerBody"/>
                    <priority value="5"/>
                </task>
            </node>
            <node name="cpu1" type="cortexm3" index="1">
                <properties/>
            </node>
        </nodes>
        <netLinks/>
    </nodeGroup>
    <bodies>
        <body name="DispatcherBody" entryPoint="Dispatcher_main" type="entrypoint">
            <sourceFiles>
                <sourceFile value="Source/Gateway/dispatcher.c"/>
            </sourceFiles>
        </body>
    </bodies>
    <memoryGroups>
        <memoryGroup name="Telemetry">
            <member name="Sampler"/>
            <member name="Logger"/>
        </memoryGroup>
        <memoryGroup name="Archive">
            <member name="Router"/>
        </memoryGroup>
    </memoryGroups>
</system>
)";

// The rows under parent as lines of their shown text, indented two spaces a level.
inline QStringList treeLines(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex(),
                             int depth = 0)
{
    QStringList lines;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        lines << QString(depth * 2, QLatin1Char(' ')) + index.data().toString();
        lines << treeLines(model, index, depth + 1);
    }
    return lines;
}

// The index of the row reached by following shown texts from the top, or invalid.
inline QModelIndex findRow(const QAbstractItemModel *model, const QStringList &path)
{
    QModelIndex parent;
    for (const QString &text : path) {
        QModelIndex found;
        for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
            if (model->index(row, 0, parent).data().toString() == text)
                found = model->index(row, 0, parent);
        }
        if (!found.isValid())
            return QModelIndex();
        parent = found;
    }
    return parent;
}

// What a model tells its views, one line a signal: "+ parent-text first-last" for
// inserted rows, "- parent-text first-last" for removed ones, "~ text" for changed
// data and "layout" or "reset" for whole-model changes.
class ModelLog : public QObject
{
public:
    explicit ModelLog(QAbstractItemModel *model)
    {
        auto parentText = [](const QModelIndex &parent) {
            return parent.isValid() ? parent.data().toString() : QStringLiteral("<top>");
        };
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, parentText](const QModelIndex &p, int a, int b) {
            entries << QStringLiteral("+ %1 %2-%3").arg(parentText(p)).arg(a).arg(b);
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this, parentText](const QModelIndex &p, int a, int b) {
            entries << QStringLiteral("- %1 %2-%3").arg(parentText(p)).arg(a).arg(b);
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
            entries << (from == to ? QStringLiteral("~ ") + from.data().toString() : QStringLiteral("~ range"));
        });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { entries << QStringLiteral("layout"); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { entries << QStringLiteral("reset"); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { entries << QStringLiteral("move"); });
    }

    // The lines since the last call.
    QStringList take()
    {
        QStringList taken = entries;
        entries.clear();
        return taken;
    }

    QStringList entries;
};

// Clicks a row of the tree, which must be shown, with the left button, as the
// user does (the row is scrolled into view first).
inline void clickRow(QTreeView *tree, const QModelIndex &index, Qt::MouseButton button = Qt::LeftButton)
{
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, tree->visualRect(index).center());
}

// The events of a double click: a click, then the double click and its release.
inline void doubleClickRow(QTreeView *tree, const QModelIndex &index)
{
    tree->scrollTo(index);
    const QPoint centre = tree->visualRect(index).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// A right click on the row: the press selects it, then the tree asks for its menu.
inline void rightClickRow(QTreeView *tree, const QModelIndex &index)
{
    tree->scrollTo(index);
    const QPoint centre = tree->visualRect(index).center();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, centre);
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, tree->viewport()->mapToGlobal(centre));
    QCoreApplication::sendEvent(tree->viewport(), &event);
}

inline MainWindowPage *diagramPage(PXSystem *, MainWindow *window)
{
    return new TestPage(window, QStringLiteral("Diagram"));
}

// The main window with its dock views and diagram pages, and the project of a
// system description (with "@RTOS@" for the sample installation) in a folder of
// the test's own, opened through the window.
class OpenWindow
{
public:
    explicit OpenWindow(const QByteArray &system)
    {
        clearSettings();
        m_folder.writeFile("sample.tnx", "<project systemRelativePath=\"Configuration/sample.system\"/>");
        m_folder.writeFile("Configuration/sample.system", QByteArray(system).replace("@RTOS@", SAMPLE_RTOS_DIR));
        window.setDiagramPageFactories(diagramPage, diagramPage);
        installDockViews(window);
    }

    // Opens the project through the window; false when it did not open.
    bool open()
    {
        QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, path("sample.tnx")));
        return window.project();
    }
    bool close()
    {
        bool closed = false;
        QMetaObject::invokeMethod(&window, "closeProject", Q_RETURN_ARG(bool, closed));
        return closed;
    }
    PXSystem *system() const { return window.project() ? window.project()->system() : nullptr; }
    QString path(const QString &relative) const { return m_folder.path(relative); }
    void writeFile(const QString &relative, const QByteArray &content) const { m_folder.writeFile(relative, content); }

private:
    SystemFixture m_folder;

public:
    MainWindow window;
};

// A view of the kind bound to the system and shown on its own, active, where
// the mouse reaches its rows, with every row expanded.
template <class View>
std::unique_ptr<View> showView(MainWindow *window, PXSystem *system)
{
    auto view = std::make_unique<View>(window, nullptr);
    view->setSystem(system);
    view->resize(360, 1000);
    view->show();
    QApplication::setActiveWindow(view.get());
    if (!QTest::qWaitForWindowActive(view.get()))
        return nullptr;
    view->treeView()->expandAll();
    return view;
}
