// The aspiration fan stopped from its menu while a route starts, on the
// demonstration main window. Once the start has run the fan, its transport
// goes no further without it: the failure line names the fan, the start
// stands at "ПУСК ПРИОСТ." and "ПУСК" "ДА" gives it again, the fan first.
// "ПРИОСТ." given beside the switch-off, before or after it, changes none of
// that. Before the fan has come on, the start switches it on again; a working
// route whose fan stops is reported at once and works on; a working route
// beside the start is left as it is. A fan already standing when a failed
// route's start is given again with "НЕТ" is not switched on: that start
// fails at its aspiration; given again with "ДА", the start switches it on,
// and on again if it is switched off while it runs up.
#include "model/main_window_display.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;
using test::SpeedName;

class FanDuringStart : public test::RouteOperatorSteps
{
protected:
    // The machines and fans route n switches: those with a control output
    // (the intake pit and the rotating pipe have none).
    std::set<int> Switched(int n) const
    {
        return RouteMachines(n, [this](int i) { return Eq(i).Chan[0].Controller > 0; });
    }
    // "ВЫКЛЮЧИТЬ" on the fan's menu.
    void FanOffByHand() { ChooseMenuItem(Fan, "mnuEquip1", 0); }
    QString AspirationFailure(int n) const
    {
        return QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ") + QString::number(n) + QStringLiteral("  Вентилятор АС");
    }
    // Route n's start, whose fan went off after the daily log held `logged`
    // characters, stands with its aspiration failure: shown on the failure
    // line and the route's label, nothing more of it comes on (`running` ran
    // on, `runningUp` was running up; 0 for none), no start line is written
    // and the bells are silent.
    void ExpectHeldByItsFan(int n, const std::set<int>& running, int runningUp, qsizetype logged)
    {
        EXPECT_TRUE(Failure().startsWith(AspirationFailure(n))) << qPrintable(Failure());
        EXPECT_EQ(Route(n).Label.trimmed(), QStringLiteral("М%1:ПУСК ПРИОСТ.").arg(n));
        EXPECT_EQ(plant->mainWindow.RouteLabel(n).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));
        EXPECT_NE(Route(n).Status, 4);
        EXPECT_FALSE(Runs(Fan));
        EXPECT_EQ(RunningMachines(n), running);
        if (runningUp != 0) {
            EXPECT_FALSE(Runs(runningUp)) << qPrintable(Name(runningUp));
        }
        for (const int i : RouteItems(n))
            EXPECT_EQ(StartLines(i, logged), 0) << qPrintable(Name(i)) << "\n" << qPrintable(LogSince(logged));
        EXPECT_FALSE(BellsRing());
    }
    // "ПУСК" "ДА" gives route n's start again: the fan runs before the
    // transport starts, and the route works with every machine it switches.
    void ExpectWorksWhenGivenAgain(int n)
    {
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(TickUntilWorking(n, Fan, 3000)) << "the transport started without its fan";
        ASSERT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label) << qPrintable(Failure());
        EXPECT_EQ(RunningMachines(n), Switched(n));
    }
};

// Where the start is when the fan is switched off: its purge before the
// transport, a machine running up, or every machine running while the start
// waits out its last step.
enum class FanOff
{
    Purge,
    RunUp,
    LastStep
};

struct FanStopCase
{
    const char* name;
    int route;
    FanOff when;
    // Route 3 works, fails at Нория 1 switched off, and "ПУСК" "ДА" gives
    // its start again; otherwise the route starts for the first time.
    bool givenAgain;
    int speed;
};

void PrintTo(const FanStopCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFanStoppedDuringAStart : public FanDuringStart, public ::testing::WithParamInterface<FanStopCase>
{
protected:
    bool Reached(const FanStopCase& c)
    {
        const RouteRecord& r = Route(c.route);
        if (r.Timer == 0)
            return false;
        switch (c.when) {
        case FanOff::Purge:
            return r.Phase == RoutePhase::PurgeWait && r.NextPhase == RoutePhase::TransportStart;
        case FanOff::RunUp:
            return r.Phase == RoutePhase::TransportStart && RunningUp(c.route) != 0;
        case FanOff::LastStep:
            return r.Phase == RoutePhase::TransportStart && RunningMachines(c.route) == Switched(c.route);
        }
        return false;
    }
};

TEST_P(AFanStoppedDuringAStart, StandsWithItsFailureUntilGivenAgain)
{
    const FanStopCase& c = GetParam();
    const int n = c.route;
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ReadyFromWorkplace(n);
    ASSERT_FALSE(HasFatalFailure());
    if (c.givenAgain) {
        PrepareAndStart(n);
        ASSERT_FALSE(HasFatalFailure());
        FailByHand(n, Elevator1);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(5);
    }
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(n).Status, 3) << qPrintable(Route(n).Label);
    for (int k = 0; k < 3000 && !Reached(c); ++k)
        Tick();
    ASSERT_TRUE(Reached(c)) << qPrintable(Route(n).Label);
    ASSERT_TRUE(Runs(Fan));
    const int runningUp = RunningUp(n);
    std::set<int> running = RunningMachines(n);
    running.erase(Fan);
    const qsizetype logged = DailyLog().size();

    FanOffByHand();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100 && Route(n).Timer != 0; ++k)
        Tick();
    EXPECT_EQ(Route(n).Timer, 0) << "the start goes on without its fan: " << qPrintable(Route(n).Label);
    // The start's warning has ended and the failure rings.
    EXPECT_TRUE(IndicatorRed()) << qPrintable(Route(n).Label);
    RunSeconds(30);
    const QString log = DailyLog().mid(logged);
    EXPECT_TRUE(log.contains(AspirationFailure(n))) << qPrintable(log);
    ExpectHeldByItsFan(n, running, runningUp, logged);

    ExpectWorksWhenGivenAgain(n);
}

INSTANTIATE_TEST_SUITE_P(Cases, AFanStoppedDuringAStart,
    ::testing::Values(FanStopCase { "Route4PurgeSpeed1", 4, FanOff::Purge, false, 1 },
        FanStopCase { "Route4RunUpSpeed1", 4, FanOff::RunUp, false, 1 },
        FanStopCase { "Route4RunUpSpeed10", 4, FanOff::RunUp, false, 10 },
        FanStopCase { "Route4LastStepSpeed1", 4, FanOff::LastStep, false, 1 },
        FanStopCase { "Route4LastStepSpeed10", 4, FanOff::LastStep, false, 10 },
        FanStopCase { "Route1RunUpSpeed1", 1, FanOff::RunUp, false, 1 },
        FanStopCase { "Route1RunUpSpeed10", 1, FanOff::RunUp, false, 10 },
        FanStopCase { "Route3GivenAgainRunUpSpeed1", 3, FanOff::RunUp, true, 1 },
        FanStopCase { "Route3GivenAgainRunUpSpeed10", 3, FanOff::RunUp, true, 10 }),
    [](const ::testing::TestParamInfo<FanStopCase>& info) { return std::string(info.param.name); });

// The fan switched off while route 4's aspiration start runs it up: the
// start switches it on again, and the route comes to work with it, with no
// failure.
class AFanStoppedBeforeItRuns : public FanDuringStart, public ::testing::WithParamInterface<int>
{
};

TEST_P(AFanStoppedBeforeItRuns, IsSwitchedOnAgainByTheStart)
{
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ReadyFromWorkplace(4);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    const auto fanRunsUp = [this] { return Route(4).Phase == RoutePhase::AspirationStart && RunsUp(Fan); };
    for (int k = 0; k < 3000 && !fanRunsUp(); ++k)
        Tick();
    ASSERT_TRUE(fanRunsUp()) << qPrintable(Route(4).Label);
    FanOffByHand();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(TickUntilWorking(4, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    RunSeconds(10);
    EXPECT_EQ(RunningMachines(4), Switched(4));
    const QString log = DailyLog().mid(logged);
    EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
    EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("M4:РАБОТА/"));
}

INSTANTIATE_TEST_SUITE_P(Speeds, AFanStoppedBeforeItRuns, ::testing::Values(1, 10), SpeedName);

// "ПРИОСТ." beside the fan switched off during a transport start: given just
// after the switch-off, before the scan has read the fan off, or first, the
// start standing silently with its fan running until the fan goes off. Either
// way the start is told its fan stands and shows itself held by it.
enum class Hold
{
    AfterFanOff,
    BeforeFanOff
};

struct HeldFanCase
{
    const char* name;
    int route;
    Hold hold;
    int speed;
};

void PrintTo(const HeldFanCase& c, std::ostream* os)
{
    *os << c.name;
}

class AHeldStartsFanStopped : public FanDuringStart, public ::testing::WithParamInterface<HeldFanCase>
{
};

TEST_P(AHeldStartsFanStopped, IsToldAndStandsWithItsFailure)
{
    const HeldFanCase& c = GetParam();
    const int n = c.route;
    StartFromWorkplace(n, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const auto runUp = [&] {
        return Route(n).Phase == RoutePhase::TransportStart && Route(n).Timer != 0 && RunningUp(n) != 0;
    };
    for (int k = 0; k < 3000 && !runUp(); ++k)
        Tick();
    ASSERT_TRUE(runUp()) << qPrintable(Route(n).Label);
    ASSERT_TRUE(Runs(Fan));
    const qsizetype logged = DailyLog().size();

    if (c.hold == Hold::BeforeFanOff) {
        Press("tbr1Stop1");
        RunSeconds(15);
        // Held with its fan running: it stands silently, as it showed.
        const QString log = DailyLog().mid(logged);
        EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
        EXPECT_EQ(Route(n).Label.trimmed(), QStringLiteral("M%1:ПУСК(ТР)").arg(n));
        EXPECT_TRUE(Runs(Fan));
    }
    std::set<int> running = RunningMachines(n);
    running.erase(Fan);
    const int runningUp = RunningUp(n);
    const qsizetype fanOff = DailyLog().size();
    FanOffByHand();
    ASSERT_FALSE(HasFatalFailure());
    if (c.hold == Hold::AfterFanOff)
        Press("tbr1Stop1");
    RunSeconds(30);

    const QString log = DailyLog().mid(fanOff);
    EXPECT_EQ(log.count(AspirationFailure(n)), 1) << qPrintable(log);
    ExpectHeldByItsFan(n, running, runningUp, fanOff);

    ExpectWorksWhenGivenAgain(n);
}

INSTANTIATE_TEST_SUITE_P(Cases, AHeldStartsFanStopped,
    ::testing::Values(HeldFanCase { "Route1AfterFanOffSpeed1", 1, Hold::AfterFanOff, 1 },
        HeldFanCase { "Route1AfterFanOffSpeed10", 1, Hold::AfterFanOff, 10 },
        HeldFanCase { "Route3AfterFanOffSpeed1", 3, Hold::AfterFanOff, 1 },
        HeldFanCase { "Route4BeforeFanOffSpeed1", 4, Hold::BeforeFanOff, 1 },
        HeldFanCase { "Route4BeforeFanOffSpeed10", 4, Hold::BeforeFanOff, 10 }),
    [](const ::testing::TestParamInfo<HeldFanCase>& info) { return std::string(info.param.name); });

// Route 4 works; its fan switched off: the failure is told at once, and the
// route works on with the rest of its machines, as it always has.
class AWorkingRoutesFanStopped : public FanDuringStart, public ::testing::WithParamInterface<int>
{
};

TEST_P(AWorkingRoutesFanStopped, IsReportedAtOnceAndWorksOn)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> running = RunningMachines(4);
    ASSERT_EQ(running, Switched(4));
    running.erase(Fan);
    const qsizetype logged = DailyLog().size();

    FanOffByHand();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 2 * TicksPerSecond && !DailyLog().mid(logged).contains(AspirationFailure(4)); ++k)
        Tick();
    EXPECT_TRUE(DailyLog().mid(logged).contains(AspirationFailure(4))) << qPrintable(DailyLog().mid(logged));
    EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));
    RunSeconds(20);
    EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label);
    EXPECT_EQ(RunningMachines(4), running);
    EXPECT_EQ(DailyLog().mid(logged).count(AspirationFailure(4)), 1) << qPrintable(DailyLog().mid(logged));
}

INSTANTIATE_TEST_SUITE_P(Speeds, AWorkingRoutesFanStopped, ::testing::Values(1, 10), SpeedName);

// Route 3 works; its fan switched off from its menu is told and the route
// works on; Нория 2 switched off fails it. "ПУСК" "НЕТ" gives its start
// again with the fan standing: the start does not switch the fan on, its
// aspiration start fails naming it as soon as its warning has run, and
// nothing more of the route comes on. "ПУСК" "ДА" then gives it again, the
// fan first, and the route works.
class AFanStandingUnderAStartGivenAgain : public FanDuringStart, public ::testing::WithParamInterface<int>
{
protected:
    // At `speed`, route 3 works; its fan and then Нория 2 switched off from
    // their menus: the route has failed with its fan standing. The machines
    // route 3 ran.
    std::set<int> Route3FailedWithItsFanStanding(int speed)
    {
        WorkFromWorkplace(3, speed);
        if (HasFatalFailure())
            return {};
        const std::set<int> ran = RunningMachines(3);
        EXPECT_TRUE(ran.count(Fan) && ran.count(Elevator2));
        FanOffByHand();
        for (int k = 0; k < 2 * TicksPerSecond && !Failure().startsWith(AspirationFailure(3)); ++k)
            Tick();
        EXPECT_TRUE(Failure().startsWith(AspirationFailure(3))) << qPrintable(Failure());
        EXPECT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label);
        FailByHand(3, Elevator2);
        RunSeconds(5);
        return ran;
    }
};

TEST_P(AFanStandingUnderAStartGivenAgain, AnsweredNoFailsTheAspirationStartUntilGivenWithYes)
{
    const std::set<int> ran = Route3FailedWithItsFanStanding(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> running = RunningMachines(3);
    ASSERT_FALSE(running.count(Fan));
    const qsizetype logged = DailyLog().size();

    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Route(3).Label.contains(QStringLiteral(":ПУСК("))) << qPrintable(Route(3).Label);
    EXPECT_TRUE(BellsRing()) << "the start given again does not warn";
    const QString failed = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ.3  Вентилятор АС  ВЫКЛ.");
    bool fanCommanded = false;
    for (int k = 0; k < 30 * TicksPerSecond && !Failure().startsWith(failed); ++k) {
        Tick();
        fanCommanded = fanCommanded || Run(Fan) != 0;
    }
    EXPECT_TRUE(Failure().startsWith(failed)) << qPrintable(Failure());
    for (int k = 0; k < 20 * TicksPerSecond; ++k) {
        Tick();
        fanCommanded = fanCommanded || Run(Fan) != 0;
    }
    EXPECT_FALSE(fanCommanded);
    EXPECT_EQ(Route(3).Label.trimmed(), QStringLiteral("М3:ПУСК ПРИОСТ."));
    EXPECT_EQ(LogSince(logged).count(failed), 1) << qPrintable(LogSince(logged));
    EXPECT_EQ(RunningMachines(3), running);
    for (const int i : RouteItems(3))
        EXPECT_EQ(StartLines(i, logged), 0) << qPrintable(Name(i)) << "\n" << qPrintable(LogSince(logged));
    EXPECT_FALSE(BellsRing());

    ExpectWorksWhenGivenAgain(3);
    EXPECT_EQ(RunningMachines(3), ran);
}

// Given again with "ДА" the start is a first start: its aspiration start
// switches the standing fan on, and switched off while it runs up, on again;
// the route comes to work with no failure of its aspiration.
TEST_P(AFanStandingUnderAStartGivenAgain, AnsweredYesSwitchesTheFanOnAgainAfterItsRunUpIsCut)
{
    const std::set<int> ran = Route3FailedWithItsFanStanding(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    const auto fanRunsUp = [this] { return Route(3).Phase == RoutePhase::AspirationStart && RunsUp(Fan); };
    for (int k = 0; k < 3000 && !fanRunsUp(); ++k)
        Tick();
    ASSERT_TRUE(fanRunsUp()) << qPrintable(Route(3).Label) << qPrintable(Failure());
    FanOffByHand();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(TickUntilWorking(3, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label) << qPrintable(Failure());
    RunSeconds(10);
    EXPECT_EQ(RunningMachines(3), ran);
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("АСПИРАЦ"))) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Speeds, AFanStandingUnderAStartGivenAgain, ::testing::Values(1, 10), SpeedName);

// Route 4 works, its workplace let go; route 2 (the pit to silo 7) composed
// over it ("ДА" to the join), prepared and started. The fan switched off
// while route 2 starts its transport: route 2's start stands with its
// failure, and nothing of route 4 is switched off; route 4 is told its fan
// failed and works on.
// The same with route 2's "ПРИОСТ." given just after the switch-off.
struct BesideCase
{
    int speed;
    bool held;
};

std::string BesideName(const ::testing::TestParamInfo<BesideCase>& info)
{
    return "Speed" + std::to_string(info.param.speed) + (info.param.held ? "Held" : "");
}

class AFanStoppedBesideAWorkingRoute : public FanDuringStart, public ::testing::WithParamInterface<BesideCase>
{
};

TEST_P(AFanStoppedBesideAWorkingRoute, HoldsTheStartAndLeavesTheWorkingRoute)
{
    WorkFromWorkplace(4, GetParam().speed);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> route4 = RunningMachines(4);
    ASSERT_EQ(route4, Switched(4));
    route4.erase(Fan);

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    Pick(Pit);
    Pick(Silo7);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    frmSend* question = JoinQuestion();
    ASSERT_TRUE(question) << qPrintable(Failure());
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(2);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    const auto transport = [this] {
        return Route(2).Phase == RoutePhase::TransportStart && Route(2).Timer != 0 && RunningUp(2) != 0;
    };
    for (int k = 0; k < 3000 && !transport(); ++k)
        Tick();
    ASSERT_TRUE(transport()) << qPrintable(Route(2).Label);
    const int runningUp = RunningUp(2);
    const qsizetype logged = DailyLog().size();

    FanOffByHand();
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam().held)
        Press("tbr1Stop1");
    RunSeconds(30);
    const QString log = DailyLog().mid(logged);
    EXPECT_TRUE(log.contains(AspirationFailure(2))) << qPrintable(log);
    EXPECT_TRUE(log.contains(AspirationFailure(4))) << qPrintable(log);
    EXPECT_EQ(Route(2).Label.trimmed(), QStringLiteral("М2:ПУСК ПРИОСТ."));
    EXPECT_NE(Route(2).Status, 4);
    if (!route4.contains(runningUp)) {
        EXPECT_FALSE(Runs(runningUp)) << qPrintable(Name(runningUp));
    }
    EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label);
    EXPECT_EQ(RunningMachines(4), route4);
    for (const int i : route4)
        EXPECT_EQ(DailyLog().mid(logged).count(Eq(i).Name + QStringLiteral("выключено")), 0) << qPrintable(Name(i));
}

INSTANTIATE_TEST_SUITE_P(Speeds, AFanStoppedBesideAWorkingRoute,
    ::testing::Values(BesideCase { 1, false }, BesideCase { 10, false }, BesideCase { 1, true },
        BesideCase { 10, true }),
    BesideName);

}  // namespace
}  // namespace granary
