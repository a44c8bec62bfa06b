#include "editor/AdaParser.h"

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

std::optional<ParsedCall> AdaParser::splitCall(const QString &callText) const
{
    const QStringList pieces = callText.split(QLatin1Char('('), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QStringList names = pieces.at(0).trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (names.size() < 2)
        return std::nullopt;
    // Only '(', blanks and dots come before the prefix.
    const QString target = names.at(0).trimmed();
    return ParsedCall{names.at(1).trimmed(), target, target.isEmpty() ? 0 : int(callText.indexOf(target))};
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
