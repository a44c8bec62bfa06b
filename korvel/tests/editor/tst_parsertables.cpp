#include "editor/AdaParser.h"
#include "editor/CParser.h"
#include "editor/adaparser_grammar_report.h"
#include "editor/cparser_grammar_report.h"

#include <QSet>
#include <QtTest>

namespace {

int statesNeedingNoLookahead(const ParserTables &tables)
{
    int count = 0;
    for (int state = 0; state < tables.stateCount; ++state)
        count += tables.needsNoLookahead(state) ? 1 : 0;
    return count;
}

// The rules that hold a body's statements, each given with the size of its right side:
// each has that size and a left side of its own, none of them a definition's.
void checkStatementRules(const ParserTables &t, const QList<QPair<int, int>> &statementRules, short definition)
{
    QSet<short> sides;
    for (const auto &rule : statementRules) {
        QCOMPARE(int(t.rhs[rule.first]), rule.second);
        sides.insert(t.lhs[rule.first]);
    }
    QCOMPARE(sides.size(), statementRules.size());
    QVERIFY(!sides.contains(definition));
}

}  // namespace

// The tables generated from the grammars: their size, the conflicts the
// generator resolved (all of them by design: see the grammars), and the rule
// numbers the parsers act on.
class TestParserTables : public QObject
{
    Q_OBJECT
private slots:
    void cTables();
    void adaTables();
    void cRuleActions();
    void adaRuleActions();
};

void TestParserTables::cTables()
{
    QCOMPARE(int(CParser_grammar::TERMINAL_COUNT), 30);
    QCOMPARE(int(CParser_grammar::NON_TERMINAL_COUNT), 24);
    QCOMPARE(int(CParser_grammar::STATE_COUNT), 196);
    QCOMPARE(int(CParser_grammar::ACCEPT_STATE), 194);
    QCOMPARE(int(CParser_grammar::GOTO_INFO_OFFSET), 1296);
    QCOMPARE(int(CParser_grammar::RULE_COUNT), 112);
    QCOMPARE(int(CParser_grammar::T_NO_LOOKAHEAD), 15);
    QCOMPARE(int(CParser_grammar::T_RECOVERED), 29);
    QCOMPARE(CParser_grammar_report::shiftReduceConflicts, 92);
    QCOMPARE(CParser_grammar_report::reduceReduceConflicts, 66);
    QCOMPARE(CParser_grammar_report::actionCheckLength, CParser_grammar_report::actionInfoLength);
    QCOMPARE(CParser_grammar_report::actionCheckLength, 1513);
    QCOMPARE(statesNeedingNoLookahead(CParser::tables), 89);
    QCOMPARE(CParser::tables.lhs[111], short(53));  // $accept
    QCOMPARE(QString::fromLatin1(CParser_grammar::spell[CParser_grammar::T_LBRACE]), QStringLiteral("{"));
    QCOMPARE(QString::fromLatin1(CParser_grammar::spell[0]), QStringLiteral("end of file"));
}

void TestParserTables::adaTables()
{
    QCOMPARE(int(AdaParser_grammar::TERMINAL_COUNT), 70);
    QCOMPARE(int(AdaParser_grammar::NON_TERMINAL_COUNT), 33);
    QCOMPARE(int(AdaParser_grammar::STATE_COUNT), 412);
    QCOMPARE(int(AdaParser_grammar::ACCEPT_STATE), 411);
    QCOMPARE(int(AdaParser_grammar::GOTO_INFO_OFFSET), 6985);
    QCOMPARE(int(AdaParser_grammar::RULE_COUNT), 213);
    QCOMPARE(int(AdaParser_grammar::T_NO_LOOKAHEAD), 8);
    QCOMPARE(int(AdaParser_grammar::T_RECOVERED), 51);
    QCOMPARE(AdaParser_grammar_report::shiftReduceConflicts, 139);
    QCOMPARE(AdaParser_grammar_report::reduceReduceConflicts, 16);
    QCOMPARE(AdaParser_grammar_report::actionCheckLength, AdaParser_grammar_report::actionInfoLength);
    QCOMPARE(AdaParser_grammar_report::actionCheckLength, 7271);
    QCOMPARE(statesNeedingNoLookahead(AdaParser::tables), 197);
    QCOMPARE(AdaParser::tables.lhs[212], short(102));  // $accept
    QCOMPARE(QString::fromLatin1(AdaParser_grammar::spell[AdaParser_grammar::T_IN]), QStringLiteral("input"));
    QCOMPARE(QString::fromLatin1(AdaParser_grammar::spell[AdaParser_grammar::T_RECORD]), QStringLiteral("record"));
}

// The rules that the parsers act on: the call rules and the definition
// rules have the left side of their kind and the right side their names say.
void TestParserTables::cRuleActions()
{
    const ParserTables &t = CParser::tables;
    const short call = t.lhs[CParser::FirstCall];
    const short definition = t.lhs[CParser::Definition];
    QVERIFY(call != definition);
    // A name, "(", what stands inside, ")" (and a second group).
    const QList<int> sizes = {3, 4, 7, 6, 4, 5};
    for (int rule = CParser::FirstCall; rule <= CParser::LastCall; ++rule) {
        QCOMPARE(t.lhs[rule], call);
        QCOMPARE(int(t.rhs[rule]), sizes.at(rule - CParser::FirstCall));
    }
    QCOMPARE(t.lhs[CParser::OldStyleDefinition], definition);
    QCOMPARE(int(t.rhs[CParser::Definition]), 2);        // head, body
    QCOMPARE(int(t.rhs[CParser::OldStyleDefinition]), 3);  // head, declarations, body
    // The rules around the definitions are others.
    QVERIFY(t.lhs[CParser::Definition - 1] != definition);
    QVERIFY(t.lhs[CParser::OldStyleDefinition + 1] != definition);
    // The rules of the statements and of the sequences that hold them, each
    // of its own left side, by the sizes of their right sides.
    const QList<QPair<int, int>> statementRules = {
        {CParser::Statement, 2}, {CParser::LabeledStatement, 3}, {CParser::CompoundStatement, 3},
        {CParser::StatementList, 2}, {CParser::ExpressionStatement, 2}, {CParser::SelectionStatement, 5},
        {CParser::IterationStatement, 5}};
    checkStatementRules(t, statementRules, definition);
}

void TestParserTables::adaRuleActions()
{
    const ParserTables &t = AdaParser::tables;
    QCOMPARE(int(t.rhs[AdaParser::Call]), 2);  // name, parenthesised group
    const short definition = t.lhs[AdaParser::FirstDefinition];
    for (int rule = AdaParser::FirstDefinition; rule <= AdaParser::LastDefinition; ++rule)
        QCOMPARE(t.lhs[rule], definition);
    QVERIFY(t.lhs[AdaParser::FirstDefinition - 1] != definition);
    QVERIFY(t.lhs[AdaParser::LastDefinition + 1] != definition);
    QVERIFY(t.lhs[AdaParser::Call] != definition);
    // The rules that hold a body's statements, each of its own left side, by
    // the sizes of their right sides.
    const QList<QPair<int, int>> statementRules = {
        {AdaParser::BodyEnd, 4}, {AdaParser::HandledStatements, 3}, {AdaParser::Handlers, 2},
        {AdaParser::Alternative, 4}, {AdaParser::Statements, 2}, {AdaParser::Statement, 2},
        {AdaParser::Label, 3}, {AdaParser::ElsePart, 2}, {AdaParser::BlockStatement, 5}};
    checkStatementRules(t, statementRules, definition);
    QCOMPARE(t.lhs[AdaParser::BodyEnd - 2], t.lhs[AdaParser::BodyEnd]);  // end ;
}

QTEST_GUILESS_MAIN(TestParserTables)
#include "tst_parsertables.moc"
