/*
 * Adds and removes links, entities and nodes as undoable steps. redo() and undo() both work
 * through setInModel(), which calls the subclass's enterModel() or leaveModel() only when the
 * state really changes. leaveModel() notes the place that the system reports and enterModel()
 * hands it back, so undoing a removal restores the old position. Taking out a node also carries
 * child commands for the links at its ports.
 */
#include "project/PXModelCommands.h"

#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"

// --- InsertCommand ----------------------------------------------------------

template <typename Item>
InsertCommand<Item>::InsertCommand(const QString &text, PXSystem *system, Item *item, bool insert, bool inModel,
                                   QUndoCommand *parent)
    : QUndoCommand(text, parent)
    , m_system(system)
    , m_item(item)
    , m_insert(insert)
    , m_inModel(inModel)
{
}

template <typename Item>
InsertCommand<Item>::~InsertCommand()
{
    // The command owns the object only while it is out of the model; deleting one that is in would
    // leave the system with a dangling pointer.
    if (!m_inModel)
        delete m_item;
}

template <typename Item>
void InsertCommand<Item>::redo()
{
    setInModel(m_insert);
}

template <typename Item>
void InsertCommand<Item>::undo()
{
    setInModel(!m_insert);
}

template <typename Item>
void InsertCommand<Item>::setInModel(bool inModel)
{
    // An entity or node already in the system when an adding command is made is not added twice:
    // the first redo() stops here, and undo() still takes it out.
    if (inModel == m_inModel)
        return;
    if (inModel)
        enterModel();
    else
        leaveModel();
    m_inModel = inModel;
}

// The member bodies live in this source file, so a command for another item type needs its own
// line here to link.
template class InsertCommand<PXLink>;
template class InsertCommand<PXEntity>;
template class InsertCommand<PXNode>;

// --- PXInsertLink -------------------------------------------------------------

PXInsertLink::PXInsertLink(PXSystem *system, PXLink *link, bool insert, QUndoCommand *parent)
    : InsertCommand(insert ? QStringLiteral("Add link") : QStringLiteral("Remove link"), system, link, insert,
                    !insert, parent)
{
}

void PXInsertLink::enterModel()
{
    m_system->addLink(m_item, m_place);
}

void PXInsertLink::leaveModel()
{
    m_place = m_system->removeLink(m_item);
}

// --- InsertEntity -----------------------------------------------------------

InsertEntity::InsertEntity(PXSystem *system, PXEntity *entity, bool insert, QUndoCommand *parent)
    : InsertCommand(insert ? QStringLiteral("Add %1").arg(entity->value(QStringLiteral("name")))
                           : QStringLiteral("Remove %1").arg(entity->value(QStringLiteral("name"))),
                    system, entity, insert, !insert || system->entities().contains(entity), parent)
{
}

void InsertEntity::enterModel()
{
    // Done on each entry, since the unique values are given back while the entity is out.
    m_item->registerUniqueProperties();
    m_system->addEntity(m_item, m_entityPlace);
}

void InsertEntity::leaveModel()
{
    m_entityPlace = m_system->removeEntity(m_item);
}

// --- PXInsertNode -------------------------------------------------------------

PXInsertNode::PXInsertNode(PXSystem *system, PXNode *node, bool insert, QUndoCommand *parent)
    : InsertCommand(insert ? QStringLiteral("Add %1").arg(node->fullName())
                           : QStringLiteral("Remove %1").arg(node->fullName()),
                    system, node, insert, !insert || system->nodes().contains(node), parent)
{
    if (insert)
        return;
    // The links at its ports go with the node.
    for (PXLink *link : system->linksAt(node))
        new PXInsertLink(system, link, false, this);
}

void PXInsertNode::redo()
{
    // Links leave before their node and come back after it.
    if (m_insert) {
        setInModel(true);
    } else {
        QUndoCommand::redo();
        setInModel(false);
    }
}

void PXInsertNode::undo()
{
    if (m_insert) {
        setInModel(false);
    } else {
        setInModel(true);
        // Children are undone last to first, so each link finds the places as they were when it
        // left. Links at places 1 and 2 both leave from place 1; putting the second back at 1,
        // then the first at 1, restores their order.
        QUndoCommand::undo();
    }
}

void PXInsertNode::enterModel()
{
    m_item->registerUniqueProperties();
    m_system->addNode(m_item, m_place);
}

void PXInsertNode::leaveModel()
{
    m_place = m_system->removeNode(m_item);
}
