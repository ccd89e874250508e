// Watching running routes: a failed item stops what feeds it and is reported
// once, the aspiration network's silos and sluices, and which routes the
// supervision watches.
#include "alarms/alarm_bells.h"
#include "exchange/xml_tables.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_failure_monitor.h"
#include "routes/sequencing/route_start.h"
#include "routes/sequencing/route_step.h"
#include "routes/sequencing/route_supervision.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr qint16 Pos1 = 1024;
// Flow: conveyor 1 -> elevator 2 -> conveyor 3 -> end bunker 4.
constexpr int Belt1 = 1;
constexpr int Elevator = 2;
constexpr int Belt3 = 3;
constexpr int EndBunker = 4;

struct WatchPlant : PlantFixture
{
    WatchPlant()
    {
        AddRoutes(3);
        settings.ArchivePath = station.FilePath(QStringLiteral("ARJ"));
        settings.LogPath = station.FilePath(QStringLiteral("LOG"));
        settings.StopStepDelay = 1000;
        settings.BellPresent = true;
        Machine(Belt1, QStringLiteral("Конвейер 1"));
        Machine(Elevator, QStringLiteral("Нория 2"));
        Machine(Belt3, QStringLiteral("Конвейер 3"));
        AddItem(EndBunker, ElementMode::Machine, PictureKind::Bunker).PointRole = 2;
        Chain({ Belt1, Elevator, Belt3, EndBunker });
        SetRoute({ Belt1, Elevator, Belt3, EndBunker });
        Route().Status = 4;
        Route().Phase = RoutePhase::Working;
    }
    EquipRecord& Machine(int i, const QString& name)
    {
        EquipRecord& eq = AddItem(i, ElementMode::Machine, PictureKind::Conveyor);
        eq.Name = name.leftJustified(32);
        eq.Chan[0].Controller = 1;
        eq.ChanMask = 1;
        St(i).RunState = 3;
        return eq;
    }
    RouteRecord& Route(int r = 0) { return tables.Routes[size_t(r)]; }
    EquipRecord& Eq(int i) { return tables.Equip[size_t(i)]; }
    EquipStateRecord& St(int i) { return tables.EquipState[size_t(i)]; }
    quint32 Mask(int i) { return routeCycle.Failures.Mask(i); }
    // Each item feeds the next one, as a project's links run: with the flow.
    void Chain(std::initializer_list<int> items)
    {
        for (auto it = items.begin(); it + 1 != items.end(); ++it) {
            Eq(*it).NextLinks.fill(0);
            Eq(*it).NextLinks[0] = qint16(*(it + 1));
        }
    }
    // The equipment list in flow order and the start order against it.
    void SetRoute(std::initializer_list<qint16> items, int r = 0)
    {
        RouteRecord& route = Route(r);
        route.Equipment.Count = qint16(items.size());
        route.StartOrder.Count = qint16(items.size());
        std::copy(items.begin(), items.end(), route.Equipment.Items.begin());
        std::copy(items.begin(), items.end(), route.StartOrder.Items.rbegin() + (128 - int(items.size())));
    }
    void Fail(int i)
    {
        St(i).RunState = 0;
        St(i).FailText = QStringLiteral("ВЫКЛЮЧ.");
    }
    TempStation station;
};

TEST(FailureMonitor, ItemsInStateKeepTheRouteWorking)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    p.Route().Status = 5;
    p.Route().Acc = 3;
    p.Route().AccidEquip = Belt3;
    MonitorRouteFailures(plant, 0);
    EXPECT_EQ(p.Route().Status, 4);
    EXPECT_EQ(p.Route().Acc, 0);
    EXPECT_EQ(p.Route().AccidEquip, 0);
    EXPECT_TRUE(p.mainWindow.FailureMsg.isEmpty());
    EXPECT_TRUE(p.journal.RecentAlarms.isEmpty());
}

TEST(FailureMonitor, FailedMachineStopsWhatFeedsItAndIsReportedOnce)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    // Also feeding the failed elevator: a machine kept running on failure
    // and a flap set to its position; neither is touched.
    p.AddItem(6, ElementMode::Flap1, PictureKind::Flap);
    p.St(6).RunState = 1;
    p.Machine(7, QStringLiteral("Шнек 7")).NoSwitchOff = 1;
    p.Chain({ Belt1, 7, 6, Elevator });
    p.SetRoute({ Belt1, 7, qint16(Pos1 + 6), Elevator, Belt3, EndBunker });
    p.Fail(Elevator);

    MonitorRouteFailures(plant, 0);
    const QString text = QStringLiteral("АВАРИЯ В МАРШРУТЕ1  Нория 2-ВЫКЛЮЧ.");
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(text)) << p.mainWindow.FailureMsg.toStdString();
    ASSERT_EQ(p.journal.RecentAlarms.size(), 1);
    EXPECT_TRUE(p.journal.RecentAlarms.front().endsWith(text));
    EXPECT_TRUE(p.bellSignals.Bell1Alarm);
    EXPECT_EQ(p.St(Belt1).RunState, 0);
    EXPECT_EQ(p.St(7).RunState, 3);
    EXPECT_EQ(p.St(Belt3).RunState, 3);  // downstream of the failure
    const quint32 bit = FailStopBit(plant, 0);
    EXPECT_NE(bit, 0u);
    EXPECT_EQ(p.Mask(Elevator), bit);
    EXPECT_EQ(p.Mask(Belt1), bit);
    EXPECT_EQ(p.Mask(7), 0u);
    EXPECT_EQ(p.Mask(6), 0u);
    const RouteRecord& r = p.Route();
    EXPECT_EQ(r.Status, 5);
    EXPECT_EQ(r.Acc, 4);
    EXPECT_EQ(r.AccidEquip, Elevator);
    EXPECT_EQ(r.Phase, RoutePhase::ShowFailed);
    EXPECT_EQ(r.Timer, 1000);
    EXPECT_EQ(r.FlagPanel, 0);
    EXPECT_EQ(p.mainWindow.RouteLabel(1).BackColor, VbRgb(255, 0, 0));
    EXPECT_EQ(p.mainWindow.RouteLabel(1).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));

    // The next ticks see only what the monitor handled: no second report.
    p.mainWindow.FailureMsg.clear();
    p.bellSignals.Bell1Alarm = false;
    MonitorRouteFailures(plant, 0);
    EXPECT_EQ(FindNextStopEquip(plant, 0, 1), -2);
    EXPECT_TRUE(p.mainWindow.FailureMsg.isEmpty());
    EXPECT_FALSE(p.bellSignals.Bell1Alarm);
    EXPECT_EQ(p.journal.RecentAlarms.size(), 1);
    EXPECT_EQ(p.Route().Status, 5);

    // Back in state: working again, and the elevator's next failure is new.
    p.St(Elevator).RunState = 3;
    p.St(Belt1).RunState = 3;
    MonitorRouteFailures(plant, 0);
    EXPECT_EQ(p.Route().Status, 4);
    EXPECT_EQ(p.Route().Acc, 0);
    EXPECT_EQ(p.Mask(Elevator), 0u);
    p.Fail(Elevator);
    MonitorRouteFailures(plant, 0);
    EXPECT_EQ(p.journal.RecentAlarms.size(), 2);
}

// A flap at the head of the route leaves its position: nothing feeds it, so
// nothing is switched off, and it is shown and rung for once, not every tick.
TEST(FailureMonitor, FailureWithNothingToStopIsShownOnce)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    p.AddItem(9, ElementMode::Flap1, PictureKind::Flap).Name = QStringLiteral("Клапан 9").leftJustified(32);
    p.Chain({ 9, Belt1, Elevator, Belt3, EndBunker });
    p.SetRoute({ qint16(Pos1 + 9), Belt1, Elevator, Belt3, EndBunker });
    p.St(9).RunState = 1;
    MonitorRouteFailures(plant, 0);
    ASSERT_TRUE(p.mainWindow.FailureMsg.isEmpty());

    p.St(9).RunState = 2;
    MonitorRouteFailures(plant, 0);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(QStringLiteral("АВАРИЯ В МАРШРУТЕ1  Клапан 9-")))
        << p.mainWindow.FailureMsg.toStdString();
    EXPECT_TRUE(p.bellSignals.Bell1Alarm);
    for (int tick = 0; tick < 3; ++tick) {
        p.mainWindow.FailureMsg.clear();
        p.bellSignals.Bell1Alarm = false;
        MonitorRouteFailures(plant, 0);
        EXPECT_TRUE(p.mainWindow.FailureMsg.isEmpty()) << tick;
        EXPECT_FALSE(p.bellSignals.Bell1Alarm) << tick;
    }
    EXPECT_EQ(p.St(Belt1).RunState, 3);

    // Back in position: the route works again.
    p.St(9).RunState = 1;
    MonitorRouteFailures(plant, 0);
    EXPECT_EQ(p.Route().Acc, 0);
    EXPECT_EQ(p.Route().Status, 4);
}

// The last item the failure stop reaches decides whether the monitor reports:
// an item it switched off with the failure mark leaves the report to the scan;
// a gate or a silo-selection element with a tripper car is reported.
TEST(FailureMonitor, LastStoppedItemAndTheReport)
{
    struct Case
    {
        const char* name;
        bool workMode;
        qint16 lastMode;
        quint8 lastKind;
        qint16 tripper;
        bool reported;
    };
    const Case cases[] = {
        { "gate", false, ElementMode::Gate, PictureKind::Gate, 0, true },
        { "tripper element", false, ElementMode::SiloSelection, PictureKind::SiloSelection, 1, true },
        { "machine, demonstration", false, ElementMode::Machine, PictureKind::Conveyor, 0, true },
        { "machine switched off by the monitor", true, ElementMode::Machine, PictureKind::Conveyor, 0, false },
    };
    for (const Case& c : cases) {
        WatchPlant p;
        PlantContext plant = p.Context();
        p.settings.WorkMode = c.workMode;
        EquipRecord& last = p.AddItem(5, c.lastMode, c.lastKind);
        last.Param600 = c.tripper;
        if (c.lastMode == ElementMode::Machine) {
            last.Chan[0].Controller = 1;
            last.ChanMask = 1;
            p.St(5).RunState = 3;
        }
        p.Chain({ Belt1, 5, Elevator });
        p.SetRoute({ Belt1, 5, Elevator, Belt3, EndBunker });
        p.Fail(Elevator);
        MonitorRouteFailures(plant, 0);
        EXPECT_EQ(p.Route().Status, 5) << c.name;
        EXPECT_EQ(p.Route().AccidEquip, Elevator) << c.name;
        EXPECT_EQ(p.Route().Phase == RoutePhase::ShowFailed, c.reported) << c.name;
        EXPECT_EQ(p.journal.RecentAlarms.size(), c.reported ? 1 : 0) << c.name;
    }
}

TEST(FailureMonitor, RouteInStepElevenEndsFreeWithoutReport)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    p.Route().Phase = RoutePhase::NoAction;
    p.Fail(Elevator);
    MonitorRouteFailures(plant, 0);
    EXPECT_EQ(p.Route().Status, 0);
    EXPECT_EQ(p.Route().Phase, RoutePhase::NoAction);
    EXPECT_TRUE(p.journal.RecentAlarms.isEmpty());
    EXPECT_EQ(p.St(Belt1).RunState, 0);
}

// A failure upstream of the one handled sends the route back to its
// transport start when the station is set to resume.
TEST(FailureMonitor, UpstreamFailureResumesTheTransportStart)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    p.routeCycle.ResumeAfterFailure = 1;
    p.Eq(Elevator).NoSwitchOff = 1;
    p.Fail(Belt3);
    MonitorRouteFailures(plant, 0);
    ASSERT_EQ(p.Route().Acc, 3);
    EXPECT_EQ(p.St(Elevator).RunState, 3);

    p.Fail(Elevator);
    MonitorRouteFailures(plant, 0);
    const RouteRecord& r = p.Route();
    EXPECT_EQ(r.Phase, RoutePhase::TransportStart);
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.Timer, 5000);
    EXPECT_EQ(r.Acc, 0);
    EXPECT_EQ(r.IndList, 0);
}

TEST(FailureMonitor, ForeignGateOfTheGateSystemIsReportedOncePerGate)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    p.AddItem(8, ElementMode::Gate, PictureKind::Gate);
    p.AddItem(9, ElementMode::Gate, PictureKind::Gate);
    p.tables.GateGroupTable.at(0) = { 2, 8, 9 };
    p.Route().GateGroup = 1;
    p.Route().GateGroupPos = 8;
    p.St(9).RunState = 1;
    MonitorRouteFailures(plant, 0);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(QStringLiteral("НЕ ЗАКРЫТА ВЕРХНЯЯ ЗАДВИЖКА,НЕ ВХОДЯЩАЯ В МАРШРУТ!")));
    EXPECT_EQ(p.Route().PrepIndex, 9);
    p.mainWindow.FailureMsg.clear();
    MonitorRouteFailures(plant, 0);
    EXPECT_TRUE(p.mainWindow.FailureMsg.isEmpty());
    EXPECT_EQ(p.Route().Status, 4);
}

// NotBell.xml with entries: only a listed item whose stop text differs from
// its listed one rings the bell of a new failure.
TEST(FailureMonitor, NotBellTableChoosesWhichFailureRings)
{
    struct Case
    {
        const char* name;
        bool table;
        bool listed;
        const char* listedText;
        bool bell;
    };
    const Case cases[] = {
        { "no table", false, false, "", true },
        { "not listed", true, false, "", false },
        { "listed, same text", true, true, "ВЫКЛЮЧ.", false },
        { "listed, other text", true, true, "ОСТАНОВ", true },
    };
    for (const Case& c : cases) {
        WatchPlant p;
        PlantContext plant = p.Context();
        NotBellTable notBell;
        notBell.NotBellLoaded = true;
        notBell.DeviceStopCommands.insert(30, QStringLiteral("X"));
        if (c.listed)
            notBell.DeviceStopCommands.insert(Elevator, QString::fromUtf8(c.listedText));
        if (c.table)
            p.routeCycle.Failures.NotBell = &notBell;
        p.Fail(Elevator);
        MonitorRouteFailures(plant, 0);
        // The full report rings for the item itself, whose bell is not armed.
        EXPECT_EQ(p.bellSignals.Bell1Alarm, c.bell) << c.name;
        p.routeCycle.Failures.NotBell = nullptr;
    }
}

struct AspirationPlant : WatchPlant
{
    static constexpr int SiloA = 10;
    static constexpr int SluiceA = 11;
    static constexpr int SiloB = 13;
    static constexpr int SluiceB = 14;
    AspirationPlant()
    {
        Machine(SiloA, QStringLiteral("Силос 10"));
        Machine(SluiceA, QStringLiteral("Шлюз 11"));
        Machine(SiloB, QStringLiteral("Силос 13"));
        Machine(SluiceB, QStringLiteral("Шлюз 14"));
        Eq(SiloA).PrevLinks[0] = SluiceA;
        Eq(SiloB).PrevLinks[0] = SluiceB;
        Route().SourceSilos.Count = 2;
        Route().SourceSilos.Items[0] = SiloA;
        Route().SourceSilos.Items[1] = SiloB;
    }
};

TEST(AspirationMonitor, StoppedSluiceStopsItsOwnSiloOnce)
{
    AspirationPlant p;
    PlantContext plant = p.Context();
    MonitorAspiration(plant, 0);
    EXPECT_TRUE(p.journal.RecentAlarms.isEmpty());

    p.St(AspirationPlant::SluiceA).RunState = 0;
    MonitorAspiration(plant, 0);
    EXPECT_EQ(p.St(AspirationPlant::SiloA).RunState, 0);
    EXPECT_EQ(p.St(AspirationPlant::SiloB).RunState, 3);
    ASSERT_EQ(p.journal.RecentAlarms.size(), 1);
    EXPECT_TRUE(p.journal.RecentAlarms.front().endsWith(
        QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ1  ") + QStringLiteral("Шлюз 11").leftJustified(32)));
    EXPECT_EQ(p.Route().AccidAspEquip, AspirationPlant::SiloA);
    EXPECT_EQ(p.Route().Status, 4);

    // The silo going off is the monitor's own doing: nothing more to report.
    MonitorAspiration(plant, 0);
    MonitorAspiration(plant, 0);
    EXPECT_EQ(p.journal.RecentAlarms.size(), 1);
}

TEST(AspirationMonitor, FailingSluiceThatStaysFailingIsSwitchedOnce)
{
    AspirationPlant p;
    PlantContext plant = p.Context();
    // Without outputs the switch-off leaves the sluice's state as it reads.
    p.Eq(AspirationPlant::SluiceB).ChanMask = 0;
    p.St(AspirationPlant::SluiceB).RunState = 2;
    MonitorAspiration(plant, 0);
    MonitorAspiration(plant, 0);
    EXPECT_EQ(p.journal.RecentAlarms.size(), 1);
    EXPECT_EQ(p.St(AspirationPlant::SiloB).RunState, 0);
    EXPECT_EQ(p.St(AspirationPlant::SiloA).RunState, 3);
}

TEST(AspirationMonitor, SiloThatStopsTheRouteReleasesIt)
{
    AspirationPlant p;
    PlantContext plant = p.Context();
    p.Eq(AspirationPlant::SiloB).Flags = 1;
    for (int i : { Belt1, Elevator, Belt3, AspirationPlant::SiloA, AspirationPlant::SiloB }) {
        p.St(i).RouteMarks[0] = 1;
        p.St(i).OwnerRoute = 1;
    }
    p.St(AspirationPlant::SiloB).FailText = QStringLiteral("ПУСКАТ.");
    MonitorAspiration(plant, 0);
    p.St(AspirationPlant::SiloB).RunState = 0;
    MonitorAspiration(plant, 0);

    const RouteRecord& r = p.Route();
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Phase, RoutePhase::Idle);
    EXPECT_EQ(r.Timer, 0);
    EXPECT_EQ(r.AccidAspEquip, AspirationPlant::SiloB);
    EXPECT_EQ(r.AccidEquip, AspirationPlant::SiloB);
    for (int i : { Belt1, Elevator, Belt3, AspirationPlant::SiloA }) {
        EXPECT_EQ(p.St(i).RunState, 0) << i;
        EXPECT_EQ(p.St(i).OwnerRoute, 0) << i;
    }
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ1  Силос 13 - ПУСКАТ.")))
        << p.mainWindow.FailureMsg.toStdString();
    EXPECT_EQ(p.mainWindow.RouteLabel(1).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));
}

// Which routes the supervision watches: working or failed, not while their
// planned stop switches them off.
TEST(SuperviseRoutes, WatchesWorkingAndFailedRoutesOutsideTheirStop)
{
    struct Case
    {
        const char* name;
        qint16 status;
        qint16 phase;
        qint32 timer;
        qint16 nextPhase;
        bool watched;
    };
    const Case cases[] = {
        { "working", 4, RoutePhase::Working, 0, 0, true },
        { "failed", 5, RoutePhase::ShowFailed, 0, 0, true },
        { "prepared", 2, RoutePhase::Idle, 0, 0, false },
        { "start resumed", 3, RoutePhase::TransportStart, 5000, 0, false },
        { "transport stop", 4, RoutePhase::Working, 3000, 0, false },
        { "purge of the stop", 4, RoutePhase::PurgeWait, 111, RoutePhase::ReleaseSilos, false },
        { "release of the silos", 4, RoutePhase::ReleaseSilos, 1000, 0, false },
    };
    for (const Case& c : cases) {
        WatchPlant p;
        PlantContext plant = p.Context();
        RouteRecord& r = p.Route();
        r.Status = c.status;
        r.Phase = c.phase;
        r.Timer = c.timer;
        r.NextPhase = c.nextPhase;
        p.Fail(Elevator);
        SuperviseRoutes(plant);
        EXPECT_EQ(p.Mask(Elevator) != 0, c.watched) << c.name;
        EXPECT_EQ(p.mainWindow.FailureMsg.isEmpty(), !c.watched) << c.name;
    }
}

// A start past its aspiration (its purge before the transport, its
// transport start) has its silos and their sluices watched, not yet its
// machines, which come on one by one: a silo that stops, or one switched off
// with its sluice, holds the start where it stands. The aspiration start
// starts its silos again itself, and a held start is not watched.
TEST(SuperviseRoutes, AStartPastItsAspirationStandsWhenASiloStops)
{
    struct Case
    {
        const char* name;
        qint16 phase;
        qint16 nextPhase;
        qint32 timer;
        bool bySluice;
        bool held;
    };
    const Case cases[] = {
        { "purge, silo", RoutePhase::PurgeWait, RoutePhase::TransportStart, 4000, false, true },
        { "transport, silo", RoutePhase::TransportStart, 0, 4000, false, true },
        { "transport, sluice", RoutePhase::TransportStart, 0, 4000, true, true },
        { "aspiration start", RoutePhase::AspirationStart, 0, 4000, false, false },
        { "start held", RoutePhase::TransportStart, 0, 0, false, false },
    };
    for (const Case& c : cases) {
        AspirationPlant p;
        PlantContext plant = p.Context();
        RouteRecord& r = p.Route();
        r.Status = 3;
        r.Phase = c.phase;
        r.NextPhase = c.nextPhase;
        r.Timer = c.timer;
        // The transport has not started its first machine yet.
        p.St(Belt1).RunState = 0;
        SuperviseRoutes(plant);
        p.St(c.bySluice ? AspirationPlant::SluiceA : AspirationPlant::SiloA).RunState = 0;
        SuperviseRoutes(plant);
        EXPECT_EQ(p.Mask(Belt1), 0u) << c.name;
        EXPECT_EQ(r.Timer == 0, c.held || c.timer == 0) << c.name;
        EXPECT_EQ(r.Label.trimmed() == QStringLiteral("М1:ПУСК ПРИОСТ."), c.held) << c.name;
        EXPECT_EQ(p.journal.RecentAlarms.size(), c.held ? 1 : 0) << c.name;
        EXPECT_EQ(r.Status, 3) << c.name;
    }
}

// The aspiration start ends with every silo running; one that stops before
// the supervision's next look is still a silo that stopped, not one that
// never ran.
TEST(SuperviseRoutes, ASiloStoppedAsThePurgeBeginsHoldsTheStart)
{
    AspirationPlant p;
    PlantContext plant = p.Context();
    RouteRecord& r = p.Route();
    r.Status = 3;
    r.Phase = RoutePhase::AspirationStart;
    r.Timer = 1;
    r.IndList = -1;
    r.AspList.Count = 2;
    r.AspList.Items[0] = AspirationPlant::SiloB;
    r.AspList.Items[1] = AspirationPlant::SiloA;
    p.St(Belt1).RunState = 0;
    SuperviseRoutes(plant);
    ASSERT_TRUE(RouteStartStep(plant, 0));
    ASSERT_EQ(r.Phase, RoutePhase::PurgeWait);
    ASSERT_NE(r.Timer, 0);

    p.St(AspirationPlant::SiloA).RunState = 0;
    SuperviseRoutes(plant);
    EXPECT_EQ(r.Timer, 0);
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("М1:ПУСК ПРИОСТ."));
    ASSERT_EQ(p.journal.RecentAlarms.size(), 1);
    EXPECT_TRUE(p.journal.RecentAlarms.front().endsWith(QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ1  Силос 10")))
        << p.journal.RecentAlarms.front().toStdString();
}

TEST(SuperviseRoutes, EndOfAPreparationSkipsTheWatchOfThatTick)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    for (int route : { 1, 2 }) {
        p.Route(route).PrepareDelay = 5;
        p.Route(route).PhasePrepare = 0;
    }
    p.Fail(Elevator);
    SuperviseRoutes(plant);
    EXPECT_EQ(p.Route(1).PrepareDelay, 0);
    EXPECT_EQ(p.Route(2).PrepareDelay, 5);
    EXPECT_EQ(p.Mask(Elevator), 0u);
    SuperviseRoutes(plant);
    EXPECT_EQ(p.Route(2).PrepareDelay, 0);
    EXPECT_EQ(p.Mask(Elevator), 0u);
    SuperviseRoutes(plant);
    EXPECT_NE(p.Mask(Elevator), 0u);
}

TEST(RecolorRoute, MachinesTakeStateSixExceptTheRouteBunkers)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    p.AddItem(5, ElementMode::Machine, PictureKind::Bunker);
    p.AddItem(6, ElementMode::Gate, PictureKind::Gate);
    p.SetRoute({ Belt1, 5, 6, Elevator, EndBunker });
    for (int i : { Belt1, 5, 6, Elevator, EndBunker })
        p.St(i).ShownState = 3;
    RecolorRoute(plant, 0);
    EXPECT_EQ(p.St(Belt1).ShownState, 6);
    EXPECT_EQ(p.St(5).ShownState, 6);
    EXPECT_EQ(p.St(Elevator).ShownState, 6);
    EXPECT_EQ(p.St(EndBunker).ShownState, 3);
    EXPECT_EQ(p.St(6).ShownState, 3);
}

// The transport start that fails hands the route to the monitor: what feeds
// the machine that did not come on is switched off.
TEST(FailureMonitor, TransportStartFailureRunsTheMonitor)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    RouteRecord& r = p.Route();
    r.Status = 3;
    r.Phase = RoutePhase::TransportStart;
    r.IndList = 2;  // the elevator, started last
    r.Timer = 1;
    p.cycle.CycleTimeMs = 100;
    p.Fail(Elevator);
    RouteStartStep(plant, 0);
    EXPECT_TRUE(p.Mask(Elevator) != 0);
    EXPECT_EQ(p.St(Belt1).RunState, 0);
    EXPECT_EQ(r.Timer, 0);
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("М1:ПУСК ПРИОСТ."));
}

// A checked bunker's failure marks go with the next start of a route through
// it; other items keep theirs until they run again.
TEST(FailureMonitor, StartClearsTheMarksOfACheckedBunker)
{
    WatchPlant p;
    PlantContext plant = p.Context();
    p.Eq(EndBunker).Flags = 0x4000;
    p.routeCycle.Failures.Mask(EndBunker) = 0x5;
    p.routeCycle.Failures.Mask(Belt1) = 0x5;
    p.Route().Status = 2;
    StartRouteWithSignal(plant, 0);
    EXPECT_EQ(p.Mask(EndBunker), 0u);
    EXPECT_EQ(p.Mask(Belt1), 0x5u);
}

}  // namespace
}  // namespace granary::test
