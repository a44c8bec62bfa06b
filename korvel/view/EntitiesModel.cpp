/*
 * Presents a system's entities as a two-level tree, with types on top and entities below. The
 * internal pointer of an index tells the levels apart: null for a type row, the entity otherwise.
 * m_types gives the order of the type rows and m_entities the entities under each, so a type has
 * to be entered in both. The constructor fills them silently, and later changes are announced to
 * the views around each edit.
 */
#include "view/EntitiesModel.h"

#include "project/PXEntity.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <algorithm>

EntitiesModel::EntitiesModel(PXSystem *system, QObject *parent)
    : QAbstractItemModel(parent)
    , m_system(system)
{
    connect(system, &PXSystem::entityAdded, this, &EntitiesModel::entityAdd);
    connect(system, &PXSystem::entityRemoved, this, &EntitiesModel::entityRemove);
    connect(system, &PXSystem::entityChanged, this, &EntitiesModel::entityChanged);
    m_types = system->metamodel()->metaEntities.keys();
    m_types.sort();
    for (const QString &type : qAsConst(m_types))
        m_entities.insert(type, {});
    for (PXEntity *entity : system->entities()) {
        // A type that the meta-model does not name goes after the sorted ones. The operator[]
        // below then creates its list, so the next entity of that type does not add the type
        // again.
        if (!m_entities.contains(entity->type()))
            m_types << entity->type();
        m_entities[entity->type()].append(entity);
    }
}

QModelIndex EntitiesModel::entityIndex(PXEntity *entity) const
{
    const auto listed = m_entities.constFind(entity->type());
    if (listed == m_entities.constEnd())
        return QModelIndex();
    // For an entity that is not listed, indexOf gives -1, and an index with a negative row is
    // invalid. The callers rely on this as their test for a listed entity.
    return createIndex(listed->indexOf(entity), 0, entity);
}

QModelIndex EntitiesModel::typeIndex(const QString &type) const
{
    return createIndex(m_types.indexOf(type), 0, nullptr);
}

QModelIndex EntitiesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_types.size() ? createIndex(row, 0, nullptr) : QModelIndex();
    // Entities have no children, so only type rows get past this point and parent.row() can be
    // used as a position in m_types.
    if (entity(parent))
        return QModelIndex();
    const QList<PXEntity *> listed = m_entities.value(m_types.at(parent.row()));
    return row < listed.size() ? createIndex(row, 0, listed.at(row)) : QModelIndex();
}

QModelIndex EntitiesModel::parent(const QModelIndex &child) const
{
    const PXEntity *shown = child.isValid() ? entity(child) : nullptr;
    return shown ? typeIndex(shown->type()) : QModelIndex();
}

int EntitiesModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_types.size();
    if (parent.column() != 0 || entity(parent))
        return 0;
    return m_entities.value(m_types.at(parent.row())).size();
}

int EntitiesModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant EntitiesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::DecorationRole))
        return QVariant();
    const PXEntity *shown = entity(index);
    const QString type = shown ? shown->type() : m_types.at(index.row());
    if (role == Qt::DecorationRole)
        return m_icons.icon(m_system->metamodel()->entityIconPath(type));
    return shown ? shown->value(QStringLiteral("name")) : type;
}

Qt::ItemFlags EntitiesModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void EntitiesModel::entityAdd(PXEntity *entity)
{
    // An entity that is already listed is left alone, so a repeated signal adds no second row.
    if (entityIndex(entity).isValid())
        return;
    // This comes first because it may insert a type row, which has to be announced and finished
    // before the entity's own insertion begins. It also makes sure the list taken on the next line
    // exists.
    const QModelIndex typeRow = this->typeRow(entity->type());
    QList<PXEntity *> &ofType = m_entities[entity->type()];
    // In the system's order, which an entity put back in its place keeps:
    // before the next entity of its type.
    const QList<PXEntity *> &all = m_system->entities();
    int position = ofType.size();
    const int at = int(all.indexOf(entity));
    // Take a system order of a, x, b, where a and b share a type and b is already listed. Adding a
    // skips x, finds b at row 0 and inserts there. With no later entity of the type, or when the
    // system does not list the entity (at is -1), the row goes last.
    for (int i = at + 1; at >= 0 && i < all.size(); ++i) {
        if (all.at(i)->type() == entity->type()) {
            position = std::max(0, int(ofType.indexOf(all.at(i))));
            break;
        }
    }
    beginInsertRows(typeRow, position, position);
    ofType.insert(position, entity);
    endInsertRows();
}

void EntitiesModel::entityRemove(PXEntity *entity)
{
    const QModelIndex index = entityIndex(entity);
    if (!index.isValid())
        return;
    // The views must hear of the removal while the row is still in the list. The type row stays,
    // even with no entities left. The entity must still be readable here, since the lookup asks
    // for its type.
    beginRemoveRows(parent(index), index.row(), index.row());
    m_entities[entity->type()].removeAll(entity);
    endRemoveRows();
}

void EntitiesModel::entityChanged(PXEntity *entity)
{
    const QModelIndex index = entityIndex(entity);
    if (index.isValid())
        emit dataChanged(index, index);
}

QModelIndex EntitiesModel::typeRow(const QString &type)
{
    if (!m_entities.contains(type)) {
        // The new type takes the row after the last one, so the existing type rows keep their
        // numbers.
        beginInsertRows(QModelIndex(), m_types.size(), m_types.size());
        m_types << type;
        m_entities.insert(type, {});
        endInsertRows();
    }
    return typeIndex(type);
}
