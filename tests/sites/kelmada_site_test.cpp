// The hooks of module ob_Kelmada: the protective stop of the mill
// Кельмаданка with the head of its route index 1, and the gate interlock of
// vezazaravar, on stations of those plants.
#include "routes/sequencing/route_cycle.h"
#include "sites/ob_kelmada.h"
#include "sites/site_hooks.h"
#include "sites/site_route_hooks.h"
#include "sites/site_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteCommand;
using test::SiteCommands;
using test::SiteStation;

constexpr std::array<int, 19> GroupA = { 88, 71, 72, 58, 63, 108, 110, 109, 61, 59, 69, 60, 62, 23, 24, 53, 57, 65,
    22 };
constexpr std::array<int, 2> GroupB = { 34, 86 };
constexpr std::array<int, 8> GroupC = { 52, 51, 76, 75, 78, 77, 48, 12 };
constexpr std::array<int, 2> GroupD = { 50, 49 };

struct Kelmada : SiteStation
{
    bool Start()
    {
        if (!SiteStation::Start(QStringLiteral("kelmadanka")))
            return false;
        RecordCommands();
        s->settings.WorkMode = true;
        s->settings.BellPresent = true;
        // The first scan saw every machine stopped; the hook starts afresh
        // as at a start of the program, keeping what the station installed.
        KelmadaSite fresh;
        fresh.sequenceState = Hook().sequenceState;
        Hook() = fresh;
        AllRunning();
        return true;
    }
    void AllRunning()
    {
        for (const int i : GroupA)
            St(i).RunState = 1;
        for (const int i : GroupB)
            St(i).RunState = 3;
        for (const int i : GroupC)
            St(i).RunState = 1;
        for (const int i : GroupD)
            St(i).RunState = 1;
    }
    KelmadaSite& Hook() { return plant->sites.ob_Kelmada; }
    // `ms` of scans of 200 ms.
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 200)
            Hook().RunSiteInterlocks(*plant);
    }
};

std::vector<SiteCommand> Offs(std::initializer_list<int> items, qint32 ms = 3000)
{
    std::vector<SiteCommand> commands;
    for (const int i : items)
        commands.push_back({ "switch", i, 0, ms });
    return commands;
}

TEST(KelmadaSite, OneWatchedMachineStoppedForSixSecondsStopsGroupsCAndDAndRingsTheBell)
{
    Kelmada k;
    ASSERT_TRUE(k.Start());
    ASSERT_EQ(k.plant->cycle.CycleTimeMs, 200);
    k.St(34).RunState = 0;  // group B
    k.St(75).RunState = 0;  // a stopped machine of C is not commanded
    k.St(48).RunState = 2;
    k.Run(200);  // the arming scan
    EXPECT_EQ(k.Hook().FaultCountdown(), 6000);
    k.Run(5800);
    EXPECT_TRUE(SiteCommands().empty());
    EXPECT_FALSE(k.s->runtime.bellSignals.Bell1Alarm);
    k.Run(200);
    EXPECT_EQ(SiteCommands(), Offs({ 52, 51, 76, 78, 77, 12, 50, 49 }));
    EXPECT_TRUE(k.s->runtime.bellSignals.Bell1Alarm);
    EXPECT_EQ(k.s->runtime.bellSignals.Bell1Ms, 15000);
    EXPECT_EQ(k.s->runtime.bellSignals.AlarmEquip, 49);
    // While the fault stays, the stop comes again after 6 s and one scan.
    SiteCommands().clear();
    k.Run(6000);
    EXPECT_TRUE(SiteCommands().empty());
    k.Run(200);
    EXPECT_EQ(SiteCommands().size(), 8u);
}

TEST(KelmadaSite, ItemsInRepairNeitherTripNorAreCommanded)
{
    Kelmada k;
    ASSERT_TRUE(k.Start());
    k.St(52).RunState = 0;
    k.St(52).InRepair = 1;
    k.St(51).InRepair = 1;  // running, in repair
    k.Run(12000);
    EXPECT_EQ(k.Hook().FaultCountdown(), 0);
    EXPECT_TRUE(SiteCommands().empty());
    // Only item 50 running when another fault trips: its stop rings the bell.
    for (const int i : GroupC)
        k.St(i).RunState = 2;
    k.St(49).RunState = 0;
    k.St(51).InRepair = 0;
    k.Run(6200);
    EXPECT_EQ(SiteCommands(), Offs({ 50 }));
    EXPECT_TRUE(k.s->runtime.bellSignals.Bell1Alarm);
}

TEST(KelmadaSite, ABusySequenceHoldsTheWatchAndAFaultsTimeAddsUpAcrossGaps)
{
    Kelmada k;
    ASSERT_TRUE(k.Start());
    RouteCycleState& cycle = k.s->runtime.routeCycle;
    k.St(88).RunState = 0;
    k.Run(4200);
    ASSERT_EQ(k.Hook().FaultCountdown(), 2000);
    // The fault goes and comes: its time is kept.
    k.St(88).RunState = 1;
    k.Run(3000);
    EXPECT_EQ(k.Hook().FaultCountdown(), 2000);
    k.St(88).RunState = 0;
    // Sequence 4 busy: the watch stands still while it runs and for 5 s after
    // it (the release counts from where the fault's 3000 ms count stood).
    cycle.Seq(4).State = 2;
    k.Run(10000);
    EXPECT_TRUE(k.Hook().SequenceHold());
    EXPECT_EQ(k.Hook().FaultCountdown(), 2000);
    cycle.Seq(4).State = 0;
    // The release counts down what is left of the fault's 3000 ms count,
    // re-armed each time it ran out: 21 fault scans leave 2200.
    ASSERT_EQ(k.Hook().SettleCountdown(), 2200);
    k.Run(2000);
    EXPECT_TRUE(k.Hook().SequenceHold());
    k.Run(200);
    EXPECT_FALSE(k.Hook().SequenceHold());
    EXPECT_TRUE(SiteCommands().empty());
    // 2000 ms more of the fault.
    k.Run(1800);
    EXPECT_TRUE(SiteCommands().empty());
    k.Run(200);
    EXPECT_FALSE(SiteCommands().empty());
}

TEST(KelmadaSite, AFailureOfRouteIndex1StopsTheRunSensorsAtItsHeadOnly)
{
    Kelmada k;
    ASSERT_TRUE(k.Start());
    RouteRecord& r = k.s->tables.Routes[1];
    // The route lists its two run sensors; positions 2..4 still hold machines
    // of an older, longer list.
    r.Equipment.Count = 2;
    r.Equipment.Items[0] = 5;
    r.Equipment.Items[1] = 6;
    r.Equipment.Items[2] = 5;
    r.Equipment.Items[3] = 6;
    r.Equipment.Items[4] = 7;
    for (const int i : { 5, 6, 7 })
        k.St(i).Countdown = 1000;  // neither state nor countdown counts
    StopRouteAuxMotors(*k.plant, 1);
    EXPECT_EQ(SiteCommands(), Offs({ 5, 6 }, 2000));
    SiteCommands().clear();
    k.s->settings.WorkMode = false;
    StopRouteAuxMotors(*k.plant, 1);
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "demo", 5, 0, 1500 }, { "demo", 6, 0, 1500 } }));
    // Other routes and other projects: nothing.
    SiteCommands().clear();
    StopRouteAuxMotors(*k.plant, 0);
    StopRouteAuxMotors(*k.plant, 2);
    k.s->settings.Site = MatchSiteProfile(QStringLiteral("dorv2"));
    StopRouteAuxMotors(*k.plant, 1);
    EXPECT_TRUE(SiteCommands().empty());
}

// vezazaravar: route index 1 working, gate 67 closed (state 1), its three
// machines running.
struct Vezazaravar : SiteStation
{
    bool Start()
    {
        if (!SiteStation::Start(QStringLiteral("vezazaravar")))
            return false;
        RecordCommands();
        s->settings.WorkMode = true;
        s->tables.Routes[1].Status = 4;
        St(67).RunState = 1;
        for (const int i : { 48, 20, 36 })
            St(i).RunState = 1;
        return true;
    }
    void Run() { plant->sites.ob_Kelmada.RunGateInterlock(*plant); }
};

TEST(KelmadaSite, GateInterlockOpensGate67WhenAMachineOfTheRouteStops)
{
    Vezazaravar v;
    ASSERT_TRUE(v.Start());
    v.St(67).Blocked = 0;
    // Stopped but in repair: no demand.
    v.St(48).RunState = 0;
    v.St(48).InRepair = 1;
    v.Run();
    EXPECT_TRUE(SiteCommands().empty());
    EXPECT_EQ(v.St(67).Blocked, 1);  // its interlocks are always released
    v.St(48).InRepair = 0;
    v.Run();
    const int timeWord = v.s->tables.Equip[67].TimeParam * 10;
    ASSERT_EQ(timeWord, 150);
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "open", 67, timeWord, 27 } }));
    EXPECT_EQ(v.St(67).Countdown, 3000);
    // Repeated once its countdown has run out.
    SiteCommands().clear();
    for (int k = 0; k < 14; ++k)
        v.Run();
    EXPECT_TRUE(SiteCommands().empty());
    v.Run();
    EXPECT_EQ(SiteCommands().size(), 1u);
    // Demonstration: the flap moves at once.
    SiteCommands().clear();
    v.s->settings.WorkMode = false;
    v.St(67).Countdown = 0;
    v.Run();
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "right", 67, 0, 0 } }));
}

TEST(KelmadaSite, GateInterlockWaitsForTheRouteAndAClosedGate)
{
    struct Case
    {
        const char* name;
        int item;
        qint16 state;
        bool open;
    } cases[] = {
        { "20 failed", 20, 2, true },
        { "36 stopped", 36, 0, true },
        { "48 failed", 48, 2, false },  // only a stop of 48 counts
        { "gate at 2", 67, 2, false },
        { "route not running", 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vezazaravar v;
        ASSERT_TRUE(v.Start());
        if (c.item == 0) {
            v.St(20).RunState = 0;
            v.s->tables.Routes[1].Status = 3;
        } else {
            v.St(c.item).RunState = c.state;
        }
        if (c.item == 67)
            v.St(48).RunState = 0;
        v.Run();
        EXPECT_EQ(SiteCommands().size(), c.open ? 1u : 0u);
    }
}

}  // namespace
}  // namespace granary
