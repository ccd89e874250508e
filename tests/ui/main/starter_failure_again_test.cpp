// A working route's machine whose starter fails ("АВАРИЯ ПУСКАТЕЛЬ" from its
// menu: still energised, its running input gone) fails the route: one
// failure line, and the machine's failure written once as its stop. "ПУСК"
// on the failed route redraws the route's machines; the failed one stays
// energised and not running, which is the same failure, not a new one: it
// is not written again when the start is given again ("ДА", or "НЕТ" as a
// failed route takes it). The start runs it up (one start line), and the
// route's stop after a failure elsewhere writes its stop once. At 1x and 10x.
#include "commands/machine_menu.h"
#include "mimic/element_display.h"
#include "ui/main/route_operator_steps.h"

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

}  // namespace
}  // namespace granary
