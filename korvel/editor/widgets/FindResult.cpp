/*
 * Holds the hit tree of a project search and opens the hit the user picks. setResultTree() takes a
 * tree in and shows the pane; clearLayout() deletes the tree and hides the pane. Double click,
 * Return and stepResult() all lead to openFoundDocument(), which opens the file named by the hit's
 * parent row and selects the match.
 */
#include "editor/widgets/FindResult.h"

#include "editor/widgets/FindResultItem.h"
#include "project/PXWorkbench.h"
#include "workbench/ElidedLabel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextCursor>
#include <QTreeWidget>

#include <numeric>

FindResult::FindResult(QWidget *parent)
    : QWidget(parent)
    , gridLayout(new QGridLayout(this))
    , noteLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("findResult"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    noteLabel->setWordWrap(true);
    ignoreTextWidth(noteLabel);
    noteLabel->setContentsMargins(4, 0, 4, 2);
    noteLabel->hide();
    gridLayout->addWidget(noteLabel, 1, 0);
}

FindResult::~FindResult()
{
    delete resultTree;
}

// Needs a non-null tree, and an earlier one must have gone through clearLayout() first: only the
// pointer is replaced here, and a second itemEnterPressed connection would open a hit twice for
// one Return.
void FindResult::setResultTree(QTreeWidget *tree)
{
    resultTree = tree;
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &FindResult::openFoundDocument);
    connect(this, &FindResult::itemEnterPressed, this, &FindResult::openFoundDocument);
    tree->installEventFilter(this);
    gridLayout->addWidget(tree, 0, 0);
    showInSplitter();
}

void FindResult::showInSplitter()
{
    show();
    auto *splitter = qobject_cast<QSplitter *>(parentWidget());
    if (!splitter)
        return;
    // A splitter shows a pane that came back from hiding at no height at all;
    // it takes a third of the room then.
    QList<int> sizes = splitter->sizes();
    const int index = splitter->indexOf(this);
    const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
    // A pane that still has height keeps it, and a total of zero must not reach the division
    // below.
    if (sizes.at(index) > 0 || total <= 0)
        return;
    const int share = total / 3;
    // Shrinks the other panes in proportion: with sizes 600 and 0, share is 200, the first becomes
    // 600 * 400 / 600 = 400 and this pane gets 200.
    for (int &size : sizes)
        size = size * (total - share) / total;
    sizes[index] = share;
    splitter->setSizes(sizes);
}

void FindResult::setNote(const QString &note, const QString &details)
{
    noteLabel->setText(note);
    noteLabel->setToolTip(details);
    noteLabel->setVisible(!note.isEmpty());
}

QString FindResult::note() const
{
    return noteLabel->text();
}

void FindResult::clearLayout()
{
    setNote(QString(), QString());
    if (resultTree) {
        gridLayout->removeWidget(resultTree);
        // This connection runs from the pane to itself, so deleting the tree would not end it.
        disconnect(this, &FindResult::itemEnterPressed, this, &FindResult::openFoundDocument);
        delete resultTree;
        resultTree = nullptr;
    }
    hide();
}

bool FindResult::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == resultTree && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier) {
            emit itemEnterPressed(resultTree->currentItem(), resultTree->currentColumn());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindResult::openFoundDocument(QTreeWidgetItem *item, int)
{
    auto *hit = static_cast<FindResultItem *>(item);
    // Return with no current item passes null; a row without a parent is a file, not a hit.
    if (!hit || !hit->parent())
        return;
    PXWorkbench *workbench = PXWorkbench::instance();
    if (!workbench)
        return;
    const QString path = static_cast<FindResultItem *>(hit->parent())->path;
    QPlainTextEdit *editor = workbench->openFile(path, true, QString());
    if (!editor)
        return;
    // The offsets are those of the search; the text may have changed since.
    const int end = qMin(hit->position, editor->document()->characterCount() - 1);
    QTextCursor cursor(editor->document());
    // A hit's position is the end of its match: 120 with length 5 selects 115 to 120. If the text
    // has shrunk to a characterCount() of 101, end is 100 and 95 to 100 is selected.
    cursor.setPosition(qMax(0, end - hit->matchLength));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

void FindResult::stepResult(bool next)
{
    if (!resultTree || resultTree->topLevelItemCount() == 0)
        return;
    auto *first = static_cast<FindResultItem *>(resultTree->topLevelItem(0));
    FindResultItem *target = nullptr;
    // With nothing selected, Previous just selects the first row without opening anything, while
    // Next goes to the hit that row links to.
    if (resultTree->selectedItems().isEmpty()) {
        if (!next) {
            resultTree->setCurrentItem(first);
            return;
        }
        target = first->nextHit;
    } else {
        QTreeWidgetItem *current = resultTree->currentItem();
        // The current item need not be selected; stepping then starts from the first selected row.
        if (!current || !current->isSelected())
            current = resultTree->selectedItems().constFirst();
        auto *row = static_cast<FindResultItem *>(current);
        target = next ? row->nextHit : row->previousHit;
    }
    if (!target)
        return;
    resultTree->setCurrentItem(target);
    openFoundDocument(target, 0);
}
