// A failed route's start given again ("ПУСК" "НЕТ") over the item it failed
// at. Route 3 (silo 6 through the separator) is started with Нория 1 made
// faulty from its menu ("НЕИСПРАВНО --": its starter never reports running),
// and its start fails there. Left faulty, the start given again fails at it
// as the first start did: it stands at "ПУСК ПРИОСТ.", its status label red
// with the failure's tool tip, its failure written once in the daily log and
// named on the failure line, what feeds the elevator off and the bells
// silent; it never shows its transport start for good. Made sound again
// ("ИСПРАВНО"), the start given again comes to work. Route 4 failed at
// Клапан 1 turned from its menu and left there stands the same way, shown
// failed. At 1x and 10x.
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

enum class Item {
    FaultyElevator,  // Нория 1 left "НЕИСПРАВНО --"
    ElevatorSoundAgain,  // Нория 1 "ИСПРАВНО" before "ПУСК"
    FlapLeftTurned,  // route 4 failed at Клапан 1, left turned
};

struct AgainCase
{
    const char* name;
    Item item;
    int speed;
};

void PrintTo(const AgainCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStartGivenAgainOverAFailedItem : public test::RouteOperatorSteps, public ::testing::WithParamInterface<AgainCase>
{
protected:
    bool Starting(int n) { return Route(n).Label.contains(QStringLiteral(":ПУСК(")); }
    QString Tip(int n) const { return plant->mainWindow.RouteLabel(n).ToolTipText; }
    bool ShownRed(int n) const { return plant->mainWindow.RouteLabel(n).BackColor == VbRgb(255, 0, 0); }

    // Route 3 readied by its workplace, Нория 1 made faulty from its menu,
    // "ПУСК" "ДА": the start fails at the elevator.
    void Route3FailedAtAFaultyElevator(int speed)
    {
        if (speed != 1)
            ChooseSpeed(speed);
        ASSERT_FALSE(HasFatalFailure());
        ReadyFromWorkplace(3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(RouteItems(3).count(Elevator1));
        ChooseMenuItem(Elevator1, "mnuEquip1", 14);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(3).Status != 5; ++k)
            Tick();
        ASSERT_EQ(Route(3).Status, 5) << qPrintable(Route(3).Label);
        ASSERT_FALSE(Starting(3)) << qPrintable(Route(3).Label);
        ASSERT_TRUE(Failure().contains(QStringLiteral("Нория 1"))) << qPrintable(Failure());
        ASSERT_FALSE(Runs(Elevator1));
    }
    // Route 4 works; Клапан 1 turned from its menu fails it.
    void Route4FailedAtTheFlap(int speed)
    {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        if (speed != 1)
            ChooseSpeed(speed);
        ASSERT_FALSE(HasFatalFailure());
        ChooseMenuItem(Flap1, "mnuFlap1", 1);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(4).Status != 5; ++k)
            Tick();
        ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
        ASSERT_TRUE(Failure().contains(QStringLiteral("Клапан 1"))) << qPrintable(Failure());
    }
};

TEST_P(AStartGivenAgainOverAFailedItem, FailsThereAsAFirstStartOrComesToWork)
{
    const AgainCase& c = GetParam();
    const bool flap = c.item == Item::FlapLeftTurned;
    const int n = flap ? 4 : 3;
    const int at = flap ? Flap1 : Elevator1;
    if (flap)
        Route4FailedAtTheFlap(c.speed);
    else
        Route3FailedAtAFaultyElevator(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    if (c.item == Item::ElevatorSoundAgain) {
        ChooseMenuItem(Elevator1, "mnuEquip1", 16);
        ASSERT_FALSE(HasFatalFailure());
    }
    // The failure's own alarm over.
    RunSeconds(20);
    const qsizetype logged = DailyLog().size();

    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Starting(n)) << qPrintable(Route(n).Label);
    for (int k = 0; k < 120 * TicksPerSecond && Starting(n); ++k)
        Tick();
    ASSERT_FALSE(Starting(n)) << qPrintable(Route(n).Label) << "\n" << qPrintable(LogSince(logged));

    if (c.item == Item::ElevatorSoundAgain) {
        EXPECT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label) << qPrintable(Failure());
        EXPECT_EQ(Route(3).Label.trimmed(), QStringLiteral("M3:РАБОТА/"));
        RunSeconds(20);
        EXPECT_EQ(RunningMachines(3), (std::set<int> { Elevator1, Conveyor3, Separator, Conveyor2, Elevator2, Fan }));
        EXPECT_TRUE(FailureLines(3, logged).isEmpty()) << qPrintable(LogSince(logged));
        return;
    }

    const QString failed = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА%1  %2").arg(n).arg(Name(at));
    EXPECT_EQ(Route(n).Label.trimmed(), QStringLiteral("М%1:ПУСК ПРИОСТ.").arg(n));
    EXPECT_EQ(Route(n).Status, 5);
    EXPECT_TRUE(Failure().startsWith(failed)) << qPrintable(Failure());
    // The status label shows the route failed, not its transport start.
    EXPECT_TRUE(ShownRed(n));
    EXPECT_TRUE(Tip(n) == QStringLiteral("АВАРИЯ В МАРШРУТЕ")) << qPrintable(Tip(n));
    RunSeconds(20);
    EXPECT_FALSE(BellsRing());
    EXPECT_TRUE(ShownRed(n));
    EXPECT_TRUE(Tip(n) == QStringLiteral("АВАРИЯ В МАРШРУТЕ")) << qPrintable(Tip(n));
    EXPECT_TRUE(Failure().startsWith(failed)) << qPrintable(Failure());
    // Its failure written once, for this start.
    const QStringList lines = FailureLines(n, logged);
    ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(lines.front().contains(QStringLiteral("АВАРИЯ В МАРШРУТЕ%1  %2-").arg(n).arg(Name(at))))
        << qPrintable(lines.front());
    // What feeds the item stays off; what lies below it runs on.
    const std::set<int> feeding { Elevator1, Conveyor3 };
    const std::set<int> below
        = flap ? std::set<int> { Elevator2, Conveyor4, Fan } : std::set<int> { Elevator2, Conveyor2, Separator, Fan };
    for (const int i : feeding) {
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
        EXPECT_EQ(StartLines(i, logged), 0) << qPrintable(Name(i)) << "\n" << qPrintable(LogSince(logged));
    }
    for (const int i : below)
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartGivenAgainOverAFailedItem,
    ::testing::Values(AgainCase { "FaultyElevatorSpeed1", Item::FaultyElevator, 1 },
        AgainCase { "FaultyElevatorSpeed10", Item::FaultyElevator, 10 },
        AgainCase { "ElevatorSoundAgainSpeed1", Item::ElevatorSoundAgain, 1 },
        AgainCase { "ElevatorSoundAgainSpeed10", Item::ElevatorSoundAgain, 10 },
        AgainCase { "FlapLeftTurnedSpeed1", Item::FlapLeftTurned, 1 },
        AgainCase { "FlapLeftTurnedSpeed10", Item::FlapLeftTurned, 10 }),
    [](const ::testing::TestParamInfo<AgainCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
