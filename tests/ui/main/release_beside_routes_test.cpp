// What a route lets go stays its own to stop while other routes come and
// go, on the demonstration main window. Route 2's rebuild ("ПЕРЕСТР." "ДА")
// leaves its six machines released; another route composed over them,
// prepared and given up does not take the release away, so "ПРИОСТ." and
// the immediate stop switch all six off. A route composed again on its own
// workplace over what its rebuild let go writes no start for machines that
// ran all along. A workplace let go and pressed while its route starts
// takes nothing from the route. A machine the operator switched on by hand
// runs on when the route composed or prepared over it is given up and
// another route's "ПРИОСТ." comes. A stop given again while a planned stop
// waits out a machine's stop delay still switches that machine off; a
// machine switched on by hand while "ПРИОСТ." switches it off runs on. A
// failed route rebuilt takes no start on its failure: what it let go stays
// released, the fan the operator switched off stays off.
#include "mimic/line_colours.h"
#include "model/bell_tables.h"
#include "model/images.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

#include <map>
#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;
using test::SpeedName;

class ReleaseBesideRoutes : public test::RouteOperatorSteps
{
protected:
    // "ПРИОСТ." with the delayed switch-offs fast: every one of `machines`
    // goes off and stays off.
    void SuspendSwitchesOff(const std::set<int>& machines)
    {
        plant->timerAsp.TimerAsp.setInterval(10);
        Press("tbr1Stop1");
        TickUntilStopped(machines);
        RunSeconds(20);
        for (const int i : machines)
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    }
    // Route 2 from the intake pit to silo 7 works; "ПЕРЕСТР." "ДА"; its
    // workplace let go. Its six machines run, released.
    void Route2RebuiltAndLetGo()
    {
        Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        route2 = RunningMachines(2);
        ASSERT_EQ(route2, (std::set<int> { Conveyor1, Elevator1, Fan, Conveyor2, Elevator2, Conveyor4 }));
        RebuildAnsweredYes();
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(WorkplaceDown(2));
        ASSERT_EQ(RunningMachines(2), route2);
    }
    std::set<int> route2;
};

// What route 4 (silo 6 to silo 7, one variant: its workplace composes it
// and begins its preparation) does over route 2's released machines before
// route 2 is stopped.
enum class Route4
{
    Nothing,       // no other composition
    LetGoAtOnce,   // workplace 4 pressed and let go at once
    LetGoReady,    // workplace 4 pressed, ready ("ГОТОВ"), let go
};

struct ReleaseCase
{
    const char* name;
    Route4 route4;
    bool immediate;  // the stop button of workplace 2 "ДА", else "ПРИОСТ."
    int speed;
};

void PrintTo(const ReleaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ARebuildsRelease : public ReleaseBesideRoutes, public ::testing::WithParamInterface<ReleaseCase>
{
};

// Workplace 2 pressed, then its stop: each of the six machines goes off and
// is recorded once as a stop of the route ("выключено(ОСТАНОВКА
// МАРШРУТА)" in the daily log, a switch-off in the state history); the
// immediate stop is archived and shows "M2:СТОП".
TEST_P(ARebuildsRelease, StaysReleasedThroughAnotherRoutesCompositionUntilTheStop)
{
    const ReleaseCase& c = GetParam();
    Route2RebuiltAndLetGo();
    ASSERT_FALSE(HasFatalFailure());
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());

    if (c.route4 != Route4::Nothing) {
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(4).Selected, 1) << qPrintable(Failure());
        if (c.route4 == Route4::LetGoReady) {
            PrepareUntilReady(4);
            ASSERT_FALSE(HasFatalFailure());
        }
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(4).Selected, 0);
    }
    for (int k = 0; k < 20; ++k)
        Tick();
    for (const int i : route2)
        ASSERT_TRUE(Runs(i)) << qPrintable(Name(i));
    const std::map<int, int> offBefore = OffEventsOf(route2);
    const qsizetype logged = DailyLog().size();
    const QString immediate = QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ)");
    const qsizetype immediateBefore = ArchiveLines().filter(immediate).size();

    plant->timerAsp.TimerAsp.setInterval(10);
    if (c.immediate) {
        ImmediateStopAnsweredYes(2);
        ASSERT_FALSE(HasFatalFailure());
    } else {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Stop1");
    }
    ExpectSwitchedOffOnce(route2, logged, offBefore);
    EXPECT_EQ(ArchiveLines().filter(immediate).size(), immediateBefore + (c.immediate ? 1 : 0));
    if (c.immediate) {
        EXPECT_EQ(Route(2).Label.trimmed(), QStringLiteral("M2:СТОП"));
    }
    EXPECT_EQ(Route(4).Status, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, ARebuildsRelease,
    ::testing::Values(ReleaseCase { "SuspendAlone", Route4::Nothing, false, 1 },
        ReleaseCase { "ImmediateAlone", Route4::Nothing, true, 1 },
        ReleaseCase { "SuspendAfterRoute4LetGoAtOnce", Route4::LetGoAtOnce, false, 1 },
        ReleaseCase { "ImmediateAfterRoute4LetGoAtOnce", Route4::LetGoAtOnce, true, 1 },
        ReleaseCase { "SuspendAfterRoute4Ready", Route4::LetGoReady, false, 1 },
        ReleaseCase { "ImmediateAfterRoute4Ready", Route4::LetGoReady, true, 1 },
        ReleaseCase { "SuspendAfterRoute4ReadySpeed10", Route4::LetGoReady, false, 10 },
        ReleaseCase { "ImmediateAfterRoute4ReadySpeed10", Route4::LetGoReady, true, 10 }),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// Route 2 released by its rebuild; route 4 composed over its machines,
// started and working, its workplace let go. Route 2's stop ("ПРИОСТ." or
// the immediate stop) switches off only the conveyor route 4 does not hold
// and leaves route 4 working as it was.
class ARebuildsStopBesideAWorkingRoute : public ReleaseBesideRoutes, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ARebuildsStopBesideAWorkingRoute, LeavesTheWorkingRouteAlone)
{
    const bool immediate = GetParam();
    Route2RebuiltAndLetGo();
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    TypeSiloNumbers(Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(4);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    const test::DemoRouteRunTest::WorkingRouteView route4 = LookAtWorkingRoute(4);
    ASSERT_EQ(route4.machines, (std::set<int> { Elevator1, Fan, Conveyor2, Elevator2, Conveyor4, Conveyor3 }));
    const std::map<int, int> offBefore = OffEventsOf({ Conveyor1 });
    const qsizetype logged = DailyLog().size();

    plant->timerAsp.TimerAsp.setInterval(10);
    if (immediate) {
        ImmediateStopAnsweredYes(2);
        ASSERT_FALSE(HasFatalFailure());
    } else {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Stop1");
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
    }
    ExpectSwitchedOffOnce({ Conveyor1 }, logged, offBefore);
    for (int k = 0; k < 100; ++k)
        Tick();
    ExpectWorkingRouteUntouched(route4);
}

INSTANTIATE_TEST_SUITE_P(Stops, ARebuildsStopBesideAWorkingRoute, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Immediate" : "Suspend"); });

// Route 4 works; "ПЕРЕСТР." "ДА"; workplace 4 let go and pressed again: it
// composes route 4 over what the rebuild let go and prepares it. No start
// is written for the machines that ran all along, and "ПРИОСТ." switches
// all six off, each recorded once as a stop of the route.
class ARouteComposedAgainOverItsRelease : public ReleaseBesideRoutes, public ::testing::WithParamInterface<int>
{
};

TEST_P(ARouteComposedAgainOverItsRelease, WritesNoStartAndIsSuspended)
{
    const std::set<int> machines = Route4WorkingRebuilt(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(WorkplaceDown(4));
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WorkplaceDown(4));
    ASSERT_EQ(Route(4).Selected, 1) << qPrintable(Failure());
    for (int k = 0; k < 600 && Route(4).PrepareDelay > 0; ++k)
        Tick();
    EXPECT_EQ(Route(4).Status, 2) << qPrintable(Route(4).Label);
    for (int k = 0; k < 50; ++k)
        Tick();
    for (const int i : machines) {
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
        EXPECT_EQ(CountLines(i, "включено(МАРШРУТНЫЙ ПУСК)", logged), 0) << qPrintable(Name(i)) << "\n"
                                                                         << qPrintable(LogSince(logged));
    }

    const std::map<int, int> offBefore = OffEventsOf(machines);
    const qsizetype stopLogged = DailyLog().size();
    plant->timerAsp.TimerAsp.setInterval(10);
    Press("tbr1Stop1");
    ExpectSwitchedOffOnce(machines, stopLogged, offBefore);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ARouteComposedAgainOverItsRelease, ::testing::Values(1, 10), SpeedName);

// A route of one variant composed and prepared by its workplace, started
// ("ПУСК" "ДА") after `ready` seconds; `during` seconds into its start the
// workplace is clicked `clicks` times (let go, pressed, ...).
struct DuringStartCase
{
    const char* name;
    int n;
    int ready;
    int during;
    int clicks;
    int speed;
};

// The machines each route of one variant runs once it works.
std::set<int> WorkingMachines(int n)
{
    if (n == 1)
        return { Conveyor1, Elevator1, Fan, Conveyor2, Elevator2 };
    return { Conveyor3, Elevator1, Fan, Conveyor2, Elevator2, Conveyor4 };
}

void PrintTo(const DuringStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class AWorkplaceClickedDuringItsStart : public ReleaseBesideRoutes,
                                        public ::testing::WithParamInterface<DuringStartCase>
{
};

// The route keeps its start: it never shows "ГОТОВ" again, each machine of
// its start goes on with the bell ringing, and it works holding every one
// of its machines, each started once, its lines drawn.
TEST_P(AWorkplaceClickedDuringItsStart, TakesNothingFromTheRoute)
{
    const DuringStartCase& c = GetParam();
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    PressWorkplace(c.n, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(c.n).Selected, 1) << qPrintable(Failure());
    RunSeconds(c.ready);
    ASSERT_EQ(Route(c.n).Status, 2) << qPrintable(Route(c.n).Label);
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(c.n).Status, 3) << qPrintable(Route(c.n).Label);
    RunSeconds(c.during);
    ASSERT_EQ(Route(c.n).Status, 3) << qPrintable(Route(c.n).Label);
    for (int k = 0; k < c.clicks; ++k) {
        PressWorkplace(c.n, 1);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(WorkplaceDown(c.n), c.clicks % 2 == 0);

    std::set<int> running = RunningMachines(c.n);
    std::set<int> startedSilent;
    bool shownReady = false;
    for (int k = 0; k < 3000 && Route(c.n).Status == 3; ++k) {
        Tick();
        shownReady = shownReady || Route(c.n).Label.contains(QStringLiteral("ГОТОВ"));
        for (const int i : RunningMachines(c.n))
            if (!running.count(i) && !BellsRing())
                startedSilent.insert(i);
        running = RunningMachines(c.n);
    }
    for (int k = 0; k < 20; ++k)
        Tick();
    EXPECT_FALSE(shownReady);
    for (const int i : startedSilent)
        ADD_FAILURE() << qPrintable(Name(i)) << " started with no bell ringing";
    ASSERT_EQ(Route(c.n).Status, 4) << qPrintable(Route(c.n).Label);
    EXPECT_TRUE(Route(c.n).Label.trimmed().startsWith(QStringLiteral("M%1:РАБОТА").arg(c.n)))
        << qPrintable(Route(c.n).Label);
    EXPECT_EQ(RunningMachines(c.n), WorkingMachines(c.n));
    for (const int i : WorkingMachines(c.n)) {
        EXPECT_GT(station->tables.EquipState[size_t(i)].RouteMarks[size_t(c.n - 1)], 0) << qPrintable(Name(i));
        EXPECT_EQ(StartLines(i, logged), 1) << qPrintable(Name(i)) << "\n" << qPrintable(DailyLog().mid(logged));
    }
    const LineListRecord& lines = Route(c.n).LineList;
    ASSERT_GT(lines.Count, 0);
    for (int k = 0; k < lines.Count; ++k)
        EXPECT_NE(LineColour(lines.Lines[size_t(k)]), LineModeColor(1)) << "line " << lines.Lines[size_t(k)];
}

INSTANTIATE_TEST_SUITE_P(Clicks, AWorkplaceClickedDuringItsStart,
    ::testing::Values(DuringStartCase { "Route4PressedThreeTimes", 4, 47, 12, 3, 1 },
        DuringStartCase { "Route1LetGoAndPressed", 1, 25, 13, 2, 1 },
        DuringStartCase { "Route4LetGo", 4, 47, 12, 1, 1 },
        DuringStartCase { "Route4PressedThreeTimesSpeed10", 4, 5, 2, 3, 10 },
        DuringStartCase { "Route1LetGoAndPressedSpeed10", 1, 3, 2, 2, 10 },
        DuringStartCase { "Route4NoClick", 4, 47, 12, 0, 1 }),
    [](const ::testing::TestParamInfo<DuringStartCase>& info) { return std::string(info.param.name); });

// Конвейер 4 switched on from its menu ("ВКЛЮЧИТЬ") under route 2 composed
// (the pit to silo 7) or prepared ("ГОТОВ"); the route given up by
// "ОТМЕНА" or by its workplace let go; workplace 3 pressed, "ПРИОСТ.". The
// conveyor runs on as the operator left it, with no switch-off written.
struct ByHandCase
{
    const char* name;
    bool prepared;
    bool cancel;  // "ОТМЕНА", else the workplace let go
};

void PrintTo(const ByHandCase& c, std::ostream* os)
{
    *os << c.name;
}

class AMachineSwitchedOnByHand : public ReleaseBesideRoutes, public ::testing::WithParamInterface<ByHandCase>
{
};

TEST_P(AMachineSwitchedOnByHand, OutlivesTheRouteGivenUpAndAnotherSuspend)
{
    const ByHandCase& c = GetParam();
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Select(2, Pit, Silo7);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    if (c.prepared) {
        TypeSiloNumber(Silo7, QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(2);
        ASSERT_FALSE(HasFatalFailure());
    }
    SwitchOnByHand(Conveyor4);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 10; ++k)
        Tick();
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    const int offBefore = OffEvents(Conveyor4);

    if (c.cancel) {
        Press("tbr1Unselect");
        ASSERT_EQ(Route(2).Selected, 0);
    }
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Selected, 0);
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Stop1");
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100; ++k)
        Tick();
    EXPECT_TRUE(Runs(Conveyor4));
    EXPECT_EQ(CountLines(Conveyor4, "выключено", logged), 0) << qPrintable(LogSince(logged));
    EXPECT_EQ(OffEvents(Conveyor4), offBefore);
    EXPECT_EQ(ArchiveLines().mid(archived), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Endings, AMachineSwitchedOnByHand,
    ::testing::Values(ByHandCase { "ComposedCancelled", false, true }, ByHandCase { "ComposedLetGo", false, false },
        ByHandCase { "PreparedCancelled", true, true }, ByHandCase { "PreparedLetGo", true, false }),
    [](const ::testing::TestParamInfo<ByHandCase>& info) { return std::string(info.param.name); });

// Route 2 (the pit to silo 7) works and is stopped by plan ("СТОП" "ДА");
// while the stop's delay runs for Нория 2 (the machines before it off) the
// operator stops the route again: "СТОП" "ДА" once more, the immediate stop
// (its workplace's stop button "ДА"), or "ПРИОСТ." and then "СТОП" "ДА".
// Every machine the route ran goes off, each recorded once as a stop of the
// route, and the route comes to rest.
enum class Again
{
    None,            // the planned stop alone
    PlannedStop,     // "СТОП" "ДА" again
    ImmediateStop,   // the stop button of workplace 2 "ДА"
    SuspendThenStop  // "ПРИОСТ.", then "СТОП" "ДА"
};

struct StopAgainCase
{
    const char* name;
    Again again;
    int speed;
};

void PrintTo(const StopAgainCase& c, std::ostream* os)
{
    *os << c.name;
}

class APlannedStopGivenAgain : public ReleaseBesideRoutes, public ::testing::WithParamInterface<StopAgainCase>
{
};

TEST_P(APlannedStopGivenAgain, StopsEveryMachineTheRouteRan)
{
    const StopAgainCase& c = GetParam();
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(2);
    ASSERT_EQ(machines, (std::set<int> { Conveyor1, Elevator1, Fan, Conveyor2, Elevator2, Conveyor4 }));
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const std::map<int, int> offBefore = OffEventsOf(machines);
    const qsizetype logged = DailyLog().size();

    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    // The stop goes with the flow: the conveyor before Нория 2 off, the
    // elevator's own stop delay runs.
    for (int k = 0; k < 3000 && Runs(Conveyor2); ++k)
        Tick();
    ASSERT_FALSE(Runs(Conveyor2));
    Tick();
    ASSERT_TRUE(Runs(Elevator2));
    ASSERT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);

    plant->timerAsp.TimerAsp.setInterval(10);
    switch (c.again) {
    case Again::None:
        break;
    case Again::PlannedStop:
        ConfirmButton("tbr1Stop");
        break;
    case Again::ImmediateStop:
        ImmediateStopAnsweredYes(2);
        break;
    case Again::SuspendThenStop:
        Press("tbr1Stop1");
        RunSeconds(5);
        EXPECT_TRUE(Runs(Elevator2)) << "ПРИОСТ. holds the stop where it stands";
        ConfirmButton("tbr1Stop");
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    // The planned stop ends with the fan's delayed switch-off on the main
    // window's timer.
    for (int k = 0; k < 3000 && Route(2).Status == 4; ++k)
        Tick();
    EXPECT_NE(Route(2).Status, 4) << qPrintable(Route(2).Label);
    TickUntilStopped(machines);
    // A planned stop held by "ПРИОСТ." is watched as a working route, and
    // the machines it had stopped are reported as its failure with records
    // of their own: here only that nothing of the route runs on is held.
    if (c.again != Again::SuspendThenStop)
        ExpectSwitchedOffOnce(machines, logged, offBefore);
    RunSeconds(20);
    for (const int i : machines)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
}

INSTANTIATE_TEST_SUITE_P(Stops, APlannedStopGivenAgain,
    ::testing::Values(StopAgainCase { "PlannedStopAlone", Again::None, 1 },
        StopAgainCase { "PlannedStopAgain", Again::PlannedStop, 1 },
        StopAgainCase { "PlannedStopAgainSpeed10", Again::PlannedStop, 10 },
        StopAgainCase { "ImmediateStop", Again::ImmediateStop, 1 },
        StopAgainCase { "ImmediateStopSpeed10", Again::ImmediateStop, 10 },
        StopAgainCase { "SuspendThenPlannedStop", Again::SuspendThenStop, 1 }),
    [](const ::testing::TestParamInfo<StopAgainCase>& info) { return std::string(info.param.name); });

// Route 3 composed by its workplace and stopped at once before it ran;
// Конвейер 2 switched on from its menu; "ПЕРЕСТР." "ДА" on the stopped
// route, then "ПРИОСТ.": the rebuild lets go only what the route held, so
// the conveyor runs on as the operator left it, with no switch-off written.
// So also when the rebuild comes at once, before the conveyor is seen
// running.
struct StoppedRouteCase
{
    const char* name;
    int speed;
    bool atOnce;
};

void PrintTo(const StoppedRouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ARebuildOfAStoppedRoute : public ReleaseBesideRoutes, public ::testing::WithParamInterface<StoppedRouteCase>
{
};

TEST_P(ARebuildOfAStoppedRoute, LeavesAMachineSwitchedOnByHandRunning)
{
    const StoppedRouteCase& c = GetParam();
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
    ImmediateStopAnsweredYes(3);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Conveyor2, "mnuEquip1", 2);
    ASSERT_FALSE(HasFatalFailure());
    if (!c.atOnce) {
        for (int k = 0; k < 50 && !Runs(Conveyor2); ++k)
            Tick();
        ASSERT_TRUE(Runs(Conveyor2));
        RunSeconds(5);
    }
    const qsizetype logged = DailyLog().size();
    const int offBefore = OffEvents(Conveyor2);

    ASSERT_TRUE(Offered("tbr1Rebuild")) << qPrintable(Route(3).Label);
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(5);
    Press("tbr1Stop1");
    RunSeconds(20);
    EXPECT_TRUE(Runs(Conveyor2));
    EXPECT_EQ(CountLines(Conveyor2, "выключено", logged), 0) << qPrintable(LogSince(logged));
    EXPECT_EQ(OffEvents(Conveyor2), offBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, ARebuildOfAStoppedRoute,
    ::testing::Values(StoppedRouteCase { "Speed1", 1, false }, StoppedRouteCase { "Speed10", 10, false },
        StoppedRouteCase { "AtOnceSpeed1", 1, true }, StoppedRouteCase { "AtOnceSpeed10", 10, true }),
    [](const ::testing::TestParamInfo<StoppedRouteCase>& info) { return std::string(info.param.name); });

// Route 4 works; "ПЕРЕСТР." "ДА"; "ОТМЕНА"; "ПРИОСТ." switches off its six
// released machines, and the operator's "ВКЛЮЧИТЬ" on Конвейер 4 comes
// before the conveyor has gone off: it is commanded on again and runs on by
// his hand, while the other five go off.
class ASuspendMetByAHandStart : public ReleaseBesideRoutes, public ::testing::WithParamInterface<int>
{
};

TEST_P(ASuspendMetByAHandStart, LeavesTheMachineSwitchedOnRunning)
{
    std::set<int> machines = Route4WorkingRebuilt(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Unselect");
    ASSERT_EQ(Route(4).Selected, 0);
    RunSeconds(2);

    plant->timerAsp.TimerAsp.setInterval(10);
    Press("tbr1Stop1");
    ASSERT_TRUE(Runs(Conveyor4));
    ChooseMenuItem(Conveyor4, "mnuEquip1", 2);
    ASSERT_FALSE(HasFatalFailure());
    machines.erase(Conveyor4);
    TickUntilStopped(machines);
    RunSeconds(60);
    EXPECT_TRUE(Runs(Conveyor4));
    for (const int i : machines)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
}

INSTANTIATE_TEST_SUITE_P(Speeds, ASuspendMetByAHandStart, ::testing::Values(1, 10), SpeedName);

// Route 1 starts; Нория 2 is switched off from its menu while it runs, and
// the start fails; "ПЕРЕСТР." "ДА" on the failed route, then "ПРИОСТ.": the
// rebuild lets go everything the route ran, the aspiration fan its failure
// left unmarked too, and "ПРИОСТ." switches it all off.
class ARebuildOfAFailedStart : public ReleaseBesideRoutes, public ::testing::WithParamInterface<int>
{
};

TEST_P(ARebuildOfAFailedStart, LeavesNothingOfTheRouteRunningAfterTheSuspend)
{
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(1);
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !(Runs(Fan) && Runs(Elevator2)); ++k)
        Tick();
    ASSERT_TRUE(Runs(Fan) && Runs(Elevator2)) << qPrintable(Route(1).Label);
    ASSERT_EQ(Route(1).Status, 3) << qPrintable(Route(1).Label);
    FailByHand(1, Elevator2);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(6);
    const std::set<int> ran = RunningMachines(1);
    ASSERT_TRUE(ran.count(Fan)) << "the fan runs on after the failure";

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    SuspendSwitchesOff(ran);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ARebuildOfAFailedStart, ::testing::Values(1, 10), SpeedName);

// Route 3 (silo 6 to silo 2, composed and prepared by its workplace) ready,
// stopped at once by its workplace's stop button; Конвейер 3 реверс.
// switched on from its menu; "ПЕРЕСТР." "ДА"; "ОТМЕНА" (or "ВЫБОР", the
// route composed again, "ОТМЕНА"); "ПРИОСТ.": the rebuild let nothing of
// the stopped route go, so the conveyor the operator switched on runs on.
struct HandStartUnderRebuildCase
{
    const char* name;
    int speed;
    bool recomposed;  // "ВЫБОР" and the route's points before "ОТМЕНА"
};

void PrintTo(const HandStartUnderRebuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class AHandStartUnderAGivenUpRebuild : public ReleaseBesideRoutes,
                                       public ::testing::WithParamInterface<HandStartUnderRebuildCase>
{
};

TEST_P(AHandStartUnderAGivenUpRebuild, RunsOnAfterTheSuspend)
{
    constexpr int Silo2 = 19;
    if (GetParam().speed != 1)
        ChooseSpeed(GetParam().speed);
    ASSERT_FALSE(HasFatalFailure());
    ReadyFromWorkplace(3);
    ASSERT_FALSE(HasFatalFailure());
    ImmediateStopAnsweredYes(3);
    ASSERT_FALSE(HasFatalFailure());
    SwitchOnByHand(Conveyor3);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();

    ASSERT_TRUE(Offered("tbr1Rebuild")) << qPrintable(Route(3).Label);
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam().recomposed) {
        Select(3, Silo6, Silo2);
        ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
    }
    Press("tbr1Unselect");
    ASSERT_EQ(Route(3).Selected, 0);
    Press("tbr1Stop1");
    RunSeconds(30);
    EXPECT_TRUE(Runs(Conveyor3));
    EXPECT_EQ(CountLines(Conveyor3, "выключено", logged), 0) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Cases, AHandStartUnderAGivenUpRebuild,
    ::testing::Values(HandStartUnderRebuildCase { "Speed1", 1, false },
        HandStartUnderRebuildCase { "Speed10", 10, false }, HandStartUnderRebuildCase { "RecomposedSpeed1", 1, true },
        HandStartUnderRebuildCase { "RecomposedSpeed10", 10, true }),
    [](const ::testing::TestParamInfo<HandStartUnderRebuildCase>& info) { return std::string(info.param.name); });

// Route 3 (silo 6 to silo 2) works; Конвейер 2 "ВЫКЛЮЧИТЬ": the route fails
// and Нория 1 above it stops. The operator switches Нория 1 on again (before
// the rebuild, seen running or only commanded, or after it); "ПЕРЕСТР."
// "ДА"; "ПРИОСТ.": what ran on for the failed route goes off, Нория 1 runs
// on as he left it.
enum class HandStart
{
    Running,
    Commanded,
    AfterRebuild
};

struct FailedRebuildCase
{
    const char* name;
    int speed;
    HandStart handStart;
};

void PrintTo(const FailedRebuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFailedRouteRebuiltOverAHandStart : public ReleaseBesideRoutes,
                                          public ::testing::WithParamInterface<FailedRebuildCase>
{
};

TEST_P(AFailedRouteRebuiltOverAHandStart, LeavesTheOperatorsMachineRunning)
{
    const FailedRebuildCase& c = GetParam();
    WorkFromWorkplace(3, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label);
    ChooseMenuItem(Conveyor2, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && (Route(3).Status != 5 || Runs(Elevator1)); ++k)
        Tick();
    ASSERT_EQ(Route(3).Status, 5) << qPrintable(Route(3).Label);
    ASSERT_FALSE(Runs(Elevator1));
    RunSeconds(5);
    const std::set<int> ranOn = RunningMachines(3);
    ASSERT_FALSE(ranOn.empty());

    if (c.handStart == HandStart::Running)
        SwitchOnByHand(Elevator1);
    else if (c.handStart == HandStart::Commanded)
        ChooseMenuItem(Elevator1, "mnuEquip1", 2);
    ASSERT_FALSE(HasFatalFailure());
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    if (c.handStart == HandStart::AfterRebuild)
        SwitchOnByHand(Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Runs(Elevator1); ++k)
        Tick();
    ASSERT_TRUE(Runs(Elevator1));
    const qsizetype logged = DailyLog().size();

    SuspendSwitchesOff(ranOn);
    EXPECT_TRUE(Runs(Elevator1));
    EXPECT_EQ(CountLines(Elevator1, "выключено", logged), 0) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Cases, AFailedRouteRebuiltOverAHandStart,
    ::testing::Values(FailedRebuildCase { "RunningSpeed1", 1, HandStart::Running },
        FailedRebuildCase { "RunningSpeed10", 10, HandStart::Running },
        FailedRebuildCase { "CommandedSpeed1", 1, HandStart::Commanded },
        FailedRebuildCase { "AfterRebuildSpeed1", 1, HandStart::AfterRebuild },
        FailedRebuildCase { "AfterRebuildSpeed10", 10, HandStart::AfterRebuild }),
    [](const ::testing::TestParamInfo<FailedRebuildCase>& info) { return std::string(info.param.name); });

// What stays: route 4 works; "ПЕРЕСТР." "ДА"; "ВЫБОР", the route composed
// again over its running machines, "ОТМЕНА"; "ПРИОСТ." switches off all six
// machines the rebuild let go.
class ARecomposedRebuildGivenUp : public ReleaseBesideRoutes, public ::testing::WithParamInterface<int>
{
};

TEST_P(ARecomposedRebuildGivenUp, LeavesItsReleaseToTheSuspend)
{
    const std::set<int> machines = Route4WorkingRebuilt(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    Select(4, Silo6, Silo7);
    ASSERT_EQ(Route(4).Selected, 1) << qPrintable(Failure());
    Press("tbr1Unselect");
    ASSERT_EQ(Route(4).Selected, 0);

    SuspendSwitchesOff(machines);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ARecomposedRebuildGivenUp, ::testing::Values(1, 10), SpeedName);

// Route 1 works; Конвейер 2 is switched off from its menu and the route
// fails; the operator switches the aspiration fan off from its menu too, or
// leaves it running. Rebuilt ("ПЕРЕСТР." "ДА"), the route has given up its
// composition: "ПУСК" starts nothing of it, what its rebuild let go runs on,
// the fan as the operator left it, and "ПРИОСТ." switches it all off. Not
// rebuilt, the failed route starts again on "ПУСК" "ДА", the fan among its
// machines, and its planned stop leaves nothing of it running.
struct FailedRouteCase
{
    const char* name;
    int speed;
    bool fanOff;   // "ВЫКЛЮЧИТЬ" on the fan after the failure
    bool rebuilt;  // "ПЕРЕСТР." "ДА" before "ПУСК"
};

void PrintTo(const FailedRouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFailedRouteStartedAgain : public ReleaseBesideRoutes, public ::testing::WithParamInterface<FailedRouteCase>
{
};

TEST_P(AFailedRouteStartedAgain, RunsNothingItsStopLeavesRunning)
{
    const FailedRouteCase& c = GetParam();
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(1);
    ASSERT_FALSE(HasFatalFailure());
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> ran = RunningMachines(1);
    ASSERT_TRUE(ran.count(Fan) && ran.count(Conveyor2)) << qPrintable(Route(1).Label);
    FailByHand(1, Conveyor2);
    ASSERT_FALSE(HasFatalFailure());
    if (c.fanOff) {
        ChooseMenuItem(Fan, "mnuEquip1", 0);
        ASSERT_FALSE(HasFatalFailure());
    }
    plant->timerAsp.TimerAsp.setInterval(10);

    if (!c.rebuilt) {
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && (Route(1).Status != 4 || RunningMachines(1) != ran); ++k)
            Tick();
        ASSERT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label);
        ASSERT_EQ(RunningMachines(1), ran);
        RunSeconds(5);
        ConfirmButton("tbr1Stop");
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(1).Status != 0; ++k)
            Tick();
        EXPECT_EQ(Route(1).Status, 0) << qPrintable(Route(1).Label);
    } else {
        RebuildAnsweredYes();
        ASSERT_FALSE(HasFatalFailure());
        const qsizetype logged = DailyLog().size();
        Press("tbr1Start");
        EXPECT_EQ(bar->StartStopWindow(), nullptr) << "the rebuilt route offers a start";
        if (frmStartStop* confirm = bar->StartStopWindow()) {
            QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
        }
        RunSeconds(30);
        EXPECT_EQ(Route(1).Label.trimmed(), QStringLiteral("M1:ОСТ."));
        EXPECT_EQ(Runs(Fan), !c.fanOff);
        for (const int i : ran)
            EXPECT_EQ(StartLines(i, logged), 0) << qPrintable(Name(i)) << "\n" << qPrintable(DailyLog().mid(logged));
        Press("tbr1Stop1");
    }
    TickUntilStopped(ran);
    RunSeconds(20);
    for (const int i : ran)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
}

INSTANTIATE_TEST_SUITE_P(Cases, AFailedRouteStartedAgain,
    ::testing::Values(FailedRouteCase { "RebuiltFanOffSpeed1", 1, true, true },
        FailedRouteCase { "RebuiltFanOffSpeed10", 10, true, true },
        FailedRouteCase { "RebuiltFanRunningSpeed1", 1, false, true },
        FailedRouteCase { "NotRebuiltFanOffSpeed1", 1, true, false },
        FailedRouteCase { "NotRebuiltFanOffSpeed10", 10, true, false }),
    [](const ::testing::TestParamInfo<FailedRouteCase>& info) { return std::string(info.param.name); });


// Route 3 starts; Сепаратор, once it runs, is switched off from its menu
// and the start fails; "ПУСК" "НЕТ" starts it again, and while a machine of
// that start runs up, "ПЕРЕСТР." "ДА" lets the route go, or "СТОП" "ДА"
// stops it by plan: that machine does not come on for a route that no longer
// starts, and the bells go off. After the rebuild "ПРИОСТ." switches off what
// ran on; the planned stop switches it off itself.
enum class StartEnd
{
    Rebuild,
    PlannedStop
};

struct RestartEndCase
{
    const char* name;
    StartEnd end;
    int speed;
    // "ПУСК" "НЕТ" given once more while the machine runs up: the start
    // begins again at its warning before it is rebuilt or stopped.
    bool givenTwice = false;
};

void PrintTo(const RestartEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class ARestartRebuiltWhileAMachineRunsUp : public ReleaseBesideRoutes,
                                           public ::testing::WithParamInterface<RestartEndCase>
{
};

TEST_P(ARestartRebuiltWhileAMachineRunsUp, StartsNothingMore)
{
    const RestartEndCase& c = GetParam();
    Route3FailedAtTheSeparator(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && RunningUp(3) == 0; ++k)
        Tick();
    const int m = RunningUp(3);
    ASSERT_NE(m, 0) << qPrintable(Route(3).Label);
    const std::set<int> ran = RunningMachines(3);
    const qsizetype logged = DailyLog().size();
    // The station's own timer ticks while a window is awaited: it is held
    // until the start is rebuilt or stopped, so the machine is still running
    // up when they come.
    if (c.givenTwice) {
        station->runtime.engine.StopTimers();
        StartAgainAnsweredNo();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(RunsUp(m) || !Runs(m)) << qPrintable(Name(m));
    }

    if (c.end == StartEnd::Rebuild) {
        RebuildAnsweredYes();
        ASSERT_FALSE(HasFatalFailure());
        if (c.givenTwice)
            station->runtime.engine.Start();
        RunSeconds(30);
    } else {
        // The fan's delayed switch-off comes at once.
        plant->timerAsp.TimerAsp.setInterval(10);
        ConfirmButton("tbr1Stop");
        ASSERT_FALSE(HasFatalFailure());
        if (c.givenTwice)
            station->runtime.engine.Start();
        for (int k = 0; k < 6000 && Route(3).Status != 0; ++k)
            Tick();
        ASSERT_EQ(Route(3).Status, 0) << qPrintable(Route(3).Label);
        TickUntilStopped(ran);
        RunSeconds(20);
    }
    EXPECT_FALSE(Runs(m)) << qPrintable(Name(m));
    EXPECT_EQ(StartLines(m, logged), 0) << qPrintable(Name(m)) << "\n" << qPrintable(DailyLog().mid(logged));
    EXPECT_FALSE(BellsRing());
    if (c.end == StartEnd::PlannedStop) {
        for (const int i : ran)
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i)) << " stopped by plan";
        return;
    }
    for (const int i : ran)
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i)) << " released, running";
    SuspendSwitchesOff(ran);
}

INSTANTIATE_TEST_SUITE_P(Cases, ARestartRebuiltWhileAMachineRunsUp,
    ::testing::Values(RestartEndCase { "RebuildSpeed1", StartEnd::Rebuild, 1 },
        RestartEndCase { "RebuildSpeed10", StartEnd::Rebuild, 10 },
        RestartEndCase { "PlannedStopSpeed1", StartEnd::PlannedStop, 1 },
        RestartEndCase { "PlannedStopSpeed10", StartEnd::PlannedStop, 10 },
        RestartEndCase { "GivenTwiceRebuildSpeed1", StartEnd::Rebuild, 1, true },
        RestartEndCase { "GivenTwiceRebuildSpeed10", StartEnd::Rebuild, 10, true },
        RestartEndCase { "GivenTwicePlannedStopSpeed1", StartEnd::PlannedStop, 1, true },
        RestartEndCase { "GivenTwicePlannedStopSpeed10", StartEnd::PlannedStop, 10, true }),
    [](const ::testing::TestParamInfo<RestartEndCase>& info) { return std::string(info.param.name); });

// The same failed start of route 3 given again with "ПУСК" "ДА": a start as
// the first one. While a machine of it runs up, "ПЕРЕСТР." and "СТОП" open
// no question and change nothing: the route goes on to work, that machine,
// the separator, the fan and Нория 1 running. At 1x and 10x.
class ARestartGivenWithYes : public ReleaseBesideRoutes, public ::testing::WithParamInterface<int>
{
};

TEST_P(ARestartGivenWithYes, TakesNoRebuildOrPlannedStopUntilItWorks)
{
    Route3FailedAtTheSeparator(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && RunningUp(3) == 0; ++k)
        Tick();
    const int m = RunningUp(3);
    ASSERT_NE(m, 0) << qPrintable(Route(3).Label);
    const qsizetype archived = ArchiveLines().size();

    for (const char* key : { "tbr1Rebuild", "tbr1Stop" }) {
        Press(key);
        EXPECT_EQ(bar->SendWindow(), nullptr) << key;
        EXPECT_EQ(bar->StartStopWindow(), nullptr) << key;
    }
    for (int k = 0; k < 3000 && Route(3).Status != 4; ++k)
        Tick();
    EXPECT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label);
    for (const int i : { m, Separator, int(Fan), int(Elevator1) })
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    for (const QString& record : ArchiveLines().mid(archived))
        EXPECT_FALSE(record.startsWith(QStringLiteral("ОСТАНОВЛЕН"))) << qPrintable(record);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ARestartGivenWithYes, ::testing::Values(1, 10),
    [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

// Route 1 (the pit to silo 1) works from its workplace, let go; the operator
// turns the three-position flap to its right from its menu, and route 1
// fails there, Нория 1 standing. Workplace 4 composes route 4 (silo 6 to
// silo 7) over it, the join agreed to, and starts it ("ПУСК" "ДА"); while
// its start runs Нория 1 up, which the failed route no longer runs, its stop
// button "ДА" stops it at once. Нория 1 does not come on for a route that no
// longer starts, nor is a start written for it, and the bells go off. At
// 1x and 10x.
class AJoinedStartStoppedAtOnce : public ReleaseBesideRoutes, public ::testing::WithParamInterface<int>
{
};

TEST_P(AJoinedStartStoppedAtOnce, StartsNothingTheFailedRouteDoesNotRun)
{
    WorkFromWorkplace(1, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap3, "mnuFlap3Right");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && (Route(1).Status != 5 || Runs(Elevator1)); ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);
    ASSERT_FALSE(Runs(Elevator1));
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    // "ДА" to each join question as it comes: the one still open from route
    // 2's composition, then route 4's own.
    for (int k = 0; k < 2; ++k) {
        frmSend* question = JoinQuestion();
        if (!question)
            break;
        Answer(question, true);
        ASSERT_FALSE(HasFatalFailure());
    }
    StartUntilRunningUp(4, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);

    ExpectStopAtOnceStartsNothingMore(4, Elevator1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, AJoinedStartStoppedAtOnce, ::testing::Values(1, 10), SpeedName);

// Route 1 works from its workplace, let go, and fails at the three-position
// flap turned from its menu, Нория 1 standing. Route 4 joined over it starts
// Нория 1 again and works; "ПЕРЕСТР." "ДА" lets route 4 go, and the station
// runs on. What the failed route still holds runs on through a "ПРИОСТ."
// given then: route 1 stays failed over it. Route 1 rebuilt ("ПЕРЕСТР." "ДА") in its turn, "ПРИОСТ."
// switches off every machine either route ran, Нория 1 among them, each
// recorded as stopped by its route: none runs on for no route.
struct JoinedRebuildCase
{
    const char* name;
    int speed;
    bool suspendBetween;  // "ПРИОСТ." after route 4's rebuild, before route 1's
};

void PrintTo(const JoinedRebuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class ARouteJoinedOverAFailedOneRebuilt : public ReleaseBesideRoutes,
                                          public ::testing::WithParamInterface<JoinedRebuildCase>
{
};

TEST_P(ARouteJoinedOverAFailedOneRebuilt, LeavesNothingRunningAfterBothRebuildsAndTheSuspend)
{
    const JoinedRebuildCase& c = GetParam();
    WorkFromWorkplace(1, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap3, "mnuFlap3Right");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && (Route(1).Status != 5 || Runs(Elevator1)); ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);
    ASSERT_FALSE(Runs(Elevator1));
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    Answer(JoinQuestion(), true);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(4);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Runs(Elevator1));
    std::set<int> ran = RunningMachines(4);
    for (const int i : RunningMachines(1))
        ran.insert(i);
    ASSERT_TRUE(ran.count(Elevator1) && ran.count(Fan));

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(5);
    if (c.suspendBetween) {
        const qsizetype logged = DailyLog().size();
        plant->timerAsp.TimerAsp.setInterval(10);
        Press("tbr1Stop1");
        RunSeconds(20);
        EXPECT_TRUE(Runs(Elevator1));
        EXPECT_EQ(CountLines(Elevator1, "выключено", logged), 0) << qPrintable(LogSince(logged));
        EXPECT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);
        EXPECT_EQ(plant->mainWindow.RouteLabel(1).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));
    }
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> running;
    for (const int i : ran)
        if (Runs(i))
            running.insert(i);
    ASSERT_TRUE(running.count(Elevator1));
    const qsizetype logged = DailyLog().size();

    plant->timerAsp.TimerAsp.setInterval(10);
    Press("tbr1Stop1");
    for (int k = 0; k < 3000 && AnyRuns(running); ++k)
        Tick();
    RunSeconds(20);
    for (const int i : running) {
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
        EXPECT_EQ(CountLines(i, "выключено(ОСТАНОВКА МАРШРУТА)", logged), 1) << qPrintable(Name(i)) << "\n"
                                                                       << qPrintable(LogSince(logged));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ARouteJoinedOverAFailedOneRebuilt,
    ::testing::Values(JoinedRebuildCase { "Speed1", 1, false }, JoinedRebuildCase { "Speed10", 10, false },
        JoinedRebuildCase { "SuspendBetweenSpeed1", 1, true }, JoinedRebuildCase { "SuspendBetweenSpeed10", 10, true }),
    [](const ::testing::TestParamInfo<JoinedRebuildCase>& info) { return std::string(info.param.name); });

// Route 3 works; Нория 1 is switched off from its menu and the route fails;
// "ПУСК" "НЕТ" gives its start again. The aspiration fan is switched off
// from its menu while that start warns, while it runs a machine up, or once
// all its machines run and the start waits out its last step: the route
// reports its aspiration failed, and its start goes no further. Nothing more
// of it comes on, the machine running up included, no start line is written,
// its bells go off, and it shows its start held. "ПУСК" "ДА" gives it again:
// the fan runs before the transport starts, and the route works.
enum class FanOff
{
    Warning,
    RunUp,
    LastStep
};

struct HeldByFanCase
{
    const char* name;
    FanOff when;
    int speed;
};

void PrintTo(const HeldByFanCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStartGivenAgainLosesItsFan : public ReleaseBesideRoutes, public ::testing::WithParamInterface<HeldByFanCase>
{
protected:
    bool Reached(FanOff when)
    {
        const RouteRecord& r = Route(3);
        switch (when) {
        case FanOff::Warning:
            return r.Phase == RoutePhase::PreStartWait || r.Phase == RoutePhase::StartSignal;
        case FanOff::RunUp:
            return r.Phase == RoutePhase::TransportStart && RunningUp(3) != 0;
        case FanOff::LastStep:
            return r.Phase == RoutePhase::TransportStart && r.Status == 4;
        }
        return false;
    }
};

TEST_P(AStartGivenAgainLosesItsFan, GoesNoFurtherUntilGivenAgain)
{
    const HeldByFanCase& c = GetParam();
    WorkFromWorkplace(3, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> ran = RunningMachines(3);
    ASSERT_TRUE(ran.count(Fan) && ran.count(Elevator1));
    FailByHand(3, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(5);
    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Reached(c.when); ++k)
        Tick();
    ASSERT_TRUE(Reached(c.when)) << qPrintable(Route(3).Label);
    ASSERT_TRUE(Runs(Fan));
    const int runningUp = RunningUp(3);
    std::set<int> running = RunningMachines(3);
    running.erase(Fan);
    const qsizetype logged = DailyLog().size();

    ChooseMenuItem(Fan, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100 && Route(3).Timer != 0; ++k)
        Tick();
    // The start's warning has ended and the failure rings.
    EXPECT_TRUE(IndicatorRed()) << qPrintable(Route(3).Label);
    RunSeconds(30);
    const QString log = DailyLog().mid(logged);
    EXPECT_TRUE(log.contains(QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ3  Вентилятор АС"))) << qPrintable(log);
    EXPECT_EQ(Route(3).Label.trimmed().toStdString(), "М3:ПУСК ПРИОСТ.");
    EXPECT_EQ(RunningMachines(3), running);
    if (runningUp != 0) {
        EXPECT_FALSE(Runs(runningUp)) << qPrintable(Name(runningUp));
    }
    for (const int i : RouteItems(3))
        EXPECT_EQ(StartLines(i, logged), 0) << qPrintable(Name(i)) << "\n" << qPrintable(log);
    EXPECT_FALSE(BellsRing());

    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TickUntilWorking(3, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label) << qPrintable(Failure());
    EXPECT_EQ(RunningMachines(3), ran);
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartGivenAgainLosesItsFan,
    ::testing::Values(HeldByFanCase { "WarningSpeed1", FanOff::Warning, 1 },
        HeldByFanCase { "WarningSpeed10", FanOff::Warning, 10 },
        HeldByFanCase { "RunUpSpeed1", FanOff::RunUp, 1 },
        HeldByFanCase { "RunUpSpeed10", FanOff::RunUp, 10 },
        HeldByFanCase { "LastStepSpeed1", FanOff::LastStep, 1 },
        HeldByFanCase { "LastStepSpeed10", FanOff::LastStep, 10 }),
    [](const ::testing::TestParamInfo<HeldByFanCase>& info) { return std::string(info.param.name); });

// Route 3 (silo 6 through the separator) works, its workplace let go;
// workplace 2 composes route 2 (the pit to silo 7) over it, which wants
// Клапан 1 and the three-position flap elsewhere, the join agreed to ("ДА"),
// and "ПОДГ."; "ВЫБОР", pressed while that preparation runs, begins the
// composition anew. The preparation moves no flap route 3 holds: it fails
// naming a flap, and route 3 works on with its flaps where it wants them.
// Must stay: the same without "ВЫБОР". At 1x and 10x.
struct JoinedPreparationCase
{
    const char* name;
    bool selectPressed;
    int speed;
};

void PrintTo(const JoinedPreparationCase& c, std::ostream* os)
{
    *os << c.name;
}

class AJoinedPreparationOverAWorkingRoute : public ReleaseBesideRoutes,
                                            public ::testing::WithParamInterface<JoinedPreparationCase>
{
};

TEST_P(AJoinedPreparationOverAWorkingRoute, MovesNoFlapThatRouteHolds)
{
    const JoinedPreparationCase& c = GetParam();
    WorkFromWorkplace(3, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> ran = RunningMachines(3);
    const qint16 flap1 = Run(Flap1), flap3 = Run(Flap3);
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = JoinQuestion();
    ASSERT_NE(question, nullptr) << qPrintable(Failure());
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    plant->mainWindow.FailureMsg.clear();
    Press("tbr1Prepare");
    ASSERT_GT(Route(2).PrepareDelay, 0) << qPrintable(Failure());
    if (c.selectPressed)
        Press("tbr1Select");
    for (int k = 0; k < 3000 && Route(2).PrepareDelay > 0; ++k)
        Tick();
    EXPECT_EQ(Route(2).PrepareDelay, 0);
    EXPECT_NE(Route(2).Status, 2) << qPrintable(Route(2).Label);
    EXPECT_TRUE(Failure().startsWith(QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА 2! (Клапан"))) << qPrintable(Failure());
    RunSeconds(30);
    EXPECT_EQ(Run(Flap1), flap1);
    EXPECT_EQ(Run(Flap3), flap3);
    EXPECT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label) << qPrintable(Failure());
    EXPECT_EQ(RunningMachines(3), ran);
}

INSTANTIATE_TEST_SUITE_P(Cases, AJoinedPreparationOverAWorkingRoute,
    ::testing::Values(JoinedPreparationCase { "SelectPressedSpeed1", true, 1 },
        JoinedPreparationCase { "SelectPressedSpeed10", true, 10 },
        JoinedPreparationCase { "NotPressedSpeed1", false, 1 }, JoinedPreparationCase { "NotPressedSpeed10", false, 10 }),
    [](const ::testing::TestParamInfo<JoinedPreparationCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
