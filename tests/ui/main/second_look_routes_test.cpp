// A second look at whose a machine is and what a held start leaves open and
// shows, on the demonstration main window.
#include "routes/sequencing/route_step.h"
#include "ui/main/route4_start_timing.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

// Route 4 works; the operator turns "Конвейер 3 реверс." from its reverse
// menu against the way the route ran it ("---> ^"), with no "СТОП" first,
// after "ПЕРЕСТР." "ДА" or while the route still works (rebuilt then);
// "ПРИОСТ.": run from his menu, the gallery is his and runs on, as it does
// when he stops it and runs it again.
struct TurnCase
{
    const char* name;
    bool afterRebuild;
    int speed;
};

void PrintTo(const TurnCase& c, std::ostream* os)
{
    *os << c.name;
}

class AGalleryTurnedFromItsMenu : public test::RouteOperatorSteps, public ::testing::WithParamInterface<TurnCase>
{
protected:
    // "---> ^" on the gallery's reverse menu, ticked until its start is
    // written.
    void TurnAgainstRoute4()
    {
        const qsizetype before = DailyLog().size();
        ChooseMenuItem(Conveyor3, "mnuRevRight");
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && CountLines(Conveyor3, "включено", before) == 0; ++k)
            Tick();
        ASSERT_EQ(CountLines(Conveyor3, "включено", before), 1) << qPrintable(LogSince(before));
        ASSERT_TRUE(Runs(Conveyor3));
        RunSeconds(3);
    }
};

TEST_P(AGalleryTurnedFromItsMenu, StaysHisThroughTheSuspend)
{
    const TurnCase& c = GetParam();
    std::set<int> machines;
    if (c.afterRebuild) {
        machines = Route4WorkingRebuilt(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        TurnAgainstRoute4();
        ASSERT_FALSE(HasFatalFailure());
    } else {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        if (c.speed != 1)
            ChooseSpeed(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        machines = RunningMachines(4);
        TurnAgainstRoute4();
        ASSERT_FALSE(HasFatalFailure());
        RebuildAnsweredYes();
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(3);
    }
    ASSERT_TRUE(machines.count(Conveyor3));
    std::set<int> started = machines;
    started.erase(Conveyor3);
    const qsizetype logged = DailyLog().size();
    plant->timerAsp.TimerAsp.setInterval(10);
    Press("tbr1Stop1");
    TickUntilStopped(started);
    RunSeconds(20);
    for (const int i : started)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    EXPECT_TRUE(Runs(Conveyor3)) << qPrintable(LogSince(logged));
    EXPECT_EQ(CountLines(Conveyor3, "выключено", logged), 0) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Cases, AGalleryTurnedFromItsMenu,
    ::testing::Values(TurnCase { "AfterTheRebuildSpeed1", true, 1 }, TurnCase { "AfterTheRebuildSpeed10", true, 10 },
        TurnCase { "WhileTheRouteWorksSpeed1", false, 1 }, TurnCase { "WhileTheRouteWorksSpeed10", false, 10 }),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

constexpr int Gate6 = 31;  // Задвижка силоса 6, the source gate of route 4

// Route 4 works and fails ("Нория 1" "ВЫКЛЮЧИТЬ", then "ВКЛЮЧИТЬ" again);
// "ПУСК" gives its start again, answered "ДА" or "НЕТ"; "Вентилятор АС"
// "ВЫКЛЮЧИТЬ" so that the scan finds the fan off right after the start's
// gate step, or the scan after. The start stands held: its gate closes and
// stays shut, the failure line reads "АВАРИЯ АСПИРАЦ.СЕТИ4  Вентилятор АС",
// the status label "M4" is red, tool tip "АВАРИЯ В МАРШРУТЕ", and the route
// is not working; "ПУСК" "ДА" gives it again and it comes to work with its
// gate open.
struct RestartGateCase
{
    const char* name;
    bool yes;
    int scansAfterGateStep;
    int speed;
};

void PrintTo(const RestartGateCase& c, std::ostream* os)
{
    *os << c.name;
}

// What route 4's start stands at and what its status label shows.
class Route4StartProbe : public test::Route4StartTiming
{
protected:
    // Whether the painted status label of route 4 shows `colour` and `tip`,
    // awaited.
    bool Shows(QColor colour, const QString& tip)
    {
        const QLabel* label = window->findChild<QLabel*>(QStringLiteral("lblRouteStat_4"));
        return label
            && QTest::qWaitFor(
                [&] {
                    return label->palette().color(QPalette::Window) == colour && label->toolTip() == tip
                        && label->text() == QStringLiteral("M4");
                },
                test::EventWaitMs);
    }
    QString Painted()
    {
        const QLabel* label = window->findChild<QLabel*>(QStringLiteral("lblRouteStat_4"));
        return label ? label->text() + QLatin1Char(' ') + label->palette().color(QPalette::Window).name()
                + QLatin1Char(' ') + label->toolTip()
                     : QStringLiteral("no label");
    }
};

class AStartGivenAgainHeldByItsFanAtItsGate : public Route4StartProbe,
                                              public ::testing::WithParamInterface<RestartGateCase>
{
protected:
};

TEST_P(AStartGivenAgainHeldByItsFanAtItsGate, ClosesItAndShowsTheRouteFailed)
{
    const RestartGateCase& c = GetParam();
    if (!window->Status())
        InstallStatusArea();
    ASSERT_NE(window->findChild<QLabel*>(QStringLiteral("lblRouteStat_4")), nullptr);
    WorkFromWorkplace(4, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    FailByHand(4, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(10);
    ASSERT_EQ(Run(Gate6), 0);
    SwitchOnByHand(Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(2);
    if (c.yes)
        ConfirmStart();
    else
        StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();

    const int lead = FanOffTicks(c.speed) - c.scansAfterGateStep;
    const int waitFrom = std::max(lead, 0);
    for (int k = 0; k < 3000 && TicksToGateStep(c.speed) != waitFrom; ++k)
        Tick();
    ASSERT_EQ(TicksToGateStep(c.speed), waitFrom) << qPrintable(Route(4).Label);
    for (int k = 0; k < -lead; ++k)
        Tick();
    ChooseMenuItem(Fan, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100 && Runs(Fan); ++k)
        Tick();
    ASSERT_FALSE(Runs(Fan));

    bool gateOpen = false;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        if (k > 3 * TicksPerSecond)
            gateOpen = gateOpen || Run(Gate6) != 0;
    }
    EXPECT_FALSE(gateOpen) << qPrintable(LogSince(logged));
    EXPECT_TRUE(Failure().startsWith(QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ4  Вентилятор АС"))) << qPrintable(Failure());
    EXPECT_NE(Route(4).Status, 4) << qPrintable(Route(4).Label);
    EXPECT_TRUE(Shows(QColor(255, 0, 0), QStringLiteral("АВАРИЯ В МАРШРУТЕ"))) << qPrintable(Painted());

    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TickUntilWorking(4, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_EQ(Run(Gate6), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartGivenAgainHeldByItsFanAtItsGate,
    ::testing::Values(RestartGateCase { "YesSpeed1", true, 1, 1 }, RestartGateCase { "YesSpeed10", true, 1, 10 },
        RestartGateCase { "YesWaitingOutTheGateSpeed1", true, 2, 1 }, RestartGateCase { "NoSpeed1", false, 1, 1 },
        RestartGateCase { "NoSpeed10", false, 1, 10 }, RestartGateCase { "NoWaitingOutTheGateSpeed1", false, 2, 1 },
        RestartGateCase { "NoWaitingOutTheGateSpeed10", false, 2, 10 }),
    [](const ::testing::TestParamInfo<RestartGateCase>& info) { return std::string(info.param.name); });

// Route 4's start held by "ПРИОСТ." at its gate step, the step that opens
// "Задвижка силоса 6" (a first start, "ПУСК" "ДА", or a failed route's start
// given again with "НЕТ"), as the step runs or once the gate stands open
// while the start waits out its travel: the start stands, and silo 6 does
// not discharge under it: the gate stays shut or closes again, as when the
// start is held a step earlier, at "Конвейер 3 реверс.". The hold is the
// operator's: no failure is written, and the route shows its start
// ("M4" green, tool tip "ПУСК ТРАНСПОРТА"), not working. A failed route's
// start held so is given again by "ПУСК" "ДА" and comes to work with its
// gate open.
struct SuspendCase
{
    const char* name;
    bool givenAgain;  // route 4 failed at "Нория 1" first, "ПУСК" "НЕТ"
    bool atGate;  // held at the gate step, else at Конвейер 3's
    bool gateOpen;  // held once the gate reads open
    int speed;
};

void PrintTo(const SuspendCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStartHeldBySuspendAtItsGate : public Route4StartProbe, public ::testing::WithParamInterface<SuspendCase>
{
};

TEST_P(AStartHeldBySuspendAtItsGate, LeavesItShut)
{
    const SuspendCase& c = GetParam();
    if (!window->Status())
        InstallStatusArea();
    if (c.givenAgain) {
        WorkFromWorkplace(4, c.speed);
        ASSERT_FALSE(HasFatalFailure());
        FailByHand(4, Elevator1);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(10);
        SwitchOnByHand(Elevator1);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(2);
        StartAgainAnsweredNo();
    } else {
        StartFromWorkplace(4, c.speed);
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(Gate6), 0);
    const qsizetype logged = DailyLog().size();
    const int heldAt = c.atGate ? Gate6 : Conveyor3;
    for (int k = 0; k < 3000 && !(Route(4).Timer != 0 && StartCursor() == heldAt); ++k)
        Tick();
    ASSERT_EQ(StartCursor(), heldAt) << qPrintable(Route(4).Label);
    // The gate read open, the start waits out its travel with its cursor
    // gone.
    const auto starting = [&] { return Route(4).Phase == RoutePhase::TransportStart && Route(4).Timer != 0; };
    for (int k = 0; k < 100 && c.gateOpen && starting() && Run(Gate6) == 0; ++k)
        Tick();
    ASSERT_TRUE(starting()) << qPrintable(Route(4).Label);
    ASSERT_EQ(Run(Gate6), c.gateOpen ? 1 : 0);
    const QString failure = Failure();
    Press("tbr1Stop1");

    bool gateOpen = false;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        if (k > 3 * TicksPerSecond)
            gateOpen = gateOpen || Run(Gate6) != 0;
    }
    const QString log = LogSince(logged);
    EXPECT_FALSE(gateOpen) << qPrintable(Route(4).Label) << "\n" << qPrintable(log);
    EXPECT_EQ(Run(Gate6), 0);
    EXPECT_EQ(Route(4).Phase, RoutePhase::TransportStart) << "the start did not stand";
    EXPECT_NE(Route(4).Status, 4) << "the held start counts as working";
    EXPECT_EQ(Failure(), failure);
    EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("ЗАПУЩЕН"))) << qPrintable(log);
    EXPECT_TRUE(Shows(QColor(0, 255, 0), QStringLiteral("ПУСК ТРАНСПОРТА"))) << qPrintable(Painted());
    if (!c.givenAgain)
        return;

    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TickUntilWorking(4, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_TRUE(Shows(QColor(0, 255, 0), QStringLiteral("РАБОЧИЙ РЕЖИМ"))) << qPrintable(Painted());
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartHeldBySuspendAtItsGate,
    ::testing::Values(SuspendCase { "AtTheGateSpeed1", false, true, false, 1 },
        SuspendCase { "AtTheGateSpeed10", false, true, false, 10 },
        SuspendCase { "WaitingOutTheGateSpeed1", false, true, true, 1 },
        SuspendCase { "WaitingOutTheGateSpeed10", false, true, true, 10 },
        SuspendCase { "GivenAgainAtTheGateSpeed1", true, true, false, 1 },
        SuspendCase { "GivenAgainAtTheGateSpeed10", true, true, false, 10 },
        SuspendCase { "GivenAgainWaitingOutTheGateSpeed1", true, true, true, 1 },
        SuspendCase { "GivenAgainWaitingOutTheGateSpeed10", true, true, true, 10 },
        SuspendCase { "BeforeTheGateSpeed1", false, false, false, 1 },
        SuspendCase { "BeforeTheGateSpeed10", false, false, false, 10 },
        SuspendCase { "GivenAgainBeforeTheGateSpeed1", true, false, false, 1 }),
    [](const ::testing::TestParamInfo<SuspendCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
