// The start with signal and the start half of the route sequencer, and the
// preparation of a route.
#include "alarms/alarm_bells.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/bell_failure.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_start.h"
#include "routes/sequencing/route_step.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace granary::test {
namespace {

// Takes one route through its preparation and start on a small plant, and checks the phases,
// countdowns, labels and files this leaves. A test usually puts the route into a phase by hand,
// steps it, and reads the shared route and equipment records back. The order matters: a step
// commands a machine, the test then plays that machine by setting RunState, and later steps react
// to it. Time is simulated through CycleTimeMs, so 5000 ms at 500 per tick takes ten steps.
constexpr int Fan = 6;
constexpr int Belt = 7;
constexpr int Elevator = 8;

// A plant whose third route runs a belt and an elevator. The fan belongs to no list until a test
// puts it into AspList.
struct StartPlant : PlantFixture
{
    StartPlant()
    {
        AddRoutes(3);
        settings.StopStepDelay = 1000;
        AddItem(Fan, ElementMode::Machine, PictureKind::Conveyor).Chan[0].Controller = 1;
        AddItem(Belt, ElementMode::Machine, PictureKind::Conveyor).Chan[0].Controller = 1;
        AddItem(Elevator, ElementMode::Machine, PictureKind::Conveyor).Chan[0].Controller = 1;
        tables.Equip[Belt].Name = QStringLiteral(" Конвейер 7 ").leftJustified(32);
        tables.Equip[Elevator].Name = QStringLiteral("Нория 8").leftJustified(32);
        // In seconds: the transport start test expects 3 x 1000 + 2000 = 5000 ms for this item.
        tables.Equip[Elevator].StartDelay = 3;
        Route().Equipment.Count = 2;
        Route().Equipment.Items = { Belt, Elevator };
        // The reverse of the equipment order, so a start that walked Equipment instead would begin
        // with the belt and fail the transport start test.
        Route().StartOrder.Count = 2;
        Route().StartOrder.Items = { Elevator, Belt };
    }
    // Indexes count from 0, so the default 2 is the route that labels and messages call 3.
    RouteRecord& Route(int r = 2) { return tables.Routes[size_t(r)]; }
    EquipStateRecord& St(int i) { return tables.EquipState[size_t(i)]; }
    // Calls the start step directly, so it steps a route even when its Timer is 0, which the real
    // cycle does not do. Tests that depend on this must look at Timer themselves.
    void Tick(int route = 2)
    {
        PlantContext plant = Context();
        RouteStartStep(plant, route);
    }
};

TEST(StartRouteWithSignal, TimingTable)
{
    struct Case
    {
        const char* name;
        bool bell;
        bool supervised;
        qint32 duration;
        bool aspiration;
        bool bellOff;
        qint16 phase;
        qint32 timer;
        qint32 bellMs;
        qint32 held;
    };
    // With duration 5000 the start waits 5000 + 500 = 5500 ms and the bell signal gets 5000 + 3000
    // = 8000. Supervision splits the same 5500 into 3950 for the check and 1550 held in
    // TimerSaved. With duration 0 the total of 500 is less than 3950, so 1 is held: a held 0 would
    // later become a countdown at which the cycle no longer steps the route.
    const Case cases[] = {
        { "no bell", false, false, 5000, false, false, 8, 500, 0, 0 },
        { "bell off with an aspiration item", true, false, 5000, true, true, 8, 2000, 0, 0 },
        { "short bell", true, false, -1, false, false, 8, 3500, -1, 0 },
        { "bell 5000", true, false, 5000, false, false, 8, 5500, 8000, 0 },
        { "bell 5000 supervised", true, true, 5000, false, false, 20, 3950, 8000, 1550 },
        { "bell 0 supervised", true, true, 0, false, false, 20, 3950, 3000, 1 },
    };
    for (const Case& c : cases) {
        StartPlant p;
        p.settings.BellPresent = c.bell;
        p.settings.BellAtStart = c.supervised;
        p.settings.StartBellDuration = c.duration;
        p.routeCycle.StartBellOff = c.bellOff;
        if (c.aspiration) {
            p.Route().AspList.Count = 2;
            p.Route().AspList.Items = { Fan, 0 };
        }
        PlantContext plant = p.Context();
        StartRouteWithSignal(plant, 2);
        EXPECT_EQ(p.Route().Phase, c.phase) << c.name;
        EXPECT_EQ(p.Route().Timer, c.timer) << c.name;
        EXPECT_EQ(p.bellSignals.Bell1Ms, c.bellMs) << c.name;
        EXPECT_EQ(p.Route().TimerSaved, c.held) << c.name;
        // -1 stands before the first list entry; the first step of a start phase moves it to 0.
        EXPECT_EQ(p.Route().IndList, -1) << c.name;
        EXPECT_EQ(p.Route().FlagPanel, 2) << c.name;
        EXPECT_EQ(p.St(Belt).RouteState, 5) << c.name;
    }
}

TEST(StartRouteWithSignal, LabelsAndWrongWayMachines)
{
    StartPlant p;
    p.settings.BellPresent = true;
    p.settings.StartBellDuration = 1000;
    p.Route().AspList.Count = 2;
    p.Route().AspList.Items = { Fan, 0 };
    PlantContext plant = p.Context();
    StartRouteWithSignal(plant, 2);
    // A Latin C after the parenthesis while an aspiration item is to start.
    EXPECT_EQ(p.Route().Label, QStringLiteral("M3:ПУСК(CИГ.)").leftJustified(32));
    // M3:ПУСК( takes positions 0 to 7, so 8 is the letter in question. Its Latin and Cyrillic
    // forms look the same, hence the check of the character itself.
    EXPECT_EQ(p.Route().Label.at(8), QLatin1Char('C'));
    EXPECT_EQ(p.mainWindow.RouteLabel(3).ToolTipText, QStringLiteral("ПУСКОВАЯ СИГНАЛИЗАЦИЯ"));
    p.Route().AspList.Count = 0;
    StartRouteWithSignal(plant, 2);
    EXPECT_EQ(p.Route().Label, QStringLiteral("M3:ПУСК(СИГ.)").leftJustified(32));

    // Both reversible machines run the wrong way: both are switched off, the
    // walk does not end at the first one.
    StartPlant q;
    q.tables.Equip[Belt].Reverse = 1;
    q.tables.Equip[Elevator].Reverse = 1;
    q.tables.Equip[Belt].ChanMask = 1;
    q.tables.Equip[Elevator].ChanMask = 1;
    q.St(Belt).InBits[3] = 1;
    q.St(Elevator).InBits[3] = 1;
    // The call ends after the checks and leaves Phase at 0, yet the switch-off commands are still
    // given.
    q.routeCycle.StartCheckOnly = true;
    PlantContext qplant = q.Context();
    StartRouteWithSignal(qplant, 2);
    EXPECT_EQ(q.St(Belt).Countdown, 1500);
    EXPECT_EQ(q.St(Elevator).Countdown, 1500);
    EXPECT_EQ(q.Route().Phase, 0);  // only the checks
}

TEST(RouteStep, BellCheckEndingAtZeroWaitsForTheAnswerOfItsRoute)
{
    StartPlant p;
    // An empty handler counts as a window. With none, the question is answered with No at once and
    // the route would not wait.
    p.routeCycle.BellFailure.show = [] {};
    p.cycle.CycleTimeMs = 100;
    p.cycle.BellCheckResult = false;
    p.Route().Phase = RoutePhase::BellCheck;
    p.Route().Timer = 100;  // runs out exactly
    p.Route().TimerSaved = 1550;
    p.Tick();
    EXPECT_EQ(p.Route().Phase, RoutePhase::BellAnswerWait);
    // With a countdown of 0 the cycle would stop stepping the route and the answer would go
    // unread.
    EXPECT_NE(p.Route().Timer, 0);
    EXPECT_EQ(p.routeCycle.BellFailure.AskingRoute, 2);
    p.Tick();
    EXPECT_EQ(p.Route().Phase, RoutePhase::BellAnswerWait);
    PlantContext plant = p.Context();
    BellFailureYes(plant);
    p.Tick();
    EXPECT_EQ(p.Route().Phase, RoutePhase::PreStartWait);
    // Yes goes on with a timer of 1; the held 1550 is used only when the bells answer.
    EXPECT_EQ(p.Route().Timer, 1);

    // НЕТ frees the route and clears its preparation.
    p.Route().Phase = RoutePhase::BellAnswerWait;
    p.Route().Status = 2;
    p.Route().PrepareDelay = 3;
    p.Route().TimerPrepare = 40;
    // The question must come before НЕТ, because an answer goes to the route that is asking.
    // Asking also clears the Yes left from above.
    ShowBellFailureForRoute(plant, 2);
    BellFailureNo(plant);
    p.Tick();
    EXPECT_EQ(p.Route().Phase, 0);
    EXPECT_EQ(p.Route().Timer, 0);
    EXPECT_EQ(p.Route().Status, 0);
    EXPECT_EQ(p.Route().PrepareDelay, 0);
    EXPECT_EQ(p.Route().TimerPrepare, 0);

    // The bells answered: the held pre-start time.
    p.cycle.BellCheckResult = true;
    p.Route().Phase = RoutePhase::BellCheck;
    // 50 less a tick of 100 goes below 0, where the first case hit 0 exactly. TimerSaved still
    // holds 1550, as neither answer cleared it.
    p.Route().Timer = 50;
    p.Tick();
    EXPECT_EQ(p.Route().Phase, RoutePhase::PreStartWait);
    EXPECT_EQ(p.Route().Timer, 1550);
}

// The aspiration fan runs and whole ticks use its run-up time up to exactly
// 0, as the long ticks of a demonstration speed do: the purge begins all the
// same, though the cycle steps no route whose countdown is 0.
TEST(RouteStep, AnAspirationRunUpEndingAtZeroStillBeginsThePurge)
{
    // Each tick divides the 4000 ms countdown evenly, into 20, 4 or 2 ticks.
    for (const qint32 tick : { 200, 1000, 2000 }) {
        StartPlant p;
        p.cycle.CycleTimeMs = tick;
        p.settings.blast.BlastSeconds = 3;
        p.Route().AspList.Count = 1;
        p.Route().AspList.Items = { Fan };
        p.Route().Phase = RoutePhase::AspirationStart;
        p.Route().IndList = -1;
        p.Route().Timer = 1;
        p.Tick();
        ASSERT_EQ(p.Route().IndList, 0) << tick;
        // The 3000 is BlastSeconds in ms, the part PurgeWait must receive; the 1000 lies before
        // it.
        ASSERT_EQ(p.Route().Timer, 1000 + 3000) << tick;
        p.St(Fan).RunState = 1;
        // Stops at 0 as the cycle would, so a route stuck in the start phase fails the checks
        // below.
        for (int k = 0; k < 100 && p.Route().Timer != 0 && p.Route().Phase == RoutePhase::AspirationStart; ++k)
            p.Tick();
        EXPECT_EQ(p.Route().Phase, RoutePhase::PurgeWait) << tick;
        EXPECT_EQ(p.Route().Timer, 3000) << tick;
    }
}

TEST(RouteStep, TransportStartTraceAndFailureLabel)
{
    StartPlant p;
    TempStation station;
    p.cycle.CycleTimeMs = 500;
    p.settings.Log_StartRoute = true;
    p.settings.WorkMode = false;
    p.Route().Phase = RoutePhase::TransportStart;
    p.Route().IndList = -1;
    p.Route().Timer = 5000;
    PlantContext plant = p.Context();
    // The trace goes under programFolder, so this context is kept for the whole test; Tick would
    // build one without the temporary folder.
    plant.programFolder = station.Path();
    RouteStartStep(plant, 2);
    EXPECT_EQ(p.Route().IndList, 0);
    EXPECT_EQ(p.Route().Timer, 3000 + 2000);
    EXPECT_EQ(p.routeCycle.Window.Text8, QStringLiteral("Нория 8"));
    // The elevator runs: the next tick counts down; once its run-up is over
    // the belt is started.
    p.St(Elevator).RunState = 1;
    // Ten ticks of 500 use up the 5000 ms, and the start moves on to list entry 1.
    for (int k = 0; k < 10; ++k)
        RouteStartStep(plant, 2);
    EXPECT_EQ(p.Route().IndList, 1);
    RouteStartStep(plant, 2);
    // The belt never runs: the start fails with the Cyrillic М. The cycle
    // steps a route only while its countdown runs.
    for (int k = 0; k < 10 && p.Route().Timer != 0; ++k)
        RouteStartStep(plant, 2);
    EXPECT_EQ(p.Route().Label, QStringLiteral("М3:ПУСК ПРИОСТ.").leftJustified(32));
    EXPECT_EQ(p.Route().Label.at(0), QChar(0x041C));
    EXPECT_EQ(p.Route().Timer, 0);
    // The equipment slot, 7, and not the place in the start order, which is 1.
    EXPECT_EQ(p.Route().AccidEquip, Belt);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА3  Конвейер 7 - ")));

    const QStringList lines = FromCp1251(station.ReadBytes(QStringLiteral("DATA/debug.txt"))).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("##################Нория 8##################"));
    EXPECT_TRUE(lines.contains(QStringLiteral("##################Конвейер 7##################")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2500  /  1000")));
}

// The end of the transport start switches the bell list off only in the
// multi-bell mode; with one bell and a bell list loaded the list is left alone.
TEST(RouteStep, EndOfTheTransportStartStopsOnlyMultiBells)
{
    for (const bool multiBell : { false, true }) {
        StartPlant p;
        p.settings.WorkMode = true;
        p.bells.MultiBell = multiBell;
        p.bells.BellFrameOff = QByteArray::fromHex("0b010004600001");
        // Both machines already read as on, so one tick walks the whole start order and ends the
        // phase.
        p.St(Belt).RunState = 3;
        p.St(Elevator).RunState = 3;
        p.Route().Status = 3;
        p.Route().Phase = RoutePhase::TransportStart;
        p.Route().IndList = -1;
        p.Route().Timer = 5000;
        p.Tick();
        ASSERT_EQ(p.Route().Status, 4) << multiBell;
        const std::vector<int> off { 11, 1, 0, 4, 0x60, 0, 1 };
        EXPECT_EQ(std::count(p.frames.begin(), p.frames.end(), off), multiBell ? 2 : 0) << multiBell;
    }
}

TEST(Preparation, RepairRefusalThenPreparedAndReady)
{
    StartPlant p;
    TempStation station;
    PlantContext plant = p.Context();
    plant.programFolder = station.Path();
    p.St(Belt).InRepair = 1;
    BeginPrepareRoute(plant, 2);
    EXPECT_EQ(p.mainWindow.FailureMsg.section(QLatin1Char('['), 0, 0),
        QStringLiteral("ЗАПУСК МАРШРУТА 3 НЕВОЗМОЖЕН! В РЕМОНТЕ УСТРОЙСТВО Конвейер 7"));
    // A refusal leaves no preparation under way, yet the list file has been written.
    EXPECT_EQ(p.Route().PrepareDelay, 0);
    EXPECT_TRUE(station.Exists(QStringLiteral("DATA/PrepareList.txt")));
    p.St(Belt).InRepair = 0;

    // A gate to open and a stale countdown from an earlier preparation.
    p.AddItem(9, ElementMode::Gate, PictureKind::Gate).Name = QStringLiteral("Задвижка 9");
    p.tables.Equip[9].LocalControl = 0;
    p.tables.Equip[9].GateSystem = 1;
    // Row 0 is gate system 1: cell 0 holds the number of gates and their slots follow.
    p.tables.GateGroupTable[0][0] = 1;
    p.tables.GateGroupTable[0][1] = 9;
    p.Route().Equipment.Count = 3;
    p.Route().Equipment.Items = { 9, Belt, Elevator };
    p.Route().TimerPrepare = 90000;
    p.routeCycle.RemoteRouteFlag = -1;
    BeginPrepareRoute(plant, 2);
    EXPECT_EQ(p.Route().Flaps.Count, 1);
    // Slot 9 plus 1024 gives 1033; the list file shows the same entry as the name with _1.
    EXPECT_EQ(p.Route().Flaps.Items[0], 9 + 1024);
    EXPECT_EQ(p.Route().TimerPrepare, 0);
    EXPECT_EQ(p.Route().PrepareDelay, 3);
    EXPECT_EQ(station.ReadText(QStringLiteral("DATA/PrepareList.txt")), QStringLiteral("Задвижка 9_1\r\n"));
    // A second preparation lists the gate again.
    BeginPrepareRoute(plant, 2);
    EXPECT_EQ(p.Route().Flaps.Count, 1);

    // BeginPrepareRoute takes the index from 0, but this call and RoutePrepared take the number
    // from 1: 2 there and 3 here both reach Routes[2]. Mixing them up would touch a neighbouring
    // route.
    PrepareRouteStep(plant, 3);
    EXPECT_EQ(p.Route().Label, QStringLiteral("М3:ПОДГ.").leftJustified(32));
    EXPECT_EQ(p.Route().Label.at(0), QChar(0x041C));
    EXPECT_EQ(p.Route().PhasePrepare, 0);
    RoutePrepared(plant, 3);
    EXPECT_EQ(p.Route().Label, QStringLiteral("M3:ГОТОВ").leftJustified(32));
    EXPECT_EQ(p.Route().Label.at(0), QLatin1Char('M'));
    EXPECT_EQ(p.Route().Status, 2);
    EXPECT_EQ(p.Route().PrepareDelay, 0);
    EXPECT_EQ(p.mainWindow.RouteLabel(3).ToolTipText, QStringLiteral("МАРШРУТ ПОДГОТОВЛЕН К ПУСКУ!"));
}

}  // namespace
}  // namespace granary::test
