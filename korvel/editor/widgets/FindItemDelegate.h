#pragma once

#include <QItemDelegate>

// Paints the rows of the project search's hit tree, each hit with its match
// on a yellow background.
class FindItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit FindItemDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The span the match takes in a hit row drawn in rect: from the left end of
    // the match to its right end, both inclusive.
    static QPair<int, int> matchSpan(const QStyleOptionViewItem &option, const QString &text, int labelOffset,
                                     int matchLength);
};
