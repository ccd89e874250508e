// The rule expression evaluator: reverse Polish notation over 16-bit values
// read from the live plant.
#include "interlocks/rule_expression.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using Kind = RuleOutcome::Kind;

struct RuleExpressionTest : ::testing::Test
{
    RuleExpressionTest()
    {
        for (int i = 1; i <= 6; ++i)
            plant.AddItem(i, 1, 1);
        plant.AddItem(7, 4, 22);  // a gate: eqp gives its state code
        plant.AddRoutes(30);
    }
    EquipStateRecord& State(int i) { return plant.tables.EquipState[size_t(i)]; }
    RuleOutcome Eval(const char* text, bool onPass = false, int equip = 1)
    {
        return EvaluateRule(plant.tables, QString::fromUtf8(text), equip, onPass);
    }

    test::PlantFixture plant { 10 };
};

TEST_F(RuleExpressionTest, ArithmeticAndLogicTable)
{
    State(3).RunState = 3;
    State(4).RunState = 1;
    State(7).RunState = 2;
    const struct
    {
        const char* text;
        qint16 value;
    } cases[] = {
        { "5 3 -", 2 }, { "7 2 /", 4 }, { "5 2 /", 2 }, { "-7 2 %", -1 }, { "6 3 ^", 5 }, { "5 ~", -6 },
        { "0 !", 1 }, { "3 3 ==", 1 }, { "2 3 >=", 0 }, { "2 3 <", 1 }, { "1", 1 }, { "csb(1)", 1 },
        { "eqp(3)", 1 }, { "eqp(5)", 0 }, { "eqp(7)", 2 }, { "eqp(3) eqp(4) &", 1 }, { "eqp(3) eqp(5) &", 0 },
        { "eqp(5) !", 1 }, { "eqp(3)  eqp(4) &&", 1 },
        // The first operand stays on the stack; the AND of the last two is the result.
        { "eqp(5) eqp(3) eqp(4) &", 1 },
        // "=" stores nowhere and gives its value.
        { "eqp(5) 9 =", 9 },
        // Malformed operands read 0 without a failure.
        { "eqp3 1 |", 1 }, { "cob(1,2) 0 |", 0 }, { "mrb(1) 1 +", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RuleOutcome out = Eval(c.text);
        ASSERT_EQ(out.kind, Kind::Value);
        EXPECT_EQ(out.value, c.value);
    }
}

TEST_F(RuleExpressionTest, InputBitsFollowTheItemsSubnet)
{
    plant.tables.Images.InputBits(1, 2, 3) = 1;
    plant.tables.Images.InputBits2(1, 2, 3) = 0;
    EXPECT_EQ(Eval("cob(1,2,3)").value, 1);
    plant.tables.Equip[2].Subnet = 1;
    EXPECT_EQ(Eval("cib(1,2,3)", false, 2).value, 0);
}

TEST_F(RuleExpressionTest, RepairCountsZeroOnlyInsideAnOrOfTheSwitchOnPass)
{
    State(3).InRepair = 1;
    EXPECT_EQ(Eval("eqp(3) eqp(5) |", true).value, 0);
    EXPECT_EQ(Eval("eqp(3) eqp(5) ||", false).value, 1);
    EXPECT_EQ(Eval("eqp(3) 1 &", true).value, 1);
    EXPECT_EQ(Eval("eqp(3)", true).value, 1);
}

TEST_F(RuleExpressionTest, RoutesAndTimers)
{
    auto& routes = plant.tables.Routes;
    routes[2].Status = 4;
    State(3).RouteMarks[2] = 1;
    State(1).RouteMarks[2] = 1;
    State(4).LogicOffTimer = 1500;
    EXPECT_EQ(Eval("eqr(3)").value, 1);
    EXPECT_EQ(Eval("inr(3)").value, 2);
    EXPECT_EQ(Eval("rou(2)").value, 4);
    EXPECT_EQ(Eval("tmr(4)").value, 1500);
    // A route search finds route 2 before it runs out of marks.
    routes[2].Status = 3;
    EXPECT_EQ(Eval("eqr(3)").kind, Kind::Failed);  // no match before route 24
    EXPECT_EQ(Eval("inr(3)").value, 2);
}

TEST_F(RuleExpressionTest, InvalidTokensNoResultAndFailures)
{
    EXPECT_STREQ(InvalidTokenMessage, "Недопустимый символ в польской записи!Интерпретация прервана!");
    for (const char* text : { "&", "csb1", "xyz(1)", "1 ~ ~ +", "eqp(1) &" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Eval(text).kind, Kind::Invalid);
    }
    // Two operands and no operator compute nothing.
    EXPECT_EQ(Eval("eqp(3) eqp(4)").kind, Kind::NoResult);
    EXPECT_EQ(Eval("").kind, Kind::NoResult);
    State(4).LogicOffTimer = 40000;
    for (const char* text : { "eqp(99) 1 &", "tmr(4) 1 &", "cmd(1) 1 &", "20000 20000 +", "1 0 /", "1 0 %",
             "-32768 -1 /", "csa() 1 +", "rou(31) 1 +", "cob(64,0,0) 1 &", "40000 1 +" }) {
        SCOPED_TRACE(text);
        const RuleOutcome out = Eval(text);
        EXPECT_EQ(out.kind, Kind::Failed);
        EXPECT_NE(out.failure, nullptr);
    }
    // An operand nobody reads cannot fail.
    EXPECT_EQ(Eval("cmd(1) eqp(1) eqp(2) &").kind, Kind::Value);
}

}  // namespace
}  // namespace granary
