// A route composed again as soon as its planned stop shows it stopped, on the
// demonstration main window. Route 3 (silo 6 through the separator back up
// to silo 2) works; "СТОП" "ДА"; once its label reads "M3:ОСТ." the operator
// gives "ВЫБОР", picks silo 6 and silo 2, and lets workplace 3 go: the
// composition is given up at once, nothing stays drawn selected, and the
// stop still comes to its end with the route's machines off, the silo gate
// shut and one stop record. Let go without a new composition, the stop ends
// the same. Letting the workplace go leaves a starting or working route
// running and gives a composed or ready one up. At 1x and 10x.
#include "ui/main/route_operator_steps.h"

#include "mimic/display_record.h"
#include "routes/sequencing/route_step.h"
#include "util/vb_color.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Silo2 = 19;
constexpr int Gate6 = 31;  // Задвижка силоса 6, route 3's source gate

class ComposeAfterStop : public test::RouteOperatorSteps
{
protected:
    // The first element of the mimic drawn in the composition's dark green; 0
    // when none is.
    int StopRecords() const { return int(ArchiveLines().filter(QStringLiteral("ОСТАНОВЛЕН М3")).size()); }
    QString Label() { return Route(3).Label.trimmed(); }
};

struct StoppedCase
{
    const char* name;
    bool composedAgain;  // "ВЫБОР" and the two silos picked before the workplace is let go
    int speed;
};

void PrintTo(const StoppedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ARouteShownStopped : public ComposeAfterStop, public ::testing::WithParamInterface<StoppedCase>
{
};

TEST_P(ARouteShownStopped, IsGivenUpWithItsWorkplaceAndItsStopEnds)
{
    const StoppedCase& c = GetParam();
    WorkFromWorkplace(3, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(3);
    ASSERT_TRUE(machines.count(Separator)) << machines.size();
    ASSERT_EQ(Run(Gate6), 1);
    const int recordsBefore = StopRecords();

    StopUntilShownStopped(3);
    ASSERT_FALSE(HasFatalFailure());

    if (c.composedAgain) {
        ASSERT_TRUE(Offered("tbr1Select"));
        Press("tbr1Select");
        Pick(Silo6);
        Pick(Silo2);
        ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
        ASSERT_NE(DrawnSelected(), 0);
    }
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(WorkplaceDown(3));
    if (c.composedAgain) {
        EXPECT_EQ(Route(3).Selected, 0);
    }
    EXPECT_EQ(DrawnSelected(), 0) << qPrintable(Name(DrawnSelected()));

    TickUntilStopped(machines);
    RunSeconds(15);
    EXPECT_EQ(Route(3).Status, 0);
    EXPECT_EQ(Route(3).Phase, RoutePhase::Idle);
    EXPECT_EQ(DrawnSelected(), 0) << qPrintable(Name(DrawnSelected()));
    for (const int i : machines)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    EXPECT_EQ(Run(Gate6), 0);
    EXPECT_EQ(StopRecords(), recordsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ARouteShownStopped,
    ::testing::Values(StoppedCase { "ComposedAgain", true, 1 }, StoppedCase { "ComposedAgainSpeed10", true, 10 },
        StoppedCase { "LetGoAlone", false, 1 }, StoppedCase { "LetGoAloneSpeed10", false, 10 }),
    [](const ::testing::TestParamInfo<StoppedCase>& info) { return std::string(info.param.name); });

// What a route stands in when its workplace is let go.
enum class Stands
{
    Composed,  // route 2 (the intake pit to silo 7): "ВЫБОР" and its two points picked
    Ready,     // route 3: its workplace composes its one variant and prepares it
    Starting,  // route 3 ready, "ПУСК" "ДА"
    Working,   // route 3
};

struct LetGoCase
{
    const char* name;
    Stands stands;
    int speed;
};

void PrintTo(const LetGoCase& c, std::ostream* os)
{
    *os << c.name;
}

class AWorkplaceLetGo : public ComposeAfterStop, public ::testing::WithParamInterface<LetGoCase>
{
};

// A composition or a preparation is given up and nothing stays drawn
// selected; a start goes on to work and a working route works on, its silo
// gate open.
TEST_P(AWorkplaceLetGo, GivesUpOnlyWhatDoesNotRun)
{
    const LetGoCase& c = GetParam();
    const bool runs = c.stands == Stands::Starting || c.stands == Stands::Working;
    const int n = c.stands == Stands::Composed ? 2 : 3;
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    switch (c.stands) {
    case Stands::Composed:
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Select(2, Pit, Silo7);
        ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
        ASSERT_NE(DrawnSelected(), 0);
        break;
    case Stands::Ready:
        ReadyFromWorkplace(3);
        break;
    case Stands::Starting:
        StartFromWorkplace(3, 1);
        break;
    case Stands::Working:
        WorkFromWorkplace(3, 1);
        break;
    }
    ASSERT_FALSE(HasFatalFailure());

    PressWorkplace(n, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(WorkplaceDown(n));
    if (!runs) {
        EXPECT_EQ(Route(n).Selected, 0);
        EXPECT_EQ(Route(n).Status, 0);
        RunSeconds(5);
        EXPECT_EQ(DrawnSelected(), 0) << qPrintable(Name(DrawnSelected()));
        EXPECT_EQ(Run(Gate6), 0);
        return;
    }
    for (int k = 0; k < 3000 && Route(3).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(3).Status, 4) << qPrintable(Label()) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_EQ(Route(3).Status, 4) << qPrintable(Label());
    EXPECT_TRUE(Runs(Separator));
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_EQ(DrawnSelected(), 0) << qPrintable(Name(DrawnSelected()));
}

INSTANTIATE_TEST_SUITE_P(Cases, AWorkplaceLetGo,
    ::testing::Values(LetGoCase { "Composed", Stands::Composed, 1 }, LetGoCase { "Ready", Stands::Ready, 1 },
        LetGoCase { "Starting", Stands::Starting, 1 }, LetGoCase { "Working", Stands::Working, 1 },
        LetGoCase { "ComposedSpeed10", Stands::Composed, 10 }, LetGoCase { "StartingSpeed10", Stands::Starting, 10 },
        LetGoCase { "WorkingSpeed10", Stands::Working, 10 }),
    [](const ::testing::TestParamInfo<LetGoCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
