#include "view/Properties/PropertyListModel.h"

#include "project/PXPrompt.h"
#include "project/PXProperty.h"
#include "project/PXSystem.h"
#include "view/Properties/ChangeProperty.h"

#include <QFont>
#include <QSize>
#include <QUndoStack>

namespace {

// The undo stack of the system that the object belongs to (the object itself,
// for a system); null outside a system.
QUndoStack *systemUndoStack(QObject *object)
{
    for (QObject *ancestor = object; ancestor; ancestor = ancestor->parent()) {
        if (auto *system = qobject_cast<PXSystem *>(ancestor))
            return system->undoStack();
    }
    return nullptr;
}

constexpr int rowHeight = 20;

} // namespace

PropertyListModel::PropertyListModel(PXObject *object)
    : PropertyListModel(object, systemUndoStack(object))
{
}

PropertyListModel::PropertyListModel(PXObject *object, QUndoStack *undoStack)
    : m_object(object)
    , m_rows(object->propertyList())
    , m_undoStack(undoStack)
{
    connect(object, &PXObject::updated, this, &PropertyListModel::update);
}

PropertyListModel::~PropertyListModel() = default;

QModelIndex PropertyListModel::index(int row, int column, const QModelIndex &) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column, m_rows.at(row).second);
}

QModelIndex PropertyListModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int PropertyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int PropertyListModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant PropertyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const auto &row = m_rows.at(index.row());
        return index.column() == 0 ? row.first : row.second->value();
    }
    case Qt::FontRole: {
        QFont font;
        if (index.column() == 0)
            font.setWeight(QFont::Bold);
        return font;
    }
    case Qt::SizeHintRole:
        return QSize(0, rowHeight);
    default:
        return QVariant();
    }
}

bool PropertyListModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid())
        return false;
    // What the change tells the user waits until the editor's commit has returned.
    const PXPrompt::MessageHold hold;
    const auto &row = m_rows.at(index.row());
    const QString text = value.toString();
    const QString current = row.second->value();
    if (text == current) {
        // The value changed beside the pending edit (a memory group that the
        // editor made and joined): the pending edit now ends at that value.
        if (m_pending && m_pending->name() == row.first && m_pending->newValue() != text) {
            const ChangeProperty beside(m_object, row.first, m_pending->newValue(), text);
            m_pending->mergeWith(&beside);
        }
        return true;
    }
    auto change = std::make_unique<ChangeProperty>(m_object, row.first, current, text);
    if (!m_pending) {
        m_pending = std::move(change);
    } else if (!m_pending->mergeWith(change.get())) {
        // An edit of another property while one is pending (its editor closed
        // unannounced): the pending one is settled as it stands.
        pushPending();
        m_pending = std::move(change);
    }
    m_pending->redo();
    return true;
}

QVariant PropertyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Property");
    case 1:
        return tr("Value");
    default:
        return QVariant();
    }
}

Qt::ItemFlags PropertyListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QModelIndex PropertyListModel::buddy(const QModelIndex &index) const
{
    return index.column() == 0 ? this->index(index.row(), 1) : index;
}

void PropertyListModel::checkIsValid()
{
    if (!m_pending)
        return;
    // Settling runs while the editor closes: what it tells waits as well.
    const PXPrompt::MessageHold hold;
    if (m_object->isValid()) {
        pushPending();
    } else {
        tellRefusal();
        m_pending->undo();
        m_pending.reset();
    }
    m_object->syncFromProperties();
}

void PropertyListModel::dontCheckIsValid()
{
    if (!m_pending)
        return;
    const PXPrompt::MessageHold hold;
    tellRefusal();
    pushPending();
    m_object->syncFromProperties();
}

void PropertyListModel::pushPending()
{
    std::unique_ptr<ChangeProperty> settled = std::move(m_pending);
    // An edit that ended at the value it started from (a value typed over
    // itself) changes nothing.
    if (settled->oldValue() == settled->newValue() || !m_undoStack)
        return;
    m_undoStack->push(settled.release());
}

void PropertyListModel::tellRefusal() const
{
    if (m_pending->name() != QLatin1String("name"))
        return;
    const QString refusal = m_object->nameRefusal(m_pending->newValue());
    if (!refusal.isEmpty())
        PXPrompt::instance()->warning(QStringLiteral("Korvel"), refusal);
}

void PropertyListModel::update()
{
    emit layoutChanged();
}
