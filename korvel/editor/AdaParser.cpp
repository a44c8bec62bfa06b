#include "editor/AdaParser.h"

#include <algorithm>
#include <optional>

static_assert(AdaParser::TERMINAL_COUNT <= ParseNode::terminalLimit
                  && AdaParser::TERMINAL_COUNT + AdaParser::NON_TERMINAL_COUNT <= ParseNode::symbolLimit
                  && AdaParser::STATE_COUNT <= ParseNode::stateLimit,
              "the grammar's symbols or states do not fit a parse node");

const ParserTables AdaParser::tables = {
    TERMINAL_COUNT, STATE_COUNT, ACCEPT_STATE, GOTO_INFO_OFFSET, T_NO_LOOKAHEAD, T_RECOVERED,
    action_index, action_info, action_check, action_default, goto_default, lhs, rhs,
};

AdaParser::AdaParser(ParseNodeList *list, const QString *text, QObject *parent)
    : FlowParser(tables, list, text, parent),
      traceEnabled(qgetenv("KORVEL_PARSER_FLOW") == "1"),
      trace(QString::fromLatin1(traceFileName()))
{
}

bool AdaParser::isCallRule(int rule) const
{
    return rule == Call;
}

bool AdaParser::isDefinitionRule(int rule) const
{
    return rule >= FirstDefinition && rule <= LastDefinition;
}

// The heading is the definition's first child; its tokens are walked
// in order up to the one after "procedure" or "function".
QString AdaParser::definitionName(ParseNoneTerminal *definition, int base) const
{
    base += definition->pending;
    ParseNode *at = definition->firstChild;
    bool afterKeyword = false;
    for (;;) {
        ParseTerminal *token = at->firstTerminal(&base);
        if (afterKeyword && !isIgnored(token->kind))
            return tokenText(token, base);
        if (token->kind == T_PROCEDURE || token->kind == T_FUNCTION)
            afterKeyword = true;
        at = token;
        while (!at->next) {
            at = at->parent;
            base -= at->pendingShift();
        }
        at = at->next;
    }
}

bool AdaParser::isRecoveryBoundary(const ParseTerminal *token, int position, const ParseTerminal *previous) const
{
    switch (token->kind) {
    case T_PROCEDURE: case T_FUNCTION: case T_PACKAGE: case T_OVERRIDING: case T_GENERIC:
    case T_SEPARATE: case T_TASK: case T_PROTECTED:
        break;
    default:
        return false;
    }
    if (previous && previous->kind != T_SEMICOLON)
        return false;
    const QString &text = sourceText();
    int at = position - 1;
    while (at >= 0 && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\t')))
        --at;
    return at < 0 || text.at(at) == QLatin1Char('\n') || text.at(at) == QChar::ParagraphSeparator;
}

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isNameCharacter(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

int skipSpace(const QString &text, int at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

// The first argument of the call whose parameters open at `open`, when it is
// a plain name: its start, and its length in *length; -1 otherwise.
int firstArgumentName(const QString &callText, int open, int *length)
{
    const int start = skipSpace(callText, open + 1);
    if (start >= callText.size() || !isAsciiLetter(callText.at(start)))
        return -1;
    int end = start;
    while (end < callText.size() && isNameCharacter(callText.at(end)))
        ++end;
    const int after = skipSpace(callText, end);
    if (after >= callText.size() || (callText.at(after) != QLatin1Char(',') && callText.at(after) != QLatin1Char(')')))
        return -1;
    *length = end - start;
    return start;
}

} // namespace

void AdaParser::splitCall(const QString &callText, QList<ParsedCall> &calls) const
{
    const QStringList pieces = callText.split(QLatin1Char('('), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return;
    const QStringList names = pieces.at(0).trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (names.size() < 2)
        return;
    // Only '(', blanks and dots come before the prefix.
    const QString prefix = names.at(0).trimmed();
    const ParsedCall onPrefix{names.at(1).trimmed(), prefix, prefix.isEmpty() ? 0 : int(callText.indexOf(prefix))};
    calls.append(onPrefix);
    const int open = callText.indexOf(QLatin1Char('('));
    int length = 0;
    const int argument = open < 0 ? -1 : firstArgumentName(callText, open, &length);
    if (argument < 0)
        return;
    const ParsedCall onArgument{names.last().trimmed(), callText.mid(argument, length), argument};
    if (onArgument.operation != onPrefix.operation || onArgument.target != onPrefix.target)
        calls.append(onArgument);
}

namespace {

// Collects the gaps between the statements of a subprogram body, in the order
// of the text. The tree is walked with a list of the nodes still to visit, not
// by recursion: a long elsif chain or case nests as deep as it is long. Every
// node is visited with the sum of its ancestors' pending shifts, so that its
// position costs no walk up the tree.
class StatementGapWalk
{
public:
    explicit StatementGapWalk(const ParserTables &tables)
        : bodyEnd(tables.lhs[AdaParser::BodyEnd]), handled(tables.lhs[AdaParser::HandledStatements]),
          handlers(tables.lhs[AdaParser::Handlers]), alternative(tables.lhs[AdaParser::Alternative]),
          statements(tables.lhs[AdaParser::Statements]), statement(tables.lhs[AdaParser::Statement]),
          label(tables.lhs[AdaParser::Label]), elsePart(tables.lhs[AdaParser::ElsePart]),
          blockStatement(tables.lhs[AdaParser::BlockStatement])
    {
    }

    StatementGaps gapsOf(ParseNoneTerminal *definition)
    {
        ParseNode *body = definition->lastChild();
        if (body->isTerminal() || int(body->kind) != bodyEnd)
            return StatementGaps();
        m_toVisit.append({body, definition->ancestorShift() + definition->pending, true});
        for (int i = 0; i < m_toVisit.size(); ++i)
            visit(m_toVisit.at(i));
        std::sort(m_gaps.begin(), m_gaps.end(),
                  [](const StatementGap &a, const StatementGap &b) { return a.from < b.from; });
        StatementGaps found{m_gaps, -1, -1};
        for (int i = 0; i < m_gaps.size(); ++i) {
            if (m_bodyEnd && m_gaps.at(i).from == m_bodyEnd->from && m_gaps.at(i).to == m_bodyEnd->to)
                found.last = i;
            if (m_firstLoop && m_gaps.at(i).from == m_firstLoop->from && m_gaps.at(i).to == m_firstLoop->to)
                found.firstLoop = i;
        }
        return found;
    }

private:
    // A node whose children hold sequences, with its ancestors' shifts;
    // outermost for the body of the definition itself.
    struct Visit
    {
        ParseNode *node;
        int base;
        bool outermost;
    };

    const int bodyEnd, handled, handlers, alternative, statements, statement, label, elsePart, blockStatement;
    QList<Visit> m_toVisit;
    QList<StatementGap> m_gaps;
    std::optional<StatementGap> m_bodyEnd;
    // The gap before the loop that starts first in the text.
    std::optional<StatementGap> m_firstLoop;

    static int startOf(ParseNode *node, int base)
    {
        const ParseTerminal *token = node->firstTerminal(&base);
        return token->position(base);
    }

    static int endOf(ParseNode *node, int base)
    {
        while (!node->isTerminal()) {
            base += node->pendingShift();
            node = static_cast<ParseNoneTerminal *>(node)->lastChild();
        }
        return node->endPosition(base);
    }

    // The start of the token after the node; -1 at the end of the text.
    static int followingStart(ParseNode *node, int base)
    {
        while (!node->next) {
            ParseNoneTerminal *parent = node->parent;
            if (!parent)
                return -1;
            base -= parent->pending;
            node = parent;
        }
        return startOf(node->next, base);
    }

    static bool opensStatements(const ParseNode *node)
    {
        if (!node || !node->isTerminal())
            return false;
        switch (node->kind) {
        case AdaParser::T_BEGIN: case AdaParser::T_THEN: case AdaParser::T_ELSE: case AdaParser::T_LOOP:
        case AdaParser::T_DO: case AdaParser::T_ARROW:
            return true;
        default:
            return false;
        }
    }

    bool isSequence(int kind) const
    {
        return kind == handled || kind == statements || kind == statement || kind == blockStatement || kind == label;
    }

    // A loop statement, perhaps named (Name : loop) or after labels.
    bool isLoop(ParseNode *node) const
    {
        while (!node->isTerminal() && int(node->kind) == statement)
            node = static_cast<ParseNoneTerminal *>(node)->lastChild();
        if (node->isTerminal() || int(node->kind) != blockStatement)
            return false;
        const int first = node->firstKind();
        return first == AdaParser::T_LOOP || first == AdaParser::T_FOR || first == AdaParser::T_WHILE;
    }

    bool holdsSequences(int kind) const
    {
        return kind == handlers || kind == alternative || kind == elsePart || kind == statement
            || kind == blockStatement || kind == bodyEnd;
    }

    // The sequences among the children of the node, each after a word that
    // opens one (begin, then, else, loop, do, =>); the children that hold
    // sequences further down are visited later.
    void visit(const Visit &at)
    {
        if (at.node->isTerminal())
            return;
        const int childBase = at.base + at.node->pendingShift();
        const ParseNode *previous = nullptr;
        for (ParseNode *child = static_cast<ParseNoneTerminal *>(at.node)->firstChild; child; child = child->next) {
            if (!child->isTerminal()) {
                const int kind = int(child->kind);
                if (opensStatements(previous) && isSequence(kind)) {
                    const int openerEnd = previous->endPosition(childBase);
                    if (kind == handled)
                        handledStatements(child, childBase, openerEnd, at.outermost);
                    else
                        sequence(child, childBase, openerEnd, followingStart(child, childBase), at.outermost);
                } else if (holdsSequences(kind)) {
                    m_toVisit.append({child, childBase, false});
                }
            }
            previous = child;
        }
    }

    // Statements, "exception" and the handlers (or the one alternative that
    // stands for them), whose sequences are among their children.
    void handledStatements(ParseNode *node, int base, int openerEnd, bool outermost)
    {
        const int childBase = base + node->pendingShift();
        ParseNode *first = static_cast<ParseNoneTerminal *>(node)->firstChild;
        ParseNode *exception = first->next;
        sequence(first, childBase, openerEnd, startOf(exception, childBase), outermost);
        m_toVisit.append({exception->next, childBase, false});
    }

    // The statements of a sequence, of which a single one stands for the
    // sequence and a longer one is a left-leaning list; the gaps run from the
    // end of the opening word to the start of the token after the sequence.
    void sequence(ParseNode *node, int base, int openerEnd, int closerStart, bool outermost)
    {
        if (closerStart < 0)
            return;
        QList<QPair<ParseNode *, int>> items;
        while (!node->isTerminal() && int(node->kind) == statements) {
            const int childBase = base + node->pendingShift();
            ParseNode *head = static_cast<ParseNoneTerminal *>(node)->firstChild;
            items.prepend(qMakePair(head->next, childBase));
            node = head;
            base = childBase;
        }
        items.prepend(qMakePair(node, base));
        int from = openerEnd;
        int neighbour = startOf(items.first().first, items.first().second);
        for (const auto &item : qAsConst(items)) {
            const int start = startOf(item.first, item.second);
            m_gaps.append(StatementGap{from, start, neighbour});
            if (isLoop(item.first) && (!m_firstLoop || start < m_firstLoop->to))
                m_firstLoop = m_gaps.last();
            from = endOf(item.first, item.second);
            neighbour = start;
            m_toVisit.append({item.first, item.second, false});
        }
        m_gaps.append(StatementGap{from, closerStart, neighbour});
        if (outermost)
            m_bodyEnd = m_gaps.last();
    }
};

} // namespace

StatementGaps AdaParser::statementGaps(ParseNoneTerminal *definition) const
{
    if (!definition || definition->holdsRecoveredRegion)
        return StatementGaps();
    return StatementGapWalk(tables).gapsOf(definition);
}

void AdaParser::beginTrace()
{
    if (!traceEnabled || !trace.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    trace.write("\" Node-Text \",token,state,action\n");
}

void AdaParser::traceStep(const ParseTerminal *token, int lookahead, int state, int action)
{
    if (!trace.isOpen())
        return;
    const QString text = token ? tokenText(token, token->ancestorShift()) : QString();
    trace.write('"' + text.toUtf8() + "\"," + QByteArray::number(lookahead) + ','
                + QByteArray::number(state) + ',' + QByteArray::number(action) + '\n');
}

void AdaParser::endTrace()
{
    trace.close();
}
