#include "PXModelCommands.h"

#include "PXEntity.h"
#include "PXLink.h"
#include "PXLinkPort.h"
#include "PXNode.h"
#include "PXSystem.h"

AddBuildSetting::AddBuildSetting(KDAbstractNode *node, KDAbstractNode::BuildSetting kind, const QString &value)
    : QUndoCommand(QStringLiteral("Add %1").arg(value))
    , m_node(node)
    , m_kind(kind)
    , m_value(value)
{
}

void AddBuildSetting::redo()
{
    m_index = m_node->buildSetting(m_kind).size();
    m_node->insertBuildSetting(m_kind, m_index, m_value);
}

void AddBuildSetting::undo()
{
    if (m_node->buildSetting(m_kind).value(m_index) == m_value)
        m_node->removeBuildSettingAt(m_kind, m_index);
}

RemoveBuildSetting::RemoveBuildSetting(KDAbstractNode *node, KDAbstractNode::BuildSetting kind, int index)
    : QUndoCommand(QStringLiteral("Remove %1").arg(node->buildSetting(kind).value(index)))
    , m_node(node)
    , m_kind(kind)
    , m_index(index)
    , m_value(node->buildSetting(kind).value(index))
{
}

void RemoveBuildSetting::redo()
{
    if (m_node->buildSetting(m_kind).value(m_index) == m_value)
        m_node->removeBuildSettingAt(m_kind, m_index);
}

void RemoveBuildSetting::undo()
{
    m_node->insertBuildSetting(m_kind, m_index, m_value);
}

// --- InsertLink -------------------------------------------------------------

InsertLink::InsertLink(PXSystem *system, PXLink *link, bool insert, QUndoCommand *parent)
    : QUndoCommand(insert ? QStringLiteral("Add link") : QStringLiteral("Remove link"), parent)
    , m_system(system)
    , m_link(link)
    , m_insert(insert)
    , m_inModel(!insert)
{
}

InsertLink::~InsertLink()
{
    if (!m_inModel)
        delete m_link;
}

void InsertLink::redo() { setInModel(m_insert); }
void InsertLink::undo() { setInModel(!m_insert); }

void InsertLink::setInModel(bool inModel)
{
    if (inModel == m_inModel)
        return;
    if (inModel)
        m_system->addLink(m_link);
    else
        m_system->removeLink(m_link);
    m_inModel = inModel;
}

// --- InsertEntity -----------------------------------------------------------

InsertEntity::InsertEntity(PXSystem *system, PXEntity *entity, bool insert, QUndoCommand *parent)
    : QUndoCommand(insert ? QStringLiteral("Add %1").arg(entity->value(QStringLiteral("name")))
                          : QStringLiteral("Remove %1").arg(entity->value(QStringLiteral("name"))),
                   parent)
    , m_system(system)
    , m_entity(entity)
    , m_insert(insert)
    , m_inModel(!insert || system->entities().contains(entity))
{
}

InsertEntity::~InsertEntity()
{
    if (!m_inModel)
        delete m_entity;
}

void InsertEntity::redo() { setInModel(m_insert); }
void InsertEntity::undo() { setInModel(!m_insert); }

void InsertEntity::setInModel(bool inModel)
{
    if (inModel == m_inModel)
        return;
    if (inModel) {
        m_entity->registerUniqueProperties();
        m_entity->setValue(QStringLiteral("memoryGroup"), m_memoryGroup);
        m_system->addEntity(m_entity);
    } else {
        // Leaving its group resets the entity's memoryGroup value.
        m_memoryGroup = m_entity->value(QStringLiteral("memoryGroup"));
        m_system->removeEntity(m_entity);
    }
    m_inModel = inModel;
}

// --- InsertNode -------------------------------------------------------------

InsertNode::InsertNode(PXSystem *system, PXNode *node, bool insert, QUndoCommand *parent)
    : QUndoCommand(insert ? QStringLiteral("Add %1").arg(node->fullName())
                          : QStringLiteral("Remove %1").arg(node->fullName()),
                   parent)
    , m_system(system)
    , m_node(node)
    , m_insert(insert)
    , m_inModel(!insert || system->nodes().contains(node))
{
    if (insert)
        return;
    // The links at its ports go with the node.
    QList<PXLink *> links;
    for (const PXLinkPort *port : node->linkPorts()) {
        PXLink *link = system->linkAtPort(port);
        if (link && !links.contains(link)) {
            links.append(link);
            new InsertLink(system, link, false, this);
        }
    }
}

InsertNode::~InsertNode()
{
    if (!m_inModel)
        delete m_node;
}

void InsertNode::redo()
{
    // Links leave before their node and come back after it.
    if (m_insert) {
        setInModel(true);
    } else {
        QUndoCommand::redo();
        setInModel(false);
    }
}

void InsertNode::undo()
{
    if (m_insert) {
        setInModel(false);
    } else {
        setInModel(true);
        QUndoCommand::undo();
    }
}

void InsertNode::setInModel(bool inModel)
{
    if (inModel == m_inModel)
        return;
    if (inModel) {
        m_node->registerUniqueProperties();
        m_system->addNode(m_node);
    } else {
        m_system->removeNode(m_node);
    }
    m_inModel = inModel;
}
