// A failed route's start given again takes only what it switches on itself.
// Route 1 works; "Нория 1" "ВЫКЛЮЧИТЬ" fails it, and its failure switches
// "Конвейер 1" off; the operator switches "Конвейер 1" on again from its
// menu, which makes it his. "ПУСК" "НЕТ" gives the start again; during its
// purge, or once its transport start has commanded "Нория 1" on, "ПЕРЕСТР."
// "ДА" and "ПРИОСТ.": "Конвейер 1" runs on, with no stop line, and what the
// start switched on itself ("Нория 1") goes off as the route's stop. Without
// the operator's start, "ПРИОСТ." leaves nothing of the route running.
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

enum class RebuildAt
{
    Purge,           // the restart waits out its purge
    TransportStart,  // the restart has commanded "Нория 1" on
};

struct RestartCase
{
    const char* name;
    RebuildAt at;
    int speed;
    bool handStart;  // "Конвейер 1" switched on again by the operator
};

void PrintTo(const RestartCase& c, std::ostream* os)
{
    *os << c.name;
}

class ARestartOverAHandStart : public test::RouteOperatorSteps, public ::testing::WithParamInterface<RestartCase>
{
};

TEST_P(ARestartOverAHandStart, LeavesTheOperatorsMachineRunningThroughTheSuspend)
{
    const RestartCase& c = GetParam();
    WorkFromWorkplace(1, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Runs(Conveyor1) && Runs(Elevator1));
    FailByHand(1, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Runs(Conveyor1); ++k)
        Tick();
    ASSERT_FALSE(Runs(Conveyor1)) << "the failure leaves Конвейер 1 running";
    RunSeconds(5);
    if (c.handStart) {
        SwitchOnByHand(Conveyor1);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(2);
    }

    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    const auto reached = [&] {
        const RouteRecord& r = Route(1);
        if (c.at == RebuildAt::Purge)
            return r.Phase == RoutePhase::PurgeWait;
        // With "Конвейер 1" running, "Нория 1" is the last the start
        // switches on: it is caught running up; else it runs, and the start
        // goes on to "Конвейер 1".
        return r.Phase == RoutePhase::TransportStart && (c.handStart ? RunsUp(Elevator1) : Runs(Elevator1));
    };
    for (int k = 0; k < 3000 && !reached(); ++k)
        Tick();
    ASSERT_TRUE(reached()) << qPrintable(Route(1).Label) << " phase " << Route(1).Phase;
    ASSERT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);
    ASSERT_EQ(Runs(Conveyor1), c.handStart);
    const bool startedElevator = Runs(Elevator1);

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(3);
    ASSERT_EQ(Runs(Conveyor1), c.handStart) << "the start taken back runs on";
    const qsizetype logged = DailyLog().size();
    plant->timerAsp.TimerAsp.setInterval(10);
    Press("tbr1Stop1");
    if (startedElevator) {
        for (int k = 0; k < 3000 && Runs(Elevator1); ++k)
            Tick();
        EXPECT_FALSE(Runs(Elevator1)) << "what the start switched on runs on";
        EXPECT_EQ(CountLines(Elevator1, "выключено(ОСТАНОВКА МАРШРУТА)", logged), 1) << qPrintable(LogSince(logged));
    }
    RunSeconds(30);
    EXPECT_EQ(Runs(Conveyor1), c.handStart) << qPrintable(LogSince(logged));
    EXPECT_EQ(CountLines(Conveyor1, "выключено", logged), 0) << qPrintable(LogSince(logged));
    if (!c.handStart) {
        EXPECT_TRUE(RunningMachines(1).empty()) << qPrintable(LogSince(logged));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ARestartOverAHandStart,
    ::testing::Values(RestartCase { "PurgeSpeed1", RebuildAt::Purge, 1, true },
        RestartCase { "PurgeSpeed10", RebuildAt::Purge, 10, true },
        RestartCase { "TransportStartSpeed1", RebuildAt::TransportStart, 1, true },
        RestartCase { "TransportStartSpeed10", RebuildAt::TransportStart, 10, true },
        RestartCase { "NoHandStartSpeed1", RebuildAt::TransportStart, 1, false },
        RestartCase { "NoHandStartSpeed10", RebuildAt::TransportStart, 10, false }),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

// Route 1 ready; the operator switches "Конвейер 1" on from its menu;
// "ПУСК" "ДА", the route works; "ПЕРЕСТР." "ДА", "ПРИОСТ.": "Конвейер 1"
// runs on, with no stop line; the machines the start switched on go off.
class AFirstStartOverAHandStart : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
};

TEST_P(AFirstStartOverAHandStart, LeavesTheOperatorsMachineRunningThroughTheSuspend)
{
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ReadyFromWorkplace(1);
    ASSERT_FALSE(HasFatalFailure());
    SwitchOnByHand(Conveyor1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(1);
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> started = RunningMachines(1);
    started.erase(Conveyor1);
    ASSERT_TRUE(started.count(Elevator1) && started.count(Fan));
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

INSTANTIATE_TEST_SUITE_P(Speeds, AFirstStartOverAHandStart, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
