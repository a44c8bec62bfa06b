#include "editor/CParser.h"

#include <QRegularExpression>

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

QString CParser::functionName(ParseNode *node) const
{
    const auto *head = static_cast<ParseNoneTerminal *>(static_cast<ParseNoneTerminal *>(node)->firstChild);
    ParseNode *name = head->firstChild;
    for (ParseNode *child = name; child; child = child->next) {
        if (child->kind == T_LPAREN)
            break;
        if (!isIgnored(child->kind))
            name = child;
    }
    return name->firstTerminal()->text;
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

std::optional<QPair<QString, QString>> CParser::splitCall(const QString &callText) const
{
    static const QRegularExpression separators(QStringLiteral("\\(|\\)|,"));
    const QStringList pieces = callText.split(separators, Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return qMakePair(pieces.at(0).trimmed(), pieces.at(1).trimmed());
}
