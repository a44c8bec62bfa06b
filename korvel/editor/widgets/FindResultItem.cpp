/*
 * Builds the rows of a hit tree and links the hits to one another in one pass. The row set keeps
 * the rows until take() hands them over, and each row answers the delegate's extra roles from its
 * own fields.
 */
#include "editor/widgets/FindResultItem.h"

FindResultItem::FindResultItem(QTreeWidget *tree)
    : QTreeWidgetItem(tree)
{
}

FindResultItem::FindResultItem(QTreeWidgetItem *parent)
    : QTreeWidgetItem(parent)
{
}

QVariant FindResultItem::data(int column, int role) const
{
    switch (role) {
    case LabelOffsetRole:
        return labelOffset;
    case MatchLengthRole:
        return matchLength;
    case PathRole:
        return path;
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

FindResultRows::FindResultRows(const ProjectSearch::Result &result)
    : notes(result.notes)
    , refusal(result.refusal)
{
    FindResultItem *lastHit = nullptr;
    for (const ProjectSearch::File &file : result.files) {
        auto *fileRow = new FindResultItem(static_cast<QTreeWidgetItem *>(nullptr));
        fileRow->path = file.path;
        fileRow->setText(0, QStringLiteral("%1 (%2)").arg(file.path).arg(file.hits.size()));
        fileRow->previousHit = lastHit;
        QList<QTreeWidgetItem *> hitRows;
        hitRows.reserve(file.hits.size());
        for (const ProjectSearch::Hit &hit : file.hits) {
            auto *hitRow = new FindResultItem(static_cast<QTreeWidgetItem *>(nullptr));
            const QString line = QString::number(hit.line);
            hitRow->setText(0, line + QStringLiteral(": ") + hit.lineText);
            hitRow->position = hit.end;
            hitRow->labelOffset = hit.column + line.size() + 1;
            hitRow->matchLength = result.termLength;
            hitRow->previousHit = lastHit;
            if (lastHit)
                lastHit->nextHit = hitRow;
            if (!fileRow->nextHit)
                fileRow->nextHit = hitRow;
            lastHit = hitRow;
            hitRows.append(hitRow);
        }
        fileRow->addChildren(hitRows);
        fileRows.append(fileRow);
    }
}

FindResultRows::~FindResultRows()
{
    qDeleteAll(fileRows);
}

QList<QTreeWidgetItem *> FindResultRows::take()
{
    QList<QTreeWidgetItem *> taken;
    // The swap leaves the member empty, so the destructor has nothing left to delete and a second
    // call returns an empty list.
    taken.swap(fileRows);
    return taken;
}
