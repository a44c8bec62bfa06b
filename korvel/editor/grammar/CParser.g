-- Loose grammar of C: enough structure to find the function definitions at the
-- top level of a file and the calls inside their bodies. Terminal numbers are
-- the token kinds of CLexer and must keep their declaration order; RECOVERED
-- is no token but the region that the parser skips after a syntax error.
%parser CParser_grammar
%token_prefix T_
%token PREPROCESSOR
%token CASE "case"
%token COMMENT
%token CONTINUE "continue"
%token DO "do"
%token ELSE "else"
%token ENUM "enum"
%token FOR "for"
%token IF "if"
%token STRUCT "struct"
%token SWITCH "switch"
%token UNION "union"
%token WHILE "while"
%token IDENTIFIER
%token NO_LOOKAHEAD
%token ELLIPSIS "..."
%token SEMICOLON ";"
%token COLON ":"
%token LBRACE "{"
%token RBRACE "}"
%token ASSIGN
%token LPAREN "("
%token RPAREN ")"
%token QUESTION "?"
%token NEWLINE
%token BLANKS
%token OPERATOR
%token LITERAL
%token RECOVERED
%start translation_unit

-- The name and parameters of a function: a name followed by a parenthesised
-- group, after the return type or, in old code, alone. These rules come
-- before the calls: where a name and its group may be either, they win.
declarator_head ::= expression primary_expression LPAREN expression RPAREN ;
declarator_head ::= expression primary_expression LPAREN RPAREN ;
declarator_head ::= primary_expression LPAREN expression RPAREN ;
declarator_head ::= primary_expression LPAREN RPAREN ;
-- A name that a macro makes: void TRANS (Close) (XtransConnInfo ciptr) { ... }
declarator_head ::= expression primary_expression LPAREN expression RPAREN LPAREN expression RPAREN ;
declarator_head ::= expression primary_expression LPAREN expression RPAREN LPAREN RPAREN ;
-- Expressions are runs of tokens with their parentheses and braces paired;
-- a name followed by a parenthesised group is a call.
primary_expression ::= IDENTIFIER ;
primary_expression ::= LITERAL ;
primary_expression ::= LPAREN expression RPAREN ;
primary_expression ::= LPAREN expression RPAREN initializer ;
primary_expression ::= LPAREN compound_statement RPAREN ;
postfix_expression ::= primary_expression LPAREN RPAREN ;
postfix_expression ::= primary_expression LPAREN expression RPAREN ;
postfix_expression ::= primary_expression LPAREN expression RPAREN LPAREN expression RPAREN ;
postfix_expression ::= primary_expression LPAREN expression RPAREN LPAREN RPAREN ;
-- Macros take statements and braces as arguments: TESTONLY (x = 1;);
postfix_expression ::= primary_expression LPAREN argument_run RPAREN ;
postfix_expression ::= primary_expression LPAREN argument_run expression RPAREN ;
postfix_expression ::= OPERATOR ;
postfix_expression ::= ELLIPSIS ;
postfix_expression ::= ASSIGN ;
postfix_expression ::= ASSIGN initializer ;
postfix_expression ::= struct_or_union IDENTIFIER LBRACE expression_list RBRACE ;
postfix_expression ::= struct_or_union LBRACE expression_list RBRACE ;
postfix_expression ::= struct_or_union IDENTIFIER LBRACE RBRACE ;
postfix_expression ::= struct_or_union LBRACE RBRACE ;
postfix_expression ::= struct_or_union IDENTIFIER ;
postfix_expression ::= ENUM LBRACE expression RBRACE ;
postfix_expression ::= ENUM IDENTIFIER LBRACE expression RBRACE ;
postfix_expression ::= ENUM IDENTIFIER ;
-- A name, literal or parenthesised group stands in an expression by itself;
-- so a run of them takes one rule node per token.
expression ::= primary_expression ;
expression ::= expression primary_expression ;
expression ::= expression COLON primary_expression ;
expression ::= postfix_expression ;
expression ::= expression postfix_expression ;
expression ::= expression COLON postfix_expression ;
argument_run ::= SEMICOLON ;
argument_run ::= initializer ;
argument_run ::= expression SEMICOLON ;
argument_run ::= expression initializer ;
argument_run ::= argument_run SEMICOLON ;
argument_run ::= argument_run initializer ;
argument_run ::= argument_run expression SEMICOLON ;
argument_run ::= argument_run expression initializer ;
argument_run ::= selection_statement ;
argument_run ::= iteration_statement ;
argument_run ::= argument_run selection_statement ;
argument_run ::= argument_run iteration_statement ;
struct_or_union ::= STRUCT ;
struct_or_union ::= UNION ;
expression_list ::= expression_statement ;
expression_list ::= expression_list expression_statement ;
-- Braces in an initializer or a compound literal: { {1, 2}, [3] = {4} }.
initializer ::= LBRACE RBRACE ;
initializer ::= LBRACE initializer_list RBRACE ;
initializer_list ::= initializer_item ;
initializer_list ::= initializer_list initializer_item ;
initializer_item ::= primary_expression ;
initializer_item ::= postfix_expression ;
initializer_item ::= initializer ;
initializer_item ::= COLON ;

statement ::= labeled_statement ;
statement ::= compound_statement ;
statement ::= expression_statement ;
statement ::= selection_statement ;
statement ::= iteration_statement ;
-- A macro that heads a block: LIST_FOREACH (q, h) { ... }
statement ::= expression compound_statement ;
-- A macro used as a statement without a semicolon, before the statement
-- that follows it or the brace that closes the block: IOTRACE (("x")) if ...
statement ::= expression selection_statement ;
statement ::= expression iteration_statement ;
labeled_statement ::= expression CASE case_expression COLON statement ;
labeled_statement ::= expression CASE case_expression COLON ;
labeled_statement ::= IDENTIFIER COLON statement ;
labeled_statement ::= IDENTIFIER COLON ;
labeled_statement ::= CASE case_expression COLON statement ;
labeled_statement ::= CASE case_expression COLON ;
case_expression ::= primary_expression ;
case_expression ::= postfix_expression ;
case_expression ::= case_expression primary_expression ;
case_expression ::= case_expression postfix_expression ;
compound_statement ::= LBRACE RBRACE ;
compound_statement ::= LBRACE statement_list RBRACE ;
compound_statement ::= LBRACE expression RBRACE ;
compound_statement ::= LBRACE statement_list expression RBRACE ;
statement_list ::= statement ;
statement_list ::= statement_list statement ;
expression_statement ::= SEMICOLON ;
expression_statement ::= expression SEMICOLON ;
selection_statement ::= IF LPAREN expression RPAREN statement ;
selection_statement ::= IF LPAREN expression RPAREN statement ELSE statement ;
selection_statement ::= SWITCH LPAREN expression RPAREN statement ;
-- A macro around the condition: if MBTEST (c == '\\') ...
selection_statement ::= IF IDENTIFIER LPAREN expression RPAREN statement ;
selection_statement ::= IF IDENTIFIER LPAREN expression RPAREN statement ELSE statement ;
iteration_statement ::= WHILE LPAREN expression RPAREN statement ;
iteration_statement ::= DO statement WHILE LPAREN expression RPAREN SEMICOLON ;
iteration_statement ::= FOR LPAREN expression_statement expression_statement RPAREN statement ;
iteration_statement ::= FOR LPAREN expression_statement expression_statement expression RPAREN statement ;

translation_unit ::= external_declaration ;
translation_unit ::= translation_unit external_declaration ;
external_declaration ::= function_definition ;
external_declaration ::= expression_statement ;
external_declaration ::= prototype_group ;
-- A linkage block, extern "C" { ... }, opens and closes around declarations.
external_declaration ::= expression LBRACE ;
external_declaration ::= RBRACE ;
external_declaration ::= RECOVERED ;
function_definition ::= declarator_head compound_statement ;
-- K&R: int add (a, b) int a; int b; { ... }
function_definition ::= declarator_head knr_declarations compound_statement ;
knr_declarations ::= expression SEMICOLON ;
knr_declarations ::= knr_declarations expression SEMICOLON ;
-- A prototype with words after its parameters (void f (void) NORETURN;) reads
-- like the start of a K&R definition; what follows it up to the next
-- definition stays with it, and a name with its group there begins a group
-- of its own, so the definition at the end is the one right before its body.
prototype_group ::= declarator_head knr_declarations ;
prototype_group ::= declarator_head function_definition ;
prototype_group ::= declarator_head knr_declarations function_definition ;
prototype_group ::= declarator_head prototype_group ;
prototype_group ::= declarator_head knr_declarations prototype_group ;
