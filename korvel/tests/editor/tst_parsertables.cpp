#include "editor/AdaParser.h"
#include "editor/CParser.h"
#include "editor/adaparser_grammar_report.h"
#include "editor/cparser_grammar_report.h"

#include <QtTest>

namespace {

int statesNeedingNoLookahead(const ParserTables &tables)
{
    int count = 0;
    for (int state = 0; state < tables.stateCount; ++state)
        count += tables.needsNoLookahead(state) ? 1 : 0;
    return count;
}

}  // namespace

// The tables generated from the grammars: their size, the conflicts the
// generator resolved, and the rule numbers the parsers act on.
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
    QCOMPARE(int(CParser_grammar::TERMINAL_COUNT), 29);
    QCOMPARE(int(CParser_grammar::NON_TERMINAL_COUNT), 16);
    QCOMPARE(int(CParser_grammar::STATE_COUNT), 108);
    QCOMPARE(int(CParser_grammar::ACCEPT_STATE), 106);
    QCOMPARE(int(CParser_grammar::GOTO_INFO_OFFSET), 576);
    QCOMPARE(int(CParser_grammar::RULE_COUNT), 49);
    QCOMPARE(int(CParser_grammar::T_NO_LOOKAHEAD), 15);
    QCOMPARE(CParser_grammar_report::shiftReduceConflicts, 4);
    QCOMPARE(CParser_grammar_report::reduceReduceConflicts, 0);
    QCOMPARE(CParser_grammar_report::actionCheckLength, CParser_grammar_report::actionInfoLength);
    QVERIFY(CParser_grammar_report::actionCheckLength > CParser::tables.gotoOffset);
    QCOMPARE(statesNeedingNoLookahead(CParser::tables), 44);
    QCOMPARE(CParser::tables.lhs[48], short(44));  // $accept
    QCOMPARE(QString::fromLatin1(CParser_grammar::spell[CParser_grammar::T_LBRACE]), QStringLiteral("{"));
    QCOMPARE(QString::fromLatin1(CParser_grammar::spell[0]), QStringLiteral("end of file"));
}

void TestParserTables::adaTables()
{
    QCOMPARE(int(AdaParser_grammar::TERMINAL_COUNT), 51);
    QCOMPARE(int(AdaParser_grammar::NON_TERMINAL_COUNT), 38);
    QCOMPARE(int(AdaParser_grammar::STATE_COUNT), 225);
    QCOMPARE(int(AdaParser_grammar::ACCEPT_STATE), 223);
    QCOMPARE(int(AdaParser_grammar::RULE_COUNT), 97);
    QCOMPARE(int(AdaParser_grammar::T_NO_LOOKAHEAD), 8);
    QCOMPARE(AdaParser_grammar_report::shiftReduceConflicts, 92);
    QCOMPARE(AdaParser_grammar_report::reduceReduceConflicts, 2);
    QCOMPARE(AdaParser_grammar_report::actionCheckLength, AdaParser_grammar_report::actionInfoLength);
    QVERIFY(AdaParser_grammar_report::actionCheckLength > AdaParser::tables.gotoOffset);
    QCOMPARE(statesNeedingNoLookahead(AdaParser::tables), 86);
    QCOMPARE(AdaParser::tables.lhs[96], short(88));  // $accept
    QCOMPARE(QString::fromLatin1(AdaParser_grammar::spell[AdaParser_grammar::T_IN]), QStringLiteral("input"));
}

void TestParserTables::cRuleActions()
{
    const ParserTables &t = CParser::tables;
    enum { PostfixExpression = 32, FunctionDefinition = 43 };
    QCOMPARE(int(t.lhs[CParser::CallWithoutArguments]), int(PostfixExpression));
    QCOMPARE(int(t.rhs[CParser::CallWithoutArguments]), 3);
    QCOMPARE(int(t.lhs[CParser::CallWithArguments]), int(PostfixExpression));
    QCOMPARE(int(t.rhs[CParser::CallWithArguments]), 4);
    QCOMPARE(int(t.lhs[CParser::DefinitionWithParameters]), int(FunctionDefinition));
    QCOMPARE(int(t.rhs[CParser::DefinitionWithParameters]), 6);
    QCOMPARE(int(t.lhs[CParser::DefinitionWithoutParameters]), int(FunctionDefinition));
    QCOMPARE(int(t.rhs[CParser::DefinitionWithoutParameters]), 5);
}

void TestParserTables::adaRuleActions()
{
    const ParserTables &t = AdaParser::tables;
    enum { PostfixExpression = 54, FunctionDefinition = 74 };
    QCOMPARE(int(t.lhs[AdaParser::CallWithoutArguments]), int(PostfixExpression));
    QCOMPARE(int(t.rhs[AdaParser::CallWithoutArguments]), 3);
    QCOMPARE(int(t.lhs[AdaParser::CallWithArguments]), int(PostfixExpression));
    QCOMPARE(int(t.rhs[AdaParser::CallWithArguments]), 4);
    QCOMPARE(int(t.lhs[AdaParser::FunctionBody]), int(FunctionDefinition));
    QCOMPARE(int(t.rhs[AdaParser::FunctionBody]), 10);
    QCOMPARE(int(t.lhs[AdaParser::ProcedureBody]), int(FunctionDefinition));
    QCOMPARE(int(t.rhs[AdaParser::ProcedureBody]), 8);
}

QTEST_GUILESS_MAIN(TestParserTables)
#include "tst_parsertables.moc"
