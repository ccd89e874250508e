// A start window left open while its route is let go, on the demonstration
// main window. Route 4 (silo 6 to silo 7) works and fails ("Нория 1"
// "ВЫКЛЮЧИТЬ"); "ПУСК" gives its start again and its window stays open. The
// route is then rebuilt ("ПЕРЕСТР." "ДА") in that start's warning or while
// "Нория 1" runs up for it, and "ДА" is clicked in the old window: it starts
// nothing (also beside working route 2, route 4 joined over it and failed at
// "Конвейер 3 реверс.": route 2 works on). The failure line reads "Пуск невозможен!Маршрут4 не подготовлен!",
// as for a window opened before the route was prepared again; the window
// closes with "ПУСК" released, no start is archived, no bell rings, nothing
// of route 4 comes on, what the rebuild let go runs on (the fan among it),
// "Задвижка силоса 6" stays shut and no "ЗАПУЩЕН МАРШРУТ 4" is written.
// Stopped by plan ("СТОП") or at once (the stop button of its workplace)
// instead, the route's stop asks in that same window, which now names the
// stop; "ДА" stops the route and starts nothing. Ready
// route 4's workplace let go closes its window. Composed and prepared again,
// the route starts ("ПУСК" "ДА") and comes to work with its gate open. With
// nothing between, "ДА" in the window left open starts the route as ever.
// At 1x and 10x.
#include "ui/main/route_operator_steps.h"

#include <QPointer>

#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Gate6 = 31;  // Задвижка силоса 6, the source gate of route 4

enum class LetGo {
    Nothing,  // the window answered with the route as it was
    RebuiltInTheWarning,
    RebuiltAsNoria1RunsUp,
    StoppedByPlan,  // "СТОП"
    StoppedAtOnce,  // the stop button of workplace 4
    WorkplaceLetGo,
};

struct OutlivedCase
{
    const char* name;
    bool failedFirst;  // route 4 worked and failed; else only ready
    LetGo letGo;
    int speed;
    // Route 4 joined over working route 2, failed at "Конвейер 3 реверс.",
    // which route 2 does not run.
    bool besideRoute2 = false;
};

void PrintTo(const OutlivedCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStartWindowLeftOpen : public test::RouteOperatorSteps, public ::testing::WithParamInterface<OutlivedCase>
{
protected:
    // Route 4's machines and fan.
    const std::set<int> route4 { Fan, Conveyor3, Elevator1, Conveyor2, Elevator2, Conveyor4 };

    std::set<int> Running() const
    {
        std::set<int> running;
        for (const int i : route4)
            if (Runs(i))
                running.insert(i);
        return running;
    }
    // The starts archived since the daily log held `logged` characters.
    int StartCommands(qsizetype logged) const
    {
        const QString log = LogSince(logged);
        return int(log.count(QStringLiteral("КОМАНДА:ПУСК")) + log.count(QStringLiteral("КОМАНДА:ПОВТОРНЫЙ ПУСК")));
    }
    // Route 4 brought to rest with nothing of it running, composed again
    // (by its workplace, or "ВЫБОР" after a rebuild), prepared, started and
    // working.
    void AgainToWork(const std::set<int>& running)
    {
        if (!running.empty() && Offered("tbr1Stop1")) {
            Press("tbr1Stop1");
            TickUntilStopped(running);
            ASSERT_FALSE(HasFatalFailure());
        }
        // Stopped at once, the route is composed afresh by its workplace,
        // let go and pressed again.
        if (WorkplaceDown(4) && Route(4).Label.trimmed() == QStringLiteral("M4:СТОП")) {
            PressWorkplace(4, 1);
            ASSERT_FALSE(HasFatalFailure());
        }
        if (!WorkplaceDown(4)) {
            ReadyFromWorkplace(4);
            ASSERT_FALSE(HasFatalFailure());
        } else if (Route(4).Status != 2) {
            Compose(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
            ASSERT_FALSE(HasFatalFailure());
        }
        PrepareAndStart(4);
    }
};

TEST_P(AStartWindowLeftOpen, StartsNothingOnceItsRouteIsLetGo)
{
    const OutlivedCase& c = GetParam();
    if (c.besideRoute2) {
        Route4ReadyOverRoute2(c.speed);
    } else {
        if (c.speed != 1)
            ChooseSpeed(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        ReadyFromWorkplace(4);
    }
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> route2;
    if (c.failedFirst) {
        PrepareAndStart(4);
        ASSERT_FALSE(HasFatalFailure());
        if (c.besideRoute2) {
            route2 = RunningMachines(2);
            ASSERT_TRUE(route2.count(Fan));
        }
        FailByHand(4, c.besideRoute2 ? Conveyor3 : Elevator1);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(10);
        ASSERT_EQ(Run(Gate6), 0);
    }

    // "ПУСК" gives a failed route's start again; its window stays open.
    Press("tbr1Start");
    ASSERT_FALSE(HasFatalFailure());
    const QPointer<frmStartStop> window = bar->StartStopWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString asked
        = c.failedFirst ? QStringLiteral("КОМАНДА:ПОВТОРНЫЙ ПУСК МАРШ") : QStringLiteral("КОМАНДА:ПУСК МАРШРУТА");
    EXPECT_TRUE(window->Label1()->text().startsWith(asked)) << qPrintable(window->Label1()->text());
    if (c.letGo == LetGo::RebuiltAsNoria1RunsUp) {
        ASSERT_FALSE(c.besideRoute2);
        for (int k = 0; k < 3000 && !RunsUp(Elevator1); ++k)
            Tick();
        ASSERT_TRUE(RunsUp(Elevator1)) << qPrintable(Route(4).Label);
    } else {
        TickFor(2);
        if (c.failedFirst) {
            ASSERT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("ПУСКОВАЯ СИГНАЛИЗАЦИЯ"));
        }
    }
    switch (c.letGo) {
    case LetGo::Nothing:
        break;
    case LetGo::RebuiltInTheWarning:
    case LetGo::RebuiltAsNoria1RunsUp:
        RebuildAnsweredYes();
        break;
    case LetGo::StoppedByPlan:
        Press("tbr1Stop");
        break;
    case LetGo::StoppedAtOnce:
        PressWorkplace(4, 2);
        break;
    case LetGo::WorkplaceLetGo:
        PressWorkplace(4, 1);
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(3);
    const std::set<int> running = Running();
    const qsizetype logged = DailyLog().size();
    plant->mainWindow.FailureMsg.clear();

    if (c.letGo == LetGo::WorkplaceLetGo) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, test::EventWaitMs)) << "the window stays open";
    } else {
        ASSERT_TRUE(window) << "the window closed";
        if (c.letGo == LetGo::StoppedAtOnce) {
            EXPECT_EQ(window->Label1()->text(), QStringLiteral("КОМАНДА:НЕМЕДЛЕННЫЙ СТОП МАРШ 4:"));
        } else if (c.letGo == LetGo::StoppedByPlan) {
            EXPECT_EQ(window->Label1()->text(), QStringLiteral("КОМАНДА:ПЛАНОВЫЙ СТОП МАРШ. 4:"));
        } else {
            EXPECT_TRUE(window->Label1()->text().startsWith(asked)) << qPrintable(window->Label1()->text());
        }
        QTest::mouseClick(window->cndYes(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    }

    if (c.letGo == LetGo::Nothing) {
        // The start given with the window's answer comes to work.
        EXPECT_TRUE(TickUntilWorking(4, Fan, 3000)) << qPrintable(Route(4).Label) << qPrintable(Failure());
        RunSeconds(5);
        EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label);
        EXPECT_EQ(Run(Gate6), 1);
        EXPECT_EQ(Running(), route4);
        EXPECT_EQ(StartCommands(logged), 1) << qPrintable(LogSince(logged));
        EXPECT_EQ(LogSince(logged).count(QStringLiteral("ЗАПУЩЕН МАРШРУТ 4")), 1) << qPrintable(LogSince(logged));
        return;
    }
    const bool stopped = c.letGo == LetGo::StoppedAtOnce || c.letGo == LetGo::StoppedByPlan;
    if (!stopped && c.letGo != LetGo::WorkplaceLetGo) {
        EXPECT_TRUE(Failure().startsWith(QStringLiteral("Пуск невозможен!Маршрут4 не подготовлен!")))
            << qPrintable(Failure());
    }
    EXPECT_EQ(plant->routeCycle.Window.tbr1Start.Value, 0) << "ПУСК released";
    const std::set<int> released = [&] {
        std::set<int> mine = running;
        for (const int i : route2)
            mine.erase(i);
        return mine;
    }();
    bool rang = false;
    bool gateOpened = false;
    std::set<int> cameOn;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        rang = rang || BellsRing();
        gateOpened = gateOpened || Run(Gate6) != 0;
        for (const int i : route4)
            if (!running.contains(i) && Runs(i))
                cameOn.insert(i);
    }
    const QString log = LogSince(logged);
    EXPECT_EQ(StartCommands(logged), 0) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("ЗАПУЩЕН"))) << qPrintable(log);
    EXPECT_FALSE(rang);
    EXPECT_FALSE(gateOpened) << "silo 6 discharges for a start nobody gave";
    EXPECT_TRUE(cameOn.empty()) << "came on for the old window: " << qPrintable(Name(*cameOn.begin()));
    EXPECT_FALSE(log.contains(QStringLiteral("включено"))) << qPrintable(log);
    if (stopped) {
        // The transport stops; the planned stop's fan is left to that stop.
        std::set<int> transport = route4;
        transport.erase(Fan);
        for (int k = 0; k < 3000 && AnyRuns(transport); ++k)
            Tick();
        for (const int i : transport)
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
        if (c.letGo == LetGo::StoppedByPlan)
            return;
    } else {
        // What the rebuild let go runs on, for "ПРИОСТ.".
        EXPECT_EQ(Running(), running);
    }
    EXPECT_NE(Route(4).Status, 3) << qPrintable(Route(4).Label);
    EXPECT_NE(Route(4).Status, 4) << qPrintable(Route(4).Label);
    if (c.failedFirst) {
        EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("ВЫКЛ."));
    }
    if (c.besideRoute2) {
        EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
        EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
        for (const int i : route2)
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    }

    AgainToWork(released);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(5);
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_EQ(Running(), route4);
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartWindowLeftOpen,
    ::testing::Values(OutlivedCase { "RebuiltInTheWarningSpeed1", true, LetGo::RebuiltInTheWarning, 1 },
        OutlivedCase { "RebuiltInTheWarningSpeed10", true, LetGo::RebuiltInTheWarning, 10 },
        OutlivedCase { "RebuiltAsNoria1RunsUpSpeed1", true, LetGo::RebuiltAsNoria1RunsUp, 1 },
        OutlivedCase { "RebuiltAsNoria1RunsUpSpeed10", true, LetGo::RebuiltAsNoria1RunsUp, 10 },
        OutlivedCase { "RebuiltBesideRoute2Speed1", true, LetGo::RebuiltInTheWarning, 1, true },
        OutlivedCase { "RebuiltBesideRoute2Speed10", true, LetGo::RebuiltInTheWarning, 10, true },
        OutlivedCase { "StoppedByPlanSpeed1", true, LetGo::StoppedByPlan, 1 },
        OutlivedCase { "StoppedAtOnceSpeed1", true, LetGo::StoppedAtOnce, 1 },
        OutlivedCase { "StoppedAtOnceSpeed10", true, LetGo::StoppedAtOnce, 10 },
        OutlivedCase { "ReadyWorkplaceLetGoSpeed10", false, LetGo::WorkplaceLetGo, 10 },
        OutlivedCase { "NothingBetweenSpeed1", true, LetGo::Nothing, 1 },
        OutlivedCase { "NothingBetweenSpeed10", true, LetGo::Nothing, 10 },
        OutlivedCase { "ReadyNothingBetweenSpeed10", false, LetGo::Nothing, 10 }),
    [](const ::testing::TestParamInfo<OutlivedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
