#include "editor/FlowParser.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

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
    run([] { return false; });
    return lastAccepted;
}

bool FlowParser::parseFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The clock is read once every so many actions: reading it at each would
    // cost more than the action.
    unsigned actions = 0;
    return run([&] { return ++actions % 1024 == 0 && clock.elapsed() >= milliseconds; });
}

void FlowParser::begin()
{
    beginTrace();
    underway = true;
    stackTop = ParseCursor(list->head(), list);
    state = 0;
    errorSeen = false;
    failedAt = 0;
    lookaheadKind = -1;
    lastToken = nullptr;
}

void FlowParser::abandon()
{
    if (underway)
        endTrace();
    underway = false;
}

void FlowParser::end(bool accepted)
{
    underway = false;
    lastAccepted = accepted;
    endTrace();
}

template <typename TimeUp> bool FlowParser::run(TimeUp timeUp)
{
    if (!underway)
        begin();
    while (!step()) {
        if (timeUp())
            return false;
    }
    return true;
}

bool FlowParser::step()
{
    int action;
    if (lookaheadKind >= 0) {
        action = tables.terminalAction(state, lookaheadKind);
    } else if (tables.needsNoLookahead(state)) {
        action = -tables.actionDefault[state];
    } else {
        const ParseTerminal *input = nextInput();
        if (input == list->tail() && stackTop.node == list->head()) {
            end(true);  // no tokens at all
            return true;
        }
        lastToken = input;
        lookaheadKind = input->kind;
        action = tables.terminalAction(state, lookaheadKind);
    }
    traceStep(lastToken, lookaheadKind, state, action);
    if (action == tables.acceptState) {
        end(!errorSeen);
        return true;
    }
    if (action > 0) {
        shift(action, tables.noLookahead);
        lookaheadKind = -1;
    } else if (action < 0) {
        reduce(-action - 1, lookaheadKind >= 0 ? lookaheadKind : tables.noLookahead);
    } else {
        recover(lastToken);
        lookaheadKind = -1;
    }
    return false;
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
    // A rule that only renames one symbol (a name that is an expression, an
    // expression statement that is a statement) gets no node of its own: the
    // symbol stands for it on the stack, shifted anew with the state after
    // it. Such rules are nearly half of all reductions.
    if (tables.rhs[rule] == 1 && !isCallRule(rule) && !isDefinitionRule(rule)) {
        const int below = stackTop.retreated(1).node->state;
        stackTop.retreat();
        state = below;
        shift(tables.gotoState(below, tables.lhs[rule]), lookahead);
        return;
    }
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
        const FunctionDefinitionInfo info = functionInfo(node);
        definitionNames.insert(node, info.name);
        node->notifiesRemoval = true;
        emit functionAdded(info);
    }
    state = stackTop.node->state;
    shift(tables.gotoState(state, tables.lhs[rule]), lookahead);
}

namespace {

// The first token of a top-level node and its true position.
const ParseTerminal *firstTokenOf(const ParseNode *node, int *position)
{
    int base = 0;
    while (!node->isTerminal()) {
        base += node->pendingShift();
        node = static_cast<const ParseNoneTerminal *>(node)->firstChild;
    }
    *position = node->position(base);
    return static_cast<const ParseTerminal *>(node);
}

// Where the first syntax error inside a re-used subtree lies: in its first
// recovered region, or in a region inside that one, which the parser took off
// its stack into it and which failed earlier.
int firstErrorIn(const ParseNoneTerminal *node, int base)
{
    for (;;) {
        base += node->pendingShift();
        const ParseNode *child = node->firstChild;
        while (child && !child->holdsRecoveredRegion)
            child = child->next;
        if (!child)
            return node->start + base + static_cast<const ParseRecoveredRegion *>(node)->errorOffset;
        node = static_cast<const ParseNoneTerminal *>(child);
    }
}

}  // namespace

const ParseTerminal *FlowParser::nextInput()
{
    ParseCursor cursor = stackTop.advanced(1);
    for (;;) {
        ParseNode *node = cursor.node;
        if (node->isTerminal())
            return static_cast<const ParseTerminal *>(node);
        auto *rule = static_cast<ParseNoneTerminal *>(node);
        const int lookahead = rule->firstKind();
        int action;
        while ((action = tables.terminalAction(state, lookahead)) < 0)
            reduce(-action - 1, lookahead);
        // A recovered region is re-used wherever it was made: the tokens after
        // the stack in that state lead to the same error and the same skip.
        // Another rule node needs the lookahead it was made with; at an
        // error it is broken down, so that the error shows at a token.
        const bool region = rule->kind == tables.recovered;
        const bool reusable =
            rule->stateBelow == state
            && (region
                || (action != 0
                    && (rule->lookahead == tables.noLookahead
                        || rule->lookahead == cursor.advanced(1).node->firstKind())));
        if (reusable) {
            if (rule->holdsRecoveredRegion && !errorSeen)
                recordError(firstErrorIn(rule, 0));
            shift(rule->state, rule->lookahead);
            cursor = stackTop.advanced(1);
        } else if (rule->stateBelow == state && action != 0 && !region) {
            list->breakDownRight(cursor);
        } else {
            list->breakDownLeft(cursor);
        }
    }
}

void FlowParser::recordError(int position)
{
    if (errorSeen)
        return;
    errorSeen = true;
    failedAt = position;
}

// Whether the end of the text is accepted after a recovered region shifted on
// the stack up to `base`: the automaton runs on the states alone. The head's
// state always passes, as the grammars let a text begin with a region.
bool FlowParser::acceptsEndAfterRecovered(ParseCursor base) const
{
    std::vector<int> states;
    for (ParseCursor entry = base; entry.node; entry.retreat())
        states.push_back(entry.node->state);
    std::reverse(states.begin(), states.end());
    states.push_back(tables.terminalAction(states.back(), tables.recovered));
    for (;;) {
        const int action = tables.needsNoLookahead(states.back())
                               ? -tables.actionDefault[states.back()]
                               : tables.terminalAction(states.back(), 0);
        if (action == tables.acceptState)
            return true;
        if (action >= 0)
            return false;
        const int rule = -action - 1;
        states.resize(states.size() - std::size_t(tables.rhs[rule]));
        states.push_back(tables.gotoState(states.back(), tables.lhs[rule]));
    }
}

// The region takes the nodes above the nearest stack entry whose state can
// shift a recovered region, and the input from the failed token up to the
// next recovery boundary (or the end). It holds at least one node: with
// nothing to take off the stack at least one token is skipped, and at the end
// of the text, where nothing is left to skip, the stack gives up as many
// constructs as it takes for the text to end after the region.
void FlowParser::recover(const ParseTerminal *failed)
{
    const int failedAt = failed->endPosition(0) - 1;
    recordError(failedAt);
    ParseCursor base = stackTop;
    while (!canShiftRecovered(base.node->state))
        base.retreat();
    if (failed == list->tail()) {
        const auto popConstruct = [this, &base] {
            do
                base.retreat();
            while (!canShiftRecovered(base.node->state));
        };
        if (base == stackTop)
            popConstruct();
        while (!acceptsEndAfterRecovered(base))
            popConstruct();
    }
    ParseNode *last = base == stackTop ? nullptr : stackTop.node;
    const ParseTerminal *previous = stackTop.node == list->head() ? nullptr : stackTop.node->lastTerminal();
    ParseCursor input = stackTop.advanced(1);
    while (input.node != list->tail()) {
        int position = 0;
        const ParseTerminal *token = firstTokenOf(input.node, &position);
        if (last && isRecoveryBoundary(token, position, previous))
            break;
        if (!input.node->isTerminal()) {
            list->breakDownLeft(input);
            continue;
        }
        previous = token;
        last = input.node;
        input.advance();
    }
    auto *region = new ParseRecoveredRegion(tables.recovered, 0);
    list->adopt(region, base.advanced(1).node, last);
    region->errorOffset = failedAt - region->start;
    stackTop = base;
    state = base.node->state;
    shift(tables.terminalAction(state, tables.recovered), tables.noLookahead);
}

QString FlowParser::definitionName(ParseNoneTerminal *definition, int base) const
{
    base += definition->pending;
    return tokenText(ParseCursor(definition->firstChild, list).advance().node->firstTerminal(&base), base);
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

FunctionDefinitionInfo FlowParser::functionInfo(ParseNoneTerminal *definition) const
{
    FunctionDefinitionInfo info;
    info.name = definitionName(definition, definition->ancestorShift());
    info.node = definition;
    for (const ParsedCall &call : calls(definition))
        info.calls.append(qMakePair(call.operation, call.target));
    return info;
}

// The calls are gathered from the definition's own subtree. The walk is
// iterative: statement lists make trees as deep as they are long.
QList<ParsedCall> FlowParser::calls(ParseNoneTerminal *definition) const
{
    QList<ParsedCall> found;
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
                const int first = found.size();
                splitCall(textOf(*text, node, base), found);
                for (int i = first; i < found.size(); ++i)
                    found[i].targetStart += node->position(base);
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
    return found;
}

StatementGaps FlowParser::statementGaps(ParseNoneTerminal *) const
{
    return StatementGaps();
}

int FlowParser::statementWith(ParseNoneTerminal *, const QString &) const
{
    return -1;
}

void FlowParser::nodeRemoved(ParseNoneTerminal *node)
{
    emit functionRemoved(definitionNames.take(node));
}
