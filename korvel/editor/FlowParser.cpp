#include "editor/FlowParser.h"

int ParserTables::terminalAction(int state, int token) const
{
    const int k = actionIndex[state] + token;
    if (k >= 0 && actionCheck[k] == token)
        return actionInfo[k];
    return -actionDefault[state];
}

int ParserTables::gotoState(int state, int symbol) const
{
    const int n = symbol - terminalCount;
    const int k = actionIndex[stateCount + state] + n;
    if (k >= 0 && actionCheck[gotoOffset + k] == n)
        return actionInfo[gotoOffset + k];
    return gotoDefault[n];
}

FlowParser::FlowParser(const ParserTables &tables, ParseNodeList *list, const QString *text, QObject *parent)
    : QObject(parent), tables(tables), list(list), text(text), stackTop(list->head(), list)
{
    list->setRemovalListener(this);
    qRegisterMetaType<FunctionDefinitionInfo>();
}

bool FlowParser::parse()
{
    beginTrace();
    const bool accepted = run();
    endTrace();
    return accepted;
}

// The trace's token text before any token was read; a reference to it costs
// nothing in the untraced main loop, unlike a fresh string per step.
static const QString noTokenText;

bool FlowParser::run()
{
    stackTop = ParseCursor(list->head(), list);
    state = 0;
    int lookahead = -1;  // none read
    bool firstInput = true;
    // Set when next input re-used every remaining item before the end: the
    // parse succeeds then, but the automaton still reduces what it can so the
    // tree is the one a fresh parse would build.
    bool endAfterReusedInput = false;
    const ParseTerminal *lastToken = nullptr;
    for (;;) {
        int action;
        if (lookahead >= 0) {
            action = tables.terminalAction(state, lookahead);
        } else if (tables.needsNoLookahead(state)) {
            action = -tables.actionDefault[state];
        } else {
            ParseNode *input = nextInput();
            if (!input)
                return false;
            if (firstInput && input == list->tail()) {
                if (stackTop.node == list->head())
                    return true;  // no tokens at all
                endAfterReusedInput = true;
            }
            firstInput = false;
            lastToken = static_cast<const ParseTerminal *>(input);
            lookahead = input->kind;
            action = tables.terminalAction(state, lookahead);
        }
        traceStep(lastToken ? lastToken->text : noTokenText, lookahead, state, action);
        if (action == tables.acceptState)
            return true;
        if (action > 0) {
            shift(action, tables.noLookahead);
            lookahead = -1;
        } else if (action < 0) {
            reduce(-action - 1, lookahead >= 0 ? lookahead : tables.noLookahead);
        } else {
            if (endAfterReusedInput)
                return true;
            if (lastToken)
                failedAt = lastToken->endPosition(lastToken->ancestorShift()) - 1;
            return false;
        }
    }
}

void FlowParser::shift(int newState, int lookahead)
{
    stackTop.advance();
    ParseNode *node = stackTop.node;
    node->state = newState;
    if (!node->isTerminal()) {
        auto *rule = static_cast<ParseNoneTerminal *>(node);
        rule->stateBelow = state;
        rule->lookahead = lookahead;
    }
    state = newState;
}

void FlowParser::reduce(int rule, int lookahead)
{
    // Every rule has a right side, so the run starts rhs - 1 symbols back
    // and the stack top goes one further.
    ParseNode *last = stackTop.node;
    stackTop.retreat(tables.rhs[rule] - 1);
    ParseNode *first = stackTop.node;
    stackTop.retreat();
    ParseNoneTerminal *node = list->adopt(tables.lhs[rule], first, last);
    if (isCallRule(rule))
        node->isCall = true;
    if (isDefinitionRule(rule)) {
        emit functionAdded(functionInfo(node));
        node->notifiesRemoval = true;
    }
    state = stackTop.node->state;
    shift(tables.gotoState(state, tables.lhs[rule]), lookahead);
}

ParseNode *FlowParser::nextInput()
{
    ParseCursor cursor = stackTop.advanced(1);
    for (;;) {
        ParseNode *node = cursor.node;
        if (!node || node->isTerminal())
            return node;
        auto *rule = static_cast<ParseNoneTerminal *>(node);
        const int lookahead = rule->firstKind;
        int action;
        while ((action = tables.terminalAction(state, lookahead)) < 0)
            reduce(-action - 1, lookahead);
        if (action == 0) {
            failedAt = rule->endPosition(0) - 1;
            return nullptr;
        }
        if (rule->stateBelow == state) {
            if (rule->lookahead == tables.noLookahead
                || rule->lookahead == cursor.advanced(1).node->firstKind) {
                shift(rule->state, rule->lookahead);
                cursor = stackTop.advanced(1);
            } else {
                list->breakDownRight(cursor);
            }
        } else {
            list->breakDownLeft(cursor);
        }
    }
}

QString FlowParser::functionName(ParseNode *node) const
{
    auto *rule = static_cast<ParseNoneTerminal *>(node);
    return ParseCursor(rule->firstChild, list).advance().node->firstTerminal()->text;
}

static QString textOf(const QString &text, const ParseNode *node, int base)
{
    const int from = node->position(base);
    QString piece = text.mid(from, node->endPosition(base) - from);
    piece.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return piece;
}

QString FlowParser::nodeText(ParseNode *node) const
{
    return textOf(*text, node, node->ancestorShift());
}

// The calls are gathered from the definition's own subtree, inner calls
// before the calls that contain them. The walk is iterative: statement lists
// make trees as deep as they are long.
FunctionDefinitionInfo FlowParser::functionInfo(ParseNoneTerminal *definition) const
{
    FunctionDefinitionInfo info;
    info.name = functionName(definition);
    info.node = definition;
    int base = definition->ancestorShift();
    const auto descend = [&base](ParseNode *node) {
        while (!node->isTerminal()) {
            base += node->pendingShift();
            node = static_cast<ParseNoneTerminal *>(node)->firstChild;
        }
        return node;
    };
    ParseNode *node = descend(definition);
    for (;;) {
        if (!node->isTerminal()) {
            base -= node->pendingShift();
            if (static_cast<ParseNoneTerminal *>(node)->isCall) {
                if (auto pair = splitCall(textOf(*text, node, base)))
                    info.calls.append(*pair);
            }
        }
        if (node == definition)
            break;
        if (node->next) {
            node = descend(node->next);
        } else {
            node = node->parent;
        }
    }
    return info;
}

void FlowParser::removeFunction(ParseNode *node)
{
    emit functionRemoved(functionName(node));
}

void FlowParser::nodeRemoved(ParseNoneTerminal *node)
{
    removeFunction(node);
}
