#pragma once

#include "project/PXObject.h"

#include <QAbstractItemModel>

#include <memory>

class ChangeProperty;
class QUndoStack;

// The displayed properties of one model object as a flat table of two columns,
// name and value. An edit of a value is applied at once as a pending
// ChangeProperty; when its editor closes, the edit is settled: pushed onto the
// model's undo stack (unless it ends at the value it started from), or (in the
// Properties dock, when it leaves the object invalid) reverted; a name that the
// object refuses is told why. The messages of an edit wait until its commit or
// settling has returned (PXPrompt::MessageHold). The rows are taken from the
// object once; their values are read live.
class PropertyListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Edits go to the undo stack of the object's system.
    explicit PropertyListModel(PXObject *object);
    // Edits go to the given stack (a dialog's own).
    PropertyListModel(PXObject *object, QUndoStack *undoStack);
    ~PropertyListModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A name's buddy is its value, so activating a name edits the value.
    QModelIndex buddy(const QModelIndex &index) const override;

    PXObject *object() const { return m_object; }
    QUndoStack *undoStack() const { return m_undoStack; }
    bool hasPendingEdit() const { return m_pending != nullptr; }

public slots:
    // Settles the pending edit when the object is valid, else reverts it.
    void checkIsValid();
    // Settles the pending edit whatever the object's validity.
    void dontCheckIsValid();

private slots:
    void update();

private:
    // Puts the pending edit on the undo stack, unless it changes nothing.
    void pushPending();
    // Tells why the object refuses the name that the pending edit gives it.
    void tellRefusal() const;

    PXObject *m_object;
    PXObject::PropertyList m_rows;
    QUndoStack *m_undoStack;
    std::unique_ptr<ChangeProperty> m_pending;
};
