/*
 * The main window's signals drive this dock: a selected object goes to setObject, which has the
 * tree settle the open edit and build a new model, then ties the header to the object's updates.
 * Undo and redo settle the open edit first and take the stack from the tree's current model.
 */
#include "view/Properties/PropertyListView.h"

#include "workbench/ElidedLabel.h"
#include "workbench/MainWindow.h"
#include "workbench/TabDockWidget.h"
#include "project/PXObject.h"
#include "project/PXProject.h"
#include "view/Properties/PropertyListModel.h"
#include "view/Properties/PropertyTreeView.h"

#include <QAction>
#include <QUndoStack>
#include <QVBoxLayout>

PropertyListView::PropertyListView(MainWindow *mainWindow, QWidget *parent)
    : MainWindowView(mainWindow, parent)
    , m_header(new ElidedLabel(this))
    , m_tree(new PropertyTreeView(PropertyTreeView::RevertInvalidEdits, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_header->setAutoFillBackground(true);
    m_header->setContentsMargins(5, 2, 5, 2);
    m_header->hide();
    layout->addWidget(m_header);

    m_tree->setEditTriggers(m_tree->editTriggers() | QAbstractItemView::DoubleClicked);
    m_tree->installEventFilter(this);
    m_tree->setFrameShape(QFrame::Box);
    m_tree->setFrameShadow(QFrame::Plain);
    MainWindow::drawFrameDark(m_tree);
    setFocusProxy(m_tree);
    layout->addWidget(m_tree);
}

PropertyListView::~PropertyListView()
{
    // An edit still open is taken back as the tree goes, after the header: the
    // object's change must not reach the header then.
    if (m_object)
        disconnect(m_object, nullptr, this, nullptr);
}

PropertyListView *PropertyListView::install(MainWindow *mainWindow)
{
    TabDockWidget *dock = mainWindow->dock(MainWindow::PropertiesDock);
    auto *view = new PropertyListView(mainWindow, dock);
    dock->setWidget(view);
    connect(mainWindow, &MainWindow::objectSelected, view, &PropertyListView::setObject);
    connect(mainWindow, &MainWindow::projectClosing, view, [view] { view->setObject(nullptr); });
    connect(mainWindow, &MainWindow::pendingEditsRequested, view, &PropertyListView::commitPendingEdit);
    return view;
}

PXObject *PropertyListView::object() const
{
    return m_object;
}

void PropertyListView::setObject(PXObject *object)
{
    // The old connections go first, so updates set off by settling the edit below don't reach the
    // header, and showing the same object again doesn't connect it twice.
    if (m_object) {
        disconnect(m_object, &QObject::destroyed, this, nullptr);
        disconnect(m_object, &PXObject::updated, this, nullptr);
    }
    if (!object) {
        m_tree->setObject(nullptr);
        showNothing();
        return;
    }
    m_tree->setObject(object);
    m_object = object;
    showHeader();
    // The header names the object: a rename shows at once.
    connect(object, &PXObject::updated, this, &PropertyListView::showHeader);
    // An object that goes away (an undo command that held it was dropped) takes
    // its property list with it.
    connect(object, &QObject::destroyed, this, [this] {
        // Only the QObject part of the object is left by now, so the tree drops its model without
        // committing: a commit would still call into the object.
        m_tree->forgetObject();
        showNothing();
    });
}

void PropertyListView::showHeader()
{
    const QString toolTip = m_object->toolTip();
    m_header->setFullText(toolTip);
    m_header->setVisible(!toolTip.isEmpty());
}

void PropertyListView::showNothing()
{
    m_header->hide();
    m_object = nullptr;
}

void PropertyListView::commitPendingEdit()
{
    m_tree->commitPendingEdit();
}

QUndoStack *PropertyListView::systemUndoStack() const
{
    // Null when nothing is shown or the object is outside a system; undo and redo then only settle
    // the edit.
    PropertyListModel *model = m_tree->propertyModel();
    return model ? model->undoStack() : nullptr;
}

void PropertyListView::activate()
{
    for (MainWindow::Action which : {MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::Save,
                                     MainWindow::Delete, MainWindow::SelectAll})
        m_mainWindow->action(which)->setEnabled(false);
}

void PropertyListView::undo()
{
    // Settling pushes a valid open edit, so the undo takes back that very edit: with A changed to
    // B, the commit pushes that change and the undo returns to A.
    commitPendingEdit();
    if (QUndoStack *stack = systemUndoStack())
        stack->undo();
}

void PropertyListView::redo()
{
    // An edit that settles as a change is pushed, which discards the redoable commands; the redo
    // then has nothing to do.
    commitPendingEdit();
    if (QUndoStack *stack = systemUndoStack())
        stack->redo();
}
