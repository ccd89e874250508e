// Mill routes run by their start/stop lists: the list file, the timed start
// with its label, the failures that end a start, the planned stop and the
// immediate stop's output-mask frames.
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "plant/element_modes.h"
#include "routes/sequencing/mill_sequences.h"
#include "routes/sequencing/route_cycle.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Runs a mill route's start/stop list through its states on three machines with a 100 ms cycle. A
// start counts down in state -1, a resumed start in -2, then state 1 switches machines on at their
// delays; state 2 switches them off, 0 is finished, 4 is a failed start and 5 a paused one. Tick
// stands in for the main cycle and the scan, so a test can hold a machine in its run-up or let it
// come on. The record's timer, the machines' countdowns and the route label are the shared state
// that the tests read back.
struct MillPlant : PlantFixture
{
    MillPlant()
    {
        AddRoutes(2);
        settings.WorkMode = true;
        cycle.CycleTimeMs = 100;
        // The table needs its entry per route beforehand, since loading the lists fills existing
        // entries and does not create them.
        routeCycle.StartStopSeq.assign(2, StartStopSeqRecord {});
        routeCycle.StartBellOff = true;
        for (int i : { 1, 2, 3 }) {
            EquipRecord& eq = AddItem(i, ElementMode::Machine, PictureKind::Conveyor);
            // The last three values are node 5, card 2 and the channel, so the machines share one
            // card on channels 1 to 3.
            eq.Chan[0] = { 0, 5, 2, qint16(i) };
            eq.ChanMask = 1;
            // Given in seconds: a start command sets the machine's Countdown to 3000 ms.
            eq.StartDelay = 3;
        }
    }
    // Entry 0 belongs to the same route as label 1 in Caption, because labels count from 1.
    StartStopSeqRecord& Seq() { return routeCycle.StartStopSeq[0]; }
    EquipStateRecord& St(int i) { return tables.EquipState[size_t(i)]; }
    void Items(std::initializer_list<StartStopSeqItem> items) { Seq().Items.assign(items); }
    // One tick of the main cycle for route 1, in the cycle's order; then the
    // scan's part: a commanded machine runs once its run-up is over.
    void Tick(PlantContext& plant, bool machinesRun = true)
    {
        // The delays run before the step, so a countdown that ends in this tick hands over to the
        // step in the same tick.
        if (Seq().State == -1)
            TickStartDelay(plant, 0);
        if (Seq().State == -2)
            TickStopDelay(plant, 0);
        // One step function serves both the start and the stop.
        if (Seq().State == 1 || Seq().State == 2)
            StepSequenceStart(plant, 0);
        for (int i : { 1, 2, 3 }) {
            // The run-up is cut short instead of counted down. A machine without a command has
            // Countdown 0 and stays off.
            if (machinesRun && St(i).Countdown > 0 && St(i).RunState == 0) {
                St(i).Countdown = 0;
                St(i).RunState = 3;
            }
        }
    }
    QString Caption() { return mainWindow.RouteLabel(1).Caption; }
};

TEST(LoadStartStopLists, KeepsValidLinesInFileOrderAndSkipsTheRest)
{
    MillPlant p;
    TempStation station;
    // The list file's name is this base path with "_strtst.txt" appended, hence elev_strtst.txt
    // below.
    p.settings.ProjectBase = station.FilePath(QStringLiteral("elev"));
    // The fields are name, start delay and stop delay in seconds, equipment number and route
    // number counted from 1. Three of the eight lines survive, two for route 1 and one for route
    // 2.
    ASSERT_TRUE(station.WriteLines(QStringLiteral("elev_strtst.txt"),
        {
            QStringLiteral("Нория;2.5;3;2;1"),  // halves go to even: 2 s
            QStringLiteral("x;1;0;3;2"),
            QStringLiteral("x;60;10;1;1"),
            QStringLiteral("x;1;1;1;3"),  // route number RouteCount + 1
            QStringLiteral("x;1;1;1;0"),  // no route 0
            QStringLiteral("x;1;1;40;1"),  // equipment outside the table
            QStringLiteral("x;1;1;1"),  // too few fields
            QStringLiteral("x;99999999;1;1;1"),  // delay beyond 32-bit milliseconds
        }));
    LoadStartStopLists(p.tables, p.settings, p.routeCycle);
    const std::vector<StartStopSeqItem>& r1 = p.routeCycle.StartStopSeq[0].Items;
    ASSERT_EQ(r1.size(), 2u);
    EXPECT_EQ(r1[0].Equip, 2);
    EXPECT_EQ(r1[0].StartDelayMs, 2000);
    EXPECT_EQ(r1[0].StopDelayMs, 3000);
    // Equipment 1 comes after 2 because the file order is kept, not the order of numbers.
    EXPECT_EQ(r1[1].Equip, 1);
    EXPECT_EQ(r1[1].StartDelayMs, 60000);
    ASSERT_EQ(p.routeCycle.StartStopSeq[1].Items.size(), 1u);

    // Without a mill route there is no table to fill; a missing file leaves it empty.
    MillPlant none;
    none.routeCycle.StartStopSeq.clear();
    none.settings.ProjectBase = p.settings.ProjectBase;
    LoadStartStopLists(none.tables, none.settings, none.routeCycle);
    EXPECT_TRUE(none.routeCycle.StartStopSeq.empty());
    MillPlant missing;
    missing.settings.ProjectBase = station.FilePath(QStringLiteral("other"));
    LoadStartStopLists(missing.tables, missing.settings, missing.routeCycle);
    EXPECT_TRUE(missing.Seq().Items.empty());
}

TEST(StartSequence, StartsEachMachineAtItsDelayAndShowsTheElapsedSeconds)
{
    MillPlant p;
    PlantContext plant = p.Context();
    // In an item the first value is the equipment and the last two are the start and stop delays
    // in milliseconds.
    p.Items({ { 1, 0, 0, 2000, 0 }, { 2, 0, 0, 60000, 0 } });

    StartSequence(plant, 0);
    EXPECT_EQ(p.Seq().State, -1);
    EXPECT_EQ(p.Seq().Timer, 2000);  // the bell is off: a fixed 2 s countdown
    // The longest start delay, 60 s, plus 2 s.
    EXPECT_EQ(p.Seq().StartDurationS, 62);
    EXPECT_EQ(p.Caption(), QStringLiteral("ПУСК"));
    EXPECT_EQ(p.mainWindow.RouteLabel(1).BackColor, VbRgb(255, 255, 255));
    StartSequence(plant, 0);  // a second start while the countdown runs is ignored
    EXPECT_EQ(p.Seq().Timer, 2000);

    // Nineteen ticks take 1900 of the 2000 ms, so the countdown has one tick left.
    for (int k = 0; k < 19; ++k)
        p.Tick(plant);
    EXPECT_EQ(p.Seq().State, -1);
    EXPECT_EQ(p.St(1).Blocked, 0);
    // The first machine starts in the tick the countdown ends.
    p.Tick(plant, false);
    EXPECT_EQ(p.Seq().State, 1);
    EXPECT_EQ(p.St(1).Countdown, 3000);
    EXPECT_EQ(p.St(1).Blocked, 1);
    EXPECT_EQ(p.Caption(), QStringLiteral("ПУСК  2/62"));

    // While it runs up the timer stands.
    for (int k = 0; k < 5; ++k)
        p.Tick(plant, false);
    // Five more ticks left the timer at 2100, so time spent in a run-up does not count towards the
    // next machine's delay.
    EXPECT_EQ(p.Seq().Timer, 2100);
    // Tick brings a machine on only while its countdown is above 0; at 0 and still off it would
    // pass for a silent machine and fail the start.
    p.St(1).Countdown = 1;

    bool shown = false;
    // From 2100 to 62000 takes about 600 ticks; the bound of 1000 keeps a stuck start from hanging
    // the test.
    for (int k = 0; k < 1000 && p.Seq().State == 1; ++k) {
        p.Tick(plant);
        shown = shown || p.Caption() == QStringLiteral("ПУСК  12/62");
        if (p.Seq().Timer < 60000) {
            EXPECT_EQ(p.St(2).RunState, 0) << p.Seq().Timer;
        }
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(p.St(2).RunState, 3);
    EXPECT_EQ(p.Seq().State, 0);
    // The start lasts its full 62 s, beyond the last machine's delay, and then lifts the block set
    // on each machine at its start.
    EXPECT_EQ(p.Seq().Timer, 62000);
    EXPECT_EQ(p.Caption(), QStringLiteral("РАБОТА"));
    EXPECT_EQ(p.mainWindow.RouteLabel(1).BackColor, VbRgb(0, 255, 0));
    EXPECT_EQ(p.St(1).Blocked, 0);
    EXPECT_EQ(p.St(2).Blocked, 0);
}

TEST(StartSequence, AFailedOrSilentMachineEndsTheStartUnlessFailuresArePassed)
{
    struct Case
    {
        const char* name;
        qint16 noStopOnFailure;
        bool silent;  // commanded, run-up over, still off
        qint16 stateAfter;
    };
    const Case cases[] = {
        { "failed", 0, false, 4 },
        { "failed, passed over", 1, false, 1 },
        { "silent", 0, true, 4 },
    };
    for (const Case& c : cases) {
        MillPlant p;
        PlantContext plant = p.Context();
        // The second delay of 5 s keeps the start in state 1 long enough for the first machine to
        // fail during it.
        p.Items({ { 1, 0, 0, 0, 0 }, { 2, 0, 0, 5000, 0 } });
        p.Seq().NoStopOnFailure = c.noStopOnFailure;
        StartSequence(plant, 0);
        for (int k = 0; k < 20; ++k)
            p.Tick(plant);
        ASSERT_EQ(p.Seq().State, 1) << c.name;
        if (c.silent) {
            p.St(1).RunState = 0;
            p.St(1).Countdown = 0;
        } else {
            // State 2 is a failure reported by the machine itself, whereas the silent one merely
            // stays off after its run-up.
            p.St(1).RunState = 2;
        }
        p.Tick(plant);
        EXPECT_EQ(p.Seq().State, c.stateAfter) << c.name;
        if (c.stateAfter == 4) {
            EXPECT_EQ(p.Caption(), QStringLiteral("АВАРИЯ(пуск)")) << c.name;
        } else {
            // A machine passed over is marked, and the start goes on to the next one.
            EXPECT_EQ(p.Seq().Items[0].Skipped, 1) << c.name;
        }
    }
}

TEST(StartSequence, APausedStartResumesAtItsSavedTimer)
{
    MillPlant p;
    PlantContext plant = p.Context();
    p.Items({ { 1, 0, 0, 0, 0 }, { 2, 0, 0, 30000, 0 } });
    // The paused record is set up by hand; 32 is the longest delay of 30 s plus 2 s.
    p.Seq().State = 5;
    p.Seq().PausedTimer = 12000;
    p.Seq().StartDurationS = 32;
    p.Seq().StateText = QStringLiteral("ПУСК");
    StartSequence(plant, 0);
    EXPECT_EQ(p.Seq().State, -2);
    for (int k = 0; k < 20; ++k)
        p.Tick(plant);
    EXPECT_EQ(p.Seq().State, 1);
    // The label continues at the saved 12 s instead of counting from 0.
    EXPECT_EQ(p.Caption(), QStringLiteral("ПУСК  12/32"));
}

TEST(StopSequence, StopsEachMachineAtItsDelayAndEndsAfterTheLongestPlus1001)
{
    MillPlant p;
    PlantContext plant = p.Context();
    p.Items({ { 1, 0, 0, 0, 0 }, { 2, 0, 0, 0, 2000 } });
    p.St(1).RunState = 3;
    p.St(2).RunState = 3;
    StopSequence(plant, 0);
    // The longest stop delay, 2000 ms, plus 1001.
    EXPECT_EQ(p.Seq().StopDurationMs, 3001);
    EXPECT_EQ(p.Caption(), QStringLiteral("СТОП"));
    // Machines are kept from running, because Tick would take the countdown of a stop for a run-up
    // and switch them on again.
    p.Tick(plant, false);
    EXPECT_GE(p.St(1).Countdown, 1500);  // stop delay 0: off in the first tick
    EXPECT_EQ(p.St(2).Countdown, 0);
    EXPECT_EQ(p.Caption(), QStringLiteral("СТОП  0/3"));
    int ticks = 1;
    for (; ticks < 100 && p.Seq().State == 2; ++ticks) {
        p.Tick(plant, false);
        if (p.Seq().Timer == 2000) {
            EXPECT_GE(p.St(2).Countdown, 1500);
        }
    }
    // The timer gains 100 ms a tick: 30 ticks give 3000, still short of 3001, and the 31st gives
    // 3100.
    EXPECT_EQ(ticks, 31);  // the first tick past 3001 ms
    EXPECT_EQ(p.Caption(), QStringLiteral("ОСТАНОВЛ."));
}

TEST(EmergencyStopSequence, SendsOneMaskFramePerNodeTwice)
{
    {
        MillPlant p;
        PlantContext plant = p.Context();
        // A stop delay of 0 still gives a countdown of 2000 ms; the 4 s in the next block gives
        // 4000.
        p.tables.Equip[3].StopDelay = 0;
        p.Items({ { 3, 0, 0, 0, 0 } });
        p.St(3).CmdFlag = 1;
        EmergencyStopSequence(plant, 0);
        const std::vector<int> frame { 0x05, 0x08, 0x00, 0x04, 0x0E, 0x00, 0x20, 0, 0, 0, 0, 0, 0 };
        ASSERT_EQ(p.frames.size(), 2u);
        EXPECT_EQ(p.frames[0], frame);
        EXPECT_EQ(p.frames[1], frame);
        EXPECT_EQ(p.St(3).Countdown, 2000);
        EXPECT_EQ(p.St(3).CmdFlag, 0);
        EXPECT_EQ(p.Caption(), QStringLiteral("ОСТАНОВЛ."));
    }
    {
        // Two channels of one card share a byte; outputs the masks cannot
        // hold (node 33, card 9, channel 9) are left out instead of written
        // past the table.
        MillPlant p;
        // Raised above 8 so that the configured limits admit card 9 and channel 9, and the size of
        // the masks is what leaves them out.
        p.tables.Controllers.MaxNumSlots = 16;
        p.tables.Controllers.MaxNumChannInSlot = 16;
        PlantContext plant = p.Context();
        p.tables.Equip[1].Chan[0] = { 0, 5, 2, 8 };
        p.tables.Equip[2].StopDelay = 4;
        p.tables.Equip[2].Chan[0] = { 0, 5, 2, 1 };
        p.tables.Equip[3].Chan[0] = { 0, 5, 9, 1 };
        EquipRecord& far = p.AddItem(4, ElementMode::Machine, PictureKind::Conveyor);
        far.Chan[0] = { 0, 5, 1, 9 };
        p.Items({ { 1, 0, 0, 0, 0 }, { 2, 0, 0, 0, 0 }, { 3, 0, 0, 0, 0 }, { 4, 0, 0, 0, 0 } });
        EmergencyStopSequence(plant, 0);
        // Channel 1 is the top bit, 0x80, and channel 8 the lowest, 0x01, which together give 0x81
        // in the byte of card 2. Channel 3 gave 0x20 above.
        const std::vector<int> frame { 5, 8, 0, 4, 14, 0, 0x81, 0, 0, 0, 0, 0, 0 };
        ASSERT_EQ(p.frames.size(), 2u);
        EXPECT_EQ(p.frames[0], frame);
        EXPECT_EQ(p.St(2).Countdown, 4000);
        // A machine whose output is left out gets no countdown either.
        EXPECT_EQ(p.St(3).Countdown, 0);
    }
}

TEST(EmergencyStopSequence, DemonstrationSwitchesEachMachineOff)
{
    MillPlant p;
    // Outside work mode no frames are sent, yet the sequence still ends and the countdown is set
    // as in a real stop.
    p.settings.WorkMode = false;
    PlantContext plant = p.Context();
    p.Items({ { 1, 0, 0, 0, 0 } });
    p.St(1).RunState = 3;
    p.Seq().State = 1;
    EmergencyStopSequence(plant, 0);
    EXPECT_EQ(p.Seq().State, 0);
    EXPECT_EQ(p.St(1).Countdown, 2000);
    EXPECT_TRUE(p.frames.empty());
    EXPECT_EQ(p.Caption(), QStringLiteral("ОСТАНОВЛ."));
}

}  // namespace
}  // namespace granary::test
