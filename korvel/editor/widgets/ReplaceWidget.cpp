/*
 * Builds the tool bar for replacing text from the shared find bar parts: a label, a history box
 * and two buttons. The parts are added in the order they stand in the bar.
 */
#include "editor/widgets/ReplaceWidget.h"

#include "editor/widgets/FindBarParts.h"

#include <QLabel>
#include <QToolButton>

ReplaceWidget::ReplaceWidget(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("replaceBar"));
    FindBarParts::styleBar(this);
    addWidget(new QLabel(tr("Replace with:"), this));
    replaceCombo = FindBarParts::addHistoryBox(this, QStringLiteral("Replace"), 150);
    replaceFindButton = FindBarParts::addButton(this, tr("Replace/Find"), tr("Replace and find next"),
                                                QStringLiteral(":/icons/replace_next.png"));
    // Starts disabled, unlike the button for replacing all, so it has to be enabled before it can
    // be used.
    replaceFindButton->setEnabled(false);
    replaceAllButton = FindBarParts::addButton(this, tr("Replace all"), tr("Replace all  occurrences in the current editor."),
                                               QStringLiteral(":/icons/replace_all.png"));
    FindBarParts::addSpacer(this);
}
