#pragma once

#include <QStringList>

class QComboBox;

// The histories of the find and replace boxes, newest first, each kept in the
// settings under "recent<name>List" ("Search", "Replace").
namespace FindHistory {

constexpr int length = 10;

QStringList stored(const QString &name);
// Records the box's current text: a text the box already holds is left where
// it is; a new one goes first in the box and in the settings, the oldest
// dropping out of both once there are ten.
void add(QComboBox *box, const QString &name);

} // namespace FindHistory
