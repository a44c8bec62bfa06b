-- Loose grammar of Ada: declarations and statements are runs of words ended
-- by a semicolon, with their parentheses paired; what it knows is the block
-- structure (packages, subprogram, task, protected and entry bodies, records,
-- if, case, loops, blocks, select, accept and extended return), enough to
-- find every subprogram definition and the calls inside it. Terminal numbers
-- are the token kinds of AdaLexer and must keep their declaration order;
-- RECOVERED is no token but the region that the parser skips after a syntax
-- error.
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
%token RECOVERED
%token RECORD "record"
%token SELECT "select"
%token DO "do"
%token PRIVATE "private"
%token TASK "task"
%token PROTECTED "protected"
%token ENTRY "entry"
%token ACCEPT "accept"
%token SEPARATE "separate"
%token NEW "new"
%token RENAMES "renames"
%token ABSTRACT "abstract"
%token GENERIC "generic"
%token TYPE "type"
%token SUBTYPE "subtype"
%token OVERRIDING "overriding"
%token AND "and"
%token OR "or"
%start translation_unit

translation_unit ::= declarative_part ;

-- Words: the pieces of a declaration or a simple statement. A name followed
-- by a parenthesised group is a call; inside parentheses everything but
-- "end" may stand (if, case, quantified and declare expressions, parameter
-- lists with their semicolons). Choices (when ... =>) take no arrow and no
-- "when"; the first word of a statement or declaration is neither "when",
-- "exception", "or" nor "with", which begin something else there.
primary ::= IDENTIFIER ;
primary ::= IDENTIFIER paren_group ;
paren_group ::= LPAREN RPAREN ;
paren_group ::= LPAREN paren_content RPAREN ;
paren_content ::= paren_item ;
paren_content ::= paren_content paren_item ;
paren_item ::= word ;
paren_item ::= SEMICOLON ;
paren_item ::= IS ;
paren_item ::= IF ;
paren_item ::= THEN ;
paren_item ::= ELSE ;
paren_item ::= ELSIF ;
paren_item ::= CASE ;
paren_item ::= FOR ;
paren_item ::= WHILE ;
paren_item ::= LOOP ;
paren_item ::= DECLARE ;
paren_item ::= BEGIN ;
paren_item ::= DO ;
paren_item ::= RECORD ;
paren_item ::= ENTRY ;
paren_item ::= SELECT ;
paren_item ::= ACCEPT ;
paren_item ::= PACKAGE ;
paren_item ::= BODY ;
paren_item ::= GENERIC ;
paren_item ::= SUBTYPE ;
paren_item ::= RENAMES ;
paren_item ::= OVERRIDING ;
paren_item ::= TASK ;
choice_word ::= primary ;
choice_word ::= paren_group ;
choice_word ::= RESERVED ;
choice_word ::= LITERAL ;
choice_word ::= OPERATOR ;
choice_word ::= DOT ;
choice_word ::= ELLIPSIS ;
choice_word ::= COLON ;
choice_word ::= ASSIGNMENT ;
choice_word ::= COMMA ;
choice_word ::= DOUBLE_DOT ;
choice_word ::= IN ;
choice_word ::= OUT ;
choice_word ::= OTHERS ;
choice_word ::= NULL ;
choice_word ::= NULL RECORD ;
choice_word ::= RANGE ;
choice_word ::= ARRAY ;
choice_word ::= OF ;
choice_word ::= REVERSE ;
choice_word ::= GOTO ;
choice_word ::= USE ;
choice_word ::= NEW ;
choice_word ::= ABSTRACT ;
choice_word ::= PRIVATE ;
choice_word ::= SEPARATE ;
choice_word ::= TYPE ;
choice_word ::= AND ;
choice_word ::= AND THEN ;
choice_word ::= OR ELSE ;
choice_word ::= PROCEDURE ;
choice_word ::= FUNCTION ;
choice_word ::= PROTECTED ;
choice_word ::= RETURN ;
word ::= choice_word ;
word ::= ARROW ;
word ::= WHEN ;
word ::= EXCEPTION ;
word ::= OR ;
word ::= WITH ;
words ::= word ;
words ::= words word ;
choice_words ::= choice_word ;
choice_words ::= choice_words choice_word ;
leading_word ::= primary ;
leading_word ::= RESERVED ;
leading_word ::= LITERAL ;
leading_word ::= OPERATOR ;
leading_word ::= ASSIGNMENT ;
leading_word ::= NULL ;
leading_word ::= GOTO ;
leading_word ::= USE ;
leading_word ::= NEW ;
statement_words ::= leading_word ;
statement_words ::= statement_words word ;

-- Declarations.
declarative_part ::= declarative_item ;
declarative_part ::= declarative_part declarative_item ;
declarative_item ::= statement_words SEMICOLON ;
declarative_item ::= statement_words RENAMES words SEMICOLON ;
declarative_item ::= WITH words SEMICOLON ;
declarative_item ::= WITH subprogram_heading SEMICOLON ;
declarative_item ::= WITH subprogram_heading IS words SEMICOLON ;
declarative_item ::= WITH PACKAGE words IS words SEMICOLON ;
declarative_item ::= PRIVATE ;
declarative_item ::= GENERIC ;
declarative_item ::= SEPARATE paren_group ;
declarative_item ::= FOR words SEMICOLON ;
declarative_item ::= FOR words record_definition SEMICOLON ;
declarative_item ::= TYPE words SEMICOLON ;
declarative_item ::= TYPE words IS words SEMICOLON ;
declarative_item ::= TYPE words IS record_definition SEMICOLON ;
declarative_item ::= TYPE words IS record_definition words SEMICOLON ;
declarative_item ::= TYPE words IS words record_definition SEMICOLON ;
declarative_item ::= TYPE words IS words record_definition words SEMICOLON ;
declarative_item ::= SUBTYPE words IS words SEMICOLON ;
declarative_item ::= subprogram_heading SEMICOLON ;
declarative_item ::= subprogram_heading IS SEPARATE SEMICOLON ;
declarative_item ::= subprogram_heading IS SEPARATE words SEMICOLON ;
declarative_item ::= subprogram_definition ;
declarative_item ::= PACKAGE words SEMICOLON ;
declarative_item ::= PACKAGE words RENAMES words SEMICOLON ;
declarative_item ::= PACKAGE words IS NEW words SEMICOLON ;
declarative_item ::= PACKAGE words IS END SEMICOLON ;
declarative_item ::= PACKAGE words IS END words SEMICOLON ;
declarative_item ::= PACKAGE words IS declarative_part END SEMICOLON ;
declarative_item ::= PACKAGE words IS declarative_part END words SEMICOLON ;
declarative_item ::= PACKAGE BODY words IS SEPARATE SEMICOLON ;
declarative_item ::= PACKAGE BODY words IS body_end ;
declarative_item ::= PACKAGE BODY words IS declarative_part body_end ;
declarative_item ::= TASK words SEMICOLON ;
declarative_item ::= TASK words IS declarative_part END SEMICOLON ;
declarative_item ::= TASK words IS declarative_part END words SEMICOLON ;
declarative_item ::= TASK BODY words IS SEPARATE SEMICOLON ;
declarative_item ::= TASK BODY words IS body_end ;
declarative_item ::= TASK BODY words IS declarative_part body_end ;
declarative_item ::= PROTECTED words IS declarative_part END SEMICOLON ;
declarative_item ::= PROTECTED words IS declarative_part END words SEMICOLON ;
declarative_item ::= PROTECTED BODY words IS SEPARATE SEMICOLON ;
declarative_item ::= PROTECTED BODY words IS END SEMICOLON ;
declarative_item ::= PROTECTED BODY words IS END words SEMICOLON ;
declarative_item ::= PROTECTED BODY words IS declarative_part END SEMICOLON ;
declarative_item ::= PROTECTED BODY words IS declarative_part END words SEMICOLON ;
declarative_item ::= ENTRY words SEMICOLON ;
declarative_item ::= OVERRIDING ENTRY words SEMICOLON ;
declarative_item ::= ENTRY words IS body_end ;
declarative_item ::= ENTRY words IS declarative_part body_end ;
declarative_item ::= RECOVERED ;
record_definition ::= RECORD record_items END RECORD ;
record_items ::= record_item ;
record_items ::= record_items record_item ;
record_item ::= statement_words SEMICOLON ;
record_item ::= CASE words IS variants END CASE SEMICOLON ;
variants ::= variant ;
variants ::= variants variant ;
variant ::= WHEN choice_words ARROW record_items ;
-- The end of a body: its statements, if any, and "end" with its name.
body_end ::= END SEMICOLON ;
body_end ::= END words SEMICOLON ;
body_end ::= BEGIN handled_statements END SEMICOLON ;
body_end ::= BEGIN handled_statements END words SEMICOLON ;

-- Subprograms. What follows the designator (parameters, result, aspects)
-- is a run of words.
designator ::= IDENTIFIER ;
designator ::= LITERAL ;
subprogram_heading ::= PROCEDURE designator ;
subprogram_heading ::= PROCEDURE designator words ;
subprogram_heading ::= FUNCTION designator ;
subprogram_heading ::= FUNCTION designator words ;
subprogram_heading ::= OVERRIDING subprogram_heading ;
subprogram_heading ::= RESERVED OVERRIDING subprogram_heading ;
-- A body, and the declarations that define a subprogram in one line: a null
-- procedure, an expression function, an instance, a renaming and an
-- abstract subprogram.
subprogram_definition ::= subprogram_heading IS body_end ;
subprogram_definition ::= subprogram_heading IS declarative_part body_end ;
subprogram_definition ::= subprogram_heading IS NULL SEMICOLON ;
subprogram_definition ::= subprogram_heading IS NULL words SEMICOLON ;
subprogram_definition ::= subprogram_heading IS paren_group SEMICOLON ;
subprogram_definition ::= subprogram_heading IS paren_group words SEMICOLON ;
subprogram_definition ::= subprogram_heading IS NEW words SEMICOLON ;
subprogram_definition ::= subprogram_heading RENAMES words SEMICOLON ;
subprogram_definition ::= subprogram_heading IS ABSTRACT SEMICOLON ;
subprogram_definition ::= subprogram_heading IS ABSTRACT words SEMICOLON ;

-- Statements.
handled_statements ::= statements ;
handled_statements ::= statements EXCEPTION handlers ;
handlers ::= alternative ;
handlers ::= handlers alternative ;
alternative ::= WHEN choice_words ARROW statements ;
statements ::= statement ;
statements ::= statements statement ;
statement ::= statement_words SEMICOLON ;
statement ::= RETURN SEMICOLON ;
statement ::= RETURN words SEMICOLON ;
statement ::= RETURN words DO handled_statements END RETURN SEMICOLON ;
statement ::= IF words THEN statements END IF SEMICOLON ;
statement ::= IF words THEN statements else_part END IF SEMICOLON ;
statement ::= CASE words IS handlers END CASE SEMICOLON ;
statement ::= SELECT select_items END SELECT SEMICOLON ;
statement ::= ACCEPT words SEMICOLON ;
statement ::= ACCEPT words DO handled_statements END SEMICOLON ;
statement ::= ACCEPT words DO handled_statements END words SEMICOLON ;
statement ::= block_statement ;
statement ::= label ;
statement ::= label statement ;
statement ::= IDENTIFIER COLON block_statement ;
label ::= OPERATOR IDENTIFIER OPERATOR ;
else_part ::= ELSE statements ;
else_part ::= ELSIF words THEN statements ;
else_part ::= ELSIF words THEN statements else_part ;
select_items ::= select_item ;
select_items ::= select_items select_item ;
select_item ::= statement ;
select_item ::= OR ;
select_item ::= ELSE ;
select_item ::= THEN RESERVED ;
select_item ::= WHEN choice_words ARROW ;
block_statement ::= LOOP statements END LOOP SEMICOLON ;
block_statement ::= LOOP statements END LOOP words SEMICOLON ;
block_statement ::= FOR words LOOP statements END LOOP SEMICOLON ;
block_statement ::= FOR words LOOP statements END LOOP words SEMICOLON ;
block_statement ::= WHILE words LOOP statements END LOOP SEMICOLON ;
block_statement ::= WHILE words LOOP statements END LOOP words SEMICOLON ;
block_statement ::= DECLARE body_end ;
block_statement ::= DECLARE declarative_part body_end ;
block_statement ::= BEGIN handled_statements END SEMICOLON ;
block_statement ::= BEGIN handled_statements END words SEMICOLON ;
