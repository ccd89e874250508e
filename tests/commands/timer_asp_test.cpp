// The delayed switch-offs of TimerAsp: the countdown by the timer's interval,
// the switch-off when the time has run out, when the timer stops, and an
// item's entries given up.
#include "command_plant.h"

#include "commands/timer_asp.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

class TimerAspTest : public ::testing::Test, public CommandPlant
{
protected:
    TimerAspTest()
    {
        AddMachine(Fan, 3);
        WriteEquipCommand(ctx, Fan, 255, 0);  // running, as the route left it
    }
    bool FanRuns() const { return Input(1, 1, 3); }

    static constexpr int Fan = 6;
};

// One entry of 25 s, at the end of the table or at its start (the table's
// first entry once stopped the timer while the rest of it was free).
TEST_F(TimerAspTest, AnEntrySwitchesOffOnTheThirdTickAndTheFourthStopsTheTimer)
{
    for (int slot : { 0, 1, 2000 }) {
        SCOPED_TRACE(slot);
        WriteEquipCommand(ctx, Fan, 255, 0);
        timerAsp.TimerAspTable[static_cast<size_t>(slot)] = { Fan, 25000 };
        timerAsp.TimerAsp.start();
        TimerAsp_Timer(ctx);
        EXPECT_EQ(timerAsp.TimerAspTable[static_cast<size_t>(slot)].RemainingMs, 15000);
        TimerAsp_Timer(ctx);
        EXPECT_EQ(timerAsp.TimerAspTable[static_cast<size_t>(slot)].RemainingMs, 5000);
        EXPECT_TRUE(FanRuns());
        EXPECT_TRUE(timerAsp.TimerAsp.isActive());
        TimerAsp_Timer(ctx);
        EXPECT_FALSE(FanRuns());
        EXPECT_EQ(timerAsp.TimerAspTable[static_cast<size_t>(slot)].Index, 0);
        EXPECT_EQ(State(Fan).Countdown, 0) << "switched off with no delay";
        EXPECT_TRUE(timerAsp.TimerAsp.isActive());
        TimerAsp_Timer(ctx);
        EXPECT_FALSE(timerAsp.TimerAsp.isActive());
    }
}

TEST_F(TimerAspTest, AddTakesTheFirstFreeEntryAndRefusesAFullTable)
{
    EXPECT_FALSE(timerAsp.TimerAsp.isActive());
    EXPECT_EQ(timerAsp.TimerAsp.interval(), 10000);
    timerAsp.TimerAspTable[0] = { 3, 1000 };
    EXPECT_TRUE(timerAsp.Add(Fan, 30000));
    EXPECT_EQ(timerAsp.TimerAspTable[1].Index, Fan);
    EXPECT_EQ(timerAsp.TimerAspTable[1].RemainingMs, 30000);
    EXPECT_TRUE(timerAsp.TimerAsp.isActive());
    EXPECT_FALSE(timerAsp.Add(0, 1000));
    for (TimerAspEntry& entry : timerAsp.TimerAspTable)
        entry = { 3, 1000 };
    EXPECT_FALSE(timerAsp.Add(Fan, 1000));
    EXPECT_EQ(timerAsp.Count(), TimerAspState::Entries);
}

// An item started again by hand loses its switch-off; the others keep theirs.
TEST_F(TimerAspTest, RemoveFreesOnlyTheEntriesOfItsItem)
{
    ASSERT_TRUE(timerAsp.Add(3, 1000));
    ASSERT_TRUE(timerAsp.Add(Fan, 1000));
    ASSERT_TRUE(timerAsp.Add(Fan, 5000));
    timerAsp.Remove(Fan);
    EXPECT_EQ(timerAsp.Count(), 1);
    EXPECT_EQ(timerAsp.TimerAspTable[0].Index, 3);
    TimerAsp_Timer(ctx);
    EXPECT_TRUE(FanRuns());
    timerAsp.Remove(0);
    EXPECT_EQ(timerAsp.Count(), 0);
}

TEST_F(TimerAspTest, WorkModeSwitchesThroughTheCommandLayer)
{
    settings.WorkMode = true;
    timerAsp.TimerAspTable[7] = { Fan, 10000 };
    TimerAsp_Timer(ctx);
    // The machine's output (controller 1, card 1, channel 3) goes off: [1, 3, 0, 4, 13, 1, 3, 0].
    ASSERT_FALSE(Sent().isEmpty());
    EXPECT_EQ(Sent().first(), Wire({ 1, 3, 0, 4, 13, 1, 3, 0 }));
    EXPECT_EQ(timerAsp.Count(), 0);
}

}  // namespace
}  // namespace granary::test
