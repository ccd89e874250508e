// The warning bells beside routes, on the demonstration main window. Route
// 4's start warning rings for the whole of its start, and the operator's bell
// until the operator takes it off, whatever another route's preparation does
// meanwhile: route 1 joined over the starting route 4 and given up (its
// workplace let go, its immediate stop), route 2 made ready over it, route 1
// failing on route 4's flap, let go or made ready while the operator's bell
// rings. A preparation's end, ready or not, silences only what nobody else
// rings; a start's end silences its own bell, also a failed route's start
// given again and stopped while machines the operator switched on run up.
// Two starts side by side ring each to its end; a ready route prepared again
// gives no start until it is ready again.
#include "model/bell_tables.h"
#include "model/images.h"
#include "model/settings.h"
#include "support/station_timers_held.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_operator_steps.h"
#include "ui/main/route_status_labels.h"
#include "ui/main/status_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

class BellsBesideRoutes : public test::HeldRouteOperatorSteps
{
protected:

    // The status area with its bell buttons and indicator, laid out and
    // connected as the program does for a station with a bell.
    StatusArea* Area()
    {
        if (!window->Status()) {
            StatusAreaConfig config;
            const Settings& s = station->settings;
            config.ProjectName = s.ProjectName;
            config.WorkMode = s.WorkMode;
            config.BellPresent = s.BellPresent;
            config.ControllerCount = s.ControllerCount;
            config.ControllerList = s.ControllerList;
            StatusArea* area = window->AddStatusArea(config);
            ConnectStatusCommands(*area, *window, *station);
            auto* labels = new RouteStatusLabels(
                station->runtime.engine.Context(), *window->Picking(), *area, *window->picClient(), area);
            labels->ArrangeRouteStatusLabels(StatusArea::TwipsRect(area->lblNetStatus()));
        }
        return window->Status();
    }
    // The operator's bell button (or the bell reset) clicked.
    void ClickBell(bool on)
    {
        QPushButton* button = on ? Area()->comStartBell() : Area()->comStopBell();
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The bell indicator as the operator sees it, on the area with the bell
    // buttons (the plain area of the route steps has none).
    bool IndicatorRed() { return !Area()->Shape1()->styleSheet().isEmpty(); }

    // Route 4 from silo 6 to silo 7 composed, prepared and started ("ПУСК"
    // "ДА"), its start warning ringing; its workplace let go.
    void Route4Starts()
    {
        BeginStart(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label) << qPrintable(Failure());
        ASSERT_EQ(Route(4).Label.trimmed(), QStringLiteral("M4:ПУСК(CИГ.)"));
        ASSERT_TRUE(BellsRing());
        PressWorkplace(4, 1);
    }

    // Route 4's start ticked on until it works: the ticks of its start with
    // the bell list silent, and the machines that started in such a tick.
    struct StartWatch
    {
        int ticks = 0;
        int silent = 0;
        std::set<int> unwarned;
    };
    StartWatch WatchRoute4Start()
    {
        StartWatch w;
        for (int k = 0; k < 3000 && Route(4).Status == 3; ++k) {
            const std::set<int> before = RunningMachines(4);
            Tick();
            ++w.ticks;
            if (Route(4).Status != 3 || BellsRing())
                continue;
            ++w.silent;
            for (const int i : RunningMachines(4))
                if (!before.contains(i))
                    w.unwarned.insert(i);
        }
        return w;
    }
    // A machine menu's item clicked, the machine picked first.
    void ClickMenuItem(int element, int index)
    {
        Pick(element);
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, element);
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, ItemCentre(element));
        QMenu* menu = window->Picking()->LastPopup();
        ASSERT_NE(menu, nullptr);
        QAction* action = window->Menus()->Item(QStringLiteral("mnuEquip1"), index);
        ASSERT_TRUE(action && menu->actions().contains(action) && action->isVisible() && action->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    // Whether route n's label shows a start that goes on (the walker's view):
    // its warning, its aspiration or its transport start, not held by a failure.
    bool ShowsStart(int n)
    {
        const QString tip = plant->mainWindow.RouteLabel(n).ToolTipText;
        return (tip == QStringLiteral("ПУСКОВАЯ СИГНАЛИЗАЦИЯ") || tip == QStringLiteral("ПУСК АСПИРАЦИИ")
                   || tip == QStringLiteral("ПУСК ТРАНСПОРТА"))
            && !Route(n).Label.contains(QStringLiteral("ПРИОСТ"));
    }
    // The machines of every route's lists that run.
    std::set<int> AllRunning()
    {
        std::set<int> running;
        for (int n = 1; n <= 4; ++n)
            running.merge(RunningMachines(n));
        return running;
    }
    // Ticks while `starting` holds: those with the bells silent, and the
    // machines that came on in one of them.
    template <typename Starting>
    StartWatch WatchStarts(Starting starting, int limit = 3000)
    {
        StartWatch w;
        for (int k = 0; k < limit && starting(); ++k) {
            const std::set<int> before = AllRunning();
            Tick();
            ++w.ticks;
            if (!starting() || BellsRing())
                continue;
            ++w.silent;
            for (const int i : AllRunning())
                if (!before.contains(i))
                    w.unwarned.insert(i);
        }
        return w;
    }
    std::string Names(const std::set<int>& machines) const
    {
        std::string names;
        for (const int i : machines)
            names += Name(i).toStdString() + "; ";
        return names;
    }
};

// What happens beside route 4's start.
enum class Beside {
    Nothing,
    Route1LetGo,  // route 1 joined ("ДА"), then its workplace let go
    Route1ImmediateStop,  // route 1 joined, then its stop button "ДА"
    Route2Ready,  // route 2 joined over route 4 and prepared until ready
};

struct StartCase
{
    const char* name;
    Beside beside;
    int speed;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.speed << "x";
}

class StartBellBesideAPreparation : public BellsBesideRoutes, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(StartBellBesideAPreparation, RingsTheWholeStartAndNoMachineStartsUnwarned)
{
    const StartCase& c = GetParam();
    Route4Starts();
    ASSERT_FALSE(HasFatalFailure());

    switch (c.beside) {
    case Beside::Nothing:
        break;
    case Beside::Route1LetGo:
    case Beside::Route1ImmediateStop: {
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        frmSend* question = JoinQuestion();
        ASSERT_TRUE(question) << qPrintable(Failure());
        Answer(question, true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(Route(1).PrepareDelay, 0) << qPrintable(Route(1).Label) << qPrintable(Failure());
        if (c.beside == Beside::Route1LetGo)
            PressWorkplace(1, 1);
        else
            ImmediateStopAnsweredYes(1);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Route(1).PrepareDelay, 0) << "route 1's preparation goes on";
        break;
    }
    case Beside::Route2Ready: {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Select");
        Pick(Pit);
        Pick(Silo7);
        ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
        frmSend* question = JoinQuestion();
        ASSERT_TRUE(question) << qPrintable(Failure());
        Answer(question, true);
        ASSERT_FALSE(HasFatalFailure());
        TypeSiloNumber(Silo7, QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Prepare");
        JoinAnsweredYesIfAsked(2);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 600 && Route(2).Status != 2 && Route(4).Status == 3; ++k)
            Tick();
        ASSERT_EQ(Route(2).Status, 2) << qPrintable(Route(2).Label) << qPrintable(Failure());
        break;
    }
    }
    // The preparation has ended while route 4 still starts.
    ASSERT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label);
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());

    const StartWatch w = WatchRoute4Start();
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    EXPECT_EQ(w.silent, 0) << "of " << w.ticks << " ticks of route 4's start";
    EXPECT_TRUE(w.unwarned.empty()) << "started with no bell: " << Names(w.unwarned);
    // Started, route 4 lets go of its bell.
    for (int k = 0; k < 20; ++k)
        Tick();
    EXPECT_FALSE(BellsRing());
}

INSTANTIATE_TEST_SUITE_P(Endings, StartBellBesideAPreparation,
    ::testing::Values(StartCase { "Alone", Beside::Nothing, 1 }, StartCase { "Alone", Beside::Nothing, 10 },
        StartCase { "Route1LetGo", Beside::Route1LetGo, 1 }, StartCase { "Route1LetGo", Beside::Route1LetGo, 10 },
        StartCase { "Route1ImmediateStop", Beside::Route1ImmediateStop, 1 },
        StartCase { "Route1ImmediateStop", Beside::Route1ImmediateStop, 10 },
        StartCase { "Route2Ready", Beside::Route2Ready, 1 }, StartCase { "Route2Ready", Beside::Route2Ready, 10 }),
    [](const ::testing::TestParamInfo<StartCase>& info) {
        return std::string(info.param.name) + "Speed" + std::to_string(info.param.speed);
    });

// When the operator rings the bell, and how route 1's preparation ends.
enum class OperatorBellWay {
    DuringTheWarningThenTheFlapFails,  // route 4 works; route 1 joined fails on its flap
    BeforeTheWorkplaceThenLetGo,  // route 4 works; route 1 joined, then let go
    DuringTheWarningThenReady,  // route 1 alone, made ready
};

struct OperatorCase
{
    const char* name;
    OperatorBellWay way;
};

void PrintTo(const OperatorCase& c, std::ostream* os)
{
    *os << c.name;
}

class OperatorBellThroughAPreparation : public BellsBesideRoutes, public ::testing::WithParamInterface<OperatorCase>
{
};

TEST_P(OperatorBellThroughAPreparation, RingsUntilTakenOffWithItsIndicatorRed)
{
    const OperatorCase& c = GetParam();
    ASSERT_TRUE(Area());
    ASSERT_FALSE(IndicatorRed());
    if (c.way != OperatorBellWay::DuringTheWarningThenReady) {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(BellsRing());
    }
    if (c.way == OperatorBellWay::BeforeTheWorkplaceThenLetGo) {
        ClickBell(true);
        ASSERT_FALSE(HasFatalFailure());
    }
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    if (c.way != OperatorBellWay::DuringTheWarningThenReady) {
        frmSend* question = JoinQuestion();
        ASSERT_TRUE(question) << qPrintable(Failure());
        Answer(question, true);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_GT(Route(1).PrepareDelay, 0) << qPrintable(Route(1).Label) << qPrintable(Failure());
    ASSERT_TRUE(BellsRing()) << "no warning before route 1's preparation";
    if (c.way != OperatorBellWay::BeforeTheWorkplaceThenLetGo) {
        ClickBell(true);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_TRUE(IndicatorRed());

    switch (c.way) {
    case OperatorBellWay::DuringTheWarningThenTheFlapFails: {
        const QString failed = QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА 1!");
        for (int k = 0; k < 900 && !Failure().startsWith(failed); ++k)
            Tick();
        ASSERT_TRUE(Failure().startsWith(failed)) << qPrintable(Failure());
        break;
    }
    case OperatorBellWay::BeforeTheWorkplaceThenLetGo:
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        break;
    case OperatorBellWay::DuringTheWarningThenReady:
        for (int k = 0; k < 600 && Route(1).Status != 2; ++k)
            Tick();
        ASSERT_EQ(Route(1).Status, 2) << qPrintable(Route(1).Label) << qPrintable(Failure());
        break;
    }
    EXPECT_EQ(Route(1).PrepareDelay, 0);

    // The preparation has ended: the operator's bell rings on, and the
    // indicator says so.
    for (int k = 0; k < 50; ++k)
        Tick();
    EXPECT_TRUE(BellsRing()) << "the operator's bell was silenced";
    EXPECT_TRUE(IndicatorRed());

    // Taken off, it is silent, and the indicator grey.
    ClickBell(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BellsRing());
    EXPECT_FALSE(IndicatorRed());
    for (int k = 0; k < 50; ++k)
        Tick();
    EXPECT_FALSE(BellsRing());
    EXPECT_FALSE(IndicatorRed());
}

INSTANTIATE_TEST_SUITE_P(Endings, OperatorBellThroughAPreparation,
    ::testing::Values(
        OperatorCase { "DuringTheWarningThenTheFlapFails", OperatorBellWay::DuringTheWarningThenTheFlapFails },
        OperatorCase { "BeforeTheWorkplaceThenLetGo", OperatorBellWay::BeforeTheWorkplaceThenLetGo },
        OperatorCase { "DuringTheWarningThenReady", OperatorBellWay::DuringTheWarningThenReady }),
    [](const ::testing::TestParamInfo<OperatorCase>& info) { return std::string(info.param.name); });

// "снять звонок" pressed while route 4's start warns resets every bell, the
// start's warning among them: the start goes on to work with the bells
// silent, and its warning is not rung again for the machines it starts after.
TEST_F(BellsBesideRoutes, ResetDuringAStartSilencesItsWarningForGood)
{
    ASSERT_TRUE(Area());
    Route4Starts();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 18; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label);
    ASSERT_TRUE(BellsRing());
    ASSERT_TRUE(RunningMachines(4).empty());

    ClickBell(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BellsRing());
    EXPECT_FALSE(IndicatorRed());
    const StartWatch w = WatchRoute4Start();
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    // Every tick of the start is silent; the last one is the route's first at work.
    EXPECT_EQ(w.silent, w.ticks - 1);
    EXPECT_EQ(RunningMachines(4).size(), 6u);
    EXPECT_TRUE(RunningMachines(4).contains(Fan));
}

// A start the aspiration fan fails ("НЕИСПРАВНО --" from its menu: its
// starter never reports running) stands at "ПУСК ПРИОСТ." and starts nothing
// more: once its failure has rung, nothing warns and the bells are silent.
// "ПУСК" "ДА" again resumes it with its warning ringing anew.
TEST_F(BellsBesideRoutes, AStartHeldByItsAspirationFailureLetsGoOfItsBell)
{
    Pick(Fan);
    ASSERT_EQ(station->mimicSelection.CurEquipIndex, Fan);
    QTest::mousePress(window->picClient(), Qt::RightButton, {}, ItemCentre(Fan));
    QMenu* menu = window->Picking()->LastPopup();
    ASSERT_NE(menu, nullptr);
    QAction* faulty = window->Menus()->Item(QStringLiteral("mnuEquip1"), 14);
    ASSERT_TRUE(faulty && menu->actions().contains(faulty) && faulty->isVisible() && faulty->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(faulty).center());

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    // The workplace composes route 1 and prepares it.
    ASSERT_EQ(Route(1).Selected, 1) << qPrintable(Failure());
    PrepareUntilReady(1);
    ASSERT_FALSE(HasFatalFailure());
    const QString failed = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ.1");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the start" : "the resumed start");
        plant->mainWindow.FailureMsg.clear();
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(1).Status, 3) << qPrintable(Route(1).Label) << qPrintable(Failure());
        EXPECT_TRUE(BellsRing()) << "no warning before the start";
        for (int k = 0; k < 3000 && !Failure().startsWith(failed); ++k)
            Tick();
        ASSERT_TRUE(Failure().startsWith(failed)) << qPrintable(Failure());
        ASSERT_EQ(Route(1).Label.trimmed(), QStringLiteral("М1:ПУСК ПРИОСТ."));
        // The failure's own alarm over.
        for (int k = 0; k < 150; ++k)
            Tick();
        EXPECT_FALSE(BellsRing()) << "the bells ring on for a start that starts nothing";
        EXPECT_FALSE(Runs(Conveyor1) || Runs(Elevator1));
    }
}

// Two starts side by side: route 2 (pit to silo 7) started, then route 4
// joined over its machines, prepared and started while route 2 still starts.
// Whichever works first lets go of its own bell only: the other's warning
// rings for the whole of its start. A start held by "ПРИОСТ." starts nothing
// more and warns no more, and "ПУСК" does not take it up again; the other
// start rings on all the same. Once no start goes on, the bells are silent.
enum class Route4Way {
    Works,  // route 4 starts and works beside route 2's start
    Held,  // route 4's start held by "ПРИОСТ." during its warning
};

struct SideCase
{
    const char* name;
    Route4Way way;
    int speed;
};

void PrintTo(const SideCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.speed << "x";
}

class TwoStartsSideBySide : public BellsBesideRoutes, public ::testing::WithParamInterface<SideCase>
{
};

TEST_P(TwoStartsSideBySide, EachStartRingsToItsEndAndTheBellsGoOffAfterTheLast)
{
    const SideCase& c = GetParam();
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(2);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ShowsStart(2)) << qPrintable(Route(2).Label) << qPrintable(Failure());
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());

    // Route 4 over route 2's machines: joined, prepared, started.
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = JoinQuestion();
    ASSERT_TRUE(question) << qPrintable(Failure());
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    // The workplace has composed route 4 and begun its preparation.
    PrepareUntilReady(4);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ShowsStart(2)) << "route 2 no longer starts: " << qPrintable(Route(2).Label);
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ShowsStart(4)) << qPrintable(Route(4).Label) << qPrintable(Failure());
    ASSERT_TRUE(BellsRing());

    if (c.way == Route4Way::Held) {
        Press("tbr1Stop1");
        ASSERT_FALSE(HasFatalFailure());
        // "ПУСК" on the held start gives none.
        QTest::mouseClick(bar->Button(QStringLiteral("tbr1Start")), Qt::LeftButton);
        EXPECT_EQ(bar->StartStopWindow(), nullptr);
        for (int k = 0; k < 5; ++k)
            Tick();
        EXPECT_TRUE(BellsRing()) << "route 2's start warning went with route 4's";
    }

    bool route4Worked = false;
    const StartWatch w = WatchStarts([&] {
        route4Worked = route4Worked || Route(4).Status == 4;
        return ShowsStart(2) || (c.way == Route4Way::Works && ShowsStart(4));
    });
    ASSERT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label) << qPrintable(Failure());
    if (c.way == Route4Way::Works) {
        ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
        EXPECT_TRUE(route4Worked);
    } else {
        // Held, route 4 stands where "ПРИОСТ." found it.
        EXPECT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label);
        EXPECT_EQ(Route(4).Timer, 0);
    }
    EXPECT_EQ(w.silent, 0) << "of " << w.ticks << " ticks of the starts";
    EXPECT_TRUE(w.unwarned.empty()) << "started with no bell: " << Names(w.unwarned);

    // No start goes on: the bells are silent and stay so.
    for (int k = 0; k < 20; ++k)
        Tick();
    EXPECT_FALSE(BellsRing());
    for (int k = 0; k < 100; ++k)
        Tick();
    EXPECT_FALSE(BellsRing());
}

INSTANTIATE_TEST_SUITE_P(Routes2And4, TwoStartsSideBySide,
    ::testing::Values(SideCase { "Route4Works", Route4Way::Works, 1 }, SideCase { "Route4Works", Route4Way::Works, 10 },
        SideCase { "Route4Held", Route4Way::Held, 1 }, SideCase { "Route4Held", Route4Way::Held, 10 }),
    [](const ::testing::TestParamInfo<SideCase>& info) {
        return std::string(info.param.name) + "Speed" + std::to_string(info.param.speed);
    });

// A lone start held by "ПРИОСТ." during its warning starts nothing more: its
// bells go off at the next tick and stay off, "ПУСК" gives no start, nothing
// starts.
TEST_F(BellsBesideRoutes, AStartHeldByThePauseLetsGoOfItsBell)
{
    BeginStart(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ShowsStart(4)) << qPrintable(Route(4).Label) << qPrintable(Failure());
    ASSERT_TRUE(BellsRing());
    Press("tbr1Stop1");
    ASSERT_FALSE(HasFatalFailure());
    // Nothing commanded yet: the start lets go of its bell at the next tick.
    for (int k = 0; k < 3 && BellsRing(); ++k)
        Tick();
    EXPECT_FALSE(BellsRing());
    QTest::mouseClick(bar->Button(QStringLiteral("tbr1Start")), Qt::LeftButton);
    EXPECT_EQ(bar->StartStopWindow(), nullptr);
    for (int k = 0; k < 300; ++k) {
        Tick();
        ASSERT_FALSE(BellsRing()) << "tick " << k;
    }
    EXPECT_TRUE(RunningMachines(4).empty()) << Names(RunningMachines(4));
}

// Route 2 works; Конвейер 2 switched off from its menu fails it ("АВАРИЯ В
// МАРШРУТЕ", status 5): once the failure has rung, the bells are silent. The
// operator switches the conveyor on again and gives "ПУСК": answered "ДА"
// the route starts anew; answered "НЕТ" the start the button gave goes on
// all the same, the route keeping its failure status. Either way its warning
// rings for as long as it shows its start, also when route 1's preparation
// ends beside it (workplace 1, the join "ДА", the workplace let go), and no
// machine starts with the bells silent; once the start has ended, the bells
// are silent again.
struct RestartCase
{
    const char* name;
    bool yes;
    int speed;
};

void PrintTo(const RestartCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.speed << "x";
}

class FailedRouteStartedAgain : public BellsBesideRoutes, public ::testing::WithParamInterface<RestartCase>
{
};

TEST_P(FailedRouteStartedAgain, WarnsThroughItsStartBesideAPreparationsEnd)
{
    const RestartCase& c = GetParam();
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    ClickMenuItem(Conveyor2, 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 300 && Route(2).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(2).Status, 5) << qPrintable(Route(2).Label) << qPrintable(Failure());
    ASSERT_TRUE(Failure().startsWith(QStringLiteral("АВАРИЯ В МАРШРУТЕ2"))) << qPrintable(Failure());
    // The failure's own alarm over, the lone failed route rings nothing.
    for (int k = 0; k < 150; ++k)
        Tick();
    EXPECT_FALSE(BellsRing()) << "the bells ring on after route 2's failure";

    ClickMenuItem(Conveyor2, 2);
    ASSERT_FALSE(HasFatalFailure());
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    QTest::mouseClick(bar->Button(QStringLiteral("tbr1Start")), Qt::LeftButton);
    frmStartStop* confirm = bar->StartStopWindow();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
    QTest::mouseClick(c.yes ? confirm->cndYes() : confirm->cmdNo(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    ASSERT_TRUE(ShowsStart(2)) << qPrintable(Route(2).Label) << qPrintable(Failure());
    EXPECT_EQ(Route(2).Status, c.yes ? 3 : 5);
    ASSERT_TRUE(BellsRing());

    // Route 2's workplace let go; route 1 composed over route 2's machines,
    // joined ("ДА": its warning rings) and its workplace let go.
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = JoinQuestion();
    ASSERT_TRUE(question) << qPrintable(Failure());
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(Route(1).PrepareDelay, 0) << qPrintable(Route(1).Label) << qPrintable(Failure());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(1).PrepareDelay, 0) << "route 1's preparation goes on";
    ASSERT_TRUE(ShowsStart(2)) << "route 2's start has ended: " << qPrintable(Route(2).Label);

    const StartWatch w = WatchStarts([&] { return ShowsStart(2); });
    EXPECT_EQ(w.silent, 0) << "of " << w.ticks << " ticks of route 2's start";
    EXPECT_TRUE(w.unwarned.empty()) << "started with no bell: " << Names(w.unwarned);
    if (c.yes) {
        EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label) << qPrintable(Failure());
    }
    // Its start over (and any failure's alarm with it), nothing rings.
    for (int k = 0; k < 150; ++k)
        Tick();
    EXPECT_FALSE(BellsRing()) << qPrintable(Route(2).Label);
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedRouteStartedAgain,
    ::testing::Values(RestartCase { "Yes", true, 1 }, RestartCase { "Yes", true, 10 }, RestartCase { "No", false, 1 },
        RestartCase { "No", false, 10 }),
    [](const ::testing::TestParamInfo<RestartCase>& info) {
        return std::string(info.param.name) + "Speed" + std::to_string(info.param.speed);
    });

// Route 4 works; Нория 2 switched off from its menu fails it, and its
// failure rings out. The operator switches machines of the route on again
// from their menus and, while they still run up, gives "ПУСК", answered
// "НЕТ" (the start is given again), and "СТОП" "ДА", maybe "ПРИОСТ." after
// it: the start ends with the stop and lets go of its bells at once. The
// machines the operator switched on are his: they come on all the same, and
// the bells stay silent for them. A start given again that has itself
// commanded a machine, held by "ПРИОСТ.", still brings nothing on with the
// bells silent.
struct GivenAgainStopCase
{
    const char* name;
    std::set<int> byHand;  // switched on from their menus just before "ПУСК"
    bool stop;  // "СТОП" "ДА" at once; else the start runs until a machine
                // runs up for it
    bool pause;  // "ПРИОСТ." after
};

void PrintTo(const GivenAgainStopCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFailedStartGivenAgainAndStopped : public BellsBesideRoutes,
                                         public ::testing::WithParamInterface<GivenAgainStopCase>
{
};

TEST_P(AFailedStartGivenAgainAndStopped, LetsGoOfItsBellsWhateverTheOperatorRunsUp)
{
    const GivenAgainStopCase& c = GetParam();
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    FailByHand(4, Elevator2);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 150; ++k)
        Tick();
    ASSERT_FALSE(BellsRing()) << "the bells ring on after route 4's failure";
    const qsizetype logged = DailyLog().size();

    for (const int i : c.byHand) {
        ClickMenuItem(i, 2);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(RunsUp(i)) << qPrintable(Name(i));
    }
    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ShowsStart(4)) << qPrintable(Route(4).Label) << qPrintable(Failure());
    if (c.stop) {
        StopAnsweredIfAsked();
    } else {
        for (int k = 0; k < 3000 && RunningUp(4) == 0; ++k)
            Tick();
        ASSERT_NE(RunningUp(4), 0) << qPrintable(Route(4).Label);
        ASSERT_TRUE(BellsRing());
    }
    if (c.pause)
        Press("tbr1Stop1");
    ASSERT_FALSE(HasFatalFailure());
    if (c.stop) {
        ASSERT_FALSE(ShowsStart(4)) << qPrintable(Route(4).Label);
    }
    const int up = RunningUp(4);

    // 30 s: the bells are silent for the operator's machines, and no machine
    // of the route's start comes on in a tick that began with them silent
    // (what the held start commanded comes on as its bells go off).
    std::set<int> unwarned;
    int rang = 0;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        const std::set<int> before = AllRunning();
        const bool warned = BellsRing();
        Tick();
        if (BellsRing())
            rang = k + 1;
        if (warned)
            continue;
        for (const int i : AllRunning())
            if (!before.contains(i) && !c.byHand.contains(i))
                unwarned.insert(i);
    }
    EXPECT_TRUE(unwarned.empty()) << "came on with no bell: " << Names(unwarned);
    EXPECT_FALSE(BellsRing()) << qPrintable(Route(4).Label);
    if (c.stop) {
        EXPECT_LE(rang, 2) << "ticks the bells rang after the stop of " << qPrintable(Route(4).Label);
    }
    // The held start brings on what it had commanded, warned, and nothing more.
    if (!c.stop) {
        EXPECT_TRUE(Runs(up)) << qPrintable(Name(up));
        EXPECT_EQ(RunningUp(4), 0) << qPrintable(Name(RunningUp(4)));
    }
    for (const int i : c.byHand)
        EXPECT_EQ(CountLines(i, "включено(ДИСТАНЦИОННО)", logged), 1)
            << qPrintable(Name(i)) << "\n" << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Cases, AFailedStartGivenAgainAndStopped,
    ::testing::Values(GivenAgainStopCase { "ElevatorByHandStopped", { Elevator2 }, true, false },
        GivenAgainStopCase { "TwoByHandStoppedAndPaused", { Conveyor2, Elevator2 }, true, true },
        GivenAgainStopCase { "NoneByHandStopped", {}, true, false },
        GivenAgainStopCase { "RunningUpForTheStartPaused", {}, false, true }),
    [](const ::testing::TestParamInfo<GivenAgainStopCase>& info) { return std::string(info.param.name); });

// Route 4 worked, rebuilt ("ПЕРЕСТР." "ДА"), composed and prepared again
// until ready, then "ПОДГ." once more: until that preparation ends the route
// is not ready, "ПУСК" gives no start (its end would show the route ready
// over a start that rings on), nor does "ДА" in a start window "ПУСК" had
// opened before "ПОДГ.", and the bells ring only while the route warns.
// Once ready again, "ПУСК" "ДА" starts it with its warning as ever.
struct PreparedAgainCase
{
    const char* name;
    bool windowFirst;  // "ПУСК" opened its window before "ПОДГ."
    int speed;
};

void PrintTo(const PreparedAgainCase& c, std::ostream* os)
{
    *os << c.name;
}

class AReadyRoutePreparedAgain : public BellsBesideRoutes, public ::testing::WithParamInterface<PreparedAgainCase>
{
protected:
    // Whether route 4 shows a warning: before its preparation, or its start.
    bool Warns()
    {
        const QString tip = plant->mainWindow.RouteLabel(4).ToolTipText;
        return ShowsStart(4) || tip == QStringLiteral("CИГНАЛИЗАЦИЯ ПЕРЕД ПОДГОТОВКОЙ!");
    }
};

TEST_P(AReadyRoutePreparedAgain, StartsOnlyOnceReadyAndRingsOnlyWhileItWarns)
{
    const PreparedAgainCase& c = GetParam();
    const int speed = c.speed;
    // The workplace composes route 4 (its one variant) and prepares it.
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(4);
    ASSERT_FALSE(HasFatalFailure());
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    ASSERT_FALSE(HasFatalFailure());
    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    TypeSiloNumber(Silo6, QStringLiteral("6"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(4);
    ASSERT_FALSE(HasFatalFailure());
    if (speed != 1)
        ChooseSpeed(speed);
    ASSERT_FALSE(HasFatalFailure());

    QPointer<frmStartStop> opened;
    if (c.windowFirst) {
        // The start window asks while the operator prepares the route again
        // on the toolbar beside it, then answers "ДА".
        QTest::mouseClick(bar->Button(QStringLiteral("tbr1Start")), Qt::LeftButton);
        opened = bar->StartStopWindow();
        ASSERT_TRUE(opened) << qPrintable(Failure());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opened));
        for (int k = 0; k < 10; ++k)
            Tick();
    }
    Press("tbr1Prepare");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(Route(4).PrepareDelay, 0) << qPrintable(Route(4).Label);
    plant->mainWindow.FailureMsg.clear();
    if (c.windowFirst) {
        ASSERT_TRUE(opened);
        QTest::mouseClick(opened->cndYes(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    } else {
        QTest::mouseClick(bar->Button(QStringLiteral("tbr1Start")), Qt::LeftButton);
    }
    const bool asked = bar->StartStopWindow() != nullptr;
    EXPECT_FALSE(asked) << "a start given while the route is prepared again";
    if (asked) {
        frmStartStop* confirm = bar->StartStopWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    }
    EXPECT_TRUE(Failure().startsWith(QStringLiteral("Пуск невозможен!Маршрут4 не подготовлен!"))) << qPrintable(Failure());
    EXPECT_NE(Route(4).Status, 3) << qPrintable(Route(4).Label);
    EXPECT_EQ(plant->routeCycle.Window.tbr1Start.Value, 0) << "ПУСК released";
    int unwarned = 0;
    for (int k = 0; k < 600 && (Route(4).PrepareDelay > 0 || Route(4).Status == 3); ++k) {
        Tick();
        unwarned += BellsRing() && !Warns() ? 1 : 0;
    }
    EXPECT_EQ(unwarned, 0) << "ticks the bells rang with route 4 showing " << qPrintable(Route(4).Label);
    ASSERT_EQ(Route(4).Status, 2) << qPrintable(Route(4).Label) << qPrintable(Failure());
    EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("M4:ГОТОВ"));
    for (int k = 0; k < 20; ++k)
        Tick();
    EXPECT_FALSE(BellsRing());

    // Ready, the route starts with its warning and works.
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ShowsStart(4)) << qPrintable(Route(4).Label) << qPrintable(Failure());
    EXPECT_TRUE(BellsRing());
    const StartWatch w = WatchStarts([&] { return ShowsStart(4); });
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    EXPECT_EQ(w.silent, 0) << "of " << w.ticks << " ticks of route 4's start";
    for (int k = 0; k < 20; ++k)
        Tick();
    EXPECT_FALSE(BellsRing());
}

INSTANTIATE_TEST_SUITE_P(Cases, AReadyRoutePreparedAgain,
    ::testing::Values(PreparedAgainCase { "StartPressedSpeed1", false, 1 },
        PreparedAgainCase { "StartPressedSpeed10", false, 10 },
        PreparedAgainCase { "WindowOpenedBeforeSpeed1", true, 1 },
        PreparedAgainCase { "WindowOpenedBeforeSpeed10", true, 10 }),
    [](const ::testing::TestParamInfo<PreparedAgainCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
