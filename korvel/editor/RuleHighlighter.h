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

protected:
    RuleHighlighter(QTextDocument *document, const Language &language);
    void highlightBlock(const QString &text) override;

    QVector<HighlightRule> rules;
    QRegExp commentStartExpression;
    QRegExp commentEndExpression;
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
