#pragma once

#include "EditorTestSupport.h"
#include "ModelTestSupport.h"
#include "editor/FlowDocument.h"
#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "view/Properties/PropertyTreeView.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

// Two linked nodes: the Gateway with two TCP link ports (one linked, one spare)
// on its net0, a UART without ports, two tasks and a hub; the Monitor with the
// far end of the link. The Relay has a free port. Two task bodies and a
// handler's; memory group A holds the Dispatcher, B is empty.
inline QByteArray twoNodeSystem()
{
    return R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <task name="Dispatcher"><entrypoint value="DispatcherBody"/></task>
        <task name="Logger"><entrypoint value="LoggerBody"/></task>
        <hub name="Commands" type="Port" version="1.0"><properties/></hub>
        <deviceDriver type="TCP" name="net0">
            <linkPort type="tcp" name="toMonitor"/>
            <linkPort type="tcp" name="spare"/>
        </deviceDriver>
        <deviceDriver type="UART" name="uart0"/>
    </node>
    <node name="Monitor" type="posix32">
        <deviceDriver type="TCP" name="net0"><linkPort type="tcp" name="toGateway"/></deviceDriver>
    </node>
    <node name="Relay" type="posix32">
        <deviceDriver type="TCP" name="net0"><linkPort type="tcp" name="free"/></deviceDriver>
    </node>
    <netLink source="Gateway" target="Monitor" sourcePort="toMonitor" targetPort="toGateway" kind="bidirectional"/>
    <bodies>
        <body name="DispatcherBody" entryPoint="DispatcherBody" type="entrypoint"/>
        <body name="LoggerBody" entryPoint="LoggerBody" type="entrypoint"/>
        <body name="AdcBody" entryPoint="AdcBody" type="isr_body"/>
    </bodies>
    <memoryGroups>
        <memoryGroup name="A"><member name="Dispatcher"/></memoryGroup>
        <memoryGroup name="B"/>
    </memoryGroups>
</system>
)";
}

// The two-node system with a node group of two boards.
inline QByteArray systemWithGroup()
{
    return twoNodeSystem().replace("<bodies>", R"(<nodeGroup name="Board" type="dualboard" metaModelId="dualboard">
        <nodes>
            <node name="cpu0" type="cortexm3" index="0"/>
            <node name="cpu1" type="cortexm3" index="1"/>
        </nodes>
    </nodeGroup>
    <bodies>)");
}

// Parses what the load left for later, so that the arrows of the calls are drawn.
inline void parseSources(PXSystem *system)
{
    for (const PXBody *body : system->bodies()) {
        for (const QString &file : body->sourceFiles()) {
            if (FlowDocument *document = system->watchSourceFile(system->projectDirectory() + '/' + file, body->name()))
                document->parse();
        }
    }
}

// The row of the named property in a property list; -1 when it is not shown.
inline int propertyRow(const QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name)
            return row;
    }
    return -1;
}

// Opens the editor of the named property's value in the tree and gives it the
// focus; null when none opens.
inline QWidget *openEditor(PropertyTreeView *tree, const QString &name)
{
    const QModelIndex value = tree->model()->index(propertyRow(tree->model(), name), 1);
    // Making the value current opens its editor (edit trigger CurrentChanged).
    tree->setCurrentIndex(value);
    if (!tree->indexWidget(value))
        tree->edit(value);
    QWidget *editor = tree->indexWidget(value);
    if (editor)
        editor->setFocus();
    return editor;
}

// Types into the line edit that edits the named property (the editor, or the
// main input of a composite editor), as a user would after clearing it; the line
// edit, null when the property has none.
inline QLineEdit *typeInto(PropertyTreeView *tree, const QString &name, const QString &text)
{
    QWidget *input = openEditor(tree, name);
    while (input && input->focusProxy())
        input = input->focusProxy();
    auto *edit = qobject_cast<QLineEdit *>(input);
    if (!edit)
        return nullptr;
    edit->clear();
    QTest::keyClicks(edit, text);
    return edit;
}

// Turns the spin box that edits the named integer property to the value.
inline bool spinTo(PropertyTreeView *tree, const QString &name, int value)
{
    auto *spinBox = qobject_cast<QSpinBox *>(openEditor(tree, name));
    if (!spinBox)
        return false;
    spinBox->setValue(value);
    return true;
}

// The editor open in the tree's value column; null when none is.
inline QWidget *openEditorOf(const PropertyTreeView *tree)
{
    const QAbstractItemModel *model = tree->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (QWidget *editor = tree->indexWidget(model->index(row, 1)))
            return editor;
    }
    return nullptr;
}

// Whether the line edit shows its whole text, scrolled to neither side.
inline bool showsWholeText(QLineEdit *edit)
{
    const int cursor = edit->cursorPosition();
    edit->end(false);
    const QRect contents = edit->contentsRect();
    const bool whole = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().right() <= contents.right()
        && edit->cursorPositionAt(QPoint(contents.left() + 1, contents.center().y())) == 0;
    edit->setCursorPosition(cursor);
    return whole;
}

// The texts that the tree shows cut short, as "row:column:text": a name or value
// wider than its cell, after the margins of an item view's text (a text is laid
// out in fractions of a pixel), or a value whose open line edit cannot show it
// whole.
inline QStringList cutTexts(PropertyTreeView *tree, const QList<int> &columns = {0, 1})
{
    QStringList cut;
    const QAbstractItemModel *model = tree->model();
    const int margins = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column : columns) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            const QFont font = index.data(Qt::FontRole).value<QFont>().resolve(tree->font());
            QWidget *editor = tree->indexWidget(index);
            while (editor && editor->focusProxy())
                editor = editor->focusProxy();
            auto *edit = qobject_cast<QLineEdit *>(editor);
            const bool whole = edit ? showsWholeText(edit)
                                    : QFontMetricsF(font).horizontalAdvance(text) + margins
                                          <= tree->visualRect(index).intersected(tree->viewport()->rect()).width();
            if (!whole)
                cut << QStringLiteral("%1:%2:%3").arg(row).arg(column).arg(text);
        }
    }
    return cut;
}
