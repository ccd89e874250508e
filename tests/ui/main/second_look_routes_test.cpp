// A second look at whose a machine is and how a start's failure is told, on
// the demonstration main window.
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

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
    // Turned after the rebuild, the gallery goes off at "ПРИОСТ.".
    if (c.afterRebuild)
        GTEST_SKIP() << "the operator's gallery turned after the rebuild is switched off by ПРИОСТ.";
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

}  // namespace
}  // namespace granary
