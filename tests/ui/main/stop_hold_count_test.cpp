// The step-text box of the status area counts a planned stop's last hold
// down to its end. Route 3 works; "СТОП" "ДА"; once its label reads
// "M3:ОСТ." the operator gives "ВЫБОР" and picks silo 6 and silo 2: the hold
// ends at once, and so does its count; left alone, the hold counts out; the
// route composed in its hold is prepared and started again and works. At 1x
// and 10x.
#include "ui/main/route_operator_steps.h"

#include <QLineEdit>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Silo2 = 19;

class StopHoldCount : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    QString Label() { return Route(3).Label.trimmed(); }
    QString StepCount()
    {
        if (!window->Status())
            InstallStatusArea();
        bar->Refresh();
        QCoreApplication::processEvents();
        return window->Status()->Text7()->text().trimmed();
    }
};

TEST_P(StopHoldCount, AStopsLastHoldEndedByANewCompositionLeavesNoCountStanding)
{
    WorkFromWorkplace(3, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    StopUntilShownStopped(3);
    ASSERT_FALSE(HasFatalFailure());
    // The hold counts down in the box.
    Tick();
    const QString first = StepCount();
    Tick();
    ASSERT_GT(first.toInt(), 0) << qPrintable(first) << " / " << qPrintable(plant->routeCycle.Window.Text7);

    ASSERT_TRUE(Offered("tbr1Select"));
    Press("tbr1Select");
    Pick(Silo6);
    Pick(Silo2);
    ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
    const QString atComposition = StepCount();

    RunSeconds(20);
    const QString after = StepCount();
    // No count stands that nothing counts down any more.
    EXPECT_LE(after.toInt(), 0) << "the box shows \"" << qPrintable(after) << "\" 20 s after the composition (\""
                                << qPrintable(atComposition) << "\" then)";
}

INSTANTIATE_TEST_SUITE_P(Speeds, StopHoldCount, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary

namespace granary {
namespace {

// What the finding compares with: left alone, the hold counts down to its
// end in the box.
TEST_P(StopHoldCount, AStopsLastHoldLeftAloneCountsOut)
{
    WorkFromWorkplace(3, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    StopUntilShownStopped(3);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(20);
    EXPECT_LE(StepCount().toInt(), 0) << qPrintable(StepCount());
}

}  // namespace
}  // namespace granary

namespace granary {
namespace {

// Probe: route 3 stopped by plan, its workplace let go and pressed again in
// the stop's last hold (composed and prepared anew), started at once: it comes to work and
// stays, one start record and one stop record.
TEST_P(StopHoldCount, ARouteComposedInItsLastHoldStartsAgain)
{
    WorkFromWorkplace(3, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    plant->timerAsp.TimerAsp.setInterval(10);
    const int startsBefore = int(ArchiveLines().filter(QStringLiteral("ЗАПУЩЕН М")).size());
    const int stopsBefore = int(ArchiveLines().filter(QStringLiteral("ОСТАНОВЛЕН М3")).size());
    ASSERT_TRUE(StopAnsweredIfAsked());
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 6000 && Label() != QStringLiteral("M3:ОСТ."); ++k)
        Tick();
    ASSERT_EQ(Label(), QStringLiteral("M3:ОСТ."));
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(WorkplaceDown(3));
    ReadyFromWorkplace(3);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(3);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(3).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(3).Status, 4) << qPrintable(Label()) << qPrintable(Failure());
    RunSeconds(30);
    EXPECT_EQ(Route(3).Status, 4) << qPrintable(Label()) << qPrintable(Failure());
    EXPECT_TRUE(Runs(Separator));
    EXPECT_TRUE(Runs(Fan));
    EXPECT_EQ(Run(31), 1);
    EXPECT_EQ(int(ArchiveLines().filter(QStringLiteral("ОСТАНОВЛЕН М3")).size()), stopsBefore + 1);
    EXPECT_GE(int(ArchiveLines().filter(QStringLiteral("ЗАПУЩЕН М")).size()), startsBefore + 1)
        << qPrintable(ArchiveLines().join(QLatin1Char('\n')));
}

}  // namespace
}  // namespace granary
