// The aspiration fan at the end of a planned stop, on the demonstration main
// window. Route 4 (silo 6 to silo 7) works and is stopped by plan ("СТОП"
// "ДА"); its fan is released with the source silos and switched off by the
// main window's delayed switch-off. Left alone, it goes off after the
// release, recorded once as a stop of the route. Switched off from its menu
// during the stop and on again ("ВКЛЮЧИТЬ") just before its release, while
// it still runs up, or off and on again once released, its switch-off still
// to come (also on again before it has run down), it is the operator's: it
// runs on after the route has come to rest, with no switch-off written; his
// own switch-off of the fan once the route is at rest is written as his, not
// the route's. Taken by another route's start within its delay, it runs on
// for that route.
#include "commands/timer_asp.h"
#include "plant/cycle_state.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

#include <QCoreApplication>

#include <map>
#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Route4Mark = 3;

// When the operator switches the fan off and on again from its menu.
enum class Hand
{
    Never,
    BeforeItsRelease,  // off as the stop begins, on while the route purges
    AfterItsRelease,   // off and on once released, its switch-off still to come
    OnBeforeItRunsDown // off and at once on again once released, still running
};

struct FanReleaseCase
{
    const char* name;
    Hand hand;
    int speed;
};

void PrintTo(const FanReleaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFanReleasedByAPlannedStop : public test::RouteOperatorSteps,
                                   public ::testing::WithParamInterface<FanReleaseCase>
{
protected:
    bool HeldByRoute4(int i) const { return station->tables.EquipState[size_t(i)].RouteMarks[Route4Mark] > 0; }
    // Route 4's purge is over: the ticks that come next release its source
    // silos one a tick, the fan among them still held.
    bool FanReleasedNext()
    {
        return Route(4).Phase == RoutePhase::ReleaseSilos && HeldByRoute4(Fan);
    }
    // The fan's start and stop lines after `logged` characters of the daily
    // log, its name left off.
    QStringList FanLines(qsizetype logged) const
    {
        QStringList lines;
        for (const QString& row : DailyLog().mid(logged).split(QLatin1Char('\n'))) {
            const qsizetype at = row.indexOf(Eq(Fan).Name);
            const QString text = at < 0 ? QString() : row.mid(at + Eq(Fan).Name.size()).trimmed();
            if (text.startsWith(QStringLiteral("включено")) || text.startsWith(QStringLiteral("выключено")))
                lines << text;
        }
        return lines;
    }
    // Lets `seconds` of station time pass, the event loop run after each
    // tick: a delayed switch-off still on the main window's timer comes when
    // it is due, as in the program, so one that should not come shows.
    void RunSecondsWithEvents(int seconds)
    {
        for (int k = 0; k < seconds * TicksPerSecond; ++k) {
            Tick();
            QCoreApplication::processEvents();
        }
    }
    // Route 4 works at `speed` and is stopped by plan ("СТОП" "ДА") until it
    // rests, its fan's delayed switch-off held back: the fan runs on,
    // released, its switch-off still to come. Returns the fan's switch-offs
    // in the state history before the stop.
    int Route4AtRestFanLeftRunning(int speed)
    {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        if (HasFatalFailure())
            return 0;
        if (speed != 1)
            ChooseSpeed(speed);
        if (HasFatalFailure())
            return 0;
        plant->timerAsp.TimerAsp.setInterval(3600 * 1000);
        const int offBefore = OffEvents(Fan);
        ConfirmButton("tbr1Stop");
        if (HasFatalFailure())
            return 0;
        for (int k = 0; k < 6000 && Route(4).Status != 0; ++k)
            Tick();
        EXPECT_EQ(Route(4).Status, 0) << qPrintable(Route(4).Label);
        EXPECT_TRUE(Runs(Fan));
        EXPECT_EQ(plant->timerAsp.Count(), 1) << "the fan's switch-off waits";
        return offBefore;
    }
};

TEST_P(AFanReleasedByAPlannedStop, GoesOffAfterItsDelayUnlessTheOperatorSwitchedItOn)
{
    const FanReleaseCase& c = GetParam();
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(4);
    ASSERT_TRUE(machines.count(Fan)) << "the fan runs for route 4";
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    // The delayed switch-off comes at once once queued, or waits here until
    // the operator has switched the fan off and on again.
    const bool afterRelease = c.hand == Hand::AfterItsRelease || c.hand == Hand::OnBeforeItRunsDown;
    const int aspInterval = afterRelease ? 3600 * 1000 : 10;
    plant->timerAsp.TimerAsp.setInterval(aspInterval);
    const std::map<int, int> offBefore = OffEventsOf({ Fan });
    const qsizetype logged = DailyLog().size();

    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label);
    qsizetype onLogged = logged;
    if (c.hand == Hand::BeforeItsRelease) {
        // The fan switched off from its menu as the transport stop begins.
        ASSERT_EQ(Route(4).Phase, RoutePhase::Working) << qPrintable(Route(4).Label);
        SwitchOffByHand(Fan);
        ASSERT_FALSE(HasFatalFailure());
    }
    for (int k = 0; k < 6000 && !FanReleasedNext(); ++k)
        Tick();
    ASSERT_TRUE(FanReleasedNext()) << qPrintable(Route(4).Label);
    if (c.hand == Hand::BeforeItsRelease) {
        ChooseMenuItem(Fan, "mnuEquip1", 2);
        onLogged = DailyLog().size();
    } else {
        ASSERT_TRUE(Runs(Fan));
    }
    for (int k = 0; k < 5 && HeldByRoute4(Fan); ++k)
        Tick();
    ASSERT_FALSE(HeldByRoute4(Fan)) << "the fan released";

    if (c.hand == Hand::AfterItsRelease) {
        ASSERT_TRUE(Runs(Fan));
        ASSERT_EQ(plant->timerAsp.Count(), 1);
        SwitchOffByHand(Fan);
        ASSERT_FALSE(HasFatalFailure());
        ChooseMenuItem(Fan, "mnuEquip1", 2);
        onLogged = DailyLog().size();
    }
    if (c.hand == Hand::OnBeforeItRunsDown) {
        ASSERT_TRUE(Runs(Fan));
        ASSERT_EQ(plant->timerAsp.Count(), 1);
        ChooseMenuItem(Fan, "mnuEquip1", 0);
        ASSERT_TRUE(Runs(Fan)) << "still running down";
        ChooseMenuItem(Fan, "mnuEquip1", 2);
        onLogged = DailyLog().size();
    }
    if (c.hand == Hand::Never) {
        // The planned stop alone: the fan runs on for its delay and is then
        // switched off by the delayed switch-off.
        EXPECT_TRUE(Runs(Fan));
        EXPECT_EQ(plant->timerAsp.Count(), 1);
        TickUntilStopped({ Fan });
        ExpectSwitchedOffOnce({ Fan }, logged, offBefore);
        EXPECT_EQ(plant->timerAsp.Count(), 0);
        return;
    }
    // The operator's start runs up and is not undone once the route rests.
    for (int k = 0; k < 3000 && (Route(4).Status != 0 || !Runs(Fan)); ++k) {
        Tick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Route(4).Status, 0) << qPrintable(Route(4).Label);
    // No delayed switch-off is left to come.
    plant->timerAsp.TimerAsp.setInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([this] { return plant->timerAsp.Count() == 0; }, test::EventWaitMs));
    RunSecondsWithEvents(30);
    EXPECT_TRUE(Runs(Fan));
    EXPECT_EQ(CountLines(Fan, "выключено", onLogged), 0) << qPrintable(LogSince(onLogged));
    // Switched on again before it ran down, it never stopped.
    const int ownOffs = c.hand == Hand::OnBeforeItRunsDown ? 0 : 1;
    EXPECT_EQ(OffEvents(Fan), offBefore.at(Fan) + ownOffs) << "only the operator's own switch-off";
}

INSTANTIATE_TEST_SUITE_P(Cases, AFanReleasedByAPlannedStop,
    ::testing::Values(FanReleaseCase { "PlannedStopAlone", Hand::Never, 1 },
        FanReleaseCase { "PlannedStopAloneSpeed10", Hand::Never, 10 },
        FanReleaseCase { "SwitchedOnAgainBeforeItsRelease", Hand::BeforeItsRelease, 1 },
        FanReleaseCase { "SwitchedOnAgainBeforeItsReleaseSpeed10", Hand::BeforeItsRelease, 10 },
        FanReleaseCase { "SwitchedOnAgainAfterItsRelease", Hand::AfterItsRelease, 1 },
        FanReleaseCase { "SwitchedOnAgainAfterItsReleaseSpeed10", Hand::AfterItsRelease, 10 },
        FanReleaseCase { "OnAgainBeforeItRunsDown", Hand::OnBeforeItRunsDown, 1 },
        FanReleaseCase { "OnAgainBeforeItRunsDownSpeed10", Hand::OnBeforeItRunsDown, 10 }),
    [](const ::testing::TestParamInfo<FanReleaseCase>& info) { return std::string(info.param.name); });

// Route 4 works and is stopped by plan and comes to rest; its fan runs on,
// its delayed switch-off still to come. The operator switches it off from
// its menu ("ВЫКЛЮЧИТЬ"): the switch-off that would have come is taken away,
// and the stop is his, written "выключено", not the route's.
class AFanSwitchedOffWithinItsDelay : public AFanReleasedByAPlannedStop
{
};

TEST_P(AFanSwitchedOffWithinItsDelay, IsWrittenAsTheOperatorsStop)
{
    const int offBefore = Route4AtRestFanLeftRunning(GetParam().speed);
    ASSERT_FALSE(HasFailure());
    const qsizetype logged = DailyLog().size();

    SwitchOffByHand(Fan);
    ASSERT_FALSE(HasFatalFailure());
    RunSecondsWithEvents(5);
    EXPECT_EQ(FanLines(logged), QStringList { QStringLiteral("выключено") }) << qPrintable(LogSince(logged));
    EXPECT_EQ(OffEvents(Fan), offBefore + 1);
    EXPECT_EQ(plant->timerAsp.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AFanSwitchedOffWithinItsDelay,
    ::testing::Values(FanReleaseCase { "Speed1", Hand::Never, 1 }, FanReleaseCase { "Speed10", Hand::Never, 10 }),
    [](const ::testing::TestParamInfo<FanReleaseCase>& info) { return std::string(info.param.name); });

// Route 4 works and is stopped by plan; its fan is released running, its
// delayed switch-off still to come; its workplace is let go. Route 1 is
// composed, prepared and started: its aspiration start takes the fan, and the switch-off route 4's
// stop left does not come under route 1, which works on.
class AFanTakenWithinItsDelay : public AFanReleasedByAPlannedStop
{
};

TEST_P(AFanTakenWithinItsDelay, RunsOnForTheRouteThatTookIt)
{
    Route4AtRestFanLeftRunning(GetParam().speed);
    ASSERT_FALSE(HasFailure());

    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(1).Selected, 1) << qPrintable(Failure());
    PrepareUntilReady(1);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(1).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label);
    const qsizetype logged = DailyLog().size();

    plant->timerAsp.TimerAsp.setInterval(10);
    static_cast<void>(QTest::qWaitFor([this] { return plant->timerAsp.Count() == 0; }, 200));
    RunSecondsWithEvents(30);
    EXPECT_TRUE(Runs(Fan));
    EXPECT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label);
    EXPECT_EQ(CountLines(Fan, "выключено", logged), 0) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Cases, AFanTakenWithinItsDelay,
    ::testing::Values(FanReleaseCase { "Speed1", Hand::Never, 1 }, FanReleaseCase { "Speed10", Hand::Never, 10 }),
    [](const ::testing::TestParamInfo<FanReleaseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
