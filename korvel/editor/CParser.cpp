/*
 * Fits a table-driven parser to C: it hands the generated tables to the base and answers what
 * depends on the grammar, such as which rules are calls and what a definition is called. To find a
 * statement by its words, a walk over the tokens of a definition's body looks for the words, then
 * a climb through the parents finds the nearest statement that another can precede. Positions
 * depend on shifts kept in the nodes, so a walk has to carry its base along.
 */
#include "editor/CParser.h"

#include <QStringView>

#include <algorithm>

// Terminals and non-terminals share the `kind` of a node, so it is their sum that has to fit.
static_assert(CParser::TERMINAL_COUNT <= ParseNode::terminalLimit
                  && CParser::TERMINAL_COUNT + CParser::NON_TERMINAL_COUNT <= ParseNode::symbolLimit
                  && CParser::STATE_COUNT <= ParseNode::stateLimit,
              "the grammar's symbols or states do not fit a parse node");

const ParserTables CParser::tables = {
    TERMINAL_COUNT, STATE_COUNT, ACCEPT_STATE, GOTO_INFO_OFFSET, T_NO_LOOKAHEAD, T_RECOVERED,
    action_index, action_info, action_check, action_default, goto_default, lhs, rhs,
};

CParser::CParser(ParseNodeList *list, const QString *text, QObject *parent)
    : FlowParser(tables, list, text, parent)
{
}

// Relies on the rules of calls being numbered without a gap, 11 to 16; a grammar change that moves
// them has to move both bounds.
bool CParser::isCallRule(int rule) const
{
    return rule >= FirstCall && rule <= LastCall;
}

bool CParser::isDefinitionRule(int rule) const
{
    return rule == Definition || rule == OldStyleDefinition;
}

QString CParser::definitionName(ParseNoneTerminal *definition, int base) const
{
    auto *head = static_cast<ParseNoneTerminal *>(definition->firstChild.get());
    base += definition->pending + head->pending;
    ParseNode *name = head->firstChild;
    // The last child before "(" that is no comment or directive wins, so the words of a type in
    // front of the name are passed over.
    for (ParseNode *child = name; child; child = child->next) {
        if (child->kind == T_LPAREN)
            break;
        if (!isIgnored(child->kind))
            name = child;
    }
    return tokenText(name->firstTerminal(&base), base);
}

bool CParser::isRecoveryBoundary(const ParseTerminal *token, int position, const ParseTerminal *previous) const
{
    const int kind = token->kind;
    if (kind != T_IDENTIFIER && kind != T_STRUCT && kind != T_UNION && kind != T_ENUM)
        return false;
    if (previous && previous->kind != T_SEMICOLON && previous->kind != T_RBRACE)
        return false;
    // The start of the text counts as the start of a line; an indented word is no boundary, which
    // keeps declarations inside a body from passing for new ones.
    const QChar before = position > 0 ? sourceText().at(position - 1) : QChar(QLatin1Char('\n'));
    return before == QLatin1Char('\n') || before == QChar::ParagraphSeparator;
}

// Every call of every definition passes here: the two pieces are found by
// one walk over the text, without a list of all pieces.
void CParser::splitCall(const QString &callText, QList<ParsedCall> &calls) const
{
    QStringView pieces[2];
    int targetPieceStart = 0;
    int found = 0;
    int pieceStart = 0;
    for (int i = 0; i <= callText.size() && found < 2; ++i) {
        // A "(" made up past the end closes a last piece that no separator follows.
        const QChar c = i < callText.size() ? callText.at(i) : QLatin1Char('(');
        if (c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char(','))
            continue;
        // Empty pieces are dropped: in "f()(x)" the target is "x", at 4, while "f()" yields one
        // piece and so no call.
        if (i > pieceStart) {
            targetPieceStart = pieceStart;
            pieces[found++] = QStringView(callText).mid(pieceStart, i - pieceStart);
        }
        pieceStart = i + 1;
    }
    if (found < 2)
        return;
    // The start reported is that of the trimmed target: in "send( port, 5)" the piece begins at 5
    // and the target at 6.
    int targetStart = targetPieceStart;
    while (targetStart < callText.size() && callText.at(targetStart).isSpace())
        ++targetStart;
    calls.append(ParsedCall{pieces[0].trimmed().toString(), pieces[1].trimmed().toString(), targetStart});
}

namespace {

// The tokens of a subtree in the order of the text, each with its position.
// The walk follows the links rather than recursing: a run of words nests
// one rule node per word.
class TokenWalk
{
public:
    explicit TokenWalk(ParseNode *root) : m_root(root), m_base(root->ancestorShift())
    {
        m_token = root->firstTerminal(&m_base);
    }

    ParseTerminal *token() const { return m_token; }
    int start() const { return m_token->position(m_base); }
    int end() const { return m_token->endPosition(m_base); }
    bool atEnd() const { return !m_token; }

    // Climbs until a node has a next sibling, taking back the shift of each parent entered, then
    // descends to that sibling's first token. After the last token only atEnd() and token() may be
    // called.
    void advance()
    {
        ParseNode *at = m_token;
        for (;;) {
            // Tested before `next`, or the walk would run on into the siblings of the root.
            if (at == m_root) {
                m_token = nullptr;
                return;
            }
            if (at->next)
                break;
            at = at->parent;
            m_base -= at->pendingShift();
        }
        at = at->next;
        m_token = at->firstTerminal(&m_base);
    }

private:
    ParseNode *m_root;
    int m_base;
    ParseTerminal *m_token;
};

bool isCode(int kind)
{
    return kind != CParser::T_LITERAL && kind != CParser::T_PREPROCESSOR && kind != CParser::T_COMMENT;
}

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Whether the words stand in code from the start of the walk's token on, to
// the end of a token, with nothing but blanks between the tokens (a comment
// between them is no blank: it is no token).
bool wordsStandAt(TokenWalk walk, const QString &text, const QString &words)
{
    // The walk is a copy, so looking ahead here leaves the caller's walk where it was.
    const int start = walk.start();
    const int end = start + int(words.size());
    if (QStringView(text).mid(start, words.size()) != words)
        return false;
    for (;;) {
        // A token reaching past the words rules them out: "count" is not found in "counter",
        // though the characters match.
        if (!isCode(int(walk.token()->kind)) || walk.end() > end)
            return false;
        if (walk.end() == end)
            return true;
        const int tokenEnd = walk.end();
        walk.advance();
        if (walk.atEnd() || walk.start() >= end || !isBlank(QStringView(text).mid(tokenEnd, walk.start() - tokenEnd)))
            return false;
    }
}

} // namespace

bool CParser::isStatement(const ParseNode *node) const
{
    if (node->isTerminal())
        return node->kind == T_SEMICOLON;
    const int kind = int(node->kind);
    // One rule for each kind is enough, since all alternatives of a non-terminal have the same
    // left side.
    for (const int rule : {Statement, LabeledStatement, CompoundStatement, ExpressionStatement, SelectionStatement,
                           IterationStatement}) {
        if (kind == tables.lhs[rule])
            return true;
    }
    return false;
}

bool CParser::standsInSequence(const ParseNode *statement) const
{
    const ParseNoneTerminal *parent = statement->parent;
    if (!parent || !isStatement(statement))
        return false;
    const int kind = int(parent->kind);
    if (kind == tables.lhs[StatementList] || kind == tables.lhs[CompoundStatement])
        return true;
    // Only the last child of a labelled statement is the statement after the label.
    return kind == tables.lhs[LabeledStatement] && !statement->next;
}

int CParser::statementWith(ParseNoneTerminal *definition, const QString &words) const
{
    // -1 stands for no place found.
    if (!definition || definition->holdsRecoveredRegion || words.isEmpty())
        return -1;
    ParseNode *body = definition->lastChild();
    if (body->isTerminal() || int(body->kind) != tables.lhs[CompoundStatement])
        return -1;
    TokenWalk walk(body);
    // Only the first place where the words stand is considered, even if the climb from it finds no
    // statement.
    while (!walk.atEnd() && !wordsStandAt(walk, sourceText(), words))
        walk.advance();
    if (walk.atEnd())
        return -1;
    // With "x = 1;" as the unbraced branch of an "if", the climb passes it by and stops at the
    // whole "if": a statement put before the branch alone would take its place under the
    // condition.
    for (ParseNode *node = walk.token(); node != body; node = node->parent) {
        if (standsInSequence(node)) {
            int base = node->ancestorShift();
            return node->firstTerminal(&base)->position(base);
        }
    }
    return -1;
}
