// A question window left open while its route's run changes, on the
// demonstration main window, at 1x and 10x. Each window answers for the run
// it asked about:
// - Route 2 ready to silo 7, "ПУСК" left open ("Завальная яма-->Силос 7"),
//   "ОТМЕНА", route 2 composed anew to silo 8 and made ready: "ДА" in the old
//   window starts nothing, writes nothing, and the window asks anew naming
//   silo 8 (or the start is refused as for a route not prepared); asked so,
//   "ДА" starts route 2 to silo 8.
// - Route 2 working, or route 4 joined over working route 2, "СТОП" left
//   open, "ПЕРЕСТР." "ДА": "ДА" in the stop window stops nothing and writes
//   no stop; what the rebuild let go runs on and silo 6's gate stays as the
//   rebuild left it; route 2 beside works on. Answered in time, the stop
//   stops the route and is written.
// - The immediate stop of route 2 (its workplace's stop button) left open
//   across "ПЕРЕСТР." "ДА": "ДА" asks anew and writes nothing; asked so, "ДА"
//   stops what the rebuild let go.
// - "ПЕРЕСТР." left open while route 2 fails: "ДА" lets nothing go, the
//   route stays failed.
#include "ui/main/route_operator_steps.h"

#include <QPointer>

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Gate6 = 31;  // Задвижка силоса 6, the source gate of route 4

class AQuestionWindow : public test::RouteOperatorSteps
{
protected:
    QPointer<frmStartStop> OpenedBy(const char* key)
    {
        Press(key);
        QPointer<frmStartStop> w = bar->StartStopWindow();
        EXPECT_TRUE(w);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    // The starts and stops written since the daily log held `logged` characters.
    int Commands(qsizetype logged) const { return int(LogSince(logged).count(QStringLiteral("КОМАНДА:"))); }
    // "ДА" clicked in the window; whether it is still shown afterwards (the
    // click closes it at once, or not at all).
    static bool AnsweredYesStaysOpen(const QPointer<frmStartStop>& w)
    {
        QTest::mouseClick(w->cndYes(), Qt::LeftButton);
        return w && w->isVisible();
    }
};

// --- the start window of a composition given up since ---

class AStartWindowOfAnEarlierComposition : public AQuestionWindow, public ::testing::WithParamInterface<int>
{
};

TEST_P(AStartWindowOfAnEarlierComposition, StartsNothingForTheRouteComposedAnew)
{
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(2);
    ASSERT_FALSE(HasFatalFailure());
    const QPointer<frmStartStop> window = OpenedBy("tbr1Start");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->lblTxtRoute()->text(), QStringLiteral("Завальная яма-->Силос 7"));

    Press("tbr1Unselect");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Route(2).Status, 2);
    Compose(2, Pit, Silo8, QString(), QStringLiteral("8"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(2);
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    plant->mainWindow.FailureMsg.clear();

    ASSERT_TRUE(window && window->isVisible()) << "the old window closed";
    const bool asksAnew = AnsweredYesStaysOpen(window);
    bool rang = false;
    std::set<int> cameOn;
    for (int k = 0; k < 10 * TicksPerSecond; ++k) {
        Tick();
        rang = rang || BellsRing();
        for (const int i : RunningMachines(2))
            cameOn.insert(i);
    }
    ASSERT_EQ(Route(2).Status, 2) << qPrintable(Route(2).Label) << qPrintable(LogSince(logged));
    EXPECT_EQ(Commands(logged), 0) << qPrintable(LogSince(logged));
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("включено"))) << qPrintable(LogSince(logged));
    EXPECT_EQ(ArchiveLines().size(), archived) << qPrintable(ArchiveLines().join(QLatin1Char('\n')));
    EXPECT_FALSE(rang);
    EXPECT_TRUE(cameOn.empty()) << qPrintable(Name(*cameOn.begin()));
    if (asksAnew) {
        // The window shows the route as it now stands.
        EXPECT_EQ(window->lblTxtRoute()->text(), QStringLiteral("Завальная яма-->Силос 8"));
        EXPECT_TRUE(window->Label1()->text().startsWith(QStringLiteral("КОМАНДА:ПУСК МАРШРУТА  2")));
    } else {
        EXPECT_TRUE(Failure().startsWith(QStringLiteral("Пуск невозможен!Маршрут2 не подготовлен!")))
            << qPrintable(Failure());
    }

    // Asked for the route as it stands, the start is given and comes to work.
    if (asksAnew) {
        QTest::mouseClick(window->cndYes(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    } else {
        ConfirmStart();
    }
    for (int k = 0; k < 3000 && Route(2).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label) << qPrintable(Failure());
    const QString log = LogSince(logged);
    EXPECT_EQ(log.count(QStringLiteral("КОМАНДА:ПУСК МАРШРУТА")), 1) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("Силос 8"))) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("Силос 7"))) << qPrintable(log);
    ASSERT_GT(ArchiveLines().size(), archived);
    EXPECT_TRUE(ArchiveLines().at(archived).contains(QStringLiteral("Силос 8")))
        << qPrintable(ArchiveLines().join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Speeds, AStartWindowOfAnEarlierComposition, ::testing::Values(1, 10), test::SpeedName);

// --- the planned stop window across a rebuild ---

struct StopCase
{
    const char* name;
    int route;  // 2, or 4 joined over working route 2
    bool rebuilt;  // else answered with the route as it was
    int speed;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStopWindowLeftOpen : public AQuestionWindow, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(AStopWindowLeftOpen, StopsOnlyTheRunItAskedAbout)
{
    const StopCase& c = GetParam();
    const int n = c.route;
    if (n == 4) {
        Route4ReadyOverRoute2(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        PrepareAndStart(4);
    } else {
        Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        if (c.speed != 1)
            ChooseSpeed(c.speed);
    }
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(2);
    const std::set<int> machines = RunningMachines(n);
    ASSERT_FALSE(machines.empty());
    if (n == 4) {
        ASSERT_EQ(Run(Gate6), 1);
    }
    const QPointer<frmStartStop> window = OpenedBy("tbr1Stop");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Label1()->text(), QStringLiteral("КОМАНДА:ПЛАНОВЫЙ СТОП МАРШ. %1:").arg(n));
    if (c.rebuilt) {
        RebuildAnsweredYes();
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(2);
    }
    // Route 2 beside route 4 is looked at once route 4 is let go: what only
    // route 4 held is no longer route 2's.
    const test::DemoRouteRunTest::WorkingRouteView beside = LookAtWorkingRoute(2);
    const std::set<int> running = RunningMachines(n);
    const qint16 gate = Run(Gate6);
    const qsizetype logged = DailyLog().size();
    const QString stopLine = QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ%1").arg(n);
    const QString stoppedLine = QStringLiteral("ОСТАНОВЛЕН М%1").arg(n);

    ASSERT_TRUE(window && window->isVisible()) << "the stop window closed";
    const bool asksAnew = AnsweredYesStaysOpen(window);
    if (!c.rebuilt) {
        EXPECT_FALSE(asksAnew);
        // The stop asked in time stops the route's transport and is written;
        // the fan is left to the stop's run-on.
        std::set<int> transport = machines;
        transport.erase(Fan);
        if (n == 4) {
            for (const int i : RunningMachines(2))
                transport.erase(i);
        }
        for (int k = 0; k < 3000 && AnyRuns(transport); ++k)
            Tick();
        RunSeconds(2);
        const QString log = LogSince(logged);
        EXPECT_EQ(log.count(stopLine), 1) << qPrintable(log);
        for (const int i : transport)
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
        if (n == 4) {
            EXPECT_EQ(Run(Gate6), 0) << "silo 6 feeds with no route";
            ExpectWorkingRouteUntouched(beside);
        }
        return;
    }
    if (asksAnew) {
        QTest::mouseClick(window->cmdNo(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }, test::EventWaitMs));
    }
    for (int k = 0; k < 30 * TicksPerSecond; ++k)
        Tick();
    const QString log = LogSince(logged);
    EXPECT_FALSE(log.contains(stopLine)) << qPrintable(log);
    EXPECT_FALSE(log.contains(stoppedLine)) << qPrintable(log);
    EXPECT_EQ(Commands(logged), 0) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("выключено"))) << qPrintable(log);
    EXPECT_EQ(plant->routeCycle.Window.tbr1Stop.Value, 0) << "СТОП released";
    // What the rebuild let go runs on, as the rebuild left it; the route is
    // not shown stopped, nor working.
    for (const int i : running)
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    EXPECT_EQ(Run(Gate6), gate);
    EXPECT_EQ(Route(n).Label.trimmed(), QStringLiteral("M%1:ОСТ.").arg(n));
    EXPECT_NE(Route(n).Status, 4);
    if (n == 4)
        ExpectWorkingRouteUntouched(beside);
}

INSTANTIATE_TEST_SUITE_P(Cases, AStopWindowLeftOpen,
    ::testing::Values(StopCase { "Route2RebuiltSpeed1", 2, true, 1 }, StopCase { "Route2RebuiltSpeed10", 2, true, 10 },
        StopCase { "Route4RebuiltSpeed1", 4, true, 1 }, StopCase { "Route4RebuiltSpeed10", 4, true, 10 },
        StopCase { "Route2InTimeSpeed10", 2, false, 10 }, StopCase { "Route4InTimeSpeed1", 4, false, 1 },
        StopCase { "Route4InTimeSpeed10", 4, false, 10 }),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// --- the immediate stop and the rebuild question ---

class AnImmediateStopWindowLeftOpen : public AQuestionWindow, public ::testing::WithParamInterface<int>
{
};

TEST_P(AnImmediateStopWindowLeftOpen, AsksAnewAfterARebuild)
{
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(2);
    PressWorkplace(2, 2);
    ASSERT_FALSE(HasFatalFailure());
    const QPointer<frmStartStop> window = bar->StartStopWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->Label1()->text(), QStringLiteral("КОМАНДА:НЕМЕДЛЕННЫЙ СТОП МАРШ 2:"));
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(2);
    const std::set<int> released = RunningMachines(2);
    ASSERT_FALSE(released.empty());
    const qsizetype logged = DailyLog().size();

    ASSERT_TRUE(window && window->isVisible()) << "the stop window closed";
    ASSERT_TRUE(AnsweredYesStaysOpen(window)) << qPrintable(LogSince(logged));
    RunSeconds(5);
    EXPECT_EQ(Commands(logged), 0) << qPrintable(LogSince(logged));
    for (const int i : released)
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    EXPECT_EQ(window->Label1()->text(), QStringLiteral("КОМАНДА:НЕМЕДЛЕННЫЙ СТОП МАРШ 2:"));

    // Asked anew for what the route now is, the stop switches off what the
    // rebuild let go, each machine written stopped once.
    QTest::mouseClick(window->cndYes(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }, test::EventWaitMs));
    for (int k = 0; k < 3000 && AnyRuns(released); ++k)
        Tick();
    for (const int i : released) {
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
        EXPECT_EQ(CountLines(i, "выключено(ОСТАНОВКА МАРШРУТА)", logged), 1) << qPrintable(LogSince(logged));
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, AnImmediateStopWindowLeftOpen, ::testing::Values(1, 10), test::SpeedName);

class ARebuildQuestionLeftOpen : public AQuestionWindow, public ::testing::WithParamInterface<int>
{
};

TEST_P(ARebuildQuestionLeftOpen, LetsNothingGoOnceItsRouteFailed)
{
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Rebuild");
    const QPointer<frmSend> question = bar->SendWindow();
    ASSERT_TRUE(question);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    FailByHand(2, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(3);
    const QString label = Route(2).Label;
    const QString toolTip = plant->mainWindow.RouteLabel(2).ToolTipText;

    ASSERT_TRUE(question && question->isVisible());
    QTest::mouseClick(question->cmdYES(), Qt::LeftButton);
    QCoreApplication::processEvents();
    RunSeconds(3);
    EXPECT_EQ(Route(2).Status, 5) << qPrintable(Route(2).Label);
    EXPECT_EQ(Route(2).Label, label);
    EXPECT_EQ(plant->mainWindow.RouteLabel(2).ToolTipText, toolTip);
    EXPECT_EQ(plant->routeCycle.Window.tbr1Rebuild.Value, 0);
    // The failed route is still stopped by plan.
    const qsizetype logged = DailyLog().size();
    EXPECT_TRUE(StopAnsweredIfAsked());
    EXPECT_EQ(LogSince(logged).count(QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ2")), 1)
        << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Speeds, ARebuildQuestionLeftOpen, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
