// A machine the operator switches on by hand is his, on the demonstration
// main window, even where a route's rebuild had let it go before: route 3
// works and is rebuilt ("ПЕРЕСТР." "ДА"), its six machines run on released;
// the operator switches Конвейер 2 off from its menu and, once it stands,
// on again. "ПРИОСТ." (straight away, or once the route's workplace, let go
// and pressed again, has composed the route anew over the machines) or the
// immediate stop switches off the five machines the rebuild let go and
// leaves Конвейер 2 running.
//
// A route that has not started holds its path only once it is prepared: a
// machine the operator switched on from its menu there is stopped by the
// route's immediate stop then, and runs on when the stop comes during the
// route's preparation.
#include "support/station_timers_held.h"
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

enum class Stop
{
    Suspend,    // "ПРИОСТ."
    Immediate,  // the stop button of workplace 3, "ДА"
};

struct HandStartCase
{
    const char* name;
    int speed;
    bool recomposed;  // workplace 3 let go and pressed again before the stop
    Stop stop;
    bool seenOff = true;  // else "ВКЛЮЧИТЬ" follows "ВЫКЛЮЧИТЬ" with no tick between
};

void PrintTo(const HandStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class AReleasedMachineSwitchedOnAgain : public test::RouteOperatorSteps,
                                        public ::testing::WithParamInterface<HandStartCase>
{
};

TEST_P(AReleasedMachineSwitchedOnAgain, RunsOnThroughTheStopOfTheRelease)
{
    const HandStartCase& c = GetParam();
    WorkFromWorkplace(3, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> letGo = RunningMachines(3);
    ASSERT_EQ(letGo.size(), 6u);
    ASSERT_TRUE(letGo.count(Conveyor2));
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RunningMachines(3), letGo);
    letGo.erase(Conveyor2);

    ChooseMenuItem(Conveyor2, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    if (c.seenOff) {
        for (int k = 0; k < 3000 && Runs(Conveyor2); ++k)
            Tick();
        ASSERT_FALSE(Runs(Conveyor2));
        RunSeconds(5);
    }
    SwitchOnByHand(Conveyor2);
    ASSERT_FALSE(HasFatalFailure());
    if (c.recomposed) {
        ASSERT_TRUE(WorkplaceDown(3));
        PressWorkplace(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(WorkplaceDown(3));
        PressWorkplace(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
        RunSeconds(5);
    }
    for (const int i : letGo)
        ASSERT_TRUE(Runs(i)) << qPrintable(Name(i));
    const qsizetype logged = DailyLog().size();
    const int offBefore = OffEvents(Conveyor2);

    plant->timerAsp.TimerAsp.setInterval(10);
    if (c.stop == Stop::Suspend) {
        Press("tbr1Stop1");
    } else {
        ImmediateStopAnsweredYes(3);
        ASSERT_FALSE(HasFatalFailure());
    }
    TickUntilStopped(letGo);
    RunSeconds(20);
    for (const int i : letGo)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    EXPECT_TRUE(Runs(Conveyor2));
    EXPECT_EQ(CountLines(Conveyor2, "выключено", logged), 0) << qPrintable(LogSince(logged));
    EXPECT_EQ(OffEvents(Conveyor2), offBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, AReleasedMachineSwitchedOnAgain,
    ::testing::Values(HandStartCase { "SuspendSpeed1", 1, false, Stop::Suspend },
        HandStartCase { "SuspendSpeed10", 10, false, Stop::Suspend },
        HandStartCase { "RecomposedSuspendSpeed1", 1, true, Stop::Suspend },
        HandStartCase { "RecomposedSuspendSpeed10", 10, true, Stop::Suspend },
        HandStartCase { "ImmediateSpeed1", 1, false, Stop::Immediate },
        HandStartCase { "ImmediateSpeed10", 10, false, Stop::Immediate },
        HandStartCase { "OnAgainAtOnceSuspendSpeed1", 1, false, Stop::Suspend, false },
        HandStartCase { "OnAgainAtOnceSuspendSpeed10", 10, false, Stop::Suspend, false }),
    [](const ::testing::TestParamInfo<HandStartCase>& info) { return std::string(info.param.name); });

// "Нория 1" switched on from its menu ("ВКЛЮЧИТЬ"), then workplace 1
// pressed: it composes route 1 over the elevator and prepares it. The
// route's immediate stop ("ДА" on the workplace's stop button) during the
// preparation leaves the elevator running and writes no stop for it; once
// the route is ready ("МАРШРУТ ПОДГОТОВЛЕН К ПУСКУ!") the stop switches it
// off, "выключено(ОСТАНОВКА МАРШРУТА)" once. At 1x and 10x.
struct ComposedRouteCase
{
    const char* name;
    int speed;
    bool ready;  // the route prepared before its stop, else stopped at once
};

void PrintTo(const ComposedRouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class AHandStartOnTheRoutesPath : public test::RouteOperatorSteps,
                                  public ::testing::WithParamInterface<ComposedRouteCase>
{
};

TEST_P(AHandStartOnTheRoutesPath, IsStoppedByTheImmediateStopOnlyOnceTheRouteIsPrepared)
{
    const ComposedRouteCase& c = GetParam();
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    // Only the test's ticks move the station: the stop comes where the case
    // puts it, whatever the waits for the windows last.
    const test::StationTimersHeld held(station.get(), sizeof(Station));
    SwitchOnByHand(Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    if (c.ready) {
        ReadyFromWorkplace(1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(plant->mainWindow.RouteLabel(1).ToolTipText, QStringLiteral("МАРШРУТ ПОДГОТОВЛЕН К ПУСКУ!"));
    } else {
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(1).Selected, 1) << qPrintable(Failure());
        ASSERT_GT(Route(1).PrepareDelay, 0);
    }
    ASSERT_TRUE(Runs(Elevator1));
    const qsizetype logged = DailyLog().size();
    const int offBefore = OffEvents(Elevator1);

    ImmediateStopAnsweredYes(1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(20);

    const QString log = DailyLog().mid(logged);
    const QString stopped = Eq(Elevator1).Name + QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)");
    EXPECT_EQ(Route(1).Label.trimmed(), QStringLiteral("M1:СТОП"));
    EXPECT_EQ(Runs(Elevator1), !c.ready);
    EXPECT_EQ(log.count(stopped), c.ready ? 1 : 0) << qPrintable(log);
    EXPECT_EQ(log.count(Eq(Elevator1).Name + QStringLiteral("выключено")), c.ready ? 1 : 0) << qPrintable(log);
    EXPECT_EQ(OffEvents(Elevator1), offBefore + (c.ready ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, AHandStartOnTheRoutesPath,
    ::testing::Values(ComposedRouteCase { "PreparingSpeed1", 1, false },
        ComposedRouteCase { "PreparingSpeed10", 10, false }, ComposedRouteCase { "ReadySpeed1", 1, true },
        ComposedRouteCase { "ReadySpeed10", 10, true }),
    [](const ::testing::TestParamInfo<ComposedRouteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
