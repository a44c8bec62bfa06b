#pragma once

#include <QWidget>

class FlowTextEdit;

// The narrow panel at the left of a code editor that shows the number of each
// line on screen, right-aligned 3 pixels from its right edge, in the font it
// is given (the editor's). It is wide enough for four digits, and for more
// when the document has more lines.
class LineNumbersPanel : public QWidget
{
    Q_OBJECT
public:
    // A child of the editor, repainted whenever the editor's view changes.
    explicit LineNumbersPanel(FlowTextEdit *editor);

    void setPanelFont(const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FlowTextEdit *editor;
    int digits = 0;

    // Fits the width to the font and the number of lines.
    void fitWidth();
};
