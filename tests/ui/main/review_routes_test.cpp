// Review probes of whose a machine is and how a start's failure is told, on
// the demonstration main window.
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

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
class AGalleryRunByHandBeforeAFirstStart : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
};

TEST_P(AGalleryRunByHandBeforeAFirstStart, StaysHisThroughTheSuspend)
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
TEST_P(AGalleryRunByHandBeforeAFirstStart, StoppedAndRunAgainAfterTheRebuildStaysHis)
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

INSTANTIATE_TEST_SUITE_P(Speeds, AGalleryRunByHandBeforeAFirstStart, ::testing::Values(1, 10), test::SpeedName);

// Route 4 failed at "Клапан 1" turned from its menu and left so; the start
// given again with "НЕТ" stands at the flap: its failure is written in the
// daily log and the route archive once, as a first start's is.
class ARestartWithNoOverAFlapLeftOut : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    QStringList ArchivedFailures(int n, qsizetype archived) const
    {
        return ArchiveLines().mid(archived).filter(
            QStringLiteral("АВАРИЯ( М") + QString::number(n) + QStringLiteral("):"));
    }
};

TEST_P(ARestartWithNoOverAFlapLeftOut, IsWrittenOnce)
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

INSTANTIATE_TEST_SUITE_P(Speeds, ARestartWithNoOverAFlapLeftOut, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
