// The stop half of the sequencer on a small plant: what the transport stop
// passes over, the countdowns it must never let fall to 0, and the delayed
// switch-off of a released silo.
#include "commands/timer_asp.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_step.h"
#include "routes/sequencing/route_stop.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

struct StopPlant : PlantFixture
{
    StopPlant()
    {
        AddRoutes(2);
        settings.ArchivePath = station.FilePath(QStringLiteral("ARJ"));
        settings.WorkMode = true;
        cycle.CycleTimeMs = 100;
        // The source silo is released through its outlet machine.
        AddItem(1, ElementMode::Machine, PictureKind::Silo).StopDelay = 30;
        AddItem(10, ElementMode::Machine, PictureKind::Conveyor);  // stop delay 0
        AddItem(11, ElementMode::Machine, PictureKind::Conveyor).StopDelay = 2;
        AddItem(13, ElementMode::Gate, PictureKind::Gate).Chan[7].Channel = 5;
        AddItem(14, ElementMode::Machine, PictureKind::Conveyor);
        AddItem(15, ElementMode::Silo, PictureKind::Silo);
        for (int i : { 1, 10, 11, 14 }) {
            tables.Equip[size_t(i)].Chan[0].Controller = 1;
            tables.Equip[size_t(i)].ChanMask = 1;
        }
    }
    RouteRecord& Route() { return tables.Routes[0]; }
    EquipStateRecord& St(int i) { return tables.EquipState[size_t(i)]; }
    void SetList(RouteListRecord& list, std::initializer_list<qint16> items)
    {
        list.Count = qint16(items.size());
        std::copy(items.begin(), items.end(), list.Items.begin());
    }
    void Hold(std::initializer_list<int> items)
    {
        for (int i : items) {
            St(i).RouteMarks[0] = 1;
            St(i).RunState = 3;
        }
    }
    TempStation station;
};

TEST(PlannedStop, MachinesGoOffWithTheFlowAndSharedOrLinkedItemsStay)
{
    StopPlant p;
    PlantContext plant = p.Context();
    p.settings.StopStepDelay = 1000;
    p.SetList(p.Route().Equipment, { 10, 13, 14, 11, 15 });
    p.Hold({ 10, 13, 14, 11, 15 });
    p.St(14).RouteMarks[1] = 1;  // route 2 needs conveyor 14 too
    p.Route().Status = 4;
    p.Route().Phase = RoutePhase::Working;

    StopRoutePlanned(plant, 0);
    ASSERT_EQ(p.Route().Phase, RoutePhase::Working);
    EXPECT_EQ(p.Route().Timer, 3000);

    // A stop delay of 0 still waits one tick before the command.
    RouteStep(plant, 0);
    EXPECT_EQ(p.Route().Timer, 1);
    EXPECT_EQ(p.St(10).Countdown, 0);
    RouteStep(plant, 0);
    EXPECT_GE(p.St(10).Countdown, 1500);

    for (int k = 0; k < 100 && p.St(11).Countdown == 0; ++k)
        RouteStep(plant, 0);
    EXPECT_GE(p.St(11).Countdown, 1500);
    // The last machine still reads on while its off command runs: the route
    // waits for it.
    p.St(11).RunState = 3;
    for (int k = 0; k < 20; ++k)
        RouteStep(plant, 0);
    EXPECT_EQ(p.Route().Phase, RoutePhase::Working);
    EXPECT_EQ(p.Route().Timer, 1);
    // The scan reads it off.
    p.St(11).RunState = 0;
    RouteStep(plant, 0);
    EXPECT_EQ(p.Route().Phase, RoutePhase::PurgeWait);
    // The gate closed by its link and the conveyor route 2 needs get nothing.
    EXPECT_EQ(p.St(13).Countdown, 0);
    EXPECT_EQ(p.St(14).Countdown, 0);
    EXPECT_EQ(p.St(14).RouteMarks[1], 1);
    EXPECT_EQ(p.St(14).RouteMarks[0], 0);
}

TEST(PlannedStop, ReleasedSiloIsQueuedForItsDelayedSwitchOffOrStoppedAtOnceWhenTheTableIsFull)
{
    for (const bool full : { false, true }) {
        SCOPED_TRACE(full ? "full table" : "free table");
        StopPlant p;
        PlantContext plant = p.Context();
        p.settings.StopStepDelay = 0;  // the countdowns must still run
        p.SetList(p.Route().SourceSilos, { 1 });
        p.Hold({ 1 });
        if (full)
            for (TimerAspEntry& e : p.timerAsp.TimerAspTable)
                e.Index = 15;
        p.Route().Status = 4;

        StopRoutePlanned(plant, 0);
        ASSERT_EQ(p.Route().Phase, RoutePhase::ReleaseSilos);
        EXPECT_GT(p.Route().Timer, 0);
        RouteStep(plant, 0);
        EXPECT_GT(p.Route().Timer, 0);
        if (full) {
            EXPECT_GE(p.St(1).Countdown, 1500);
        } else {
            EXPECT_EQ(p.St(1).Countdown, 0);
            EXPECT_EQ(p.timerAsp.TimerAspTable[0].Index, 1);
            EXPECT_EQ(p.timerAsp.TimerAspTable[0].RemainingMs, 30000);
        }
        RouteStep(plant, 0);
        EXPECT_EQ(p.Route().Phase, RoutePhase::Stopped);
        EXPECT_EQ(p.Route().Label.trimmed(), QStringLiteral("M1:ОСТ."));
    }
}

TEST(ImmediateStop, ZeroStopStepDelayStillHoldsTheStoppedStep)
{
    StopPlant p;
    PlantContext plant = p.Context();
    p.settings.StopStepDelay = 0;
    p.SetList(p.Route().Equipment, { 10, 15 });
    p.Hold({ 10, 15 });
    StopRouteNow(plant, 0);
    EXPECT_EQ(p.Route().Phase, RoutePhase::Stopped);
    EXPECT_GT(p.Route().Timer, 0);
    EXPECT_GE(p.St(10).Countdown, 1500);
    EXPECT_EQ(p.St(10).DValue, 1.0);
    RouteStep(plant, 0);
    EXPECT_EQ(p.Route().Phase, RoutePhase::Idle);
    EXPECT_EQ(p.Route().Timer, 0);
}

}  // namespace
}  // namespace granary::test
