/*
 * Creates the widgets the find bars share, each with the given bar as parent, and appends them to
 * it, so the order of the calls is the order from left to right. Nothing is kept here: callers
 * that need a button or box get it back and connect it themselves. A history box starts with the
 * texts FindHistory has stored.
 */
#include "editor/widgets/FindBarParts.h"

#include "editor/widgets/FindHistory.h"

#include <QComboBox>
#include <QIcon>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>

namespace FindBarParts {

void styleBar(QToolBar *bar)
{
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setFloatable(false);
}

QToolButton *addButton(QToolBar *bar, const QString &text, const QString &toolTip, const QString &icon)
{
    auto *button = new QToolButton(bar);
    button->setText(text);
    button->setToolTip(toolTip);
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    return button;
}

// The empty widget's expanding policy takes up the room left in the bar, which pushes whatever is
// added after it to the right end.
void addSpacer(QToolBar *bar)
{
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
}

QToolButton *addCloseButton(QToolBar *bar)
{
    addSpacer(bar);
    auto *button = new QToolButton(bar);
    button->setIcon(QIcon(QStringLiteral(":/icons/closetab.png")));
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    bar->addWidget(button);
    return button;
}

QComboBox *addHistoryBox(QToolBar *bar, const QString &name, int minimumWidth)
{
    auto *box = new QComboBox(bar);
    box->setEditable(true);
    // The history records what was searched, not what Return was pressed on.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxCount(FindHistory::length);
    box->setMinimumWidth(minimumWidth);
    box->setDuplicatesEnabled(false);
    box->addItems(FindHistory::stored(name));
    // Filling an empty box makes its first item current and shows it in the edit field; this
    // blanks the field and keeps the list.
    box->setEditText(QString());
    bar->addWidget(box);
    return box;
}

} // namespace FindBarParts
