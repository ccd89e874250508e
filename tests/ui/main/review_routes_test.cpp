// Review probes of whose a machine is and how a start's failure is told, on
// the demonstration main window.
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

// "Конвейер 3 реверс." run by the operator from its reverse menu ("<--- V",
// the way route 4 runs it), before route 4 is composed; route 4 readied by its
// workplace and started, works; "ПЕРЕСТР." "ДА", "ПРИОСТ.": the gallery was
// running by his hand when the route's start reached it, and runs on.
class TheOperatorsMachineAtARouteStart : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
};

TEST_P(TheOperatorsMachineAtARouteStart, StaysHisThroughTheSuspend)
{
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype before = DailyLog().size();
    ChooseMenuItem(Conveyor3, "mnuRevLeft");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Runs(Conveyor3); ++k)
        Tick();
    ASSERT_TRUE(Runs(Conveyor3));
    ASSERT_EQ(CountLines(Conveyor3, "включено(ДИСТАНЦИОННО)", before), 1) << qPrintable(LogSince(before));
    RunSeconds(3);

    ReadyFromWorkplace(4);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(4);
    ASSERT_FALSE(HasFatalFailure());
    // Route 4 runs the gallery the way he ran it: it was not turned.
    EXPECT_EQ(CountLines(Conveyor3, "выключено", before), 0) << qPrintable(LogSince(before));
    std::set<int> started = RunningMachines(4);
    started.erase(Conveyor3);
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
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

// Route 4 works; "ПЕРЕСТР." "ДА"; the operator stops "Конвейер 3 реверс."
// from its reverse menu ("СТОП") and runs it again ("<--- V"): switched off
// and on again from its menu after the rebuild, it is his, and "ПРИОСТ."
// leaves it running.
TEST_P(TheOperatorsMachineAtARouteStart, StoppedAndRunAgainAfterTheRebuildStaysHis)
{
    const std::set<int> machines = Route4WorkingRebuilt(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(machines.count(Conveyor3));
    ChooseMenuItem(Conveyor3, "mnuRevStop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Runs(Conveyor3); ++k)
        Tick();
    ASSERT_FALSE(Runs(Conveyor3));
    RunSeconds(2);
    ChooseMenuItem(Conveyor3, "mnuRevLeft");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Runs(Conveyor3); ++k)
        Tick();
    ASSERT_TRUE(Runs(Conveyor3));
    RunSeconds(3);
    std::set<int> started = machines;
    started.erase(Conveyor3);
    const qsizetype logged = DailyLog().size();
    plant->timerAsp.TimerAsp.setInterval(10);
    Press("tbr1Stop1");
    TickUntilStopped(started);
    RunSeconds(20);
    EXPECT_TRUE(Runs(Conveyor3)) << qPrintable(LogSince(logged));
    EXPECT_EQ(CountLines(Conveyor3, "выключено", logged), 0) << qPrintable(LogSince(logged));
}

// "Конвейер 1" run by hand at the plant ("ВКЛЮЧЕНО ВРУЧНУЮ", written
// "включено(ВРУЧНУЮ)") before route 1 is made ready; route 1 started, works;
// "ПЕРЕСТР." "ДА", "ПРИОСТ.": running by his hand when the route's start
// reached it, the conveyor is his and runs on.
TEST_P(TheOperatorsMachineAtARouteStart, AConveyorRunByHandAtThePlantStaysHis)
{
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype before = DailyLog().size();
    ChooseMenuItem(Conveyor1, "mnuEquip1", 17);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Runs(Conveyor1); ++k)
        Tick();
    ASSERT_TRUE(Runs(Conveyor1));
    RunSeconds(2);
    ASSERT_EQ(CountLines(Conveyor1, "включено(ВРУЧНУЮ)", before), 1) << qPrintable(LogSince(before));
    ReadyFromWorkplace(1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(1);
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> started = RunningMachines(1);
    started.erase(Conveyor1);
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    plant->timerAsp.TimerAsp.setInterval(10);
    Press("tbr1Stop1");
    TickUntilStopped(started);
    RunSeconds(20);
    for (const int i : started)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    EXPECT_TRUE(Runs(Conveyor1)) << qPrintable(LogSince(logged));
    EXPECT_EQ(CountLines(Conveyor1, "выключено", logged), 0) << qPrintable(LogSince(logged));
}

// Route 1 works; "Нория 1" "ВЫКЛЮЧИТЬ" fails it and its failure switches
// "Конвейер 1" off; the operator switches "Конвейер 1" on again; "ПУСК"
// answered "ДА" gives the start again and the route works; "ПЕРЕСТР." "ДА",
// "ПРИОСТ.": the start given again took only what it switched on itself, and
// "Конвейер 1" runs on.
TEST_P(TheOperatorsMachineAtARouteStart, ARestartWithYesLeavesTheOperatorsConveyor)
{
    WorkFromWorkplace(1, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    FailByHand(1, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Runs(Conveyor1); ++k)
        Tick();
    ASSERT_FALSE(Runs(Conveyor1));
    RunSeconds(5);
    SwitchOnByHand(Conveyor1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(2);
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(1).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label) << qPrintable(Failure());
    RunSeconds(4);
    std::set<int> started = RunningMachines(1);
    started.erase(Conveyor1);
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    plant->timerAsp.TimerAsp.setInterval(10);
    Press("tbr1Stop1");
    TickUntilStopped(started);
    RunSeconds(20);
    EXPECT_TRUE(Runs(Conveyor1)) << qPrintable(LogSince(logged));
    EXPECT_EQ(CountLines(Conveyor1, "выключено", logged), 0) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Speeds, TheOperatorsMachineAtARouteStart, ::testing::Values(1, 10), test::SpeedName);

// Route 4 failed at "Клапан 1" turned from its menu and left so; the start
// given again with "НЕТ" stands at the flap: its failure is written in the
// daily log and the route archive once, as a first start's is.
class AFlapFailureAtAStartGivenAgain : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    QStringList ArchivedFailures(int n, qsizetype archived) const
    {
        return ArchiveLines().mid(archived).filter(
            QStringLiteral("АВАРИЯ( М") + QString::number(n) + QStringLiteral("):"));
    }
};

TEST_P(AFlapFailureAtAStartGivenAgain, IsWrittenOnce)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap1, "mnuFlap1", 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(4).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    RunSeconds(20);
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();

    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    const auto held = [&] { return Route(4).Label.trimmed() == QStringLiteral("М4:ПУСК ПРИОСТ."); };
    for (int k = 0; k < 120 * TicksPerSecond && !held(); ++k)
        Tick();
    ASSERT_TRUE(held()) << qPrintable(Route(4).Label) << "\n" << qPrintable(LogSince(logged));
    RunSeconds(20);
    EXPECT_TRUE(Failure().startsWith(QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА4  Клапан 1"))) << qPrintable(Failure());
    EXPECT_EQ(FailureLines(4, logged).size(), 1) << qPrintable(LogSince(logged));
    EXPECT_EQ(ArchivedFailures(4, archived).size(), 1) << qPrintable(ArchiveLines().mid(archived).join(QLatin1Char('\n')));
}

// Route 4 fails at "Клапан 1" turned from its menu; "СТОП" "ДА" brings it to
// rest; composed afresh by its workplace, prepared (the flap set back in its
// place) and started, it works; "Клапан 1" turned once more fails it anew,
// told once.
TEST_P(AFlapFailureAtAStartGivenAgain, AFlapFailingInTheNextRunIsToldAgain)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap1, "mnuFlap1", 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(4).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    RunSeconds(10);
    ASSERT_TRUE(StopAnsweredIfAsked());
    plant->timerAsp.TimerAsp.setInterval(10);
    for (int k = 0; k < 6000 && Route(4).Status != 0; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 0) << qPrintable(Route(4).Label);
    RunSeconds(10);
    // The workplace let go, and pressed again: it composes the route afresh.
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(4).Selected, 0) << qPrintable(Route(4).Label);
    ReadyFromWorkplace(4);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(4);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(10);
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    ChooseMenuItem(Flap1, "mnuFlap1", 1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(20);
    EXPECT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    EXPECT_EQ(FailureLines(4, logged).size(), 1) << qPrintable(LogSince(logged));
    EXPECT_EQ(ArchivedFailures(4, archived).size(), 1);
    EXPECT_TRUE(Failure().contains(QStringLiteral("Клапан 1"))) << qPrintable(Failure());
}

INSTANTIATE_TEST_SUITE_P(Speeds, AFlapFailureAtAStartGivenAgain, ::testing::Values(1, 10), test::SpeedName);

// What the status label at the bottom shows, as painted: a planned stop held
// by "ПРИОСТ." keeps route 4's "M4" green, tool tip "ПЛАНОВАЯ ОСТАНОВКА
// МАРШРУТА"; a start that fails at "Клапан 1" turned out of place shows it
// red, tool tip "АВАРИЯ В МАРШРУТЕ".
class TheStatusLabel : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    QLabel* Label(int n)
    {
        if (!window->Status())
            InstallStatusArea();
        return window->findChild<QLabel*>(QStringLiteral("lblRouteStat_%1").arg(n));
    }
    // Whether the painted label shows `colour` and `tip`, awaited.
    bool Shows(int n, QColor colour, const QString& tip)
    {
        QLabel* label = Label(n);
        return label && QTest::qWaitFor([&] {
            return label->palette().color(QPalette::Window) == colour && label->toolTip() == tip
                && label->text() == QStringLiteral("M%1").arg(n);
        }, test::EventWaitMs);
    }
    QString Painted(int n)
    {
        QLabel* label = Label(n);
        return label ? label->text() + QLatin1Char(' ') + label->palette().color(QPalette::Window).name() + QLatin1Char(' ')
                + label->toolTip()
                     : QStringLiteral("no label");
    }
};

TEST_P(TheStatusLabel, OfAHeldPlannedStopIsGreen)
{
    ASSERT_NE(Label(4), nullptr);
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Runs(Conveyor3); ++k)
        Tick();
    ASSERT_FALSE(Runs(Conveyor3));
    Press("tbr1Stop1");
    RunSeconds(2);
    ASSERT_TRUE(Runs(Fan));
    EXPECT_TRUE(Shows(4, QColor(0, 255, 0), QStringLiteral("ПЛАНОВАЯ ОСТАНОВКА МАРШРУТА"))) << qPrintable(Painted(4));
}

TEST_P(TheStatusLabel, OfAStartFailedAtAFlapIsRed)
{
    ASSERT_NE(Label(4), nullptr);
    StartFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap1, "mnuFlap1", 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Failure().startsWith(QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА4")); ++k)
        Tick();
    ASSERT_TRUE(Failure().startsWith(QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА4  Клапан 1"))) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_TRUE(Shows(4, QColor(255, 0, 0), QStringLiteral("АВАРИЯ В МАРШРУТЕ"))) << qPrintable(Painted(4));
}

INSTANTIATE_TEST_SUITE_P(Speeds, TheStatusLabel, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
