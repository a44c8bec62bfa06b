#include "project/PXBuildSettingCommands.h"

BuildSettingCommand::BuildSettingCommand(KDAbstractNode *node, KDAbstractNode::BuildSetting kind, const QString &value,
                                         bool adds)
    : m_node(node)
    , m_kind(kind)
    , m_value(value)
    , m_adds(adds)
{
}

void BuildSettingCommand::redo()
{
    apply(m_adds);
}

void BuildSettingCommand::undo()
{
    apply(!m_adds);
}

void BuildSettingCommand::apply(bool add)
{
    if (add)
        m_node->addBuildSetting(m_kind, m_value);
    else
        m_node->removeBuildSetting(m_kind, m_value);
}
