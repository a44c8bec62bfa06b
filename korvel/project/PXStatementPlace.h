#pragma once

#include <QString>

#include <optional>

class FlowDocument;
class ParseNode;
class QTextCursor;

// Where a new statement goes in the body of a definition that a parsed source
// reported: on the empty line where the user's cursor stands, when that line
// lies between statements of the body; otherwise on a line of its own before
// the first loop among the body's statements (at any depth), when there is
// one, or else after the last statement of the body, before its end or its
// exception handlers, when that word begins its line. The statement is
// indented as the statement beside it: by the blanks in front of it, or when
// something else stands there, by those of its line and one tab width more.
struct PXStatementPlace
{
    // The start of the line that the statement is put in front of.
    int position = 0;
    QString indentation;

    // The cursor may be null (no page shows the source). None when the body
    // has no place (no statements, a syntax error, an end or a loop that
    // shares its line).
    static std::optional<PXStatementPlace> find(const FlowDocument *document, ParseNode *definition,
                                                const QTextCursor &cursor, int tabWidth);
    // On a line of its own before the statement that starts at the position,
    // indented as it, when only blanks stand before it on its line; none
    // otherwise, and for a position below 0.
    static std::optional<PXStatementPlace> before(const QString &text, int statement);
    // The blanks and tabs that a line starts with.
    static QString leadingBlanks(const QString &line);
};
