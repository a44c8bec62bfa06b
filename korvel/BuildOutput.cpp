/*
 * Queues build output and moves it into the pane in batches, one per turn of the event loop,
 * turning the error lines of each batch into list rows. append() shows the first batch itself when
 * nothing waits; after that the zero timer calls showNextLines() until the queue is empty. The
 * text and its start offset change together, so whatever empties one resets the other.
 */
#include "BuildOutput.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextBrowser>

BuildOutput::BuildOutput(QTextBrowser *pane, QStandardItemModel *errors)
    : m_pane(pane)
    , m_errors(errors)
    , m_format(pane->currentCharFormat())
{
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &BuildOutput::showNextLines);
}

void BuildOutput::append(const QString &lines)
{
    m_pending += lines;
    // A running timer means that older lines still wait. The new ones then just join the queue, as
    // another batch now would exceed the limit for this turn.
    if (!m_nextTurn.isActive())
        showNextLines();
}

void BuildOutput::showNextLines()
{
    int end = m_pendingStart;
    // Moves end past up to linesPerTurn line feeds: 250 queued lines go out as 100, 100 and 50. A
    // last line without a feed counts as a line.
    for (int line = 0; line < linesPerTurn && end < m_pending.size(); ++line) {
        const int feed = m_pending.indexOf(QLatin1Char('\n'), end);
        end = feed < 0 ? m_pending.size() : feed + 1;
    }
    // Copied out first, since the branches below clear or shorten the buffer.
    const QString lines = m_pending.mid(m_pendingStart, end - m_pendingStart);
    if (end == m_pending.size()) {
        m_pending.clear();
        m_pendingStart = 0;
    } else {
        m_pendingStart = end;
        // What was shown leaves the buffer once it is half of it.
        if (m_pendingStart > m_pending.size() / 2) {
            // Cutting every batch off would move the whole remainder each turn; this way a cut
            // moves less text than has been shown since the last one.
            m_pending.remove(0, m_pendingStart);
            m_pendingStart = 0;
        }
        m_nextTurn.start();
    }
    show(lines);
}

void BuildOutput::show(const QString &lines)
{
    QScrollBar *bar = m_pane->verticalScrollBar();
    // Read before the insertion, which can raise the maximum.
    const bool showingEnd = bar->value() == bar->maximum();
    QTextCursor end(m_pane->document());
    end.movePosition(QTextCursor::End);
    end.insertText(lines, m_format);
    if (showingEnd)
        bar->setValue(bar->maximum());
    appendErrors(lines);
}

void BuildOutput::appendErrors(const QString &lines)
{
    // One parser sees the lines in order across batches, until clearErrors() restarts it.
    for (const QStringRef &line : lines.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Rows are appended whole: filling inserted empty rows item by item costs
        // a search of all rows per item.
        if (std::optional<BuildError> error = m_errorParser.parse(line.toString())) {
            auto *file = new QStandardItem(error->file);
            file->setData(error->folder, FolderRole);
            m_errors->appendRow({new QStandardItem(error->description), file, new QStandardItem(error->line)});
        }
    }
}

void BuildOutput::clearPane()
{
    // With the timer stopped, the next append() shows its lines at once.
    m_nextTurn.stop();
    m_pending.clear();
    m_pendingStart = 0;
    m_pane->clear();
}

void BuildOutput::clearErrors()
{
    // Removing the rows keeps the column headers, which clear() on the model would drop.
    m_errors->removeRows(0, m_errors->rowCount());
    m_errorParser.restart();
}

QString BuildOutput::errorFilePath(const QModelIndex &file, const QString &projectFolder)
{
    return BuildErrorParser::filePath(file.data().toString(), file.data(FolderRole).toString(), projectFolder);
}

namespace {

// Both kinds of text editor offer the same calls without a common base.
template <class Editor>
void showLineIn(Editor *editor, int line)
{
    QTextDocument *document = editor->document();
    QTextBlock block = document->findBlockByNumber(qMax(line, 1) - 1);
    if (!block.isValid())
        block = document->lastBlock();
    editor->setTextCursor(QTextCursor(block));
    editor->ensureCursorVisible();
    editor->setFocus(Qt::OtherFocusReason);
}

} // namespace

void BuildOutput::showLine(QTextEdit *editor, int line)
{
    showLineIn(editor, line);
}

void BuildOutput::showLine(QPlainTextEdit *editor, int line)
{
    showLineIn(editor, line);
}
