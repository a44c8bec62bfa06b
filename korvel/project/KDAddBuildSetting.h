#pragma once

#include <QString>
#include <QUndoCommand>

class KDAbstractNode;

// Adds one entry to a build-setting list of a node or node group; undo removes it.
class KDAddBuildSetting : public QUndoCommand
{
public:
    using Operation = void (KDAbstractNode::*)(const QString &);

    KDAddBuildSetting(KDAbstractNode *node, Operation add, Operation remove, const QString &value);

    void redo() override;
    void undo() override;

private:
    KDAbstractNode *m_node;
    Operation m_add;
    Operation m_remove;
    QString m_value;
};
