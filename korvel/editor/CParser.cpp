#include "editor/CParser.h"

#include <QRegularExpression>

const ParserTables CParser::tables = {
    TERMINAL_COUNT, STATE_COUNT, ACCEPT_STATE, GOTO_INFO_OFFSET, T_NO_LOOKAHEAD,
    action_index, action_info, action_check, action_default, goto_default, lhs, rhs,
};

CParser::CParser(ParseNodeList *list, const QString *text, QObject *parent)
    : FlowParser(tables, list, text, parent)
{
}

bool CParser::isCallRule(int rule) const
{
    return rule == CallWithoutArguments || rule == CallWithArguments;
}

bool CParser::isDefinitionRule(int rule) const
{
    return rule == DefinitionWithParameters || rule == DefinitionWithoutParameters;
}

std::optional<QPair<QString, QString>> CParser::splitCall(const QString &callText) const
{
    static const QRegularExpression separators(QStringLiteral("\\(|\\)|,"));
    const QStringList pieces = callText.split(separators, Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return qMakePair(pieces.at(0).trimmed(), pieces.at(1).trimmed());
}
