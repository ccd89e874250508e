// "РЕМОНТ" on a machine or fan that a route starts or works over, on the
// demonstration main window. A machine taken into repair is switched off and
// no longer read: a working route fails at it as at a machine that stops
// (route 4's "Нория 2", route 3's "Конвейер 2", route 2's source "Конвейер
// 1"): one line "АВАРИЯ В МАРШРУТЕn  <machine>-РЕМОНТ" in the daily log and
// on the failure line, one failure record in the route archive, the failure
// bell, the status label red, what feeds the machine stopped and the silo
// gate closed; the machine's stop is written once. A start that meets one,
// taken into repair in its warning, stands at it and comes to no work; "ПУСК"
// with the aspiration fan in repair is refused as with a machine in repair.
// A failed route's start given again, stopped by plan with a machine taken
// into repair, lets its bells go with the stop. What stays: a machine no
// route runs taken into repair leaves a starting route to come to work;
// route 2 works on beside route 4 failed at its gallery taken into repair.
// At 1x and 10x.
#include "model/main_window_display.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route4_start_timing.h"
#include "util/vb_color.h"

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

// "Вентилятор АС", the aspiration fan every route starts.
constexpr int AspirationFan = Fan;

class RepairUnderRoute : public test::Route4StartTiming
{
protected:
    // "РЕМОНТ" from the item's menu (the reverse menu of the gallery).
    void TakeIntoRepair(int i)
    {
        if (Eq(i).Reverse != 0)
            ChooseMenuItem(i, "mnuRevRepair");
        else
            ChooseMenuItem(i, "mnuEquip1", 5);
    }
    bool Red(int n) const { return plant->mainWindow.RouteLabel(n).BackColor == VbRgb(255, 0, 0); }
    // The machines route n lists before machine i in the flow that run:
    // what feeds it.
    std::set<int> Feeders(int n, int i) const
    {
        std::set<int> feeders;
        const RouteListRecord& list = station->tables.Routes[size_t(n - 1)].Equipment;
        for (int k = 0; k < list.ItemCount(); ++k) {
            const int e = station->tables.CodeIndex(list.Items[size_t(k)]);
            if (e == i)
                return feeders;
            if (ModeTraits(Eq(e).Mode).switchedMachine && Runs(e))
                feeders.insert(e);
        }
        return {};
    }
    bool ListsGate(int n) const { return RouteItems(n).count(Route4Gate) != 0; }
    QString RouteFailure(int n, int i) const
    {
        return QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(n) + QStringLiteral("  ") + Name(i)
            + QLatin1Char('-');
    }
    // Route n failed at machine i taken into repair, told once since the
    // daily log held `logged` characters and the route archive `archived`
    // lines: what fed it stands, its silo gate is shut.
    void ExpectFailedAtRepair(int n, int i, const std::set<int>& feeders, qsizetype logged, qsizetype archived)
    {
        for (int k = 0; k < 20 * TicksPerSecond && Route(n).Status != 5; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 5) << qPrintable(Route(n).Label) << qPrintable(Failure());
        EXPECT_TRUE(Red(n));
        EXPECT_EQ(plant->mainWindow.RouteLabel(n).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));
        EXPECT_EQ(Route(n).AccidEquip, i);
        EXPECT_TRUE(IndicatorRed()) << "no failure bell";
        RunSeconds(30);
        EXPECT_EQ(Route(n).Status, 5);
        EXPECT_TRUE(Failure().startsWith(RouteFailure(n, i) + QStringLiteral("РЕМОНТ"))) << qPrintable(Failure());
        const QStringList lines = FailureLines(n, logged);
        ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
        EXPECT_TRUE(lines.front().contains(RouteFailure(n, i))) << qPrintable(lines.front());
        const QString mark = QStringLiteral("АВАРИЯ( М%1):").arg(n);
        const QStringList archive = ArchiveLines().mid(archived).filter(mark);
        ASSERT_EQ(archive.size(), 1) << qPrintable(ArchiveLines().mid(archived).join('\n'));
        EXPECT_TRUE(archive.front().contains(Name(i))) << qPrintable(archive.front());
        for (const int f : feeders)
            EXPECT_FALSE(Runs(f)) << qPrintable(Name(f));
        EXPECT_FALSE(Runs(i));
        EXPECT_EQ(CountLines(i, "выключено", logged), 1) << qPrintable(LogSince(logged));
        if (ListsGate(n)) {
            EXPECT_EQ(Run(Route4Gate), 0) << "silo 6 discharges onto the stopped route";
        }
        EXPECT_FALSE(BellsRing()) << "the failure bell outlasts its time";
    }
};

struct WorkingCase
{
    const char* name;
    int route;
    int machine;
    int speed;
};

std::ostream& operator<<(std::ostream& out, const WorkingCase& c)
{
    return out << c.name << " at " << c.speed << "x";
}

class AMachineOfAWorkingRoute : public RepairUnderRoute, public ::testing::WithParamInterface<WorkingCase>
{
};

TEST_P(AMachineOfAWorkingRoute, TakenIntoRepairFailsTheRouteAsAMachineThatStops)
{
    const WorkingCase& c = GetParam();
    if (c.route == 2) {
        Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        if (c.speed != 1)
            ChooseSpeed(c.speed);
    } else {
        WorkFromWorkplace(c.route, c.speed);
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Runs(c.machine));
    // Route 2's source conveyor is fed by the intake pit alone.
    const std::set<int> feeders = Feeders(c.route, c.machine);
    ASSERT_EQ(feeders.empty(), c.route == 2);
    if (ListsGate(c.route)) {
        ASSERT_EQ(Run(Route4Gate), 1);
    }
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();

    TakeIntoRepair(c.machine);
    ASSERT_FALSE(HasFatalFailure());
    ExpectFailedAtRepair(c.route, c.machine, feeders, logged, archived);
}

INSTANTIATE_TEST_SUITE_P(RepairUnderRoute, AMachineOfAWorkingRoute,
    ::testing::Values(WorkingCase { "Route4Elevator2", 4, Elevator2, 1 },
        WorkingCase { "Route4Elevator2", 4, Elevator2, 10 }, WorkingCase { "Route3Conveyor2", 3, Conveyor2, 1 },
        WorkingCase { "Route3Conveyor2", 3, Conveyor2, 10 }, WorkingCase { "Route2Conveyor1", 2, Conveyor1, 1 },
        WorkingCase { "Route2Conveyor1", 2, Conveyor1, 10 }),
    [](const ::testing::TestParamInfo<WorkingCase>& info) {
        return std::string(info.param.name) + "Speed" + std::to_string(info.param.speed);
    });

class RepairAtSpeed : public RepairUnderRoute, public ::testing::WithParamInterface<int>
{
};

// "Нория 2" taken into repair while route 4's start warns: the start stands
// at the elevator, nothing that would feed it comes on, silo 6's gate stays
// shut, and the route never shows itself working.
TEST_P(RepairAtSpeed, AMachineTakenIntoRepairInTheWarningStopsTheStartAtIt)
{
    StartFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(4).Status, 3);
    ASSERT_TRUE(BellsRing()) << "no warning";
    const std::set<int> feeders { Conveyor3, Elevator1, Conveyor2 };
    const qsizetype logged = DailyLog().size();
    TakeIntoRepair(Elevator2);
    ASSERT_FALSE(HasFatalFailure());

    const QString text = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА4  ") + Name(Elevator2);
    bool fed = false;
    bool worked = false;
    bool gateMoved = false;
    for (int k = 0; k < 180 * TicksPerSecond && !Failure().startsWith(text); ++k) {
        Tick();
        for (const int f : feeders)
            fed = fed || Runs(f);
        worked = worked || Route(4).Status == 4;
        gateMoved = gateMoved || Run(Route4Gate) != 0;
    }
    ASSERT_TRUE(Failure().startsWith(text)) << qPrintable(Failure()) << "\n" << qPrintable(LogSince(logged));
    RunSeconds(30);
    for (const int f : feeders)
        fed = fed || Runs(f);
    EXPECT_FALSE(fed) << "the elevator in repair is fed";
    EXPECT_FALSE(worked || Route(4).Status == 4);
    EXPECT_FALSE(gateMoved || Run(Route4Gate) != 0);
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ 4"))) << qPrintable(LogSince(logged));
    EXPECT_EQ(FailureLines(4, logged).size(), 1) << qPrintable(LogSince(logged));
    EXPECT_EQ(CountLines(Elevator2, "включено", logged), 0);
    EXPECT_FALSE(BellsRing());
    EXPECT_NE(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("РАБОЧИЙ РЕЖИМ"));
}

// What stays: a machine no route runs ("Нория 3") taken into repair in
// route 4's warning changes nothing of the start, which comes to work.
TEST_P(RepairAtSpeed, AMachineNoRouteRunsTakenIntoRepairLeavesTheStartAlone)
{
    const int elevator3 = FindItem(QStringLiteral("Нория 3"));
    ASSERT_GT(elevator3, 0);
    StartFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    TakeIntoRepair(elevator3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(station->tables.EquipState[size_t(elevator3)].InRepair, 1);
    for (int k = 0; k < 3000 && Route(4).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Failure());
    RunSeconds(10);
    EXPECT_EQ(RunningMachines(4).size(), 6u);
    EXPECT_EQ(Run(Route4Gate), 1);
    EXPECT_TRUE(LogSince(logged).contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ 4")));
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("АВАРИЯ"))) << qPrintable(LogSince(logged));
    EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("РАБОЧИЙ РЕЖИМ"));
}

// "ПУСК" "ДА" with the aspiration fan in repair is refused as with a machine
// of the route in repair: the failure line names it, and nothing starts.
TEST_P(RepairAtSpeed, AStartIsRefusedWithTheFanOrAMachineInRepair)
{
    for (const int item : { AspirationFan, Elevator2 }) {
        SCOPED_TRACE(qPrintable(Name(item)));
        if (GetParam() != 1 && plant->settings.SpeedFactor != GetParam())
            ChooseSpeed(GetParam());
        ASSERT_FALSE(HasFatalFailure());
        if (Route(4).Status != 2)
            ReadyFromWorkplace(4);
        ASSERT_FALSE(HasFatalFailure());
        TakeIntoRepair(item);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(2);
        const qsizetype logged = DailyLog().size();
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        const QString refusal = QStringLiteral("ЗАПУСК МАРШРУТА 4 НЕВОЗМОЖЕН! В РЕМОНТЕ УСТРОЙСТВО ") + Name(item);
        EXPECT_TRUE(Failure().startsWith(refusal)) << qPrintable(Failure());
        bool started = false;
        for (int k = 0; k < 60 * TicksPerSecond; ++k) {
            Tick();
            started = started || Route(4).Status != 2 || !RunningMachines(4).empty() || BellsRing();
        }
        EXPECT_FALSE(started) << qPrintable(Route(4).Label) << qPrintable(LogSince(logged));
        EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ 4")));
        ChooseMenuItem(item, "mnuEquip1", 6);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(2);
    }
}

// Route 4 failed ("Конвейер 2" switched off), its start given again ("ПУСК"
// "НЕТ"), "Нория 2" taken into repair in the warning, then "СТОП" "ДА": the
// bells go with the start, and nothing starts.
TEST_P(RepairAtSpeed, AFailedRoutesStopWithAMachineInRepairEndsItsBells)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    FailByHand(4, Conveyor2);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(20);
    ASSERT_FALSE(BellsRing());
    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(BellsRing()) << "no warning";
    TakeIntoRepair(Elevator2);
    ASSERT_FALSE(HasFatalFailure());
    Tick();
    ASSERT_TRUE(StopAnsweredIfAsked());
    // The stop has ended the start: the bells go within a scan or two.
    int ringing = 0;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        if (BellsRing())
            ringing = k + 1;
    }
    EXPECT_LE(ringing, 2) << "the bells rang " << ringing << " ticks after the stop";
    EXPECT_FALSE(Runs(Conveyor2));
}

// What stays: route 2 working, route 4 joined over it and working, route 4's
// gallery ("Конвейер 3 реверс.", route 4's alone) taken into repair: route 4
// fails at it with silo 6's gate shut, route 2 works on untouched.
TEST_P(RepairAtSpeed, ARouteWorkingBesideWorksOn)
{
    Route4ReadyOverRoute2(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    for (int k = 0; k < 3000 && Route(4).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Failure());
    RunSeconds(5);
    const WorkingRouteView route2 = LookAtWorkingRoute(2);
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    TakeIntoRepair(Conveyor3);
    ASSERT_FALSE(HasFatalFailure());
    ExpectFailedAtRepair(4, Conveyor3, {}, logged, archived);
    EXPECT_TRUE(FailureLines(2, logged).isEmpty()) << qPrintable(LogSince(logged));
    ExpectWorkingRouteUntouched(route2, false);
}

INSTANTIATE_TEST_SUITE_P(RepairUnderRoute, RepairAtSpeed, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
