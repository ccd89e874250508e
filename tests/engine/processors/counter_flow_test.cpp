// A machine watched through the counter of a text field.
#include "engine/processors/counter_flow.h"
#include "support/machine_plant.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Scale = 8;
constexpr int Counter = 9;

// The machine finds its counter field through Chan[2].Channel. Each scan compares the machine's
// own total with the rounded value of the field: a difference is a movement, equality adds to the
// standstill time.
struct CounterPlant : MachinePlant
{
    CounterPlant()
    {
        AddMachine(Scale, QStringLiteral("Весы 1"), 8).Chan[2].Channel = Counter;
        EquipRecord& field = AddItem(Counter, 11, 35);
        // Two minutes of standstill are allowed, which is 240 scans at the 500 ms cycle set below.
        field.TimeParam = 2;
        field.BellNum = 1;
        cycle.CycleTimeMs = 500;
        machine.RunState = 3;
        machine.DValue = 1500;
        // Rounds to 1500, the machine's own total, so the first scan already counts as standstill.
        counter.DValue = 1500.4;  // shown rounded
        // Puts the machine on route 1 only, so route 0 must stay without mass.
        machine.RouteMarks[1] = 1;
    }
    void Scan() { SuperviseCounterFlow(ctx, Scale); }
    // These references are bound before the constructor body runs, so adding the elements there
    // must not move the state records.
    EquipStateRecord& machine = State(Scale);
    EquipStateRecord& counter = State(Counter);
};

TEST(SuperviseCounterFlow, AlarmAfterTheStandstillTimeWhileRunning)
{
    CounterPlant plant;
    // 240 scans of 500 ms are exactly 120 s, and the alarm needs more than that.
    plant.Scans(240, [&] { plant.Scan(); });
    EXPECT_EQ(plant.machine.Aux[0], 0);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.isEmpty());

    // The 241st scan is the first beyond two minutes.
    plant.Scan();
    EXPECT_EQ(plant.machine.Aux[0], 1);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(QStringLiteral("Весы 1[")));
    EXPECT_EQ(plant.journal.RecentAlarms.size(), 1);
    // The message names the machine, but the colour and the alarm element belong to the counter
    // field.
    EXPECT_EQ(plant.mimic.Element(Counter)->BackColor, VbRgb(255, 128, 128));
    EXPECT_TRUE(plant.bellSignals.Bell2Alarm);
    EXPECT_EQ(plant.bellSignals.AlarmEquip, Counter);

    // Raised once per standstill.
    plant.Scans(10, [&] { plant.Scan(); });
    EXPECT_EQ(plant.journal.RecentAlarms.size(), 1);

    // The counter moves: alarm cleared, the routes carry the new total.
    plant.counter.DValue = 1620.6;
    plant.Scan();
    EXPECT_EQ(plant.machine.Aux[0], 0);
    EXPECT_EQ(plant.machine.Countdown, 0);
    // 1620.6 is rounded to 1621 before it is stored and passed to the route.
    EXPECT_EQ(plant.machine.DValue, 1621.0);
    EXPECT_EQ(plant.tables.Routes[1].Mass, 1621.0);
    EXPECT_EQ(plant.tables.Routes[0].Mass, 0.0);
    EXPECT_EQ(plant.mimic.Element(Counter)->BackColor, VbRgb(255, 255, 192));
}

TEST(SuperviseCounterFlow, AStoppedMachineCountsNoStandstill)
{
    for (const qint16 runState : { 0, 2 }) {
        CounterPlant plant;
        plant.machine.RunState = runState;
        // A preset standstill time shows that a stopped machine clears it and does not merely stop
        // counting.
        plant.machine.Countdown = 60000;
        plant.Scans(400, [&] { plant.Scan(); });
        EXPECT_EQ(plant.machine.Aux[0], 0) << runState;
        EXPECT_EQ(plant.machine.Countdown, 0) << runState;
        EXPECT_TRUE(plant.journal.RecentAlarms.isEmpty()) << runState;
    }
}

TEST(SuperviseCounterFlow, OnlyAPlainCounterFieldIsSupervised)
{
    // The first call after start-up sees the machine's total 0: a movement.
    CounterPlant first;
    first.machine.DValue = 0;
    first.Scan();
    EXPECT_EQ(first.tables.Routes[1].Mass, 1500.0);

    // None of these links leads to a field like Counter; element 7 differs from it in its last
    // number, 32 instead of 35.
    for (const int link : { 0, 7, 4000 }) {
        CounterPlant plant;
        plant.tables.Equip[Scale].Chan[2].Channel = static_cast<qint16>(link);
        plant.AddItem(7, 11, 32);
        // A total of 0 against a counter of 1500 would book mass at once if the link were
        // followed.
        plant.machine.DValue = 0;
        plant.Scans(300, [&] { plant.Scan(); });
        EXPECT_EQ(plant.tables.Routes[1].Mass, 0.0) << link;
        EXPECT_EQ(plant.machine.Countdown, 0) << link;
    }
}

}  // namespace
}  // namespace granary::test
