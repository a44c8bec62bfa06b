#pragma once

#include "editor/FlowParser.h"
#include "editor/adaparser_grammar_p.h"

#include <QFile>

// The parser of Ada sources over the tables generated from grammar/AdaParser.g.
//
// For debugging the grammar it can write a trace of every parse step to the
// file "parser_flow" in the current working folder. The trace is off unless
// the environment variable KORVEL_PARSER_FLOW is set to 1 when the parser is
// made, so by default nothing is written where a user keeps files.
class AdaParser : public AdaParser_grammar, public FlowParser
{
public:
    enum Rule {
        Call = 2,
        // The rules of subprogram_definition: bodies, null procedures,
        // expression functions, instances, renamings and abstract ones.
        FirstDefinition = 159,
        LastDefinition = 168,
        // Rules whose left sides hold the statements of a body.
        BodyEnd = 149,            // begin handled_statements end ;
        HandledStatements = 170,  // statements exception handlers
        Handlers = 172,           // handlers alternative
        Alternative = 173,        // when choice_words => statements
        Statements = 175,         // statements statement
        Statement = 176,          // statement_words ;
        Label = 191,              // << identifier >>
        ElsePart = 192,           // else statements
        BlockStatement = 202      // loop statements end loop ;
    };

    AdaParser(ParseNodeList *list, const QString *text, QObject *parent);

    static const ParserTables tables;
    static const char *traceFileName() { return "parser_flow"; }

    bool isEndOfInput(int kind) const override { return kind == EOF_SYMBOL; }
    bool isWhiteSpace(int kind) const override { return kind == T_BLANKS; }
    bool isNewLine(int kind) const override { return kind == T_NEWLINE; }
    bool isComment(int kind) const override { return kind == T_COMMENT; }
    bool isIgnored(int kind) const override { return kind == T_COMMENT; }

protected:
    // The designator after "procedure" or "function".
    QString definitionName(ParseNoneTerminal *definition, int base) const override;
    bool isCallRule(int rule) const override;
    bool isDefinitionRule(int rule) const override;
    // The prefix of a qualified name is a target: Hub.Send (X) gives
    // (Send, Hub); so is the first argument of a subprogram of a package,
    // when it is a name: L1.L1_PutPacket (Hub, T) gives (L1_PutPacket, L1)
    // and (L1_PutPacket, Hub). An unqualified call names no target.
    void splitCall(const QString &callText, QList<ParsedCall> &calls) const override;
    // A word that begins a unit or a subprogram (procedure, function,
    // package, overriding, generic, separate, task, protected) first on its
    // line after a semicolon.
    bool isRecoveryBoundary(const ParseTerminal *token, int position, const ParseTerminal *previous) const override;
    // Between the statements of every sequence of a subprogram body, in its
    // loops, ifs, cases, blocks and exception handlers, but not in its
    // declarations; none for a definition without statements or holding a
    // syntax error.
    StatementGaps statementGaps(ParseNoneTerminal *definition) const override;

    void beginTrace() override;
    void traceStep(const ParseTerminal *token, int lookahead, int state, int action) override;
    void endTrace() override;

private:
    const bool traceEnabled;
    QFile trace;
};
