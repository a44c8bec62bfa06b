#pragma once

#include "editor/FlowParser.h"
#include "editor/cparser_grammar_p.h"

// The parser of C sources over the tables generated from grammar/CParser.g.
class CParser : public CParser_grammar, public FlowParser
{
public:
    enum Rule {
        // The rules of calls: a name with one or two parenthesised groups,
        // empty, with an expression, or with a macro's statements and braces.
        FirstCall = 11,
        LastCall = 16,
        Definition = 102,
        OldStyleDefinition = 103,
        // One rule of each kind of statement, and of the sequences that hold
        // statements, for their left sides.
        Statement = 64,           // expression compound_statement
        LabeledStatement = 69,    // identifier : statement
        CompoundStatement = 78,   // { statement_list }
        StatementList = 82,       // statement_list statement
        ExpressionStatement = 84, // expression ;
        SelectionStatement = 85,  // if ( expression ) statement
        IterationStatement = 90   // while ( expression ) statement
    };

    CParser(ParseNodeList *list, const QString *text, QObject *parent);

    static const ParserTables tables;

    bool isEndOfInput(int kind) const override { return kind == EOF_SYMBOL; }
    bool isWhiteSpace(int kind) const override { return kind == T_BLANKS; }
    bool isNewLine(int kind) const override { return kind == T_NEWLINE; }
    bool isComment(int kind) const override { return kind == T_COMMENT; }
    bool isIgnored(int kind) const override { return kind == T_PREPROCESSOR || kind == T_COMMENT; }

protected:
    // The name before the parameter list of the definition's head.
    QString definitionName(ParseNoneTerminal *definition, int base) const override;
    bool isCallRule(int rule) const override;
    bool isDefinitionRule(int rule) const override;
    // Split at "(", ")" and ","; the first two pieces are the operation and
    // its target (the first argument).
    void splitCall(const QString &callText, QList<ParsedCall> &calls) const override;
    // A name, struct, union or enum at the start of a line after a
    // semicolon or a closing brace: where a new declaration begins.
    bool isRecoveryBoundary(const ParseTerminal *token, int position, const ParseTerminal *previous) const override;
    // Statements of a sequence are those of a block's list, the one statement
    // of a block, and the statement after a label, which a statement put
    // before it keeps in its place after the label.
    int statementWith(ParseNoneTerminal *definition, const QString &words) const override;

private:
    bool isStatement(const ParseNode *node) const;
    // Whether the statement stands in a sequence, where another may go before it.
    bool standsInSequence(const ParseNode *statement) const;
};
