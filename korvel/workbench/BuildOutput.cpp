#include "workbench/BuildOutput.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>

BuildOutput::BuildOutput(QPlainTextEdit *pane, QStandardItemModel *errors)
    : m_pane(pane)
    , m_errors(errors)
{
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &BuildOutput::showNextLines);
    QScrollBar *bar = m_pane->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &BuildOutput::noteWhetherFollowing);
    // Queued: the pane sets the range and then its own value again in one go.
    connect(bar, &QScrollBar::rangeChanged, this, &BuildOutput::scrollToEndWhileFollowing, Qt::QueuedConnection);
}

void BuildOutput::append(const QString &lines)
{
    m_pending += lines;
    m_pendingLines += lines.count(QLatin1Char('\n'));
    if (!m_nextTurn.isActive())
        showNextLines();
}

void BuildOutput::noteWhetherFollowing(int value)
{
    // A range that grows leaves the value alone and so reports nothing; a value
    // that changes comes from the user's scrolling, from lines dropped above or
    // from the range shrinking under it.
    m_followingEnd = value == m_pane->verticalScrollBar()->maximum();
}

void BuildOutput::scrollToEndWhileFollowing()
{
    if (m_followingEnd) {
        QScrollBar *bar = m_pane->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

void BuildOutput::showNextLines()
{
    QElapsedTimer turn;
    turn.start();
    while (m_pendingStart < m_pending.size() && turn.nsecsElapsed() < turnMilliseconds * 1000000LL)
        showLineGroup();
    scrollToEndWhileFollowing();
    if (m_pendingStart == m_pending.size()) {
        m_pending.clear();
        m_pendingStart = 0;
        m_pendingLines = 0;
        return;
    }
    // What was shown leaves the buffer once it is half of it.
    if (m_pendingStart > m_pending.size() / 2) {
        m_pending.remove(0, m_pendingStart);
        m_pendingStart = 0;
    }
    m_nextTurn.start();
}

void BuildOutput::showLineGroup()
{
    // Groups are small enough for a turn to end close to its time, and big
    // enough that the fixed cost of a change of the pane is shared out.
    constexpr int groupLines = 128;
    const int start = m_pendingStart;
    for (int line = 0; line < groupLines && m_pendingStart < m_pending.size(); ++line) {
        const int feed = m_pending.indexOf(QLatin1Char('\n'), m_pendingStart);
        const int next = feed < 0 ? m_pending.size() : feed + 1;
        appendError(m_pending.mid(m_pendingStart, next - m_pendingStart));
        m_pendingStart = next;
        m_pendingLines -= feed < 0 ? 0 : 1;
    }
    // Lines that the history would drop again for the lines still waiting are
    // never put into the pane.
    if (m_pendingLines >= historyLines)
        return;
    QTextCursor end(m_pane->document());
    end.movePosition(QTextCursor::End);
    end.insertText(m_pending.mid(start, m_pendingStart - start));
    dropOldestLines();
}

void BuildOutput::dropOldestLines()
{
    // The lines beyond the history go in one edit, selected by position: a
    // cursor moved block by block, as the document's own block limit does it,
    // lays out every line it passes.
    QTextDocument *document = m_pane->document();
    const int excess = document->blockCount() - (historyLines + 1);
    if (excess <= 0)
        return;
    QTextCursor oldest(document);
    oldest.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}

void BuildOutput::appendError(const QString &line)
{
    // Rows are appended whole: filling inserted empty rows item by item costs
    // a search of all rows per item.
    if (std::optional<BuildError> error = m_errorParser.parse(line)) {
        auto *file = new QStandardItem(error->file);
        file->setData(error->folder, FolderRole);
        m_errors->appendRow({new QStandardItem(error->description), file, new QStandardItem(error->line)});
    }
}

void BuildOutput::clearPane()
{
    m_nextTurn.stop();
    m_pending.clear();
    m_pendingStart = 0;
    m_pendingLines = 0;
    m_pane->clear();
    m_followingEnd = true;
}

void BuildOutput::clearErrors()
{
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
