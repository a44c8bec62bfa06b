#pragma once

#include <QItemDelegate>

// The delegate of a property list's value column: each property makes, fills and
// reads its own editor widget, and the editor commits each time it signals
// sync(), not only when it closes. Its key and focus handling (Enter, Tab,
// Escape, loss of focus) also works inside composite editors.
class PropertyDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit PropertyDelegate(QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Commits the editor's value and closes it, as leaving it would.
    void finishEditing(QWidget *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void sync();
};
