-- Loose grammar of Ada: compilation units of with and use clauses, package
-- bodies and subprogram bodies with their parameters, local declarations and
-- statements; enough to find every subprogram body and the calls inside it.
-- Terminal numbers are the token kinds of AdaLexer and must keep their
-- declaration order.
%parser AdaParser_grammar
%token_prefix T_
%token UNUSED
%token CASE "case"
%token COMMENT
%token FOR "for"
%token WHILE "while"
%token RESERVED
%token IDENTIFIER
%token NO_LOOKAHEAD
%token DOT "."
%token ELLIPSIS "..."
%token SEMICOLON ";"
%token COLON ":"
%token ASSIGNMENT
%token LPAREN "("
%token RPAREN ")"
%token QUESTION "?"
%token NEWLINE
%token BLANKS
%token OPERATOR
%token LITERAL
%token FUNCTION "function"
%token PROCEDURE "procedure"
%token IS "is"
%token BEGIN "begin"
%token END "end"
%token PACKAGE "package"
%token BODY "body"
%token LOOP "loop"
%token EXCEPTION "exception"
%token IN "input"
%token OUT "output"
%token COMMA ","
%token RETURN "return"
%token WITH "with"
%token USE "use"
%token IF "if"
%token THEN "then"
%token ELSE "else"
%token ELSIF "elsif"
%token OTHERS "others"
%token WHEN "when"
%token ARROW "=>"
%token NULL "null"
%token DOUBLE_DOT ".."
%token REVERSE "reverse"
%token GOTO "goto"
%token RANGE "range"
%token ARRAY "array"
%token OF "of"
%token DECLARE "declare"
%start translation_unit

primary_expression ::= IDENTIFIER ;
primary_expression ::= RESERVED ;
primary_expression ::= LITERAL ;
primary_expression ::= LPAREN expression RPAREN ;
postfix_expression ::= primary_expression ;
postfix_expression ::= primary_expression LPAREN RPAREN ;
postfix_expression ::= primary_expression LPAREN expression RPAREN ;
postfix_expression ::= OPERATOR ;
postfix_expression ::= ASSIGNMENT ;
expression ::= postfix_expression ;
expression ::= expression postfix_expression ;
expression ::= expression COLON postfix_expression ;
statement ::= compound_statement ;
statement ::= expression_statement ;
statement ::= NULL SEMICOLON ;
statement ::= goto_statement ;
statement ::= return_statement ;
compound_statement ::= BEGIN END expression SEMICOLON ;
compound_statement ::= BEGIN statement_list END SEMICOLON ;
compound_statement ::= BEGIN statement_list END expression SEMICOLON ;
compound_statement ::= exception_statement ;
compound_statement ::= case_statement ;
compound_statement ::= loop_statement ;
compound_statement ::= while_statement ;
compound_statement ::= for_statement ;
compound_statement ::= if_statement ;
compound_statement ::= declaration ;
statement_list ::= statement ;
statement_list ::= statement_list statement ;
expression_statement ::= SEMICOLON ;
expression_statement ::= expression SEMICOLON ;
goto_statement ::= GOTO IDENTIFIER ;
return_statement ::= RETURN expression_statement ;
loop_statement ::= LOOP statement_list END LOOP SEMICOLON ;
while_statement ::= WHILE expression loop_statement ;
for_statement ::= FOR IDENTIFIER IN primary_expression DOUBLE_DOT primary_expression loop_statement ;
for_statement ::= FOR IDENTIFIER IN REVERSE primary_expression DOUBLE_DOT primary_expression loop_statement ;
for_statement ::= FOR IDENTIFIER IN IDENTIFIER loop_statement ;
for_statement ::= FOR IDENTIFIER IN REVERSE IDENTIFIER loop_statement ;
for_statement ::= FOR IDENTIFIER OF IDENTIFIER loop_statement ;
elsif_statement ::= ELSIF expression THEN statement_list ;
elsif_block ::= elsif_statement ;
elsif_block ::= elsif_block elsif_statement ;
else_block ::= ELSE statement_list ;
else_block ::= elsif_block ELSE statement_list ;
if_statement ::= IF expression THEN statement_list END IF SEMICOLON ;
if_statement ::= IF expression THEN statement_list else_block END IF SEMICOLON ;
when_statement ::= WHEN IDENTIFIER COLON OTHERS ARROW statement_list ;
when_statement ::= WHEN IDENTIFIER ARROW statement_list ;
when_statement ::= WHEN IDENTIFIER DOUBLE_DOT IDENTIFIER ARROW statement_list ;
when_statement ::= WHEN IDENTIFIER OTHERS ARROW statement_list ;
when_statement ::= WHEN OTHERS ARROW statement_list ;
when_statement_list ::= when_statement ;
when_statement_list ::= when_statement_list when_statement ;
case_statement ::= CASE postfix_expression IS when_statement_list END CASE SEMICOLON ;
exception_statement ::= EXCEPTION when_statement_list ;
translation_unit ::= external_declaration ;
translation_unit ::= translation_unit external_declaration ;
external_declaration ::= function_definition ;
external_declaration ::= expression_statement ;
external_declaration ::= with_statement ;
external_declaration ::= use_statement ;
external_declaration ::= package_body_defintion ;
with_statement ::= WITH IDENTIFIER SEMICOLON ;
use_statement ::= USE IDENTIFIER SEMICOLON ;
function_parameter_name ::= IDENTIFIER ;
function_parameter_name ::= function_parameter_name COMMA IDENTIFIER ;
function_parameter ::= function_parameter_name COLON IN IDENTIFIER ;
function_parameter ::= function_parameter_name COLON OUT IDENTIFIER ;
function_parameter ::= function_parameter_name COLON IN OUT IDENTIFIER ;
function_parameter ::= function_parameter_name COLON OUT IN IDENTIFIER ;
function_parameter ::= function_parameter_name COLON IDENTIFIER ;
function_parameter_list ::= function_parameter ;
function_parameter_list ::= function_parameter_list function_parameter ;
range ::= LITERAL DOUBLE_DOT LITERAL ;
range ::= IDENTIFIER DOUBLE_DOT LITERAL ;
range ::= LITERAL DOUBLE_DOT IDENTIFIER ;
range ::= IDENTIFIER DOUBLE_DOT IDENTIFIER ;
array_range ::= IDENTIFIER RANGE range ;
array_range ::= IDENTIFIER ;
array_range ::= range ;
array_range_list ::= array_range ;
array_range_list ::= array_range_list COMMA array_range ;
array ::= ARRAY LPAREN array_range_list RPAREN OF array_range ;
variable_declaration ::= function_parameter_name COLON expression SEMICOLON ;
variable_declaration ::= function_parameter_name COLON array SEMICOLON ;
variable_declaration ::= function_parameter_name COLON array_range SEMICOLON ;
variable_declaration ::= function_parameter_name COLON array_range ASSIGNMENT expression SEMICOLON ;
variable_declaration_list ::= variable_declaration ;
variable_declaration_list ::= variable_declaration_list variable_declaration ;
declaration ::= DECLARE variable_declaration_list compound_statement ;
function_definition ::= FUNCTION IDENTIFIER LPAREN function_parameter_list RPAREN RETURN IDENTIFIER IS variable_declaration_list compound_statement ;
function_definition ::= PROCEDURE IDENTIFIER LPAREN function_parameter_list RPAREN IS variable_declaration_list compound_statement ;
package_body_contents ::= function_definition ;
package_body_contents ::= package_body_contents function_definition ;
package_body_defintion ::= PACKAGE BODY IDENTIFIER IS package_body_contents END IDENTIFIER SEMICOLON ;
