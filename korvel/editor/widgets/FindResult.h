#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The pane below the pages that lists the hits of the last project search as
// a tree (one row per file, one child per hit), with a note of the files the
// search left out. A double click or Return on a hit opens its file at the
// match; Previous and Next walk the hits across files.
class FindResult : public QWidget
{
    Q_OBJECT
public:
    explicit FindResult(QWidget *parent);
    ~FindResult() override;

    // Takes the tree of a search and shows the pane.
    void setResultTree(QTreeWidget *tree);
    QTreeWidget *tree() const { return resultTree; }
    // What the search left out, shown under the tree; empty for nothing.
    void setNote(const QString &note, const QString &details);
    QString note() const;
    // Shows the pane, giving it room in the splitter it sits in.
    void showInSplitter();
    // Selects and opens the hit after (next) or before the current row; with
    // no row selected, Next opens the first hit and Previous selects the first
    // file row.
    void stepResult(bool next);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // Deletes the tree, if any, and hides the pane.
    void clearLayout();

signals:
    void itemEnterPressed(QTreeWidgetItem *item, int column);

private slots:
    // Opens a hit's file in its source page and selects the match.
    void openFoundDocument(QTreeWidgetItem *item, int column);

private:
    QGridLayout *gridLayout;
    QTreeWidget *resultTree = nullptr;
    QLabel *noteLabel;
};
