/*
 * Calls the stored add or remove member function on the node, so one command class can serve
 * different lists.
 */
#include "KDAddBuildSetting.h"

#include "KDAbstractNode.h"

KDAddBuildSetting::KDAddBuildSetting(KDAbstractNode *node, Operation add, Operation remove, const QString &value)
    : m_node(node)
    , m_add(add)
    , m_remove(remove)
    , m_value(value)
{
}

void KDAddBuildSetting::redo()
{
    (m_node->*m_add)(m_value);
}

void KDAddBuildSetting::undo()
{
    (m_node->*m_remove)(m_value);
}
