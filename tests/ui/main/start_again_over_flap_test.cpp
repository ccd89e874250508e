// A failed route's start given again ("ПУСК" "НЕТ") over a flap turned from
// its menu. Route 4 (silo 6 to silo 7) works; Клапан 1 is turned to its other
// position ("<--- ^") and the route fails there. Turned back first, the start
// given again comes to work with every machine it ran. Left where the
// operator turned it, the start goes no further than the flap: it stands at
// "ПУСК ПРИОСТ." with its failure on the failure line, there on every scan
// after, what feeds the flap does not come on, the machines below it run on
// and the bells go silent; it never shows its transport start for good. At
// 1x and 10x.
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

struct FlapCase
{
    const char* name;
    int speed;
    bool turnedBack;  // Клапан 1 turned back ("---> v") before "ПУСК"
};

void PrintTo(const FlapCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStartGivenAgainOverAFlap : public test::RouteOperatorSteps, public ::testing::WithParamInterface<FlapCase>
{
protected:
    bool Starting(int n) { return Route(n).Label.contains(QStringLiteral(":ПУСК(")); }
};

TEST_P(AStartGivenAgainOverAFlap, EndsAtWorkOrAtTheFlap)
{
    const FlapCase& c = GetParam();
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RouteItems(4).count(Flap1));
    const std::set<int> ran = RunningMachines(4);
    ASSERT_TRUE(ran.count(Elevator1) && ran.count(Conveyor3) && ran.count(Elevator2));

    ChooseMenuItem(Flap1, "mnuFlap1", 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(4).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    ASSERT_TRUE(Failure().contains(QStringLiteral("Клапан 1"))) << qPrintable(Failure());
    if (c.turnedBack) {
        ChooseMenuItem(Flap1, "mnuFlap1", 2);
        ASSERT_FALSE(HasFatalFailure());
    }
    RunSeconds(20);
    ASSERT_FALSE(Runs(Elevator1));
    const qsizetype logged = DailyLog().size();

    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Starting(4)) << qPrintable(Route(4).Label);
    for (int k = 0; k < 120 * TicksPerSecond && Starting(4); ++k)
        Tick();
    ASSERT_FALSE(Starting(4)) << qPrintable(Route(4).Label) << "\n" << qPrintable(LogSince(logged));

    if (c.turnedBack) {
        EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
        EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("M4:РАБОТА/"));
        RunSeconds(20);
        EXPECT_EQ(RunningMachines(4), ran);
    } else {
        EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("М4:ПУСК ПРИОСТ."));
        EXPECT_NE(Route(4).Status, 4);
        EXPECT_TRUE(Failure().startsWith(QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА4  Клапан 1")))
            << qPrintable(Failure());
        // The failure bell rings its time out; the line keeps the start's
        // failure, written once.
        RunSeconds(20);
        EXPECT_FALSE(BellsRing());
        EXPECT_TRUE(Failure().startsWith(QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА4  Клапан 1")))
            << qPrintable(Failure());
        EXPECT_LE(FailureLines(4, logged).size(), 1) << qPrintable(LogSince(logged));
        EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("М4:ПУСК ПРИОСТ."));
        for (const int i : { Elevator1, Conveyor3 }) {
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
            EXPECT_EQ(StartLines(i, logged), 0) << qPrintable(Name(i)) << "\n" << qPrintable(LogSince(logged));
        }
        for (const int i : { Elevator2, Conveyor4, Fan })
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartGivenAgainOverAFlap,
    ::testing::Values(FlapCase { "LeftTurnedSpeed1", 1, false }, FlapCase { "LeftTurnedSpeed10", 10, false },
        FlapCase { "TurnedBackSpeed1", 1, true }, FlapCase { "TurnedBackSpeed10", 10, true }),
    [](const ::testing::TestParamInfo<FlapCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
