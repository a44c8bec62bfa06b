#pragma once

#include <QString>

// The most characters of a name that the windows show; a longer name is shown as its
// first characters and an ellipsis within this length. Wider than any row of the
// viewer, so that only names no row could show are cut.
constexpr int longestShownName = 256;

// What the windows show of a name that a trace file gave (of a node, task, hub or
// service): the name itself, or its first characters and an ellipsis when it is longer
// than longestShownName. The model keeps the whole name; whatever is drawn, listed or
// measured goes through here, so that no name from a file makes a paint or a layout
// cost more than what fits on the screen.
QString shownName(const QString& name);
