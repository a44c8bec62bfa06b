#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class FlowDocument;
class FlowTextEdit;
class LineNumbersPanel;

// The code editor of a source page, built and configured as the page builds
// it, for the editor's benchmarks.
struct SourcePageEditor
{
    std::unique_ptr<FlowTextEdit> editor;
    LineNumbersPanel *panel = nullptr;

    explicit SourcePageEditor(FlowDocument *document);
    ~SourcePageEditor();

    // Shows the editor and returns once it has painted.
    void showAndPaint();
    // Types `text` key by key at the cursor, each key handled and painted.
    void type(const QString &text);
    // Presses Backspace `count` times, each handled and painted.
    void erase(int count);
};

double median(std::vector<double> times);
double milliseconds(const std::function<void()> &work);

// The median of 21 keystrokes at `position`: each typed, laid out, coloured
// and repainted, then the parse that follows 100 ms later run at once. Each
// is taken back by a Backspace, which is parsed too but not timed.
double keystroke(SourcePageEditor &page, FlowDocument *document, int position);

// Inside a function body near the given fraction of the text.
int positionNear(const QString &text, double fraction);
