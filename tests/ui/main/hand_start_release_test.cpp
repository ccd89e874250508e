// A machine the operator switches on by hand is his, on the demonstration
// main window, even where a route's rebuild had let it go before: route 3
// works and is rebuilt ("ПЕРЕСТР." "ДА"), its six machines run on released;
// the operator switches Конвейер 2 off from its menu and, once it stands,
// on again. "ПРИОСТ." (straight away, or once the route's workplace, let go
// and pressed again, has composed the route anew over the machines) or the
// immediate stop switches off the five machines the rebuild let go and
// leaves Конвейер 2 running. (The immediate stop of the route composed anew
// switches off what runs in its lists, Конвейер 2 too: the route has taken
// it.)
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int TicksPerSecond = 5;

enum class Stop
{
    Suspend,    // "ПРИОСТ."
    Immediate,  // the stop button of workplace 3, "ДА"
};

struct HandStartCase
{
    const char* name;
    int speed;
    bool recomposed;  // workplace 3 let go and pressed again before the stop
    Stop stop;
    bool seenOff = true;  // else "ВКЛЮЧИТЬ" follows "ВЫКЛЮЧИТЬ" with no tick between
};

void PrintTo(const HandStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class AReleasedMachineSwitchedOnAgain : public test::RouteOperatorSteps,
                                        public ::testing::WithParamInterface<HandStartCase>
{
protected:
    void RunSeconds(int seconds)
    {
        for (int k = 0; k < seconds * TicksPerSecond; ++k)
            Tick();
    }
};

TEST_P(AReleasedMachineSwitchedOnAgain, RunsOnThroughTheStopOfTheRelease)
{
    const HandStartCase& c = GetParam();
    WorkFromWorkplace(3, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> letGo = RunningMachines(3);
    ASSERT_EQ(letGo.size(), 6u);
    ASSERT_TRUE(letGo.count(Conveyor2));
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RunningMachines(3), letGo);
    letGo.erase(Conveyor2);

    ChooseMenuItem(Conveyor2, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    if (c.seenOff) {
        for (int k = 0; k < 3000 && Runs(Conveyor2); ++k)
            Tick();
        ASSERT_FALSE(Runs(Conveyor2));
        RunSeconds(5);
    }
    ChooseMenuItem(Conveyor2, "mnuEquip1", 2);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Runs(Conveyor2); ++k)
        Tick();
    ASSERT_TRUE(Runs(Conveyor2));
    if (c.recomposed) {
        ASSERT_TRUE(WorkplaceDown(3));
        PressWorkplace(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(WorkplaceDown(3));
        PressWorkplace(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
        RunSeconds(5);
    }
    for (const int i : letGo)
        ASSERT_TRUE(Runs(i)) << qPrintable(Name(i));
    const qsizetype logged = DailyLog().size();
    const int offBefore = OffEvents(Conveyor2);

    plant->timerAsp.TimerAsp.setInterval(10);
    if (c.stop == Stop::Suspend) {
        Press("tbr1Stop1");
    } else {
        ImmediateStopAnsweredYes(3);
        ASSERT_FALSE(HasFatalFailure());
    }
    TickUntilStopped(letGo);
    RunSeconds(20);
    for (const int i : letGo)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    EXPECT_TRUE(Runs(Conveyor2));
    EXPECT_FALSE(DailyLog().mid(logged).contains(Eq(Conveyor2).Name + QStringLiteral("выключено")))
        << qPrintable(DailyLog().mid(logged));
    EXPECT_EQ(OffEvents(Conveyor2), offBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, AReleasedMachineSwitchedOnAgain,
    ::testing::Values(HandStartCase { "SuspendSpeed1", 1, false, Stop::Suspend },
        HandStartCase { "SuspendSpeed10", 10, false, Stop::Suspend },
        HandStartCase { "RecomposedSuspendSpeed1", 1, true, Stop::Suspend },
        HandStartCase { "RecomposedSuspendSpeed10", 10, true, Stop::Suspend },
        HandStartCase { "ImmediateSpeed1", 1, false, Stop::Immediate },
        HandStartCase { "ImmediateSpeed10", 10, false, Stop::Immediate },
        HandStartCase { "OnAgainAtOnceSuspendSpeed1", 1, false, Stop::Suspend, false },
        HandStartCase { "OnAgainAtOnceSuspendSpeed10", 10, false, Stop::Suspend, false }),
    [](const ::testing::TestParamInfo<HandStartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
