/*
 * Lays out the project search controls and passes their clicks on to the result pane. The bar
 * holds no hits: expanding, stepping and clearing work on the tree the pane has at that moment,
 * which may be none. Its own state is expandNext, which decides what the expand button does on the
 * next click. The search button gets no connection here.
 */
#include "editor/widgets/FindOverProject.h"

#include "editor/widgets/FindBarParts.h"
#include "editor/widgets/FindResult.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

FindOverProject::FindOverProject(QWidget *parent, FindResult *resultPane)
    : QToolBar(parent)
    , resultPane(resultPane)
{
    setObjectName(QStringLiteral("projectSearchBar"));
    FindBarParts::styleBar(this);
    addWidget(new QLabel(tr("File mask:"), this));
    fileMaskEdit = new QLineEdit(QStringLiteral("*"), this);
    fileMaskEdit->setMaximumWidth(150);
    addWidget(fileMaskEdit);
    searchButton = FindBarParts::addButton(this, tr("Search"), tr("Search for the text in all files of the project."),
                                           QStringLiteral(":/icons/findmagnifier.png"));
    QToolButton *clean = FindBarParts::addButton(this, tr("Clean"), tr("Clean search results tree"),
                                                 QStringLiteral(":/icons/clean.png"));
    QToolButton *previous = FindBarParts::addButton(this, tr("Previous"), tr("Show previous result"),
                                                    QStringLiteral(":/icons/prev.png"));
    QToolButton *next = FindBarParts::addButton(this, tr("Next"), tr("Show next result"), QStringLiteral(":/icons/next.png"));
    expandButton = FindBarParts::addButton(this, tr("Expand"), tr("Expand/Collapse results tree"),
                                           QStringLiteral(":/icons/expand.png"));
    closeButton = FindBarParts::addCloseButton(this);

    connect(clean, &QToolButton::clicked, this, &FindOverProject::clearButtonClicked);
    connect(previous, &QToolButton::clicked, this, &FindOverProject::previousButtonClicked);
    connect(next, &QToolButton::clicked, this, &FindOverProject::nextButtonClicked);
    connect(expandButton, &QToolButton::clicked, this, &FindOverProject::expandCollapseClicked);
    connect(closeButton, &QToolButton::clicked, this, &FindOverProject::closeButtonClicked);
}

// Without a tree this returns before touching the flag or the button. Otherwise the label names
// the next click: after expandAll() it reads Collapse and expandNext is false.
void FindOverProject::expandCollapseClicked()
{
    QTreeWidget *tree = resultPane->tree();
    if (!tree)
        return;
    if (expandNext) {
        expandButton->setIcon(QIcon(QStringLiteral(":/icons/collapse.png")));
        expandButton->setText(tr("Collapse"));
        tree->expandAll();
    } else {
        expandButton->setIcon(QIcon(QStringLiteral(":/icons/expand.png")));
        expandButton->setText(tr("Expand"));
        tree->collapseAll();
    }
    expandNext = !expandNext;
}

void FindOverProject::clearButtonClicked()
{
    // With a tree in the pane, false sends the call below into its collapsing branch, which also
    // sets the button back to Expand and the flag to true.
    expandNext = false;
    expandCollapseClicked();
    // Comes last because it deletes the tree that the collapse works on.
    resultPane->clearLayout();
}

// Closing the bar also drops the hits and hides the result pane, through clearLayout().
void FindOverProject::closeButtonClicked()
{
    clearButtonClicked();
    hide();
}

void FindOverProject::previousButtonClicked()
{
    resultPane->stepResult(false);
}

void FindOverProject::nextButtonClicked()
{
    resultPane->stepResult(true);
}
