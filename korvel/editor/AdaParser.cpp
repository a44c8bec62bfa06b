#include "editor/AdaParser.h"

const ParserTables AdaParser::tables = {
    TERMINAL_COUNT, STATE_COUNT, ACCEPT_STATE, GOTO_INFO_OFFSET, T_NO_LOOKAHEAD,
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
    return rule == CallWithoutArguments || rule == CallWithArguments;
}

bool AdaParser::isDefinitionRule(int rule) const
{
    return rule == FunctionBody || rule == ProcedureBody;
}

std::optional<QPair<QString, QString>> AdaParser::splitCall(const QString &callText) const
{
    const QStringList pieces = callText.split(QLatin1Char('('), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QStringList names = pieces.at(0).trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (names.size() < 2)
        return std::nullopt;
    return qMakePair(names.at(1).trimmed(), names.at(0).trimmed());
}

void AdaParser::beginTrace()
{
    if (!traceEnabled || !trace.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    trace.write("\" Node-Text \",token,state,action\n");
}

void AdaParser::traceStep(const QString &tokenText, int lookahead, int state, int action)
{
    if (!trace.isOpen())
        return;
    trace.write('"' + tokenText.toUtf8() + "\"," + QByteArray::number(lookahead) + ','
                + QByteArray::number(state) + ',' + QByteArray::number(action) + '\n');
}

void AdaParser::endTrace()
{
    trace.close();
}
