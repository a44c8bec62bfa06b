/*
 * Drives a code editor with synthetic key events and times it by the wall clock. The constructor
 * joins editor, line number panel and document; type(), erase() and keystroke() then send keys
 * straight to the editor widget, and process events and repaint so that deferred work is done
 * before the next key.
 */
#include "SourcePage.h"

#include "editor/FlowDocument.h"
#include "editor/widgets/FlowTextEdit.h"
#include "editor/widgets/LineNumbersPanel.h"
#include "editor/widgets/SidePanelLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>

SourcePageEditor::SourcePageEditor(FlowDocument *document)
    : editor(std::make_unique<FlowTextEdit>())
{
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setFrameStyle(QFrame::NoFrame);
    editor->setDocument(document);
    panel = new LineNumbersPanel(editor.get());
    (new SidePanelLayout(editor.get()))->addWidget(panel);
    const QFont font(QStringLiteral("Courier New"), 12);
    document->setDefaultFont(FlowTextEdit::textFont(font));
    panel->setPanelFont(font);
    editor->moveCursor(QTextCursor::End);
    editor->setFont(FlowTextEdit::textFont(font));
    editor->resize(1200, 800);
}

// Defaulted here, where FlowTextEdit is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete the editor.
SourcePageEditor::~SourcePageEditor() = default;

void SourcePageEditor::showAndPaint()
{
    editor->show();
    editor->viewport()->repaint();
    QApplication::processEvents();
}

void SourcePageEditor::type(const QString &text)
{
    for (const QChar c : text) {
        // The key code stays 0: the character travels in the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor.get(), &press);
        QApplication::processEvents();
        editor->viewport()->repaint();
    }
}

void SourcePageEditor::erase(int count)
{
    for (int i = 0; i < count; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &press);
        QApplication::processEvents();
        editor->viewport()->repaint();
    }
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // The upper middle for an even count: 21 samples give index 10, 4 give index 2. At least one
    // sample is needed.
    return times[times.size() / 2];
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

double keystroke(SourcePageEditor &page, FlowDocument *document, int position)
{
    std::vector<double> times;
    for (int run = 0; run < 21; ++run) {
        QTextCursor cursor = page.editor->textCursor();
        cursor.setPosition(position);
        // textCursor() returns a copy, so the moved cursor must be set back.
        page.editor->setTextCursor(cursor);
        QApplication::processEvents();
        times.push_back(milliseconds([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(page.editor.get(), &press);
            QApplication::processEvents();
            page.editor->viewport()->repaint();
            page.panel->repaint();
            document->parse();
        }));
        // Undone outside the timing, so that each run starts from the same text, already parsed.
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(page.editor.get(), &erase);
        QApplication::processEvents();
        document->parse();
    }
    return median(times);
}

int positionNear(const QString &text, double fraction)
{
    const int from = int(text.size() * fraction);
    const int brace = text.indexOf(QLatin1String("{\n"), from);
    // With 100 characters and 0.5 the search starts at 50; a brace found at 60 gives 62, the start
    // of the line below it. Without a match the plain offset is returned.
    return brace < 0 ? from : brace + 2;
}
