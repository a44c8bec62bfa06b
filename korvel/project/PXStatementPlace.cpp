/*
 * Finds the spot and the indentation for a new statement from the gaps between statements that a
 * parsed document reports. find() tries the cursor's line, then the first loop, then the end of
 * the last gap. The first case that applies decides: a loop that shares its line yields no place,
 * and the end of the body is not tried instead.
 */
#include "project/PXStatementPlace.h"

#include "editor/FlowDocument.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {

int lineStart(const QString &text, int position)
{
    // Without an earlier line break lastIndexOf() gives -1, and adding 1 makes it 0. Position 0 is
    // handled apart because a start index of -1 would search from the end of the text. In
    // "ab\ncd", position 4 finds the break at 2 and returns 3.
    return position == 0 ? 0 : int(text.lastIndexOf(QLatin1Char('\n'), position - 1)) + 1;
}

QString lineAt(const QString &text, int start)
{
    const int end = int(text.indexOf(QLatin1Char('\n'), start));
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString indentationBeside(const QString &text, int neighbour, int tabWidth)
{
    const int start = lineStart(text, neighbour);
    const QString before = text.mid(start, neighbour - start);
    if (before.trimmed().isEmpty())
        return before;
    // With a tab width of 4 and the neighbour x in "    begin x", the text before it is not blank,
    // so the result is the line's 4 blanks plus 4 more.
    return PXStatementPlace::leadingBlanks(lineAt(text, start)) + QString(tabWidth, QLatin1Char(' '));
}

// The gap that holds the whole of the cursor's line, when that line is empty
// (or blank); -1 for none.
int gapOfCursorLine(const StatementGaps &places, const QTextCursor &cursor)
{
    if (cursor.isNull() || !cursor.block().text().trimmed().isEmpty())
        return -1;
    const int start = cursor.block().position();
    const int end = start + int(cursor.block().text().size());
    for (int i = 0; i < places.gaps.size(); ++i) {
        // Both bounds are inclusive; the block's text leaves out its line break, so the line may
        // end exactly where the gap does.
        if (places.gaps.at(i).from <= start && end <= places.gaps.at(i).to)
            return i;
    }
    return -1;
}

} // namespace

std::optional<PXStatementPlace> PXStatementPlace::find(const FlowDocument *document, ParseNode *definition,
                                                       const QTextCursor &cursor, int tabWidth)
{
    const StatementGaps places = document->statementGaps(definition);
    const QString text = document->text();
    const int onCursorLine = gapOfCursorLine(places, cursor);
    if (onCursorLine >= 0) {
        const StatementGap &gap = places.gaps.at(onCursorLine);
        return PXStatementPlace{cursor.block().position(), indentationBeside(text, gap.neighbour, tabWidth)};
    }
    if (places.firstLoop >= 0)
        return before(text, places.gaps.at(places.firstLoop).to);
    if (places.last < 0)
        return std::nullopt;
    const StatementGap &end = places.gaps.at(places.last);
    const int start = lineStart(text, end.to);
    // The new line goes in at the start of this one. In "x; end" that would put it ahead of x, so
    // there is no place.
    if (!text.mid(start, end.to - start).trimmed().isEmpty())
        return std::nullopt;
    return PXStatementPlace{start, indentationBeside(text, end.neighbour, tabWidth)};
}

std::optional<PXStatementPlace> PXStatementPlace::before(const QString &text, int statement)
{
    if (statement < 0)
        return std::nullopt;
    const int start = lineStart(text, statement);
    const QString indentation = text.mid(start, statement - start);
    if (!indentation.trimmed().isEmpty())
        return std::nullopt;
    return PXStatementPlace{start, indentation};
}

QString PXStatementPlace::leadingBlanks(const QString &line)
{
    int end = 0;
    while (end < line.size() && (line.at(end) == QLatin1Char(' ') || line.at(end) == QLatin1Char('\t')))
        ++end;
    return line.left(end);
}
