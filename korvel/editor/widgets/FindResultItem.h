#pragma once

#include "editor/ProjectSearch.h"

#include <QTreeWidgetItem>

// A row of the project search's hit tree: a file row ("path (n)") or, under
// it, a hit row ("line: text"). The rows of one search are chained through
// previousHit and nextHit: a hit's links are the hits before and after it,
// across files; a file row's nextHit is its first hit and its previousHit the
// last hit of the file before it.
class FindResultItem : public QTreeWidgetItem
{
public:
    // The hit's fields as item data, for the delegate.
    enum Role { LabelOffsetRole = Qt::UserRole + 1, MatchLengthRole, PathRole };

    explicit FindResultItem(QTreeWidget *tree);
    explicit FindResultItem(QTreeWidgetItem *parent);

    QVariant data(int column, int role) const override;

    FindResultItem *previousHit = nullptr;
    FindResultItem *nextHit = nullptr;
    // For a hit: the document offset just after the match at search time.
    int position = 0;
    // For a hit: the index in the row text of the character just before the match.
    int labelOffset = 0;
    int matchLength = 0;
    // For a file row: the file's absolute path.
    QString path;
};

// The rows of one project search, chained, made where the search ran (items
// outside a tree belong to no thread) and taken into a tree on the GUI thread;
// rows not taken are deleted with it.
class FindResultRows
{
public:
    explicit FindResultRows(const ProjectSearch::Result &result);
    ~FindResultRows();
    FindResultRows(const FindResultRows &) = delete;
    FindResultRows &operator=(const FindResultRows &) = delete;

    // The file rows with their hits; the caller owns them.
    QList<QTreeWidgetItem *> take();
    const QStringList notes;
    const QString refusal;

private:
    QList<QTreeWidgetItem *> fileRows;
};
