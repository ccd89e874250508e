// Конвейер 3, the reversible gallery, turned from its menu against the way a
// route that starts or works over it takes it, on the demonstration main
// window. Route 4 (silo 6 to silo 7) takes it "<--- V"; "---> ^" runs it
// towards the load-out, away from the route. The gallery runs as the
// operator turned it, and route 4 fails at it, told once: working, the
// failure line and the daily log read "АВАРИЯ В МАРШРУТЕ4  Конвейер 3
// реверс.-", the failure bell rings, "M4" turns red and "Задвижка силоса 6"
// closes; starting (turned as "Нория 1" comes on, before the start reaches
// the gallery, or at its last step, gate 6 set opening), the start stands at
// "ПУСК ПРИОСТ." with "АВАРИЯ ПРИ ПУСКЕ МАРШРУТА4  Конвейер 3 реверс." on
// the failure line, leaves gate 6 shut and writes no "ЗАПУЩЕН МАРШРУТ 4";
// "ПУСК" "ДА" then turns the gallery the route's way and brings the route to
// work. Silo 6 never discharges away from its route. What stays: the gallery
// run the route's own way beside it changes nothing; turned against a route
// only ready, "ПУСК" "ДА" turns it round and the route works; run the
// route's way by hand before the start, the start takes it as it runs;
// turned with no route over it, working route 1 is left alone; route 2
// working beside route 4 works on when route 4 fails at the gallery, and so
// does the fan. The failure is told once, also where the turn comes as a
// planned stop is held; the gallery stopped as the failure is told is
// written stopped. A start held by "ПРИОСТ." (in its warning, at "Нория 2",
// also joined over working route 2, which works on) or given again after
// such a failure ("НЕТ", also with the gallery's "ВКЛЮЧИТЬ" between, or
// "ДА") fails at the gallery turned against it in the same words, once, its
// label red and gate 6 shut. So does one given again ("ПУСК" "ДА", two
// command lines for its two starts) after the gallery stopped by the
// operator failed route 4: turned in its warning, the gallery runs only the
// way he turned it, and route 2 working beside works on. At 1x and 10x.
#include "model/main_window_display.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route4_start_timing.h"
#include "util/vb_color.h"

#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

class TheGalleryTurnedAgainstARoute : public test::Route4StartTiming
{
protected:
    // The failure texts of the gallery in route n: the working route's line
    // (failure line and daily log) and the start's failure line.
    QString RouteFailure(int n) const
    {
        return QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(n) + QStringLiteral("  ") + Name(Conveyor3)
            + QLatin1Char('-');
    }
    QString StartFailure(int n) const
    {
        return QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА") + QString::number(n) + QStringLiteral("  ")
            + Name(Conveyor3);
    }
    bool Red(int n) const { return plant->mainWindow.RouteLabel(n).BackColor == VbRgb(255, 0, 0); }
    // The gallery's running inputs: the first way (towards Нория 1, the
    // routes' way) and the second (towards the load-out).
    bool RunsFirstWay() const { return Gallery().InBits[1] == 1 && Gallery().InBits[3] == 0; }
    bool RunsSecondWay() const { return Gallery().InBits[3] == 1 && Gallery().InBits[1] == 0; }
    const EquipStateRecord& Gallery() const { return station->tables.EquipState[size_t(Conveyor3)]; }
    // `seconds` of station time; whether gate 6 stood open, or began to, in
    // any of its ticks.
    bool GateOpensWithin(int seconds)
    {
        bool open = false;
        for (int k = 0; k < seconds * TicksPerSecond; ++k) {
            Tick();
            open = open || Run(Route4Gate) != 0;
        }
        return open;
    }
    // Route 4's failure at the gallery as a working route tells it, once,
    // since the daily log held `logged` characters; the gallery runs on the
    // way the operator turned it, and gate 6 has closed.
    void ExpectWorkingRoute4FailedAtTheGallery(qsizetype logged)
    {
        for (int k = 0; k < 20 * TicksPerSecond && Route(4).Status != 5; ++k)
            Tick();
        ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label) << qPrintable(Failure());
        EXPECT_TRUE(Red(4));
        EXPECT_EQ(Route(4).AccidEquip, Conveyor3);
        EXPECT_TRUE(IndicatorRed()) << "no failure bell";
        RunSeconds(30);
        EXPECT_TRUE(Failure().startsWith(RouteFailure(4))) << qPrintable(Failure());
        const QStringList lines = FailureLines(4, logged);
        ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
        EXPECT_TRUE(lines.front().contains(RouteFailure(4))) << qPrintable(lines.front());
        EXPECT_EQ(Run(Route4Gate), 0);
        EXPECT_EQ(Route(4).Status, 5);
        EXPECT_TRUE(RunsSecondWay());
    }
    // "ПУСК" "ДА" after the failure: the start given again turns the gallery
    // the route's way and brings route 4 to work with gate 6 open.
    void ExpectStartGivenAgainComesToWork()
    {
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(4).Status != 4; ++k)
            Tick();
        ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
        RunSeconds(5);
        EXPECT_EQ(Run(Route4Gate), 1);
        EXPECT_TRUE(RunsFirstWay());
    }
};

class Route4Working : public TheGalleryTurnedAgainstARoute, public ::testing::WithParamInterface<int>
{
};

TEST_P(Route4Working, FailsAtTheGalleryAndClosesItsSiloGate)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(Route4Gate), 1);
    ASSERT_TRUE(RunsFirstWay());
    const std::set<int> downstream = RunningMachines(4);
    const qsizetype logged = DailyLog().size();

    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    ExpectWorkingRoute4FailedAtTheGallery(logged);
    // What the gallery fed goes on running, the fan among it, as at any
    // failure at the gallery: only what feeds it stops.
    for (const int i : downstream)
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ")));
}

// "СТОП" on the gallery's menu as the failure is told, before the station
// has seen the turned run come on: the stop is written all the same, once,
// though the gallery is drawn failed.
TEST_P(Route4Working, GalleryStoppedAsItsFailureIsToldIsWrittenStopped)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100 && Route(4).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    ChooseMenuItem(Conveyor3, "mnuRevStop");
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(10);
    EXPECT_FALSE(Runs(Conveyor3));
    EXPECT_EQ(CountLines(Conveyor3, "выключено", logged), 1) << qPrintable(LogSince(logged));
    EXPECT_EQ(FailureLines(4, logged).size(), 1) << qPrintable(LogSince(logged));
}

// Turned as the planned stop ("СТОП" "ДА") begins, the stop then held by
// "ПРИОСТ.": the failure is told once, though nothing else of the route is
// out of place any more.
TEST_P(Route4Working, TurnedAsItsPlannedStopIsHeldFailsOnce)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Stop1");
    RunSeconds(60);
    const QStringList lines = FailureLines(4, logged);
    ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(lines.front().contains(RouteFailure(4))) << qPrintable(lines.front());
    EXPECT_EQ(Run(Route4Gate), 0);
}

// Where route 4's start is when the gallery is turned.
enum class TurnedAt {
    // As "Нория 1"'s start line appears: the start has not reached the
    // gallery yet.
    ElevatorOn,
    // At the start's last step, "Задвижка силоса 6" set opening: the start
    // has run the gallery up its way.
    GateStep,
};

struct StartCase
{
    const char* name;
    TurnedAt at;
    int speed;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class Route4Starting : public TheGalleryTurnedAgainstARoute, public ::testing::WithParamInterface<StartCase>
{
};

// The start goes no further than the gallery, and silo 6 stays shut under
// it; given again, it turns the gallery the route's way and comes to work.
TEST_P(Route4Starting, StandsAtTheGalleryWithItsSiloGateShut)
{
    const StartCase& c = GetParam();
    StartFromWorkplace(4, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    if (c.at == TurnedAt::ElevatorOn) {
        for (int k = 0; k < 3000 && CountLines(Elevator1, "включено", logged) == 0; ++k)
            Tick();
        ASSERT_EQ(CountLines(Elevator1, "включено", logged), 1) << qPrintable(LogSince(logged));
        ASSERT_EQ(Run(Route4Gate), 0);
    } else {
        for (int k = 0; k < 3000 && !AtGateStep(); ++k)
            Tick();
        ASSERT_TRUE(AtGateStep()) << qPrintable(Route(4).Label);
        ASSERT_TRUE(RunsFirstWay());
    }

    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    const auto held = [this] { return Route(4).Label.trimmed() == QStringLiteral("М4:ПУСК ПРИОСТ."); };
    for (int k = 0; k < 3000 && !held(); ++k)
        Tick();
    ASSERT_TRUE(held()) << qPrintable(Route(4).Label) << qPrintable(Failure());
    EXPECT_TRUE(IndicatorRed()) << "no failure bell";
    // A gate set opening closes within its travel, and none opens after.
    RunSeconds(20);
    EXPECT_EQ(Run(Route4Gate), 0);
    EXPECT_FALSE(GateOpensWithin(30));
    EXPECT_TRUE(Failure().startsWith(StartFailure(4))) << qPrintable(Failure());
    const QStringList lines = FailureLines(4, logged);
    ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(lines.front().contains(RouteFailure(4))) << qPrintable(lines.front());
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ"))) << qPrintable(LogSince(logged));
    EXPECT_NE(Route(4).Status, 4);
    EXPECT_TRUE(RunsSecondWay());

    ExpectStartGivenAgainComesToWork();
}

INSTANTIATE_TEST_SUITE_P(Cases, Route4Starting,
    ::testing::Values(StartCase { "ElevatorOnSpeed1", TurnedAt::ElevatorOn, 1 },
        StartCase { "ElevatorOnSpeed10", TurnedAt::ElevatorOn, 10 },
        StartCase { "GateStepSpeed1", TurnedAt::GateStep, 1 }, StartCase { "GateStepSpeed10", TurnedAt::GateStep, 10 }),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// How route 4's start stands when the gallery is turned against it.
enum class StartStands {
    // Failed at the gallery turned against it and given again: "ПУСК" "НЕТ"
    // (or "ДА"), the start has turned the gallery the route's way and run it
    // up, and stands at its gate step.
    GivenAgainNo,
    GivenAgainYes,
    // The same with the gallery's "ВКЛЮЧИТЬ" between the failure and "ПУСК".
    GivenAgainNoAfterSwitchOn,
    // Held by "ПРИОСТ." in its warning, or as "Нория 2" runs up: the start
    // has not reached the gallery.
    HeldInWarning,
    HeldAtElevator2,
    // Held in its warning, joined over working route 2 (the fan shared):
    // route 2 works on.
    HeldInWarningBesideRoute2,
};

struct StandsCase
{
    const char* name;
    StartStands stands;
    int speed;
};

void PrintTo(const StandsCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStartGivenAgainOrHeld : public TheGalleryTurnedAgainstARoute,
                               public ::testing::WithParamInterface<StandsCase>
{
protected:
    bool Held() { return Route(4).Label.trimmed() == QStringLiteral("М4:ПУСК ПРИОСТ."); }
    QStringList ArchivedFailures(qsizetype archived) const
    {
        return ArchiveLines().mid(archived).filter(QStringLiteral("АВАРИЯ( М4):"));
    }
    // Route 4 started, failed at the gallery turned against it, and given
    // again; ticked until the start given again stands at its gate step, the
    // gallery run the route's way.
    void GiveAgainOverTheTurnedGallery(const StandsCase& c)
    {
        StartFromWorkplace(4, c.speed);
        ASSERT_FALSE(HasFatalFailure());
        // Turned once the start has run its fan: "НЕТ" starts no fan that
        // stands, and the start given again would fail at its aspiration.
        for (int k = 0; k < 3000 && !Runs(Elevator1); ++k)
            Tick();
        ASSERT_TRUE(Runs(Elevator1)) << qPrintable(Route(4).Label);
        ChooseMenuItem(Conveyor3, "mnuRevRight");
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !Held(); ++k)
            Tick();
        ASSERT_TRUE(Held()) << qPrintable(Route(4).Label) << qPrintable(Failure());
        ASSERT_EQ(Route(4).Status, 5);
        if (c.stands == StartStands::GivenAgainNoAfterSwitchOn) {
            ChooseMenuItem(Conveyor3, "mnuEquip1", 2);
            ASSERT_FALSE(HasFatalFailure());
            RunSeconds(5);
        }
        if (c.stands == StartStands::GivenAgainYes)
            ConfirmStart();
        else
            StartAgainAnsweredNo();
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !(AtGateStep() && RunsFirstWay()); ++k)
            Tick();
        ASSERT_TRUE(AtGateStep() && RunsFirstWay()) << qPrintable(Route(4).Label) << qPrintable(Failure());
    }
    // Route 4 started and held by "ПРИОСТ." in its warning or as "Нория 2"
    // runs up for it.
    void HoldTheStart(const StandsCase& c)
    {
        if (c.stands == StartStands::HeldInWarningBesideRoute2) {
            Route4ReadyOverRoute2(c.speed);
            ASSERT_FALSE(HasFatalFailure());
            ConfirmStart();
        } else {
            StartFromWorkplace(4, c.speed);
        }
        ASSERT_FALSE(HasFatalFailure());
        if (c.stands == StartStands::HeldAtElevator2) {
            for (int k = 0; k < 3000 && !RunsUp(Elevator2); ++k)
                Tick();
            ASSERT_TRUE(RunsUp(Elevator2)) << qPrintable(Route(4).Label);
        }
        ASSERT_FALSE(Runs(Conveyor3));
        Press("tbr1Stop1");
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(5);
        ASSERT_EQ(Route(4).Timer, 0) << qPrintable(Route(4).Label);
        ASSERT_EQ(Route(4).Status, 3);
        ASSERT_EQ(Run(Route4Gate), 0);
    }
};

// Turned against the route, the gallery fails the start where it stands, as
// it fails a start that runs: told once (the failure line, one line in the
// daily log, one archive record, the failure bell), "M4" red, the start
// ended and gate 6 shut. "ПУСК" "ДА" then brings the route to work.
TEST_P(AStartGivenAgainOrHeld, FailsAtTheGalleryTurnedAgainstIt)
{
    const StandsCase& c = GetParam();
    const bool beside = c.stands == StartStands::HeldInWarningBesideRoute2;
    const bool held = c.stands == StartStands::HeldInWarning || c.stands == StartStands::HeldAtElevator2 || beside;
    if (held)
        HoldTheStart(c);
    else
        GiveAgainOverTheTurnedGallery(c);
    ASSERT_FALSE(HasFatalFailure());
    std::optional<WorkingRouteView> route2;
    if (beside) {
        route2 = LookAtWorkingRoute(2);
        ASSERT_TRUE(route2->machines.count(Fan));
    }
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();

    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    const auto told = [this] {
        return Red(4) && Failure().startsWith(StartFailure(4)) && plant->mainWindow.RouteLabel(4).ToolTipText
            == QStringLiteral("АВАРИЯ В МАРШРУТЕ");
    };
    for (int k = 0; k < 3000 && !told(); ++k)
        Tick();
    ASSERT_TRUE(told()) << qPrintable(Route(4).Label) << " " << qPrintable(plant->mainWindow.RouteLabel(4).ToolTipText)
                        << " " << qPrintable(Failure()) << "\n"
                        << qPrintable(LogSince(logged));
    EXPECT_TRUE(IndicatorRed()) << "no failure bell";
    EXPECT_TRUE(Held()) << qPrintable(Route(4).Label);
    EXPECT_EQ(Route(4).Status, 5);
    EXPECT_EQ(Route(4).AccidEquip, Conveyor3);
    // The gate set opening closes within its travel, and none opens after.
    RunSeconds(20);
    EXPECT_EQ(Run(Route4Gate), 0);
    EXPECT_FALSE(GateOpensWithin(30));
    EXPECT_TRUE(Failure().startsWith(StartFailure(4))) << qPrintable(Failure());
    const QStringList lines = FailureLines(4, logged);
    ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(lines.front().contains(RouteFailure(4))) << qPrintable(lines.front());
    EXPECT_EQ(ArchivedFailures(archived).size(), 1) << qPrintable(ArchiveLines().mid(archived).join(u'\n'));
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ"))) << qPrintable(LogSince(logged));
    EXPECT_TRUE(Red(4));
    EXPECT_TRUE(RunsSecondWay());
    if (route2) {
        ExpectWorkingRouteUntouched(*route2, false);
        EXPECT_TRUE(FailureLines(2, logged).isEmpty()) << qPrintable(LogSince(logged));
    }

    ExpectStartGivenAgainComesToWork();
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartGivenAgainOrHeld,
    ::testing::Values(StandsCase { "GivenAgainNoSpeed1", StartStands::GivenAgainNo, 1 },
        StandsCase { "GivenAgainNoSpeed10", StartStands::GivenAgainNo, 10 },
        StandsCase { "GivenAgainNoAfterSwitchOnSpeed1", StartStands::GivenAgainNoAfterSwitchOn, 1 },
        StandsCase { "GivenAgainNoAfterSwitchOnSpeed10", StartStands::GivenAgainNoAfterSwitchOn, 10 },
        StandsCase { "GivenAgainYesSpeed1", StartStands::GivenAgainYes, 1 },
        StandsCase { "GivenAgainYesSpeed10", StartStands::GivenAgainYes, 10 },
        StandsCase { "HeldInWarningSpeed1", StartStands::HeldInWarning, 1 },
        StandsCase { "HeldInWarningSpeed10", StartStands::HeldInWarning, 10 },
        StandsCase { "HeldAtElevator2Speed1", StartStands::HeldAtElevator2, 1 },
        StandsCase { "HeldAtElevator2Speed10", StartStands::HeldAtElevator2, 10 },
        StandsCase { "HeldInWarningBesideRoute2Speed1", StartStands::HeldInWarningBesideRoute2, 1 },
        StandsCase { "HeldInWarningBesideRoute2Speed10", StartStands::HeldInWarningBesideRoute2, 10 }),
    [](const ::testing::TestParamInfo<StandsCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Speeds, Route4Working, ::testing::Values(1, 10), test::SpeedName);

// Route 4 failed at "Клапан 2" turned out of its way, the flap left so;
// "ПУСК" gives the start again and its window stays open. The gallery turned
// against the route in the start's warning fails the start there, told
// though the flap's failure stands before it: the failure line, one line in
// the daily log, the failure bell, "M4" red, gate 6 shut, and nothing more of
// the start comes on.
class AStartGivenAgainOverItsFailedFlap : public TheGalleryTurnedAgainstARoute,
                                          public ::testing::WithParamInterface<int>
{
};

TEST_P(AStartGivenAgainOverItsFailedFlap, FailsAtTheGalleryTurnedInItsWarning)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap2, "mnuFlap1", 2);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Red(4); ++k)
        Tick();
    ASSERT_TRUE(Red(4)) << qPrintable(Route(4).Label) << qPrintable(Failure());
    RunSeconds(20);
    Press("tbr1Start");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(bar->StartStopWindow(), nullptr);
    RunSeconds(1);
    ASSERT_TRUE(BellsRing()) << qPrintable(Route(4).Label);
    const qsizetype logged = DailyLog().size();

    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 30 * TicksPerSecond && !Red(4); ++k)
        Tick();
    EXPECT_TRUE(Red(4)) << qPrintable(Route(4).Label);
    EXPECT_TRUE(IndicatorRed()) << "no failure bell";
    EXPECT_TRUE(Failure().startsWith(StartFailure(4))) << qPrintable(Failure());
    RunSeconds(20);
    const QStringList lines = FailureLines(4, logged);
    ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(lines.front().contains(RouteFailure(4))) << qPrintable(lines.front());
    EXPECT_EQ(Run(Route4Gate), 0);
    EXPECT_FALSE(GateOpensWithin(20));
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ"))) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Speeds, AStartGivenAgainOverItsFailedFlap, ::testing::Values(1, 10), test::SpeedName);

// What the gallery's menu does beside a route that it must go on doing.
enum class Beside {
    // Route 4 works; "<--- V", the way it already runs.
    WorkingRoute4ItsOwnWay,
    // Route 4 ready; "---> ^", then "ПУСК" "ДА".
    ReadyRoute4Turned,
    // Route 4 ready; "<--- V" from standing, then "ПУСК" "ДА".
    ReadyRoute4HandStartedItsWay,
    // Route 1 (the pit to silo 1, no gallery) works; "---> ^".
    WorkingRoute1,
};

struct BesideCase
{
    const char* name;
    Beside beside;
    int speed;
};

void PrintTo(const BesideCase& c, std::ostream* os)
{
    *os << c.name;
}

class TheGalleryBesideARoute : public TheGalleryTurnedAgainstARoute, public ::testing::WithParamInterface<BesideCase>
{
};

TEST_P(TheGalleryBesideARoute, LeavesTheRouteWorking)
{
    const BesideCase& c = GetParam();
    int n = 4;
    switch (c.beside) {
    case Beside::WorkingRoute4ItsOwnWay:
        WorkFromWorkplace(4, c.speed);
        break;
    case Beside::ReadyRoute4Turned:
    case Beside::ReadyRoute4HandStartedItsWay:
        if (c.speed != 1)
            ChooseSpeed(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        ReadyFromWorkplace(4);
        break;
    case Beside::WorkingRoute1:
        n = 1;
        WorkFromWorkplace(1, c.speed);
        ASSERT_FALSE(Runs(Conveyor3));
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    const char* run = c.beside == Beside::WorkingRoute4ItsOwnWay || c.beside == Beside::ReadyRoute4HandStartedItsWay
        ? "mnuRevLeft"
        : "mnuRevRight";
    const WorkingRouteView working = LookAtWorkingRoute(n);
    ChooseMenuItem(Conveyor3, run);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(5);
    if (c.beside == Beside::ReadyRoute4Turned || c.beside == Beside::ReadyRoute4HandStartedItsWay) {
        ASSERT_TRUE(Runs(Conveyor3));
        PrepareAndStart(4);
        ASSERT_FALSE(HasFatalFailure());
    }
    RunSeconds(30);
    if (c.beside == Beside::WorkingRoute1 || c.beside == Beside::WorkingRoute4ItsOwnWay)
        ExpectWorkingRouteUntouched(working);
    EXPECT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label) << qPrintable(Failure());
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("АВАРИЯ"))) << qPrintable(LogSince(logged));
    EXPECT_FALSE(BellsRing());
    EXPECT_FALSE(IndicatorRed());
    if (c.beside == Beside::WorkingRoute1) {
        EXPECT_TRUE(RunsSecondWay());
        EXPECT_EQ(CountLines(Conveyor3, "включено(ДИСТАНЦИОННО) ->", logged), 1) << qPrintable(LogSince(logged));
    } else {
        EXPECT_TRUE(RunsFirstWay());
        EXPECT_EQ(Run(Route4Gate), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TheGalleryBesideARoute,
    ::testing::Values(BesideCase { "WorkingRoute4ItsOwnWaySpeed1", Beside::WorkingRoute4ItsOwnWay, 1 },
        BesideCase { "WorkingRoute4ItsOwnWaySpeed10", Beside::WorkingRoute4ItsOwnWay, 10 },
        BesideCase { "ReadyRoute4TurnedSpeed1", Beside::ReadyRoute4Turned, 1 },
        BesideCase { "ReadyRoute4TurnedSpeed10", Beside::ReadyRoute4Turned, 10 },
        BesideCase { "ReadyRoute4HandStartedItsWaySpeed1", Beside::ReadyRoute4HandStartedItsWay, 1 },
        BesideCase { "WorkingRoute1Speed10", Beside::WorkingRoute1, 10 }),
    [](const ::testing::TestParamInfo<BesideCase>& info) { return std::string(info.param.name); });

// Route 2 (the pit to silo 7) works; route 4 joined over it ("ДА") works
// too. Turned against route 4, the gallery fails route 4 alone: route 2 and
// the fan they share work on.
class BesideRoute2 : public TheGalleryTurnedAgainstARoute, public ::testing::WithParamInterface<int>
{
};

TEST_P(BesideRoute2, Route4FailsAndRoute2WorksOn)
{
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    Answer(JoinQuestion(), true);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 600 && Route(4).Status != 2; ++k)
        Tick();
    PrepareAndStart(4);
    ASSERT_FALSE(HasFatalFailure());
    const WorkingRouteView route2 = LookAtWorkingRoute(2);
    ASSERT_TRUE(route2.machines.count(Fan));
    const qsizetype logged = DailyLog().size();

    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    ExpectWorkingRoute4FailedAtTheGallery(logged);
    ExpectWorkingRouteUntouched(route2, false);
    EXPECT_TRUE(FailureLines(2, logged).isEmpty()) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Speeds, BesideRoute2, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary

namespace granary {
namespace {

// Working route 4 failed at the gallery the operator stopped ("СТОП" on its
// menu), then "ПУСК" "ДА": each start is written once ("ПУСК" gives one,
// "ДА" gives it again from the warning). Turned "---> ^" in that warning,
// the gallery fails the start given again, told once; the start switches
// nothing more on, the gallery included: it runs only the way the operator
// turned it. Left stopped, the start runs it the route's way and comes to
// work.
struct StoppedCase
{
    const char* name;
    // "---> ^" in the warning of the start given again; else left stopped.
    bool turned;
    // Route 4 joined over working route 2 ("ДА"), which must work on.
    bool besideRoute2;
    int speed;
};

void PrintTo(const StoppedCase& c, std::ostream* os)
{
    *os << c.name;
}

class AfterTheGalleryStopped : public TheGalleryTurnedAgainstARoute, public ::testing::WithParamInterface<StoppedCase>
{
};

TEST_P(AfterTheGalleryStopped, AStartGivenAgainFailsAtItTurnedOrComesToWork)
{
    const StoppedCase& c = GetParam();
    if (c.besideRoute2) {
        Route4ReadyOverRoute2(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(4).Status != 4; ++k)
            Tick();
        ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    } else {
        WorkFromWorkplace(4, c.speed);
    }
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Conveyor3, "mnuRevStop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(4).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    RunSeconds(5);
    ASSERT_FALSE(Runs(Conveyor3));
    std::optional<WorkingRouteView> route2;
    if (c.besideRoute2) {
        route2 = LookAtWorkingRoute(2);
        ASSERT_EQ(route2->status, 4);
    }
    const qsizetype logged = DailyLog().size();

    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    const QString again = QStringLiteral(">>>>>>КОМАНДА:ПОВТОРНЫЙ ПУСК МАРШ4:");
    EXPECT_EQ(LogSince(logged).count(again), 2) << qPrintable(LogSince(logged));
    if (!c.turned) {
        for (int k = 0; k < 3000 && Route(4).Status != 4; ++k)
            Tick();
        ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
        RunSeconds(5);
        EXPECT_TRUE(RunsFirstWay());
        EXPECT_EQ(Run(Route4Gate), 1);
        EXPECT_TRUE(FailureLines(4, logged).isEmpty()) << qPrintable(LogSince(logged));
        return;
    }
    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    bool firstWay = false;
    for (int k = 0; k < 60 * TicksPerSecond; ++k) {
        Tick();
        firstWay = firstWay || Gallery().InBits[0] == 1 || Gallery().InBits[1] == 1;
    }
    EXPECT_FALSE(firstWay) << "the start ran the gallery the route's way";
    EXPECT_TRUE(RunsSecondWay());
    EXPECT_TRUE(Red(4));
    EXPECT_EQ(Route(4).Status, 5);
    EXPECT_TRUE(IndicatorRed()) << "no failure bell";
    EXPECT_EQ(Run(Route4Gate), 0);
    EXPECT_TRUE(Failure().startsWith(StartFailure(4))) << qPrintable(Failure());
    const QString log = LogSince(logged);
    EXPECT_EQ(log.count(again), 2) << qPrintable(log);
    EXPECT_EQ(FailureLines(4, logged).size(), 1) << qPrintable(log);
    // The operator's run comes on once, written as the route's start, as any
    // run from the reverse menu where a route starting holds the gallery.
    EXPECT_EQ(CountLines(Conveyor3, "включено(МАРШРУТНЫЙ ПУСК)", logged), 1) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("ЗАПУЩЕН МАРШРУТ"))) << qPrintable(log);
    if (route2) {
        ExpectWorkingRouteUntouched(*route2, false);
        EXPECT_TRUE(FailureLines(2, logged).isEmpty()) << qPrintable(log);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterTheGalleryStopped,
    ::testing::Values(StoppedCase { "LeftSpeed1", false, false, 1 }, StoppedCase { "LeftSpeed10", false, false, 10 },
        StoppedCase { "TurnedSpeed1", true, false, 1 }, StoppedCase { "TurnedSpeed10", true, false, 10 },
        StoppedCase { "TurnedBesideRoute2Speed1", true, true, 1 },
        StoppedCase { "TurnedBesideRoute2Speed10", true, true, 10 }),
    [](const ::testing::TestParamInfo<StoppedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
