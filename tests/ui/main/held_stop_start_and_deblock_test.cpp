// Two rulings on the demonstration main window.
// - A failed route's planned stop held by "ПРИОСТ." is taken up by "ПУСК",
//   as "ПУСК" gives any failed route's start again, with either answer; the
//   start "ПУСК" gives writes its command line ("КОМАНДА:ПОВТОРНЫЙ ПУСК
//   МАРШ4:") in the daily log at once, "ДА" its own again. A held planned
//   stop of a route that has not failed takes no "ПУСК".
// - "ДЕБЛОКИРОВАТЬ" is refused, with a word on the failure line, for a
//   machine of a route that starts, works, has failed or stops: released
//   there, its stop would no longer fail the route and the feeders would run
//   into it. Its stop fails the route as before. A machine no such route
//   holds is deblocked.
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Gate6 = 31;  // Задвижка силоса 6, route 4's source gate
constexpr int Elevator3 = 42;  // Нория 3, in no route

struct HeldStopCase
{
    const char* name;
    bool failed;  // route 4 failed at "Нория 1" before its "СТОП"
    bool yes;  // the start window answered "ДА", else "НЕТ"
    int speed;
};

void PrintTo(const HeldStopCase& c, std::ostream* os)
{
    *os << c.name;
}

class AHeldPlannedStop : public test::RouteOperatorSteps, public ::testing::WithParamInterface<HeldStopCase>
{
protected:
    int StartCommands(qsizetype logged) const
    {
        return int(LogSince(logged).count(QStringLiteral(">>>>>>КОМАНДА:ПОВТОРНЫЙ ПУСК МАРШ4:"))
            + LogSince(logged).count(QStringLiteral(">>>>>>КОМАНДА:ПУСК МАРШРУТА4:")));
    }
};

TEST_P(AHeldPlannedStop, IsTakenUpByStartOnlyWhereTheRouteFailedAndTheStartIsWritten)
{
    const HeldStopCase& c = GetParam();
    WorkFromWorkplace(4, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    if (c.failed) {
        FailByHand(4, Elevator1);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(5);
    }
    ASSERT_TRUE(StopAnsweredIfAsked());
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Stop1");
    ASSERT_FALSE(HasFatalFailure());
    TickFor(3);
    ASSERT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("ПЛАНОВАЯ ОСТАНОВКА МАРШРУТА"))
        << qPrintable(Route(4).Label);
    const qsizetype logged = DailyLog().size();

    if (!c.failed) {
        Press("tbr1Start");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(bar->StartStopWindow(), nullptr) << "a start window for a held stop";
        RunSeconds(10);
        EXPECT_EQ(StartCommands(logged), 0) << qPrintable(LogSince(logged));
        EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("включено"))) << qPrintable(LogSince(logged));
        EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("ПЛАНОВАЯ ОСТАНОВКА МАРШРУТА"));
        return;
    }
    if (c.yes) {
        Press("tbr1Start");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(StartCommands(logged), 1) << "\"ПУСК\" gave the start\n" << qPrintable(LogSince(logged));
        frmStartStop* confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    } else {
        StartAgainAnsweredNo();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(StartCommands(logged), c.yes ? 2 : 1) << qPrintable(LogSince(logged));
    // The start given so brings the route to work, its elevator on again.
    for (int k = 0; k < 3000 && Route(4).Status != 4; ++k)
        Tick();
    EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    for (int k = 0; k < 3000 && !LogSince(logged).contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ 4")); ++k)
        Tick();
    RunSeconds(5);
    EXPECT_TRUE(Runs(Elevator1));
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_EQ(StartCommands(logged), c.yes ? 2 : 1) << qPrintable(LogSince(logged));
    EXPECT_EQ(LogSince(logged).count(QStringLiteral("ЗАПУЩЕН МАРШРУТ 4")), 1) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Cases, AHeldPlannedStop,
    ::testing::Values(HeldStopCase { "FailedAnsweredNoSpeed1", true, false, 1 },
        HeldStopCase { "FailedAnsweredNoSpeed10", true, false, 10 },
        HeldStopCase { "FailedAnsweredYesSpeed1", true, true, 1 },
        HeldStopCase { "WorkingSpeed1", false, false, 1 }, HeldStopCase { "WorkingSpeed10", false, false, 10 }),
    [](const ::testing::TestParamInfo<HeldStopCase>& info) { return std::string(info.param.name); });

class Deblock : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
};

// Route 4 works; "Нория 2" "ДЕБЛОКИРОВАТЬ", then "ВЫКЛЮЧИТЬ": the route
// fails at it, its gate shut and its feeders off.
TEST_P(Deblock, IsRefusedForAWorkingRoutesMachineWhoseStopStillFailsTheRoute)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(Gate6), 1);
    plant->mainWindow.FailureMsg.clear();
    ChooseMenuItem(Elevator2, "mnuEquip1", 4);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Failure().startsWith(QStringLiteral("ДЕБЛОКИРОВКА НЕВОЗМОЖНА! Нория 2 В МАРШРУТЕ 4")))
        << qPrintable(Failure());
    const qsizetype logged = DailyLog().size();
    FailByHand(4, Elevator2);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(10);
    EXPECT_EQ(LogSince(logged).count(QStringLiteral("АВАРИЯ В МАРШРУТЕ4  Нория 2-")), 1) << qPrintable(LogSince(logged));
    EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));
    EXPECT_EQ(Run(Gate6), 0) << "silo 6 discharges into a standing elevator";
    for (const int feeder : { Conveyor2, Elevator1, Conveyor3 })
        EXPECT_FALSE(Runs(feeder)) << qPrintable(Name(feeder));
}

// A machine no route holds is deblocked, and blocked again.
TEST_P(Deblock, ActsOnAMachineNoRouteHolds)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    plant->mainWindow.FailureMsg.clear();
    ChooseMenuItem(Elevator3, "mnuEquip1", 4);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(station->tables.EquipState[size_t(Elevator3)].Blocked, 1);
    EXPECT_TRUE(Failure().isEmpty()) << qPrintable(Failure());
    ChooseMenuItem(Elevator3, "mnuEquip1", 3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(station->tables.EquipState[size_t(Elevator3)].Blocked, 0);
    RunSeconds(5);
    EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label);
}

INSTANTIATE_TEST_SUITE_P(Speeds, Deblock, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
