// A route's failure names what failed, once, on the demonstration main
// window. The failure closes the route's silo gate; that gate, closed by the
// failure (or never opened by a start that failed before it), is no second
// failure: the failure line, the daily log and the failed item still name
// the machine that failed. Started again, the route works with its gate open,
// and the gate closed by hand then is a failure of its own. What a failure
// switched off in one run is watched again in the next: switched off as that
// run comes to work, it fails the route. A failed route stopped by plan and
// given "ПУСК" again while the stop runs fails of nothing that stop switched
// off.
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Gate6 = 31;  // Задвижка силоса 6, the source gate of routes 3 and 4

struct FailureCase
{
    const char* name;
    int route;
    // Нория 1 switched off while the route works, else once it runs in the
    // route's transport start (the gate not opened yet).
    bool working;
    int speed;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFailureClosingItsGate : public test::RouteOperatorSteps, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(AFailureClosingItsGate, NamesOnlyTheMachineThatFailed)
{
    const FailureCase& c = GetParam();
    const int n = c.route;
    if (c.working) {
        WorkFromWorkplace(n, c.speed);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Run(Gate6), 1);
    } else {
        StartFromWorkplace(n, c.speed);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !Runs(Elevator1); ++k)
            Tick();
        ASSERT_TRUE(Runs(Elevator1));
        ASSERT_EQ(Route(n).Status, 3) << qPrintable(Route(n).Label);
        ASSERT_EQ(Run(Gate6), 0);
    }
    const qsizetype logged = DailyLog().size();

    FailByHand(n, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(20);

    const QString elevatorLine = QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(n) + QStringLiteral("  Нория 1-");
    const QStringList lines = FailureLines(n, logged);
    ASSERT_EQ(lines.size(), 1) << qPrintable(lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(lines.front().contains(elevatorLine)) << qPrintable(lines.front());
    // A failed start words its line "АВАРИЯ ПРИ ПУСКЕ МАРШРУТА…".
    EXPECT_TRUE(Failure().contains(QStringLiteral("Нория 1"))) << qPrintable(Failure());
    EXPECT_FALSE(Failure().contains(QStringLiteral("Задвижка"))) << qPrintable(Failure());
    EXPECT_EQ(Route(n).AccidEquip, Elevator1);
    EXPECT_EQ(Run(Gate6), 0);
    EXPECT_EQ(Route(n).Status, 5);

    // Left alone: started again, the route opens its gate and works; the
    // gate closed by hand then is told as the route's failure.
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(n).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label) << qPrintable(Failure());
    RunSeconds(5);
    ASSERT_EQ(Run(Gate6), 1);
    ASSERT_TRUE(Runs(Elevator1));
    const qsizetype again = DailyLog().size();
    ChooseMenuItem(Gate6, "mnuGateOff");
    ASSERT_FALSE(HasFatalFailure());
    const QString gateLine = QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(n) + QStringLiteral("  Задвижка силоса 6-");
    for (int k = 0; k < 20 * TicksPerSecond && FailureLines(n, again).isEmpty(); ++k)
        Tick();
    const QStringList gateLines = FailureLines(n, again);
    ASSERT_EQ(gateLines.size(), 1) << qPrintable(LogSince(again));
    EXPECT_TRUE(gateLines.front().contains(gateLine)) << qPrintable(gateLines.front());
    EXPECT_EQ(Route(n).Status, 5);
    EXPECT_EQ(Route(n).AccidEquip, Gate6);
}

INSTANTIATE_TEST_SUITE_P(Cases, AFailureClosingItsGate,
    ::testing::Values(FailureCase { "Route3WorkingSpeed1", 3, true, 1 },
        FailureCase { "Route3WorkingSpeed10", 3, true, 10 }, FailureCase { "Route4WorkingSpeed1", 4, true, 1 },
        FailureCase { "Route4WorkingSpeed10", 4, true, 10 }, FailureCase { "Route3StartingSpeed1", 3, false, 1 },
        FailureCase { "Route3StartingSpeed10", 3, false, 10 }, FailureCase { "Route4StartingSpeed1", 4, false, 1 },
        FailureCase { "Route4StartingSpeed10", 4, false, 10 }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct NextRunCase
{
    const char* name;
    int speed;
};

void PrintTo(const NextRunCase& c, std::ostream* os)
{
    *os << c.name;
}

class AMachineTheLastRunsFailureStopped : public test::RouteOperatorSteps,
                                          public ::testing::WithParamInterface<NextRunCase>
{
};

// Route 1 works and fails at Нория 1 switched off: the failure switches
// Конвейер 1 off too. "СТОП" "ДА" brings it to rest; composed, prepared and
// started anew, the route runs Конвейер 1 up last, and the operator switches
// it off within the start's last second. The route either stands at its
// failed start or comes to work and writes "АВАРИЯ В МАРШРУТЕ1  Конвейер 1-"
// within seconds: it never shows work with Конвейер 1 standing unreported.
TEST_P(AMachineTheLastRunsFailureStopped, FailsTheNextRunWhenSwitchedOff)
{
    const NextRunCase& c = GetParam();
    WorkFromWorkplace(1, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Elevator1, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(1).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);
    RunSeconds(5);
    ASSERT_FALSE(Runs(Conveyor1));
    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(1).Status != 0; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 0) << qPrintable(Route(1).Label);
    RunSeconds(20);

    Press("tbr1Select");
    Pick(Pit);
    Pick(Silo1);
    TypeSiloNumber(Silo1, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(1);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Runs(Conveyor1); ++k)
        Tick();
    ASSERT_TRUE(Runs(Conveyor1));
    for (int k = 0; k < 3000 && Route(1).Status == 3 && Route(1).Timer > 1000; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 3) << qPrintable(Route(1).Label);
    ChooseMenuItem(Conveyor1, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(1).Status == 3 && Route(1).Timer != 0; ++k)
        Tick();
    RunSeconds(10);

    ASSERT_FALSE(Runs(Conveyor1));
    const QString log = DailyLog().mid(logged);
    EXPECT_NE(Route(1).Status, 4) << qPrintable(Route(1).Label) << qPrintable(log);
    if (Route(1).Label.contains(QStringLiteral("РАБОТА")))
        EXPECT_TRUE(log.contains(QStringLiteral("АВАРИЯ В МАРШРУТЕ1  Конвейер 1-"))) << qPrintable(log);
    else
        EXPECT_TRUE(Route(1).Label.contains(QStringLiteral("ПУСК ПРИОСТ."))) << qPrintable(Route(1).Label);
    EXPECT_TRUE(Failure().contains(QStringLiteral("Конвейер 1"))) << qPrintable(Failure());
}

// At 1x the switch-off's command time-out outlasts the start's last step, so
// the route comes to work before the scan reads the conveyor off; at 10x the
// start's own check finds it off.
INSTANTIATE_TEST_SUITE_P(Speeds, AMachineTheLastRunsFailureStopped,
    ::testing::Values(NextRunCase { "Speed1", 1 }, NextRunCase { "Speed10", 10 }),
    [](const ::testing::TestParamInfo<NextRunCase>& info) { return std::string(info.param.name); });

// Route 1 works and fails at Нория 1 switched off from its menu. "СТОП" "ДА"
// stops the failed route by plan; once the stop has switched Конвейер 2 off,
// "ПУСК" gives the start again while the stop runs. Конвейер 2, off by the
// route's own stop, is no failure of the route: answered "НЕТ", the start
// warns and runs its aspiration into its transport start with no failure
// line written; answered "ДА", it goes on to work, every machine of the
// route running, and Конвейер 2 switched off from its menu then fails the
// route as any machine does.
struct StoppedRestartCase
{
    const char* name;
    bool yes;  // the start window's answer
    int speed;
};

void PrintTo(const StoppedRestartCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFailedRouteStoppedByPlan : public test::RouteOperatorSteps,
                                  public ::testing::WithParamInterface<StoppedRestartCase>
{
};

TEST_P(AFailedRouteStoppedByPlan, StartedAgainFailsOfNothingItsStopSwitchedOff)
{
    const StoppedRestartCase& c = GetParam();
    WorkFromWorkplace(1, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> ran = RunningMachines(1);
    ASSERT_TRUE(ran.count(Conveyor2) && ran.count(Elevator1)) << qPrintable(Route(1).Label);
    FailByHand(1, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(5);
    ASSERT_TRUE(Runs(Conveyor2));

    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Runs(Conveyor2); ++k)
        Tick();
    ASSERT_FALSE(Runs(Conveyor2));
    ASSERT_EQ(plant->mainWindow.RouteLabel(1).ToolTipText, QStringLiteral("ПЛАНОВАЯ ОСТАНОВКА МАРШРУТА"))
        << qPrintable(Route(1).Label);
    const qsizetype logged = DailyLog().size();

    if (c.yes) {
        ConfirmStart();
    } else {
        StartAgainAnsweredNo();
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(BellsRing());
    const auto reached = [&] {
        return c.yes ? Route(1).Status == 4
                     : plant->mainWindow.RouteLabel(1).ToolTipText == QStringLiteral("ПУСК ТРАНСПОРТА");
    };
    for (int k = 0; k < 3000 && !reached() && FailureLines(1, logged).isEmpty(); ++k)
        Tick();
    EXPECT_TRUE(FailureLines(1, logged).isEmpty()) << qPrintable(LogSince(logged));
    EXPECT_FALSE(Failure().contains(QStringLiteral("Конвейер 2"))) << qPrintable(Failure());
    ASSERT_TRUE(reached()) << qPrintable(Route(1).Label);
    if (!c.yes)
        return;
    RunSeconds(5);
    EXPECT_EQ(RunningMachines(1), ran);
    EXPECT_TRUE(FailureLines(1, logged).isEmpty()) << qPrintable(LogSince(logged));

    const qsizetype again = DailyLog().size();
    ChooseMenuItem(Conveyor2, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 20 * TicksPerSecond && FailureLines(1, again).isEmpty(); ++k)
        Tick();
    const QStringList lines = FailureLines(1, again);
    ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(again));
    EXPECT_TRUE(lines.front().contains(QStringLiteral("АВАРИЯ В МАРШРУТЕ1  Конвейер 2-"))) << qPrintable(lines.front());
    EXPECT_EQ(Route(1).Status, 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, AFailedRouteStoppedByPlan,
    ::testing::Values(StoppedRestartCase { "NoSpeed1", false, 1 }, StoppedRestartCase { "NoSpeed10", false, 10 },
        StoppedRestartCase { "YesSpeed1", true, 1 }, StoppedRestartCase { "YesSpeed10", true, 10 }),
    [](const ::testing::TestParamInfo<StoppedRestartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
