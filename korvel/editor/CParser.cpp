#include "editor/CParser.h"

#include <QStringView>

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
        const QChar c = i < callText.size() ? callText.at(i) : QLatin1Char('(');
        if (c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char(','))
            continue;
        if (i > pieceStart) {
            targetPieceStart = pieceStart;
            pieces[found++] = QStringView(callText).mid(pieceStart, i - pieceStart);
        }
        pieceStart = i + 1;
    }
    if (found < 2)
        return;
    int targetStart = targetPieceStart;
    while (targetStart < callText.size() && callText.at(targetStart).isSpace())
        ++targetStart;
    calls.append(ParsedCall{pieces[0].trimmed().toString(), pieces[1].trimmed().toString(), targetStart});
}
