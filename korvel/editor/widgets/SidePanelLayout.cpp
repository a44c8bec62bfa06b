/*
 * Places the side panels in a row from the editor's left edge and tells the editor how much room
 * they took. setGeometry does the work; the other methods keep the item list through which QLayout
 * reaches the panels.
 */
#include "editor/widgets/SidePanelLayout.h"

#include "editor/widgets/FlowTextEdit.h"

SidePanelLayout::SidePanelLayout(FlowTextEdit *editor)
    : QLayout(editor)
    , editor(editor)
{
}

SidePanelLayout::~SidePanelLayout()
{
    qDeleteAll(items);
}

void SidePanelLayout::addItem(QLayoutItem *item)
{
    items.append(item);
}

QLayoutItem *SidePanelLayout::itemAt(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

QLayoutItem *SidePanelLayout::takeAt(int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

int SidePanelLayout::count() const
{
    return items.size();
}

QSize SidePanelLayout::sizeHint() const
{
    return editor->sizeHint();
}

void SidePanelLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    int x = 0;
    for (QLayoutItem *item : qAsConst(items)) {
        // A panel keeps its current width unless its minimum is larger: one 30 wide with a minimum
        // of 42 gets 42.
        const int width = item->widget() ? item->widget()->width() : item->geometry().width();
        item->setGeometry(QRect(rect.left() + x, rect.top(), qMax(width, item->minimumSize().width()), rect.height()));
        x += item->geometry().width();
    }
    editor->setLeftMargin(x);
}
