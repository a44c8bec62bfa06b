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
    if (m_adds)
        append();
    else
        removeAll();
}

void BuildSettingCommand::undo()
{
    if (m_adds)
        takeAppended();
    else
        putBackRemoved();
}

void BuildSettingCommand::append()
{
    m_appendedAt = m_node->buildSetting(m_kind).size();
    m_node->addBuildSetting(m_kind, m_value);
}

void BuildSettingCommand::takeAppended()
{
    const QStringList entries = m_node->buildSetting(m_kind);
    // Commands undo in the reverse order of their redo, so the entry is where it
    // was appended unless the list changed outside the undo stack since.
    const bool inPlace = m_appendedAt >= 0 && m_appendedAt < entries.size() && entries.at(m_appendedAt) == m_value;
    m_node->removeBuildSettingAt(m_kind, inPlace ? m_appendedAt : entries.lastIndexOf(m_value));
}

void BuildSettingCommand::removeAll()
{
    const QStringList entries = m_node->buildSetting(m_kind);
    m_removedAt.clear();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i) == m_value)
            m_removedAt.append(i);
    }
    m_node->removeBuildSetting(m_kind, m_value);
}

void BuildSettingCommand::putBackRemoved()
{
    // In ascending order each place is counted in the list as it was.
    for (int index : qAsConst(m_removedAt))
        m_node->insertBuildSetting(m_kind, index, m_value);
}
