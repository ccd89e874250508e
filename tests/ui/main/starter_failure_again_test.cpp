// A working route's machine whose starter fails ("АВАРИЯ ПУСКАТЕЛЬ" from its
// menu: still energised, its running input gone) fails the route: one
// failure line, and the machine's failure written once as its stop. "ПУСК"
// on the failed route redraws the route's machines; the failed one stays
// energised and not running, which is the same failure, not a new one: it
// is not written again when the start is given again ("ДА", or "НЕТ" as a
// failed route takes it). The start runs it up (one start line), and the
// route's stop after a failure elsewhere writes its stop once. A machine or
// fan whose running input never came since its last stop line is not written
// stopped when its starter fails: its route tells the failure. At 1x and 10x.
#include "commands/machine_menu.h"
#include "mimic/element_display.h"
#include "ui/main/route_operator_steps.h"

#include <QRegularExpression>

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

struct AgainCase
{
    const char* name;
    bool yes;  // the start window answered "ДА"; else "НЕТ"
    int speed;
};

void PrintTo(const AgainCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStarterFailure : public test::RouteOperatorSteps, public ::testing::WithParamInterface<AgainCase>
{
protected:
    // Item i's starter failure lines ("<name> выключено(АВАРИЯ:пускатель)").
    int StarterFailureLines(int i, qsizetype logged) const
    {
        return int(LogSince(logged).count(Name(i) + QStringLiteral(" выключено(АВАРИЯ:пускатель)")));
    }
};

TEST_P(AStarterFailure, IsWrittenOnceAndTheStartGivenAgainWritesWhatTheMachineDid)
{
    const AgainCase& c = GetParam();
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Runs(Conveyor2));
    const qsizetype before = DailyLog().size();

    ChooseMenuItem(Conveyor2, "mnuEquip1", MachineMenuItem::StarterFault);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(2).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(2).Status, 5) << qPrintable(Route(2).Label);
    RunSeconds(20);
    // One failure line and one stop line, the starter failure's.
    const QStringList failures = FailureLines(2, before);
    ASSERT_EQ(failures.size(), 1) << qPrintable(LogSince(before));
    EXPECT_TRUE(failures.front().contains(QStringLiteral("АВАРИЯ В МАРШРУТЕ2  Конвейер 2-")))
        << qPrintable(failures.front());
    EXPECT_EQ(StarterFailureLines(Conveyor2, before), 1) << qPrintable(LogSince(before));
    EXPECT_EQ(CountLines(Conveyor2, "выключено", before), 0) << qPrintable(LogSince(before));
    ASSERT_FALSE(Runs(Conveyor2));

    const qsizetype failed = DailyLog().size();
    const QString failedPicture = plant->mimic.Element(Conveyor2)->StatePicture;
    if (c.yes)
        ConfirmStart();
    else
        StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    // Still energised and not running, it is drawn failed until the start
    // runs it up.
    EXPECT_EQ(plant->mimic.Element(Conveyor2)->StatePicture, failedPicture);
    for (int k = 0; k < 3000 && Route(2).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label) << "\n" << qPrintable(LogSince(failed));
    RunSeconds(5);
    EXPECT_TRUE(Runs(Conveyor2));
    EXPECT_EQ(StarterFailureLines(Conveyor2, failed), 0) << qPrintable(LogSince(failed));
    EXPECT_EQ(CountLines(Conveyor2, "выключено", failed), 0) << qPrintable(LogSince(failed));
    EXPECT_EQ(StartLines(Conveyor2, failed), 1) << qPrintable(LogSince(failed));

    // Нория 2 switched off fails the route, which stops the conveyor: its
    // stop is written once.
    const qsizetype started = DailyLog().size();
    FailByHand(2, Elevator2);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(20);
    EXPECT_FALSE(Runs(Conveyor2));
    EXPECT_EQ(CountLines(Conveyor2, "выключено(ОСТАНОВКА МАРШРУТА)", started), 1) << qPrintable(LogSince(started));
    EXPECT_EQ(CountLines(Conveyor2, "выключено", started), 1) << qPrintable(LogSince(started));
    EXPECT_EQ(StarterFailureLines(Conveyor2, started), 0) << qPrintable(LogSince(started));
}

INSTANTIATE_TEST_SUITE_P(Cases, AStarterFailure,
    ::testing::Values(AgainCase { "AnsweredYesSpeed1", true, 1 }, AgainCase { "AnsweredYesSpeed10", true, 10 },
        AgainCase { "AnsweredNoSpeed1", false, 1 }, AgainCase { "AnsweredNoSpeed10", false, 10 }),
    [](const ::testing::TestParamInfo<AgainCase>& info) { return std::string(info.param.name); });

// A starter failure of a machine or fan whose running input never came since
// its last stop line. Route 3 works; "Нория 1" "ВЫКЛЮЧИТЬ" fails it (the
// elevator's stop is written), "НЕИСПРАВНО --", "ПУСК" "ДА": the start fails at
// the elevator. Or route 4 is readied by its workplace, "Вентилятор АС"
// "НЕИСПРАВНО --", "ПУСК" "ДА": the start stands at its aspiration. The
// failure is told by the route (its one line in the daily log, the failure
// line, the elevator's failure bell), and the item is not written stopped;
// what runs below the elevator runs on. Made "ИСПРАВНО", the
// start given again runs it; its starter failed then ("АВАРИЯ ПУСКАТЕЛЬ"), it
// is written stopped once, by that failure. At 1x and 10x.
struct NeverRanCase
{
    const char* name;
    bool fan;  // the fan under route 4; else Нория 1 under route 3
    int speed;
};

void PrintTo(const NeverRanCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStarterFailureBeforeAnyRun : public test::RouteOperatorSteps, public ::testing::WithParamInterface<NeverRanCase>
{
protected:
    // Item i's lines saying it stopped ("выключено…", its starter failure
    // among them) written since the daily log held `logged` characters.
    int StopLines(int i, qsizetype logged) const
    {
        const QRegularExpression stop(QRegularExpression::escape(Name(i)) + QStringLiteral("\\s*выключено"));
        int n = 0;
        for (const QString& line : LogSince(logged).split(QLatin1Char('\n')))
            n += line.contains(stop) ? 1 : 0;
        return n;
    }
    // Ticked until the failure line starts with `text` (two minutes at most).
    void TickUntilFailureLine(const QString& text)
    {
        for (int k = 0; k < 120 * TicksPerSecond && !Failure().startsWith(text); ++k)
            Tick();
        EXPECT_TRUE(Failure().startsWith(text)) << qPrintable(Failure());
    }
};

TEST_P(AStarterFailureBeforeAnyRun, IsToldByItsRouteAndNotWrittenAsAStop)
{
    const NeverRanCase& c = GetParam();
    const int n = c.fan ? 4 : 3;
    const int item = c.fan ? Fan : Elevator1;
    if (c.fan) {
        if (c.speed != 1)
            ChooseSpeed(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        ReadyFromWorkplace(4);
        ASSERT_FALSE(HasFatalFailure());
    } else {
        WorkFromWorkplace(3, c.speed);
        ASSERT_FALSE(HasFatalFailure());
        const qsizetype working = DailyLog().size();
        FailByHand(3, Elevator1);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(20);
        ASSERT_EQ(StopLines(Elevator1, working), 1) << qPrintable(LogSince(working));
    }
    ChooseMenuItem(item, "mnuEquip1", MachineMenuItem::FaultMinus);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());

    const QString failed = c.fan ? QStringLiteral("АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ.4  Вентилятор АС")
                                 : QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА3  Нория 1");
    TickUntilFailureLine(failed);
    // The route's failure rings (the start's warning is over); the fan,
    // which has no bell, fails its start silently.
    RunSeconds(1);
    EXPECT_EQ(IndicatorRed(), !c.fan);
    RunSeconds(20);
    EXPECT_FALSE(Runs(item));
    EXPECT_EQ(StopLines(item, logged), 0) << qPrintable(LogSince(logged));
    EXPECT_EQ(StartLines(item, logged), 0) << qPrintable(LogSince(logged));
    // The route's failure, written once.
    if (c.fan) {
        EXPECT_EQ(LogSince(logged).count(failed), 1) << qPrintable(LogSince(logged));
    } else {
        const QStringList lines = FailureLines(3, logged);
        ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
        EXPECT_TRUE(lines.front().contains(QStringLiteral("АВАРИЯ В МАРШРУТЕ3  Нория 1-")))
            << qPrintable(lines.front());
        // What runs below the elevator, which its failure left running, runs
        // on with no line.
        for (const int i : { Elevator2, Conveyor2, Separator, Fan }) {
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
            EXPECT_EQ(StartLines(i, logged) + StopLines(i, logged), 0) << qPrintable(Name(i)) << "\n"
                                                                       << qPrintable(LogSince(logged));
        }
    }

    // Sound again, the start given again runs it; its starter failing then
    // is its one stop line.
    ChooseMenuItem(item, "mnuEquip1", MachineMenuItem::Healthy);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(n).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label) << qPrintable(Failure());
    RunSeconds(5);
    ASSERT_TRUE(Runs(item));
    const qsizetype ran = DailyLog().size();
    ChooseMenuItem(item, "mnuEquip1", MachineMenuItem::StarterFault);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(30);
    EXPECT_FALSE(Runs(item));
    EXPECT_EQ(StopLines(item, ran), 1) << qPrintable(LogSince(ran));
    const QString own = c.fan ? Eq(item).Name + QStringLiteral("выключено(АВАРИЯ:пускатель)")
                              : Name(item) + QStringLiteral(" выключено(АВАРИЯ:пускатель)");
    EXPECT_EQ(LogSince(ran).count(own), 1) << qPrintable(LogSince(ran));
}

INSTANTIATE_TEST_SUITE_P(Cases, AStarterFailureBeforeAnyRun,
    ::testing::Values(NeverRanCase { "ElevatorSpeed1", false, 1 }, NeverRanCase { "ElevatorSpeed10", false, 10 },
        NeverRanCase { "FanSpeed1", true, 1 }, NeverRanCase { "FanSpeed10", true, 10 }),
    [](const ::testing::TestParamInfo<NeverRanCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
