// A route's failure names what failed, once, on the demonstration main
// window. The failure closes the route's silo gate; that gate, closed by the
// failure (or never opened by a start that failed before it), is no second
// failure: the failure line, the daily log and the failed item still name
// the machine that failed. Started again, the route works with its gate open,
// and the gate closed by hand then is a failure of its own.
#include "ui/main/route_operator_steps.h"

#include <ostream>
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

}  // namespace
}  // namespace granary
