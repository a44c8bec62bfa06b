#pragma once

#include <QToolBar>

class QComboBox;
class QToolButton;

// The replace bar below the find bar: the replacement with its history and the
// Replace/Find and Replace all buttons, which the find bar wires.
class ReplaceWidget : public QToolBar
{
    Q_OBJECT
public:
    explicit ReplaceWidget(QWidget *parent);

    QComboBox *replaceCombo;
    QToolButton *replaceFindButton;
    QToolButton *replaceAllButton;
};
