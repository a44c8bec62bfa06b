#pragma once

#include "project/KDAbstractNode.h"

class QUndoCommand;

// The undoable removal of the value from the owner's list of that kind, one kind
// per folder of the Nodes dock; undo adds the entry again. Null for LDFLAGS, which
// the Nodes dock does not show.
QUndoCommand *createRemoveSetting(KDAbstractNode::BuildSetting kind, KDAbstractNode *owner, const QString &value);
