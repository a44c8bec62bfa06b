/*
 * Draws a tree row in layers: the background, a yellow block behind a hit's match, then the text
 * and the focus frame. The block has to come before the text, or it would cover it. The match's
 * place in the text comes from the item's roles, and matchSpan() turns it into pixels with the
 * row's font and style.
 */
#include "editor/widgets/FindItemDelegate.h"

#include "editor/widgets/FindResultItem.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

FindItemDelegate::FindItemDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

// The match starts one character after labelOffset. With offset 4 and length 3, characters 0 to 4
// are measured for the left edge and 5 to 7 for the width; if these take 30 and 18 pixels, the
// margin is 3 and the row starts at 0, the span is 32 to 51.
QPair<int, int> FindItemDelegate::matchSpan(const QStyleOptionViewItem &option, const QString &text, int labelOffset,
                                            int matchLength)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const int start = labelOffset + 1;
    const QFontMetrics metrics(option.font);
    const int before = metrics.horizontalAdvance(text.left(start));
    const int width = metrics.horizontalAdvance(text.mid(start, matchLength));
    const int left = option.rect.left() + before + margin - 1;
    return {left, left + width + 1};
}

void FindItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    QStyleOptionViewItem item = setOptions(index, option);
    painter->setFont(item.font);
    drawBackground(painter, item, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Top-level rows stand for files and have no match to mark.
    if (index.parent().isValid()) {
        const QPair<int, int> span = matchSpan(item, text, index.data(FindResultItem::LabelOffsetRole).toInt(),
                                               index.data(FindResultItem::MatchLengthRole).toInt());
        painter->fillRect(QRect(QPoint(span.first, item.rect.top()), QPoint(span.second, item.rect.bottom())),
                          QColor(255, 240, 120));
    }
    drawDisplay(painter, item, item.rect, text);
    drawFocus(painter, item, item.rect);
    painter->restore();
}
