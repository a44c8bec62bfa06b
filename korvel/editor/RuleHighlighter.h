#pragma once

#include <QRegExp>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

struct HighlightRule
{
    QRegExp pattern;
    QTextCharFormat format;
};

// What the C and the Ada highlighter share: the rule groups in their order,
// the formats, the colon-line rule and block comments. Each block is
// formatted rule by rule; a later rule replaces the format of an earlier one
// character by character, and block comments come last. Block state 1 means
// the block ends inside an unclosed block comment.
class RuleHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    struct Language {
        QStringList keywords;
        QStringList rtosWords;
        QString lineCommentPattern;
    };

    // Calls mark(start, length) for each block comment of one line, in order;
    // the first starts at 0 when the line begins inside a comment. Returns
    // whether the line ends inside a comment. The closer is looked for from
    // the opener's own position, so "/*/" opens and closes a comment.
    template <class Mark>
    static bool forEachBlockComment(const QStringRef &text, bool startsInside, Mark mark);
    // The block state a line ends in after a line that ended in previousState.
    static int endState(const QStringRef &text, int previousState);

protected:
    RuleHighlighter(QTextDocument *document, const Language &language);
    void highlightBlock(const QString &text) override;

    QVector<HighlightRule> rules;
    QTextCharFormat multiLineCommentFormat;
    // A whole line whose last character other than white space is a colon;
    // tested directly, since the expression ".*:\s*$" takes quadratic time on
    // long lines.
    QTextCharFormat colonLineFormat;

private:
    void addRule(const QString &pattern, const QTextCharFormat &format);
    void formatColonLine(const QString &text);
    void formatBlockComments(const QString &text);
};

template <class Mark>
bool RuleHighlighter::forEachBlockComment(const QStringRef &text, bool startsInside, Mark mark)
{
    int start = startsInside ? 0 : text.indexOf(QLatin1String("/*"));
    while (start >= 0) {
        const int end = text.indexOf(QLatin1String("*/"), start);
        if (end < 0) {
            mark(start, text.size() - start);
            return true;
        }
        const int length = end + 2 - start;
        mark(start, length);
        start = text.indexOf(QLatin1String("/*"), start + length);
    }
    return false;
}

class cHighlighter : public RuleHighlighter
{
    Q_OBJECT
public:
    explicit cHighlighter(QTextDocument *document);
};

class adaHighlighter : public RuleHighlighter
{
    Q_OBJECT
public:
    explicit adaHighlighter(QTextDocument *document);
};
