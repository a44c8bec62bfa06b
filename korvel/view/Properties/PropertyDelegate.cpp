#include "view/Properties/PropertyDelegate.h"

#include "project/PXProperty.h"

#include <QAbstractItemView>
#include <QEvent>

namespace {

// Dynamic properties: on each child of a composite editor, and on the editor
// the index it edits.
const char editorPartKey[] = "propertyEditorPart";
const char editedIndexKey[] = "propertyEditedIndex";

PXAbstractProperty *propertyOf(const QModelIndex &index)
{
    return static_cast<PXAbstractProperty *>(index.internalPointer());
}

// Whether the view that the editor was made in still edits with it; a view
// stops watching an editor it closes, but not the editor's children.
bool isOpenEditor(QWidget *editor)
{
    const auto index = editor->property(editedIndexKey).value<QPersistentModelIndex>();
    QWidget *viewport = editor->parentWidget();
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return view && index.isValid() && view->indexWidget(index) == editor;
}

} // namespace

PropertyDelegate::PropertyDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QWidget *PropertyDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    QWidget *editor = propertyOf(index)->createEditor(parent, const_cast<PropertyDelegate *>(this), SLOT(sync()));
    if (!editor)
        return nullptr;
    editor->setProperty(editedIndexKey, QVariant::fromValue(QPersistentModelIndex(index)));
    editor->installEventFilter(const_cast<PropertyDelegate *>(this));
    for (QWidget *part : editor->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        part->setProperty(editorPartKey, true);
        part->installEventFilter(const_cast<PropertyDelegate *>(this));
    }
    return editor;
}

void PropertyDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    propertyOf(index)->setEditorData(editor);
}

void PropertyDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, QVariant(propertyOf(index)->editorValue(editor)), Qt::EditRole);
}

void PropertyDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void PropertyDelegate::finishEditing(QWidget *editor)
{
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool PropertyDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // A part of a composite editor is handled as the editor itself, while it is open.
    QWidget *editor = widget;
    if (widget->property(editorPartKey).toBool()) {
        editor = widget->parentWidget();
        if (!isOpenEditor(editor))
            return false;
    }
    return QItemDelegate::eventFilter(editor, event);
}

void PropertyDelegate::sync()
{
    if (auto *editor = qobject_cast<QWidget *>(sender()))
        emit commitData(editor);
}
