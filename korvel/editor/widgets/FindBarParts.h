#pragma once

#include <QString>

class QComboBox;
class QToolBar;
class QToolButton;

// The pieces the find bars are built of.
namespace FindBarParts {

// A tool bar look shared by the bars: 16 x 16 icons, text beside them.
void styleBar(QToolBar *bar);
// A tool button showing its text beside its icon, added to the bar.
QToolButton *addButton(QToolBar *bar, const QString &text, const QString &toolTip, const QString &icon);
// The bar's close button, at its right end after a spacer.
QToolButton *addCloseButton(QToolBar *bar);
// An editable history box holding at most the history's length, filled from
// the setting "recent<name>List".
QComboBox *addHistoryBox(QToolBar *bar, const QString &name, int minimumWidth);
void addSpacer(QToolBar *bar);

} // namespace FindBarParts
