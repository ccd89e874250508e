// The rule passes of the scan: delay clocks, the applicable states and the
// actions, and rules that cannot run.
#include "interlocks/logic_rules_load.h"
#include "interlocks/logic_rules_run.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

struct LogicRulesRunTest : ::testing::Test
{
    LogicRulesRunTest()
    {
        plant.cycle.CycleTimeMs = 500;
        // Machines with a command and a feedback channel, so that a command shows.
        for (int i = 1; i <= 5; ++i) {
            EquipRecord& eq = plant.AddItem(i, 1, 1);
            eq.ChanMask = 3;
            eq.Chan[0] = { 0, 1, 1, qint16(2 * i) };
            eq.Chan[1] = { 0, 1, 2, qint16(2 * i) };
        }
    }
    EquipStateRecord& State(int i) { return plant.tables.EquipState[size_t(i)]; }
    void Off(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            plant.rules.SwitchOffRules << QString::fromUtf8(t);
    }
    void On(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            plant.rules.SwitchOnRules << QString::fromUtf8(t);
    }
    void Scan()
    {
        RunSwitchOffRules(ctx);
        RunSwitchOnRules(ctx);
    }

    test::PlantFixture plant { 10 };
    PlantContext ctx = plant.Context();
};

TEST_F(LogicRulesRunTest, DelayZeroActsOnTheSameScan)
{
    State(1).RunState = 3;
    Off({ "1", "", "1", "0" });
    Scan();
    EXPECT_EQ(State(1).CmdFlag, 1);
    EXPECT_GT(State(1).Countdown, 0);  // the stop command is under way
    EXPECT_EQ(State(1).LogicOffActive, -1);
}

TEST_F(LogicRulesRunTest, DelayTwoSecondsAtHalfSecondTicksActsOnScanSix)
{
    State(1).RunState = 3;
    Off({ "1", "", "eqp(2) !", "2" });
    for (int scan = 1; scan <= 5; ++scan) {
        Scan();
        ASSERT_EQ(State(1).CmdFlag, 0) << "scan " << scan;
    }
    EXPECT_EQ(State(1).LogicOffTimer, 2000);
    Scan();
    EXPECT_EQ(State(1).CmdFlag, 1);
    EXPECT_EQ(State(1).LogicOffTimer, 0);
}

TEST_F(LogicRulesRunTest, FalseScanRestartsTheTimerButKeepsTheClockRunning)
{
    State(1).RunState = 3;
    Off({ "1", "", "eqp(2) !", "2" });
    Scan();
    Scan();
    EXPECT_EQ(State(1).LogicOffTimer, 500);
    State(2).RunState = 3;
    Scan();
    EXPECT_EQ(State(1).LogicOffTimer, 0);
    State(2).RunState = 0;
    Scan();
    EXPECT_EQ(State(1).LogicOffTimer, 500);  // the first true scan after already counts
}

TEST_F(LogicRulesRunTest, SwitchOnActsOnlyOnAStoppedItemAndShowsTheLogicPicture)
{
    On({ "1", "", "1", "0" });
    State(1).RunState = 1;
    Scan();
    EXPECT_EQ(State(1).Countdown, 0);
    State(1).RunState = 0;
    Scan();
    EXPECT_GT(State(1).Countdown, 0);
    EXPECT_EQ(State(1).ShownState, 11);
}

TEST_F(LogicRulesRunTest, PendingCommandBlockedItemsAndFlapsAreLeftAlone)
{
    plant.AddItem(6, 2, 5);  // a flap
    State(6).RunState = 3;
    State(1).RunState = 3;
    State(1).Countdown = 100;
    State(2).RunState = 3;
    State(2).Blocked = 1;
    Off({ "1", "", "1", "0", "2", "", "1", "0", "6", "", "1", "0" });
    Scan();
    EXPECT_EQ(State(1).CmdFlag, 0);
    EXPECT_EQ(State(2).CmdFlag, 0);
    EXPECT_EQ(State(6).Countdown, 0);
}

// Each rule keeps its own clock: a second rule of the same item that is true
// from the start acts on its own delay, however the first one counts.
TEST_F(LogicRulesRunTest, EachRuleHasItsOwnClock)
{
    State(1).RunState = 3;
    Off({ "1", "", "eqp(2)", "1", "1", "", "1", "1" });
    for (int scan = 1; scan <= 3; ++scan) {
        State(2).RunState = scan % 2 == 0 ? 3 : 0;  // the first rule flickers
        Scan();
        ASSERT_EQ(State(1).CmdFlag, 0) << "scan " << scan;
    }
    Scan();  // the second rule: started on scan 1, 1500 ms on scan 4
    EXPECT_EQ(State(1).CmdFlag, 1);
}

// A rule that cannot run is skipped and reported once; the rules after it run.
TEST_F(LogicRulesRunTest, BadRulesAreSkippedReportedOnceAndTheOthersRun)
{
    State(1).LogicOffTimer = 0;
    State(5).RunState = 3;
    State(4).RunState = 0;
    Off({ "0", "", "1", "0",           // item outside the table
        "99", "", "1", "0",            // item outside the table
        "2", "", "tmr(3) 1 &", "0",    // timer above 32767
        "2", "", "cmd(1) 1 &", "0",    // cmd operand
        "2", "", "20000 20000 +", "0", // overflow
        "2", "", "& 1", "0",           // invalid token
        "3", "", "eqp(1) eqp(2)", "0", // no operator
        "5", "", "1", "0" });
    On({ "4", "", "& 1", "0", "4", "", "1", "0" });
    State(3).LogicOffTimer = 40000;
    State(2).RunState = 3;
    State(3).RunState = 3;
    for (int scan = 0; scan < 3; ++scan)
        Scan();
    EXPECT_EQ(State(5).CmdFlag, 1);
    EXPECT_GT(State(4).Countdown, 0);
    EXPECT_EQ(State(2).CmdFlag, 0);
    EXPECT_EQ(State(3).CmdFlag, 0);
    EXPECT_EQ(plant.rules.Reports.size(), 8) << plant.rules.Reports.join(QLatin1Char('\n')).toStdString();
    // The invalid-token message: one notice per rule, never a modal box.
    ASSERT_EQ(plant.dialogs.Count(), 2);
    EXPECT_FALSE(plant.dialogs.Messages()[0].modal);
    EXPECT_EQ(plant.dialogs.Messages()[0].text, QStringLiteral("Недопустимый символ в польской записи!Интерпретация прервана!"));
}

// A rule acts only on a result it computed, never on one left by the rule before.
TEST_F(LogicRulesRunTest, NoResultNeverActsOnThePreviousRulesResult)
{
    State(1).RunState = 3;
    State(2).RunState = 3;
    Off({ "3", "", "1", "0", "2", "", "1 1", "0" });  // item 3 stands: its rule is true but does not act
    Scan();
    EXPECT_EQ(State(2).CmdFlag, 0);
    plant.rules.SwitchOffRules = QStringList { "1", "", "1 ~ ~ + 1", "0" };
    plant.rules.OffRuns.clear();
    Scan();
    EXPECT_EQ(State(1).CmdFlag, 0);
}

TEST_F(LogicRulesRunTest, GatesCountHalfwayStatesAndAutoModeOff)
{
    EquipRecord& gate = plant.AddItem(6, 4, 22);
    gate.Chan[2] = { 0, 1, 1, 1 };
    gate.Chan[3] = { 0, 1, 1, 2 };
    gate.ChanMask = 15;
    State(6).RunState = 2;  // opening: counts as open for a switch-off rule
    State(6).DValue = 7;
    gate.Param324 = 1;
    Off({ "6", "", "1", "0" });
    Scan();
    EXPECT_EQ(State(6).DValue, 0);  // the position is forgotten even when the gate is not moved
    EXPECT_EQ(State(6).CmdFlag, 1);
}

}  // namespace
}  // namespace granary
