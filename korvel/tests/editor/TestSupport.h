#pragma once

#include "editor/FlowLexer.h"
#include "editor/FlowParser.h"
#include "editor/SourceAnalysis.h"

#include <QSignalSpy>
#include <QStringList>
#include <QVector>
#include <QtTest>

// Every token of `text`, the end-of-text token included.
inline QVector<Token> scanAll(FlowLexer &lexer, const QString &text, int from = 0)
{
    QVector<Token> tokens;
    lexer.setText(text, from);
    for (;;) {
        tokens.append(lexer.nextToken());
        if (tokens.last().kind == 0)
            return tokens;
    }
}

inline QList<int> kindsOf(const QVector<Token> &tokens)
{
    QList<int> kinds;
    for (const Token &t : tokens)
        kinds.append(t.kind);
    return kinds;
}

inline QStringList textsOf(const QVector<Token> &tokens)
{
    QStringList texts;
    for (const Token &t : tokens)
        texts.append(t.text);
    return texts;
}

// Scanning from the start of any token gives the same tokens as the scan of
// the whole text from there on.
inline void checkRestartsAtAnyTokenStart(FlowLexer &lexer, const QString &text)
{
    const QVector<Token> all = scanAll(lexer, text);
    for (int i = 0; i < all.size() - 1; ++i) {
        const QVector<Token> rest = scanAll(lexer, text, all[i].start);
        QCOMPARE(textsOf(rest), textsOf(all.mid(i)));
        QCOMPARE(kindsOf(rest), kindsOf(all.mid(i)));
    }
}

// What a token's lookahead claims: the token that starts where it starts is
// the same, whatever the text holds from its end plus its lookahead on (other
// characters there, or the text cut there). And a token's lookahead is that of
// the longest text it was decided by, no less than 1. Returns the first token
// for which the claim fails, as "start: what changed", or an empty string.
inline QString lookaheadFailure(FlowLexer &lexer, const QString &text)
{
    const QVector<Token> all = scanAll(lexer, text);
    // A quote, an apostrophe and an asterisk written as codes, for moc.
    const QString replacements = QStringLiteral("x0\n#/\x2a\x22\x27 .e-\\");
    for (const Token &token : all) {
        if (token.kind == 0)
            continue;
        if (token.lookahead < 1)
            return QStringLiteral("%1: lookahead %2").arg(token.start).arg(token.lookahead);
        const int from = token.end + token.lookahead;
        for (int q = from; q <= qMin(int(text.size()), from + 4); ++q) {
            QStringList variants{text.left(q)};
            for (const QChar c : replacements) {
                variants << text.left(q) + c + text.mid(q + 1) << text.left(q) + c + text.mid(q);
            }
            for (const QString &variant : qAsConst(variants)) {
                lexer.setText(variant, token.start);
                const Token again = lexer.nextToken();
                if (again.kind != token.kind || again.end != token.end)
                    return QStringLiteral("%1: %2").arg(token.start).arg(variant.mid(token.start, 40));
            }
        }
    }
    return QString();
}

// Tokens as "kind:text", the end-of-text token left out.
inline QStringList describe(const QVector<Token> &tokens)
{
    QStringList out;
    for (const Token &t : tokens)
        if (t.kind != 0)
            out.append(QString::number(t.kind) + QLatin1Char(':') + t.text);
    return out;
}

// "name:op/target,op/target" for each function definition.
inline QStringList describe(const QList<FunctionDefinitionInfo> &functions)
{
    QStringList out;
    for (const FunctionDefinitionInfo &f : functions) {
        QStringList calls;
        for (const auto &call : f.calls)
            calls.append(call.first + QLatin1Char('/') + call.second);
        out.append(f.name + QLatin1Char(':') + calls.join(QLatin1Char(',')));
    }
    return out;
}

// One row of a scanner's token table (columns text, expected): the tokens of
// the text as describe() gives them, and the end-of-text token last.
inline void checkTokensRow(FlowLexer &lexer)
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QVector<Token> tokens = scanAll(lexer, text);
    QCOMPARE(describe(tokens), expected);
    QCOMPARE(tokens.last().kind, 0);
}

// Records the function reports of a parser in order: "+name" and "-name".
class FunctionLog
{
public:
    explicit FunctionLog(FlowParser *parser)
    {
        QObject::connect(parser, &FlowParser::functionAdded, &context, [this](const FunctionDefinitionInfo &f) {
            events.append(QLatin1Char('+') + f.name);
            added.append(f);
        });
        QObject::connect(parser, &FlowParser::functionRemoved, &context,
                         [this](const QString &name) { events.append(QLatin1Char('-') + name); });
    }

    QStringList take()
    {
        QStringList taken = events;
        events.clear();
        added.clear();
        return taken;
    }

    QStringList events;
    QList<FunctionDefinitionInfo> added;

private:
    QObject context;  // ends the connections with the log
};

// The stored tokens of a source in order, with their true positions and
// texts, and their lookaheads when they looked further than the character
// after them.
inline QStringList storedTokens(SourceAnalysis &source)
{
    ParseNodeList &list = source.nodes();
    const QString &text = source.textInPlace();
    QStringList out;
    ParseNode *node = list.head()->next;
    int base = 0;
    while (node != list.tail()) {
        if (!node->isTerminal()) {
            base += node->pendingShift();
            node = static_cast<ParseNoneTerminal *>(node)->firstChild;
            continue;
        }
        auto *token = static_cast<ParseTerminal *>(node);
        const int lookahead = list.lookahead(token);
        out.append(QStringLiteral("%1@%2-%3:%4%5")
                       .arg(token->kind)
                       .arg(token->position(base))
                       .arg(token->endPosition(base))
                       .arg(token->text(text, base), lookahead > 1 ? QStringLiteral(" +%1").arg(lookahead) : QString()));
        while (node && !node->next && node->parent) {
            node = node->parent;
            base -= node->pendingShift();
        }
        node = node->next;
    }
    return out;
}

// The tree as text: a token is "kind@start-end", a rule node "(kind children)",
// with true positions. Iterative, as trees can be very deep.
inline QString treeText(ParseNodeList &list)
{
    QString out;
    ParseNode *node = list.head()->next;
    int base = 0;
    while (node && node != list.tail()) {
        if (!node->isTerminal()) {
            out += QLatin1Char('(') + QString::number(node->kind) + QLatin1Char(' ');
            base += node->pendingShift();
            node = static_cast<ParseNoneTerminal *>(node)->firstChild;
            continue;
        }
        out += QStringLiteral("%1@%2-%3 ").arg(node->kind).arg(node->position(base)).arg(node->endPosition(base));
        while (!node->next && node->parent) {
            node = node->parent;
            base -= node->pendingShift();
            out += QStringLiteral(") ");
        }
        node = node->next;
    }
    return out;
}

// Each recovered region as "position+error offset", in order.
inline QStringList regionErrors(SourceAnalysis &source)
{
    QStringList out;
    ParseNodeList &list = source.nodes();
    ParseNode *node = list.head()->next;
    int base = 0;
    while (node && node != list.tail()) {
        if (!node->isTerminal()) {
            if (node->kind == source.parser()->recoveredKind()) {
                auto *r = static_cast<ParseRecoveredRegion *>(node);
                out.append(QStringLiteral("%1+%2").arg(node->position(base)).arg(r->errorOffset));
            }
            base += node->pendingShift();
            node = static_cast<ParseNoneTerminal *>(node)->firstChild;
            continue;
        }
        while (!node->next && node->parent) {
            node = node->parent;
            base -= node->pendingShift();
        }
        node = node->next;
    }
    return out;
}

// Names of the definition nodes now in the tree (those that will report
// their removal), sorted.
inline QStringList definitionsInTree(ParseNodeList &list, FlowParser *parser)
{
    QStringList names;
    ParseNode *node = list.head()->next;
    while (node && node != list.tail()) {
        if (!node->isTerminal()) {
            auto *rule = static_cast<ParseNoneTerminal *>(node);
            if (rule->notifiesRemoval)
                names.append(parser->functionName(rule));
            node = rule->firstChild;
            continue;
        }
        while (!node->next && node->parent)
            node = node->parent;
        node = node->next;
    }
    names.sort();
    return names;
}

// The functions reported and not yet reported removed, sorted; a removal of a
// function that is not live is recorded as an error. The source is a parser
// or a document.
class LiveFunctions
{
public:
    template <class Source>
    explicit LiveFunctions(Source *source)
    {
        QObject::connect(source, &Source::functionAdded, &context,
                         [this](const FunctionDefinitionInfo &f) { live.append(f.name); });
        QObject::connect(source, &Source::functionRemoved, &context, [this](const QString &name) {
            if (!live.removeOne(name))
                errors.append(name);
        });
    }
    QStringList sorted() const
    {
        QStringList s = live;
        s.sort();
        return s;
    }
    QStringList live;
    QStringList errors;

private:
    QObject context;
};

// One row of a parser's grammar table (columns text, accepted, functions):
// parses the text as a new source named `fileName` and compares the verdict
// and the functions reported, as describe() gives them.
inline void checkGrammarRow(const QString &fileName)
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QStringList, functions);
    SourceAnalysis source(fileName);
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    QCOMPARE(source.parse(), accepted);
    QCOMPARE(describe(log.added), functions);
    // Each call gives the place of its target in the text.
    for (const FunctionDefinitionInfo &function : qAsConst(log.added)) {
        for (const ParsedCall &call : source.parser()->calls(static_cast<ParseNoneTerminal *>(function.node)))
            QCOMPARE(text.mid(call.targetStart, call.target.size()), call.target);
    }
}
