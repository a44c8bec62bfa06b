#pragma once

#include "view/RowTreeModel.h"

#include <QHash>

class PXBody;
class PXSystem;

// The tree of the Bodies dock: one row per body of the system, each with two
// folders, "Source Files" (the files the body is built from, as it lists them)
// and "Functions" (the functions the parsers found in them). Only body rows
// carry their body. Built from the system and then following its body signals.
class BodiesModel : public RowTreeModel<PXBody *>
{
    Q_OBJECT
public:
    // The positions of the two folders under a body row.
    enum BodyFolder { SourceFiles, Functions };

    // The model of the system, a child object of it.
    explicit BodiesModel(PXSystem *system);

    // The index of the body's row; invalid when it has none.
    QModelIndex bodyIndex(PXBody *body) const { return indexOf(m_bodyRows.value(body)); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private slots:
    void bodyAdded(PXBody *body);
    void bodyRemoved(PXBody *body);

private:
    Row *createBodyRow(PXBody *body);
    void entryAdded(BodyFolder folder, PXBody *body, const QString &entry);
    // The first row of an entry that the folder holds more than once.
    void entryRemoved(BodyFolder folder, PXBody *body, const QString &entry);

    QHash<const PXBody *, Row *> m_bodyRows;
};
