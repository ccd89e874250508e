// What the operator's stops leave of a route that is being prepared, on the
// demonstration main window: the immediate stop during a preparation (begun
// by a workplace, or by "ПОДГ." after a rebuild) ends it, so that nothing of
// the route moves after the "ДА", and switches off what the route runs that
// no route holds; "ОТМЕНА" of a prepared route leaves what runs on for no
// route released, for "ПРИОСТ." to switch off. Another route working over the
// same machines keeps its machines, status, label, flaps, daily log and route
// archive throughout.
#include "mimic/display_record.h"
#include "model/main_window_display.h"
#include "ui/main/demo_route_runs.h"
#include "ui/main/general_window.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/operator/send_question_ui.h"

#include <map>
#include <ostream>
#include <vector>

namespace granary {
namespace {

using namespace test::demo;

class StopDuringPreparation : public test::DemoRouteRunTest
{
protected:
    // The join question that a route composed over a working route asks,
    // answered "ДА", the window awaited closed.
    void AnswerJoinYes()
    {
        // The window of an earlier question may still wait for its deletion.
        frmSend* question = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (question = bar->SendWindow()) != nullptr && question->isVisible(); }, test::EventWaitMs))
            << qPrintable(Failure());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
        ASSERT_TRUE(question->Label1()->text().contains(QStringLiteral("Производить присоединение маршрута?")))
            << qPrintable(question->Label1()->text());
        QTest::mouseClick(question->cmdYES(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !bar->SendWindow() || !bar->SendWindow()->isVisible(); }, test::EventWaitMs));
    }
    // ВЫБОР and the two points picked over a working route, the join
    // answered "ДА", the end silo's number typed.
    void ComposeJoined(int n, int start, int end, const QString& endSilo)
    {
        Press("tbr1Select");
        Pick(start);
        Pick(end);
        AnswerJoinYes();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(n).Selected, 1) << qPrintable(Failure());
        TypeSiloNumber(end, endSilo);
    }

    // Route n's preparation list and how each of its items stands and shows.
    std::vector<std::pair<qint16, QString>> PreparedItems(int n) const
    {
        std::vector<std::pair<qint16, QString>> items;
        const RouteListRecord& flaps = station->tables.Routes[size_t(n - 1)].Flaps;
        for (int k = 0; k < flaps.ItemCount(); ++k) {
            const int i = station->tables.CodeIndex(flaps.Items[size_t(k)]);
            items.emplace_back(station->tables.EquipState[size_t(i)].RunState, plant->mimic.Element(i)->StatePicture);
        }
        return items;
    }
    // After the immediate stop of route n during its preparation: the
    // station run for longer than any preparation takes, its warning bell
    // included. Nothing of the preparation list moves, the route stays
    // stopped and is never reported ready or failed.
    void ExpectThePreparationEnded(int n)
    {
        const QString stopped = QStringLiteral("M%1:СТОП").arg(n);
        EXPECT_EQ(Route(n).Label.trimmed(), stopped);
        ASSERT_GT(Route(n).Flaps.ItemCount(), 0);
        const auto before = PreparedItems(n);
        const qsizetype logged = DailyLog().size();
        bool moved = false;
        for (int k = 0; k < 600; ++k) {
            Tick();
            moved = moved || PreparedItems(n) != before;
        }
        EXPECT_FALSE(moved);
        EXPECT_EQ(Route(n).Label.trimmed(), stopped);
        EXPECT_NE(Route(n).Status, 2);
        EXPECT_EQ(Route(n).PrepareDelay, 0);
        const QString log = DailyLog().mid(logged);
        EXPECT_FALSE(log.contains(QStringLiteral("ПОЗИЦИЯ УСТАНОВЛЕНА"))) << qPrintable(log);
        EXPECT_FALSE(log.contains(QStringLiteral("ПОДГОТОВКЕ"))) << qPrintable(log);
    }
    // The new records of today's route archive since `archived`: the one
    // immediate stop.
    void ExpectOneImmediateStopRecord(qsizetype archived)
    {
        const QStringList records = ArchiveLines().mid(archived);
        ASSERT_EQ(records.size(), 1) << qPrintable(records.join(QLatin1Char('\n')));
        EXPECT_TRUE(records.front().startsWith(QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ)"))) << qPrintable(records.front());
    }
};

// Workplace 1 pressed composes route 1 (its one variant) and begins its
// preparation, and its immediate stop is answered "ДА" at once: alone, or
// while route 4 (silo 6 to silo 7) works over the elevators and the route
// has been joined to it ("ДА" to the join question). The preparation ends
// with the stop: route 1 stays "M1:СТОП", nothing of its preparation list
// moves (the pipe, the three-position flap route 4 holds in another
// position), and route 4 works on as before.
struct WorkplaceStop
{
    const char* name;
    bool route4Works;
};

void PrintTo(const WorkplaceStop& c, std::ostream* os)
{
    *os << c.name;
}

class ImmediateStopOfAWorkplacePreparation : public StopDuringPreparation,
                                             public ::testing::WithParamInterface<WorkplaceStop>
{
};

TEST_P(ImmediateStopOfAWorkplacePreparation, EndsThePreparationAndLeavesTheWorkingRouteAlone)
{
    WorkingRouteView route4;
    if (GetParam().route4Works) {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        route4 = LookAtWorkingRoute(4);
        ASSERT_TRUE(route4.machines.count(Elevator1));
    }
    const qsizetype archived = ArchiveLines().size();

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam().route4Works)
        AnswerJoinYes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(Route(1).PrepareDelay, 0);
    ImmediateStopAnsweredYes(1);
    ASSERT_FALSE(HasFatalFailure());

    ExpectThePreparationEnded(1);
    ExpectOneImmediateStopRecord(archived);
    if (GetParam().route4Works)
        ExpectWorkingRouteUntouched(route4);
}

INSTANTIATE_TEST_SUITE_P(Paths, ImmediateStopOfAWorkplacePreparation,
    ::testing::Values(WorkplaceStop { "Alone", false }, WorkplaceStop { "JoinedToAWorkingRoute", true }),
    [](const ::testing::TestParamInfo<WorkplaceStop>& info) { return std::string(info.param.name); });

// A working route rebuilt ("ПЕРЕСТР." "ДА"), composed again with "ВЫБОР" to
// the same end and its silo number, "ПОДГ." pressed, and at once its
// immediate stop answered "ДА": route 1 from the intake pit to silo 1 alone,
// or route 2 from the pit to silo 7 joined to route 4, which works over all
// of route 2's machines but conveyor 1. The preparation ends with the stop,
// and the machines the rebuild let go that no route holds are switched off
// at once, each recorded once as a stop of its route; route 4 keeps its own.
struct RebuiltStop
{
    const char* name;
    int route;
    int end;
    const char* endSilo;
    std::set<int> switchedOff;  // the machines the stop switches off
};

void PrintTo(const RebuiltStop& c, std::ostream* os)
{
    *os << c.name;
}

class ImmediateStopAfterARebuildsPreparation : public StopDuringPreparation,
                                               public ::testing::WithParamInterface<RebuiltStop>
{
};

TEST_P(ImmediateStopAfterARebuildsPreparation, EndsThePreparationAndSwitchesOffWhatNoRouteHolds)
{
    const RebuiltStop& c = GetParam();
    const int n = c.route;
    const bool joined = n != 1;
    const QString endSilo = QString::fromLatin1(c.endSilo);
    WorkingRouteView route4;
    if (joined) {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        ComposeJoined(n, Pit, c.end, endSilo);
        ASSERT_FALSE(HasFatalFailure());
        PrepareAndStart(n);
    } else {
        Work(n, Pit, c.end, QString(), endSilo);
    }
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(n);
    for (const int i : c.switchedOff)
        ASSERT_TRUE(machines.count(i)) << qPrintable(Name(i));

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    if (joined) {
        route4 = LookAtWorkingRoute(4);
        ComposeJoined(n, Pit, c.end, endSilo);
    } else {
        Compose(n, Pit, c.end, QString(), endSilo);
    }
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Prepare");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(Route(n).PrepareDelay, 0);
    const std::map<int, int> offBefore = OffEventsOf(c.switchedOff);
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    plant->timerAsp.TimerAsp.setInterval(10);
    ImmediateStopAnsweredYes(n);
    ASSERT_FALSE(HasFatalFailure());

    ExpectSwitchedOffOnce(c.switchedOff, logged, offBefore);
    ExpectThePreparationEnded(n);
    ExpectOneImmediateStopRecord(archived);
    for (const int i : machines)
        EXPECT_EQ(Runs(i), !c.switchedOff.count(i)) << qPrintable(Name(i));
    if (joined)
        ExpectWorkingRouteUntouched(route4);
}

INSTANTIATE_TEST_SUITE_P(Paths, ImmediateStopAfterARebuildsPreparation,
    ::testing::Values(RebuiltStop { "RouteOneAlone", 1, Silo1, "1", { Conveyor1, Elevator1, Fan, Conveyor2, Elevator2 } },
        RebuiltStop { "RouteTwoJoinedToAWorkingRoute", 2, Silo7, "7", { Conveyor1 } }),
    [](const ::testing::TestParamInfo<RebuiltStop>& info) { return std::string(info.param.name); });

// Route 4 works from silo 6 to silo 7; route 2 is composed over it ("ВЫБОР",
// the pit, silo 7, "ДА" to the join, silo number 7) and "ПОДГ." prepares it.
// "ОТМЕНА" then gives route 2 up while route 4 works: route 4 keeps all it
// had, "ПРИОСТ." too. Composed and prepared again, route 2 keeps route 4's
// shared machines running when route 4 is stopped at once; "ОТМЕНА" and its
// workplace let go leave them running for no route but released, switching
// nothing off. Then "ПРИОСТ." (the workplace pressed again) or the immediate
// stop of route 2 (its workplace's stop button, "ДА") switches every one of
// them off, each recorded once, and no machine runs.
struct CancelledStop
{
    const char* name;
    bool immediate;  // the stop button of workplace 2, else ПРИОСТ.
};

void PrintTo(const CancelledStop& c, std::ostream* os)
{
    *os << c.name;
}

class CancelledPreparedRoute : public StopDuringPreparation, public ::testing::WithParamInterface<CancelledStop>
{
};

TEST_P(CancelledPreparedRoute, LeavesWhatRunsOnForNoRouteReleasedForTheStops)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> route4Machines = RunningMachines(4);
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    ComposeJoined(2, Pit, Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(2);
    ASSERT_FALSE(HasFatalFailure());

    const WorkingRouteView route4 = LookAtWorkingRoute(4);
    const qsizetype archived = ArchiveLines().size();
    Press("tbr1Unselect");
    ASSERT_EQ(Route(2).Selected, 0);
    Press("tbr1Stop1");
    for (int k = 0; k < 100; ++k)
        Tick();
    ExpectWorkingRouteUntouched(route4);
    EXPECT_EQ(ArchiveLines().mid(archived), QStringList());

    ComposeJoined(2, Pit, Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(2);
    ASSERT_FALSE(HasFatalFailure());
    plant->timerAsp.TimerAsp.setInterval(10);
    ImmediateStopAnsweredYes(4);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 300; ++k)
        Tick();
    // Route 4's stop leaves running what route 2, prepared, holds.
    const std::set<int> shared = RunningMachines(2);
    for (const int i : { Elevator1, Fan, Conveyor2, Elevator2, Conveyor4 })
        ASSERT_TRUE(shared.count(i)) << qPrintable(Name(i));
    for (const int i : route4Machines)
        EXPECT_EQ(Runs(i), shared.count(i) == 1) << qPrintable(Name(i));

    const std::map<int, int> offBefore = OffEventsOf(shared);
    const qsizetype logged = DailyLog().size();
    const qsizetype archivedBeforeCancel = ArchiveLines().size();
    Press("tbr1Unselect");
    ASSERT_EQ(Route(2).Selected, 0);
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100; ++k)
        Tick();
    // Given up, not stopped: nothing is switched off or recorded.
    for (const int i : shared) {
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
        EXPECT_FALSE(DailyLog().mid(logged).contains(Eq(i).Name + QStringLiteral("выключено"))) << qPrintable(Name(i));
    }
    EXPECT_EQ(ArchiveLines().mid(archivedBeforeCancel), QStringList());

    if (GetParam().immediate) {
        ImmediateStopAnsweredYes(2);
        ASSERT_FALSE(HasFatalFailure());
        ExpectOneImmediateStopRecord(archivedBeforeCancel);
    } else {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Stop1");
        ASSERT_FALSE(HasFatalFailure());
    }
    ExpectSwitchedOffOnce(shared, logged, offBefore);
    for (int i = 1; i <= station->tables.EquipCount; ++i) {
        const qint16 mode = Eq(i).Mode;
        if (mode == ElementMode::Machine || mode == ElementMode::Fan) {
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
        }
    }
    if (!GetParam().immediate) {
        EXPECT_EQ(ArchiveLines().mid(archivedBeforeCancel), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CancelledPreparedRoute,
    ::testing::Values(CancelledStop { "Suspend", false }, CancelledStop { "ImmediateStop", true }),
    [](const ::testing::TestParamInfo<CancelledStop>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
