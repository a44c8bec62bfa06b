#pragma once

#include "view/IconCache.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QStringList>

class PXEntity;
class PXSystem;

// The tree of the Entities dock: one row per entity type of the meta-model, in
// name order, each with the system's entities of that type in the order they
// were filed. A type row carries no pointer, an entity row its entity. Built from
// the system and then following its entity signals.
class EntitiesModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    EntitiesModel(PXSystem *system, QObject *parent);

    // The index of the entity's row; invalid when it is not listed.
    QModelIndex entityIndex(PXEntity *entity) const;
    static PXEntity *entity(const QModelIndex &index) { return static_cast<PXEntity *>(index.internalPointer()); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private slots:
    void entityAdd(PXEntity *entity);
    void entityRemove(PXEntity *entity);
    void entityChanged(PXEntity *entity);

private:
    QModelIndex typeIndex(const QString &type) const;
    // The type's row, appended (announced) when the meta-model did not name the type.
    QModelIndex typeRow(const QString &type);

    PXSystem *m_system;
    // The type rows in order, and the entities listed under each.
    QStringList m_types;
    QHash<QString, QList<PXEntity *>> m_entities;
    IconCache m_icons;
};
