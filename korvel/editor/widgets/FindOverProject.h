#pragma once

#include <QToolBar>

class FindResult;
class QLineEdit;
class QToolButton;

// The project-wide search bar under the find bar: the file-name mask, Search
// (which the find bar wires to its project search), Clean, Previous and Next
// through the hits, and expanding or collapsing the hit tree.
class FindOverProject : public QToolBar
{
    Q_OBJECT
public:
    FindOverProject(QWidget *parent, FindResult *resultPane);

    bool expandNext = true;
    QToolButton *searchButton;
    QToolButton *expandButton;
    QToolButton *closeButton;
    FindResult *resultPane;
    QLineEdit *fileMaskEdit;

public slots:
    // Collapses the hits and clears the result pane.
    void clearButtonClicked();

private slots:
    void previousButtonClicked();
    void nextButtonClicked();
    void expandCollapseClicked();
    void closeButtonClicked();
};
