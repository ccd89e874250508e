// What "ПРИОСТ." and the stops leave to a route that starts, works or stops,
// on the demonstration main window. A route that starts over what another
// route's rebuild let go keeps its fan through another workplace's
// "ПРИОСТ.", while the rest of that release goes off. What a failed route's
// start given again has switched on is the route's: its rebuild lets it go,
// and "ПРИОСТ." or the immediate stop switches it off. A start stopped at
// once beside a start held by "ПРИОСТ." brings nothing on after the stop.
// "ПРИОСТ." during a planned stop holds the stop and shows it held; nothing
// the stop switched off or closed is written as a failure, and "СТОП" given
// again stops every machine the route ran.
#include "model/settings.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;
using test::SpeedName;

using SuspendBesideStarts = test::RouteOperatorSteps;

// How the operator stops what a route let go, and at what speed.
struct StopCase
{
    const char* name;
    bool immediate;  // the route's workplace stop button "ДА", else "ПРИОСТ."
    int speed;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

const auto StopCases
    = ::testing::Values(StopCase { "SuspendSpeed1", false, 1 }, StopCase { "SuspendSpeed10", false, 10 },
        StopCase { "ImmediateSpeed1", true, 1 }, StopCase { "ImmediateSpeed10", true, 10 });

std::string StopCaseName(const ::testing::TestParamInfo<StopCase>& info)
{
    return info.param.name;
}

// Route 4 works; "ПЕРЕСТР." "ДА", workplace 4 let go: its six machines run,
// released. Workplace 1 composes and prepares route 1 over them and starts
// it ("ПУСК" "ДА"); during its transport start workplace 1 is let go and
// workplace 2 gives "ПРИОСТ.", or workplace 4's stop button "ДА" stops route
// 4 at once. Route 1's fan runs on, no stop is written for it, and route 1
// comes to work with it; Конвейер 3 and Конвейер 4, which route 1 does not
// use, go off as released.
class AReleaseStoppedDuringAStartOverIt : public SuspendBesideStarts, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(AReleaseStoppedDuringAStartOverIt, LeavesTheStartingRoutesFanRunning)
{
    const StopCase& c = GetParam();
    const std::set<int> released = Route4WorkingRebuilt(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(released.size(), 6u);
    ASSERT_TRUE(released.count(Fan) && released.count(Conveyor3) && released.count(Conveyor4));
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RunningMachines(4), released);

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(1);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(1).Phase != RoutePhase::TransportStart; ++k)
        Tick();
    ASSERT_EQ(Route(1).Phase, RoutePhase::TransportStart) << qPrintable(Route(1).Label);
    ASSERT_TRUE(Runs(Fan));
    const qsizetype logged = DailyLog().size();

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    plant->timerAsp.TimerAsp.setInterval(10);
    if (c.immediate) {
        ImmediateStopAnsweredYes(4);
    } else {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Stop1");
    }
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(1).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label) << qPrintable(Failure());
    RunSeconds(20);
    EXPECT_TRUE(Runs(Fan));
    EXPECT_EQ(CountLines(Fan, "выключено", logged), 0) << qPrintable(LogSince(logged));
    EXPECT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label) << qPrintable(Failure());
    EXPECT_TRUE(RunningMachines(1).count(Fan));
    for (const int i : { Conveyor3, Conveyor4 })
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i)) << " released, not route 1's";
}

INSTANTIATE_TEST_SUITE_P(Cases, AReleaseStoppedDuringAStartOverIt, StopCases, StopCaseName);

// Route 3 starts; Сепаратор, once it runs, is switched off from its menu and
// the route fails; "ПУСК" "НЕТ" gives the start again, which switches
// Сепаратор on; while the next machine runs up, "ПЕРЕСТР." "ДА", then
// "ПРИОСТ." or the immediate stop of workplace 3: everything the route ran
// goes off, Сепаратор with it, and the machine that was running up does not
// come on.
class ARestartRebuiltAfterItsFirstMachine : public SuspendBesideStarts, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(ARestartRebuiltAfterItsFirstMachine, LetsGoWhatTheRestartSwitchedOn)
{
    const StopCase& c = GetParam();
    Route3FailedAtTheSeparator(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(Runs(Separator));
    const qsizetype restarted = DailyLog().size();
    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    const auto nextRunsUp = [this] { return Runs(Separator) && RunningUp(3) != 0; };
    for (int k = 0; k < 3000 && !nextRunsUp(); ++k)
        Tick();
    ASSERT_TRUE(nextRunsUp()) << qPrintable(Route(3).Label);
    ASSERT_GT(CountLines(Separator, "включено(МАРШРУТНЫЙ ПУСК)", restarted), 0) << qPrintable(LogSince(restarted));
    const int m = RunningUp(3);
    const std::set<int> ran = RunningMachines(3);
    const qsizetype logged = DailyLog().size();

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    plant->timerAsp.TimerAsp.setInterval(10);
    if (c.immediate) {
        ImmediateStopAnsweredYes(3);
        ASSERT_FALSE(HasFatalFailure());
    } else {
        Press("tbr1Stop1");
    }
    TickUntilStopped(ran);
    RunSeconds(20);
    for (const int i : ran)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i)) << "\n" << qPrintable(LogSince(logged));
    EXPECT_FALSE(Runs(m)) << qPrintable(Name(m));
    EXPECT_EQ(StartLines(m, logged), 0) << qPrintable(LogSince(logged));
    EXPECT_FALSE(BellsRing());
}

INSTANTIATE_TEST_SUITE_P(Cases, ARestartRebuiltAfterItsFirstMachine, StopCases, StopCaseName);

// Route 2 (the pit to silo 7) starts; "ПРИОСТ." during its warning holds
// it. Workplace 4 composes route 4 over its machines, the join agreed to
// ("ДА"), prepares and starts it; while Конвейер 4 runs up for route 4,
// route 4's stop button "ДА": Конвейер 4 does not come on for the held
// start, no start is written for it, and the bells go off.
class AStartStoppedBesideAHeldStart : public SuspendBesideStarts, public ::testing::WithParamInterface<int>
{
};

TEST_P(AStartStoppedBesideAHeldStart, BringsNothingOnAfterTheStop)
{
    BeginStart(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100 && Route(2).Status != 3; ++k)
        Tick();
    ASSERT_EQ(Route(2).Status, 3) << qPrintable(Route(2).Label);
    ASSERT_TRUE(RouteStartRuns(Route(2)));
    Press("tbr1Stop1");
    ASSERT_FALSE(RouteStartRuns(Route(2)));
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(4).Selected, 1) << qPrintable(Failure());
    if (frmSend* question = JoinQuestion())
        Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    StartUntilRunningUp(4, Conveyor4);
    ASSERT_FALSE(HasFatalFailure());

    ExpectStopAtOnceStartsNothingMore(4, Conveyor4);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(2).Status, 3) << qPrintable(Route(2).Label);
}

INSTANTIATE_TEST_SUITE_P(Speeds, AStartStoppedBesideAHeldStart, ::testing::Values(1, 10), SpeedName);

// A working route, "СТОП" "ДА"; once its first machine is off and the next
// still runs, "ПРИОСТ.": the stop stands, its label says so, the machines it
// has not reached run on, and in 30 s no failure is written, shown or
// archived for what it switched off or closed. "СТОП" "ДА" again stops every
// machine the route ran, still with no failure. Routes 3 and 4 (silo 6 over
// Конвейер 3), at 1x and 10x. What stays: a machine the held stop has not
// reached (Конвейер 4, beyond the one taken at its cursor; Конвейер 3 when
// "ПРИОСТ." comes before the stop's first step), switched off from its menu,
// is still reported as the route's failure, and only it: the failed route
// goes on passing over what its stop closed, and "СТОП" "ДА" again stops
// every machine it ran.
struct HeldStopCase
{
    const char* name;
    int route;
    int offFirst;  // switched off by the stop before "ПРИОСТ."; 0: held at once
    int runsOn;    // not reached by the stop yet
    int speed;
    int handOff = 0;  // switched off from its menu while the stop is held; 0 none
    const char* handMenu = "mnuEquip1";
    int handMember = 0;
};

void PrintTo(const HeldStopCase& c, std::ostream* os)
{
    *os << c.name;
}

class APlannedStopHeld : public SuspendBesideStarts, public ::testing::WithParamInterface<HeldStopCase>
{
};

TEST_P(APlannedStopHeld, WritesNoFailureAndStopsWhenGivenAgain)
{
    const HeldStopCase& c = GetParam();
    WorkFromWorkplace(c.route, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(c.route);
    ASSERT_EQ(machines.size(), 6u);
    ASSERT_TRUE((c.offFirst == 0 || machines.count(c.offFirst)) && machines.count(c.runsOn));
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    plant->mainWindow.FailureMsg.clear();
    const QString failure = QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(c.route);
    const auto noFailure = [&](const char* when) {
        EXPECT_FALSE(LogSince(logged).contains(failure)) << when << "\n" << qPrintable(LogSince(logged));
        EXPECT_FALSE(Failure().contains(QStringLiteral("АВАРИЯ"))) << when << " " << qPrintable(Failure());
        for (const QString& line : ArchiveLines().mid(archived))
            EXPECT_FALSE(line.contains(QStringLiteral("АВАРИЯ"))) << when << " " << qPrintable(line);
    };

    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && c.offFirst != 0 && Runs(c.offFirst); ++k)
        Tick();
    if (c.offFirst != 0) {
        ASSERT_FALSE(Runs(c.offFirst));
    }
    ASSERT_TRUE(Runs(c.runsOn));
    Press("tbr1Stop1");
    RunSeconds(c.offFirst != 0 ? 30 : 10);
    const QString held = QStringLiteral("M") + QString::number(c.route) + QStringLiteral(":СТОП ПРИОСТ.");
    EXPECT_EQ(Route(c.route).Label.trimmed().toStdString(), held.toStdString());
    EXPECT_EQ(Route(c.route).Status, 4) << qPrintable(Route(c.route).Label);
    EXPECT_TRUE(Runs(c.runsOn)) << qPrintable(Name(c.runsOn));
    if (c.offFirst != 0) {
        EXPECT_FALSE(Runs(c.offFirst)) << qPrintable(Name(c.offFirst));
    }
    noFailure("held");
    if (c.handOff != 0) {
        ASSERT_TRUE(Runs(c.handOff));
        ChooseMenuItem(c.handOff, c.handMenu, c.handMember);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(c.route).Status != 5; ++k)
            Tick();
        EXPECT_EQ(Route(c.route).Status, 5) << qPrintable(Route(c.route).Label);
        const QString named = failure + QStringLiteral("  ") + Name(c.handOff);
        EXPECT_TRUE(LogSince(logged).contains(named)) << qPrintable(LogSince(logged));
        const auto namesOnlyTheHandOff = [&] {
            for (const QString& line : LogSince(logged).split(QLatin1Char('\n'))) {
                if (line.contains(failure)) {
                    EXPECT_TRUE(line.contains(named)) << qPrintable(line);
                }
            }
        };
        // Failed, the route still passes over what its own stop closed and
        // switched off: the line and the log name the operator's machine only.
        RunSeconds(30);
        EXPECT_TRUE(Failure().contains(Name(c.handOff))) << qPrintable(Failure());
        namesOnlyTheHandOff();
        plant->timerAsp.TimerAsp.setInterval(10);
        ConfirmButton("tbr1Stop");
        ASSERT_FALSE(HasFatalFailure());
        TickUntilStopped(machines);
        RunSeconds(20);
        for (const int i : machines)
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
        namesOnlyTheHandOff();
        return;
    }

    plant->timerAsp.TimerAsp.setInterval(10);
    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(c.route).Status == 4; ++k)
        Tick();
    EXPECT_EQ(Route(c.route).Status, 0) << qPrintable(Route(c.route).Label);
    TickUntilStopped(machines);
    RunSeconds(20);
    for (const int i : machines)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    noFailure("stopped");
}

INSTANTIATE_TEST_SUITE_P(Cases, APlannedStopHeld,
    ::testing::Values(HeldStopCase { "Route4Speed1", 4, Conveyor3, Elevator1, 1 },
        HeldStopCase { "Route4Speed10", 4, Conveyor3, Elevator1, 10 },
        HeldStopCase { "Route3Speed1", 3, Conveyor2, Elevator2, 1 },
        HeldStopCase { "Route3Speed10", 3, Conveyor2, Elevator2, 10 },
        HeldStopCase { "Route4HandOffSpeed1", 4, Conveyor3, Elevator1, 1, Conveyor4 },
        HeldStopCase { "Route4HandOffSpeed10", 4, Conveyor3, Elevator1, 10, Conveyor4 },
        HeldStopCase { "Route4HeldAtOnceReverseStopSpeed1", 4, 0, Conveyor3, 1, Conveyor3, "mnuRevStop", -1 },
        HeldStopCase { "Route4HeldAtOnceReverseStopSpeed10", 4, 0, Conveyor3, 10, Conveyor3, "mnuRevStop", -1 }),
    [](const ::testing::TestParamInfo<HeldStopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
