-- Loose grammar of C: enough structure to find the function definitions at the
-- top level of a file and the calls inside their bodies. Terminal numbers are
-- the token kinds of CLexer and must keep their declaration order.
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
%start translation_unit

primary_expression ::= IDENTIFIER ;
primary_expression ::= LITERAL ;
primary_expression ::= LPAREN expression RPAREN ;
postfix_expression ::= primary_expression ;
postfix_expression ::= primary_expression LPAREN RPAREN ;
postfix_expression ::= primary_expression LPAREN expression RPAREN ;
postfix_expression ::= OPERATOR ;
postfix_expression ::= ASSIGN ;
postfix_expression ::= ASSIGN LBRACE expression RBRACE ;
postfix_expression ::= struct_or_union IDENTIFIER LBRACE expression_list RBRACE ;
postfix_expression ::= struct_or_union LBRACE expression_list RBRACE ;
postfix_expression ::= struct_or_union IDENTIFIER ;
postfix_expression ::= ENUM LBRACE expression RBRACE ;
postfix_expression ::= ENUM IDENTIFIER LBRACE expression RBRACE ;
postfix_expression ::= ENUM IDENTIFIER ;
expression ::= postfix_expression ;
expression ::= expression postfix_expression ;
expression ::= expression COLON postfix_expression ;
struct_or_union ::= STRUCT ;
struct_or_union ::= UNION ;
expression_list ::= expression_statement ;
expression_list ::= expression_list expression_statement ;
statement ::= labeled_statement ;
statement ::= compound_statement ;
statement ::= expression_statement ;
statement ::= selection_statement ;
statement ::= iteration_statement ;
labeled_statement ::= IDENTIFIER COLON statement ;
labeled_statement ::= CASE primary_expression COLON statement ;
compound_statement ::= LBRACE RBRACE ;
compound_statement ::= LBRACE statement_list RBRACE ;
statement_list ::= statement ;
statement_list ::= statement_list statement ;
expression_statement ::= SEMICOLON ;
expression_statement ::= expression SEMICOLON ;
selection_statement ::= IF LPAREN expression RPAREN statement ;
selection_statement ::= IF LPAREN expression RPAREN statement ELSE statement ;
selection_statement ::= SWITCH LPAREN expression RPAREN statement ;
iteration_statement ::= WHILE LPAREN expression RPAREN statement ;
iteration_statement ::= DO statement WHILE LPAREN expression RPAREN SEMICOLON ;
iteration_statement ::= FOR LPAREN expression_statement expression_statement RPAREN statement ;
iteration_statement ::= FOR LPAREN expression_statement expression_statement expression RPAREN statement ;
translation_unit ::= external_declaration ;
translation_unit ::= translation_unit external_declaration ;
external_declaration ::= function_definition ;
external_declaration ::= expression_statement ;
function_definition ::= expression primary_expression LPAREN expression RPAREN compound_statement ;
function_definition ::= expression primary_expression LPAREN RPAREN compound_statement ;
