// Which bell a failure or a start warning sounds, and the bell list switch.
#include "alarms/alarm_bells.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Runs each case on a fresh plant and checks that the alarm flag, the red indicator and the time
// go together: all set, with 15000 ms, or all left at rest.
TEST(StartAlarmBell, OnlyWithABellAndAnArmedItem)
{
    const struct
    {
        const char* name;
        bool present;
        // Index 0 rings with nothing armed, while 500 stays silent although item 4 is armed.
        int index;
        // Goes to item 4 in each case, whatever the index; -1 is set, 0 is clear.
        qint16 armed;
        bool rings;
    } cases[] = {
        { "armed item", true, 4, -1, true },
        { "no item", true, 0, 0, true },
        { "item not armed", true, 4, 0, false },
        { "no bell", false, 4, -1, false },
        { "not an item", true, 500, -1, false },
    };
    for (const auto& c : cases) {
        PlantFixture plant;
        plant.settings.BellPresent = c.present;
        plant.tables.EquipState[4].BellArmed = c.armed;
        PlantContext ctx = plant.Context();
        StartAlarmBell(ctx, 15000, c.index);
        const AlarmBells& b = plant.bellSignals;
        EXPECT_EQ(b.Bell1Alarm, c.rings) << c.name;
        EXPECT_EQ(b.IndicatorRed, c.rings) << c.name;
        EXPECT_EQ(b.Bell1Ms, c.rings ? 15000 : 0) << c.name;
    }
}

TEST(StartWarningBell, ARunningWarningKeepsItsTime)
{
    PlantFixture plant;
    plant.settings.BellPresent = true;
    PlantContext ctx = plant.Context();
    StartWarningBell(ctx, -1, 5000);
    // A value unlike both requested times: a second call that restarted the bell would show 30000
    // here instead of 1200.
    plant.bellSignals.Bell1Ms = 1200;
    StartWarningBell(ctx, -1, 30000);
    EXPECT_EQ(plant.bellSignals.Bell1Ms, 1200);
    // Not touched by hand, so it shows that the first call's 5000 ms outlast the second call too.
    EXPECT_EQ(plant.bellSignals.Bell2Ms, 5000);
    EXPECT_TRUE(plant.bellSignals.Bell1Warning);
}

// Calls the same function in three settings, each adding to the last: no bell list, a list outside
// work mode, where the output image is changed and no frame goes out, and the list in work mode.
TEST(AllBellsOff, FrameTwiceInWorkModeOutputsInDemonstration)
{
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    AllBellsOff(ctx);
    EXPECT_TRUE(plant.frames.empty()) << "no bell list";

    // The same seven bytes as `off` below: 0x0a is 10, then 2, 0, 4, 0x60, 1, 2.
    plant.bells.BellFrameOff = QByteArray::fromHex("0a020004600102");
    plant.bells.BellCollTable[0] = { 0x80, 1, 2, 3 };
    // Set beforehand, so that clearing the listed output leaves a visible change.
    plant.images.InputWords(0, 1) = 0xFF;
    AllBellsOff(ctx);
    EXPECT_TRUE(plant.frames.empty());
    EXPECT_NE(plant.images.InputWords(0, 1), 0xFF) << "the listed output is cleared";

    plant.settings.WorkMode = true;
    AllBellsOff(ctx);
    const std::vector<int> off { 10, 2, 0, 4, 0x60, 1, 2 };
    // The frames were still empty before this call, so both come from it.
    EXPECT_EQ(plant.frames, (std::vector<std::vector<int>> { off, off }));
}

// The bell list rung by several signals at once, in work mode: whichever ends
// first leaves it ringing for the others, and the last one switches it off.
// A hold of a route that has since ended some other way counts for nothing.
TEST(BellList, GoesOffWhenTheLastWhoRingsItLetsGo)
{
    // The two Ended kinds ring exactly as Preparation and Start do, then lose the state that backs
    // their hold.
    enum Other { Preparation, Start, Operator, MachineBell, EndedPreparation, EndedStart };
    const struct
    {
        const char* name;
        Other other;
        bool ringsOn;
    } cases[] = {
        { "route 2 prepares", Preparation, true },
        { "route 2 starts", Start, true },
        { "the operator's bell", Operator, true },
        { "a machine waits out its own bell", MachineBell, true },
        { "route 2 prepares no more", EndedPreparation, false },
        { "route 2 starts no more", EndedStart, false },
    };
    for (const auto& c : cases) {
        // Route 1 holds the bell once by its preparation and once by its start, so the six cases
        // make twelve runs.
        for (const bool prepares : { true, false }) {
            PlantFixture plant;
            plant.AddRoutes(4);
            plant.settings.BellPresent = true;
            plant.settings.WorkMode = true;
            plant.bells.MultiBell = true;
            plant.bells.BellFrameOn = QByteArray::fromHex("0a020004610102");
            plant.bells.BellFrameOff = QByteArray::fromHex("0a020004600102");
            PlantContext ctx = plant.Context();
            RouteRecord& own = plant.tables.Routes[0];
            RouteRecord& other = plant.tables.Routes[1];
            // Route 1 warns before its preparation or its start.
            if (prepares) {
                // Set before the bell starts: a preparation's hold counts only while its route
                // still has a delay.
                own.PrepareDelay = 1;
                StartPrepareBell(ctx, 0, 5000);
            } else {
                // A start's hold counts while the status is 3; the values 4 and 6 used further
                // down end it.
                own.Status = 3;
                StartRouteBell(ctx, 0, 10000);
            }
            switch (c.other) {
            case Preparation:
            case EndedPreparation:
                other.PrepareDelay = 2;
                StartPrepareBell(ctx, 1, 5000);
                // The delay goes without a call to StopPrepareBell, which leaves a stale hold that
                // must not keep the list ringing.
                if (c.other == EndedPreparation)
                    other.PrepareDelay = 0;
                break;
            case Start:
            case EndedStart:
                other.Status = 3;
                StartRouteBell(ctx, 1, 10000);
                // Here too the status moves on without StopRouteBell being called for route 2.
                if (c.other == EndedStart)
                    other.Status = 6;
                break;
            case Operator:
                // The operator and the machine hold the list by a flag of their own, not by a
                // route, so the flag is set and the list rung directly.
                plant.bellSignals.OperatorBell = true;
                AllBellsOn(ctx);
                break;
            case MachineBell:
                plant.tables.EquipState[5].BellTimerOn = -1;
                AllBellsOn(ctx);
                break;
            }
            // Forgets the frames sent while the bells were started, so that only what route 1's
            // stop sends is compared.
            plant.frames.clear();
            if (prepares) {
                // Route 1's own state ends before its bell is stopped, or it could still count as
                // one of those ringing.
                own.PrepareDelay = 0;
                StopPrepareBell(ctx, 0);
                EXPECT_FALSE(HoldsPrepareBell(ctx, 0)) << c.name;
            } else {
                own.Status = 4;
                StopRouteBell(ctx, 0);
            }
            const std::vector<int> off { 10, 2, 0, 4, 0x60, 1, 2 };
            // While another still rings, no frame at all may go out; otherwise the off frame goes
            // out twice.
            EXPECT_EQ(plant.frames,
                c.ringsOn ? std::vector<std::vector<int>> {} : (std::vector<std::vector<int>> { off, off }))
                << c.name << (prepares ? ", route 1 prepared" : ", route 1 started");
        }
    }
}

}  // namespace
}  // namespace granary::test
