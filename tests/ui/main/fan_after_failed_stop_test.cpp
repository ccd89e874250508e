// The aspiration fan after the planned stop of a failed route, on the
// demonstration main window. Route 4 (silo 6 to silo 7) works; "Нория 1"
// switched off from its menu fails it; 10 s later "СТОП" "ДА": the stop
// switches off what still runs, releases the fan with the source silos and
// leaves it to the main window's delayed switch-off, which switches it off,
// recorded once as a stop of the route, with no route left holding it.
#include "commands/timer_asp.h"
#include "ui/main/route_operator_steps.h"

#include <QCoreApplication>

namespace granary {
namespace {

using namespace test::demo;

class AFailedRoutesPlannedStop : public test::RouteOperatorSteps,
                                 public ::testing::WithParamInterface<int>
{
};

TEST_P(AFailedRoutesPlannedStop, SwitchesItsFanOffAfterItsDelay)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Runs(Fan));
    FailByHand(4, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(10);
    ASSERT_TRUE(Runs(Fan)) << "a failure upstream leaves the fan running";
    // The delayed switch-off's ticks come as soon as it is queued.
    plant->timerAsp.TimerAsp.setInterval(10);
    const std::map<int, int> offBefore = OffEventsOf({ Fan });
    const qsizetype logged = DailyLog().size();

    ASSERT_TRUE(StopAnsweredIfAsked());
    for (int k = 0; k < 6000 && Route(4).Status != 0; ++k) {
        Tick();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(Route(4).Status, 0) << qPrintable(Route(4).Label);
    TickUntilStopped({ Fan });
    ExpectSwitchedOffOnce({ Fan }, logged, offBefore);
    EXPECT_EQ(plant->timerAsp.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AFailedRoutesPlannedStop, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
