// A start held by its fan's failure at its silo gate, on the demonstration
// main window. Route 4 (silo 6 to silo 7) starts, alone or joined over
// working route 2 ("ДА"); "Вентилятор АС" is switched off from its menu so
// that the scan finds it off right after the start's last step has opened
// "Задвижка силоса 6", or the scan after that, when the start has found
// every item in place and waits out the gate's travel. The start stands with
// its aspiration failure, and silo 6 does not discharge under it: the gate it
// had opened closes, nothing of the start comes on any more, route 2 works
// on, and each route the fan serves is told once. Found off one scan earlier,
// the start stands before its gate step and the gate stays shut; opened from
// its menu before the start, the gate closes when the start is held before
// it, also in the purge between its aspiration and its transport start (the
// gate left open by a rebuild too), with or without "ПРИОСТ." first, and in
// the aspiration start itself when the fan, made faulty, never comes on.
// Either way "ПУСК" "ДА" gives the start again and it comes to work with its
// gate open. Held by "ПРИОСТ." alone in any step before its gate step, its
// warning too, the start closes a gate standing open all the same and writes
// no failure. At 1x and 10x.
#include "model/main_window_display.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route4_start_timing.h"
#include "util/vb_color.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Gate6 = 31;  // Задвижка силоса 6, the source gate of route 4

struct HeldGateCase
{
    const char* name;
    bool besideRoute2;
    // The scan that finds the fan's loss, counted from the gate step: 0 the
    // scan of it (the start held before it opens the gate), 1 the scan right
    // after it, 2 the next (the start has found every item in place and
    // waits out the gate's travel to come to work).
    int scansAfterGateStep;
    int speed;
};

void PrintTo(const HeldGateCase& c, std::ostream* os)
{
    *os << c.name;
}

// How "Задвижка силоса 6" comes to stand open before route 4's start.
enum class OpenGate {
    FromItsMenu,  // while route 4 is ready
    ByARebuild,  // what the rebuild let go switched off by "ПРИОСТ." first
    ByARebuildStillRunning,  // what the rebuild let go runs on
    BesideRoute2,  // from its menu, route 4 joined over working route 2
    OnItsFailedRoute,  // from its menu after route 4 failed at "Нория 1"
};

// What the cases of a start held with its gate share: the fan switched off
// from its menu, route 4 joined over working route 2, the gate standing open
// before the start.
class HeldStartSteps : public test::Route4StartTiming
{
protected:
    QString AspirationFailure(int n) const
    {
        return QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ") + QString::number(n) + QStringLiteral("  Вентилятор АС");
    }
    // Route 4 waits in its purge, its transport start next.
    bool InPurge()
    {
        return Route(4).Phase == RoutePhase::PurgeWait && Route(4).NextPhase == RoutePhase::TransportStart;
    }
    // Route 4 ready, or failed (OpenGate::OnItsFailedRoute), with "Задвижка
    // силоса 6" standing open, at `speed`.
    void ReadyWithGateOpen(OpenGate open, int speed)
    {
        switch (open) {
        case OpenGate::ByARebuild:
        case OpenGate::ByARebuildStillRunning: {
            // The rebuild leaves the gate open; "ПРИОСТ." switches off the
            // machines it let go, and the route composed again keeps the gate.
            const std::set<int> released = Route4WorkingRebuilt(speed);
            ASSERT_FALSE(HasFatalFailure());
            if (open == OpenGate::ByARebuild) {
                Press("tbr1Stop1");
                TickUntilStopped(released);
                ASSERT_FALSE(HasFatalFailure());
            }
            Compose(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
            ASSERT_FALSE(HasFatalFailure());
            PrepareUntilReady(4);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(Runs(Fan), open == OpenGate::ByARebuildStillRunning);
            break;
        }
        case OpenGate::OnItsFailedRoute:
            WorkFromWorkplace(4, speed);
            ASSERT_FALSE(HasFatalFailure());
            FailByHand(4, Elevator1);
            ASSERT_FALSE(HasFatalFailure());
            RunSeconds(10);
            ASSERT_EQ(Run(Gate6), 0) << "the failure left the gate open";
            ChooseMenuItem(Gate6, "mnuGateOn");
            break;
        case OpenGate::BesideRoute2:
        case OpenGate::FromItsMenu:
            if (open == OpenGate::BesideRoute2) {
                Route4ReadyOverRoute2(speed);
            } else {
                if (speed != 1)
                    ChooseSpeed(speed);
                ASSERT_FALSE(HasFatalFailure());
                ReadyFromWorkplace(4);
            }
            ASSERT_FALSE(HasFatalFailure());
            ChooseMenuItem(Gate6, "mnuGateOn");
            break;
        }
        for (int k = 0; k < 3000 && Run(Gate6) != 1; ++k)
            Tick();
        ASSERT_EQ(Run(Gate6), 1);
    }
};

class AStartHeldByItsFanAtItsGate : public HeldStartSteps, public ::testing::WithParamInterface<HeldGateCase>
{
protected:
};

TEST_P(AStartHeldByItsFanAtItsGate, ClosesItAndOpensNothingMore)
{
    const HeldGateCase& c = GetParam();
    std::set<int> route2;
    if (c.besideRoute2) {
        Route4ReadyOverRoute2(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        route2 = RunningMachines(2);
        route2.erase(Fan);
        ASSERT_FALSE(route2.empty());
    } else {
        if (c.speed != 1)
            ChooseSpeed(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        ReadyFromWorkplace(4);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(Run(Gate6), 0);
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();

    // "ВЫКЛЮЧИТЬ" on the fan's menu timed so that the scan reads it off in
    // the tick of the gate step (before the step), or one or two after it.
    const int lead = FanOffTicks(c.speed) - c.scansAfterGateStep;
    const int waitFrom = std::max(lead, 0);
    for (int k = 0; k < 3000 && TicksToGateStep(c.speed) != waitFrom; ++k)
        Tick();
    ASSERT_EQ(TicksToGateStep(c.speed), waitFrom) << qPrintable(Route(4).Label);
    // The tick of the gate step, counted from the click.
    constexpr int NotSeen = -1000;
    int gateStep = AtGateStep() ? 0 : NotSeen;
    for (int k = 0; k < -lead; ++k) {
        Tick();
        --gateStep;
    }
    ASSERT_NE(Route(4).Timer, 0) << qPrintable(Route(4).Label);
    ChooseMenuItem(Fan, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    int fanOff = -1;
    for (int k = 1; k < 100 && Route(4).Timer != 0; ++k) {
        Tick();
        if (gateStep == NotSeen && AtGateStep())
            gateStep = k;
        if (fanOff < 0 && !Runs(Fan))
            fanOff = k;
    }
    ASSERT_EQ(Route(4).Timer, 0) << "the start goes on without its fan: " << qPrintable(Route(4).Label);
    ASSERT_GT(fanOff, 0);
    if (c.scansAfterGateStep == 0) {
        ASSERT_EQ(gateStep, NotSeen) << "the fan went off after the gate step";
    } else {
        ASSERT_NE(gateStep, NotSeen) << "the fan went off before the gate step";
        ASSERT_EQ(fanOff, gateStep + c.scansAfterGateStep);
    }

    // Silo 6 stays shut under the held start for as long as it stands.
    bool gateOpen = false;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        if (k > 3 * TicksPerSecond)
            gateOpen = gateOpen || Run(Gate6) != 0;
    }
    EXPECT_FALSE(gateOpen);
    EXPECT_EQ(Run(Gate6), 0);
    const QString log = DailyLog().mid(logged);
    EXPECT_EQ(log.count(AspirationFailure(4)), 1) << qPrintable(log);
    EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("М4:ПУСК ПРИОСТ."));
    EXPECT_NE(Route(4).Status, 4);
    EXPECT_EQ(FailureLines(4, logged).size(), 0) << qPrintable(log);
    EXPECT_FALSE(BellsRing());
    if (c.besideRoute2) {
        EXPECT_EQ(log.count(AspirationFailure(2)), 1) << qPrintable(log);
        EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
        for (const int i : route2)
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    }

    // Given again, the start runs the fan first and opens its gate as it
    // comes to work.
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TickUntilWorking(4, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_TRUE(Runs(Conveyor3));
    if (c.besideRoute2) {
        EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartHeldByItsFanAtItsGate,
    ::testing::Values(HeldGateCase { "AloneSpeed1", false, 1, 1 }, HeldGateCase { "AloneSpeed10", false, 1, 10 },
        HeldGateCase { "BesideRoute2Speed1", true, 1, 1 }, HeldGateCase { "BesideRoute2Speed10", true, 1, 10 },
        HeldGateCase { "AloneOneScanEarlierSpeed1", false, 0, 1 },
        HeldGateCase { "AloneOneScanEarlierSpeed10", false, 0, 10 },
        HeldGateCase { "AloneWaitingOutTheGateSpeed1", false, 2, 1 },
        HeldGateCase { "AloneWaitingOutTheGateSpeed10", false, 2, 10 },
        HeldGateCase { "BesideRoute2WaitingOutTheGateSpeed10", true, 2, 10 }),
    [](const ::testing::TestParamInfo<HeldGateCase>& info) { return std::string(info.param.name); });

// "Задвижка силоса 6" opened from its menu while route 4 stands ready: its
// start, held by its fan before it reaches the gate, closes the gate all the
// same, and given again comes to work with it open.
class AStartHeldByItsFanBeforeAnOpenGate : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
};

TEST_P(AStartHeldByItsFanBeforeAnOpenGate, ClosesIt)
{
    const int speed = GetParam();
    if (speed != 1)
        ChooseSpeed(speed);
    ASSERT_FALSE(HasFatalFailure());
    ReadyFromWorkplace(4);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Gate6, "mnuGateOn");
    for (int k = 0; k < 3000 && Run(Gate6) != 1; ++k)
        Tick();
    ASSERT_EQ(Run(Gate6), 1);
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    for (int k = 0; k < 3000 && !Runs(Conveyor4); ++k)
        Tick();
    ASSERT_TRUE(Runs(Conveyor4));
    ASSERT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label);
    ChooseMenuItem(Fan, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100 && Route(4).Timer != 0; ++k)
        Tick();
    ASSERT_EQ(Route(4).Timer, 0) << "the start goes on without its fan: " << qPrintable(Route(4).Label);
    ASSERT_FALSE(Runs(Conveyor3)) << "the start reached the gate";

    // The gate closes within seconds and stays shut while the start stands.
    bool gateOpen = false;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        if (k > 3 * TicksPerSecond)
            gateOpen = gateOpen || Run(Gate6) != 0;
    }
    EXPECT_FALSE(gateOpen);
    EXPECT_EQ(Run(Gate6), 0);
    const QString log = DailyLog().mid(logged);
    EXPECT_EQ(log.count(QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ4  Вентилятор АС")), 1) << qPrintable(log);
    EXPECT_EQ(FailureLines(4, logged).size(), 0) << qPrintable(log);
    EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("М4:ПУСК ПРИОСТ."));

    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TickUntilWorking(4, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_TRUE(Runs(Conveyor3));
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartHeldByItsFanBeforeAnOpenGate, ::testing::Values(1, 10), test::SpeedName);

// The purge between the aspiration start and the transport start: the start
// has commanded no gate yet. "Задвижка силоса 6" stands open before it, opened
// from its menu while route 4 is ready or left open by route 4's rebuild;
// the scan right after the aspiration start finds the fan off (or, with
// "ПРИОСТ." pressed in the purge, any scan after). The start stands there,
// the gate closes, and nothing of the transport comes on; route 2 joined
// beside works on.
struct PurgeCase
{
    const char* name;
    OpenGate open;
    bool suspendedFirst;  // "ПРИОСТ." in the purge, then the fan switched off
    int speed;
};

void PrintTo(const PurgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStartHeldByItsFanInItsPurge : public HeldStartSteps, public ::testing::WithParamInterface<PurgeCase>
{
protected:
    // The ticks until route 4's aspiration start ends in the purge: 0 in the
    // tick it has, -1 before its fan runs (or past the purge).
    int TicksToPurge(int speed)
    {
        const RouteRecord& r = Route(4);
        if (InPurge())
            return r.Timer != 0 ? 0 : -1;
        if (r.Phase != RoutePhase::AspirationStart || r.IndList != -1 || !Runs(Fan))
            return -1;
        // The step counts the fan's run-up time down to half a second, then
        // moves on.
        const qint32 cycle = TickMs * speed;
        return r.Timer > 500 ? int((r.Timer - 500 + cycle - 1) / cycle) + 1 : 1;
    }
};

TEST_P(AStartHeldByItsFanInItsPurge, ClosesTheGateStandingOpen)
{
    const PurgeCase& c = GetParam();
    ReadyWithGateOpen(c.open, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> route2;
    if (c.open == OpenGate::BesideRoute2) {
        route2 = RunningMachines(2);
        route2.erase(Fan);
        ASSERT_FALSE(route2.empty());
    }
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();

    // "ВЫКЛЮЧИТЬ" on the fan's menu timed so that the scan right after the
    // aspiration start's end reads it off; or "ПРИОСТ." in the purge first.
    const int waitFor = c.suspendedFirst ? 0 : FanOffTicks(c.speed) - 1;
    for (int k = 0; k < 3000 && TicksToPurge(c.speed) != waitFor; ++k)
        Tick();
    ASSERT_EQ(TicksToPurge(c.speed), waitFor) << qPrintable(Route(4).Label);
    if (c.suspendedFirst) {
        Press("tbr1Stop1");
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(3);
        ASSERT_TRUE(InPurge());
    }
    ChooseMenuItem(Fan, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100 && !LogSince(logged).contains(AspirationFailure(4)); ++k)
        Tick();
    ASSERT_TRUE(LogSince(logged).contains(AspirationFailure(4))) << qPrintable(LogSince(logged));
    ASSERT_EQ(Route(4).Timer, 0) << "the start goes on without its fan: " << qPrintable(Route(4).Label);
    ASSERT_TRUE(InPurge()) << "the start was held elsewhere: " << qPrintable(Route(4).Label);
    const qsizetype held = DailyLog().size();

    // The gate closes within seconds and stays shut while the start stands;
    // nothing of the transport comes on.
    bool gateOpen = false;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        if (k > 3 * TicksPerSecond)
            gateOpen = gateOpen || Run(Gate6) != 0;
    }
    EXPECT_FALSE(gateOpen);
    EXPECT_EQ(Run(Gate6), 0);
    EXPECT_FALSE(Runs(Conveyor3) || RunsUp(Conveyor3));
    EXPECT_FALSE(LogSince(held).contains(QStringLiteral("включено"))) << qPrintable(LogSince(held));
    const QString log = LogSince(logged);
    EXPECT_EQ(log.count(AspirationFailure(4)), 1) << qPrintable(log);
    EXPECT_EQ(FailureLines(4, logged).size(), 0) << qPrintable(log);
    EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("М4:ПУСК ПРИОСТ."));
    EXPECT_FALSE(BellsRing());
    if (c.open == OpenGate::BesideRoute2) {
        EXPECT_EQ(log.count(AspirationFailure(2)), 1) << qPrintable(log);
        EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
        for (const int i : route2)
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    }

    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TickUntilWorking(4, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_TRUE(Runs(Conveyor3));
    if (c.open == OpenGate::BesideRoute2) {
        EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartHeldByItsFanInItsPurge,
    ::testing::Values(PurgeCase { "FromItsMenuSpeed1", OpenGate::FromItsMenu, false, 1 },
        PurgeCase { "FromItsMenuSpeed10", OpenGate::FromItsMenu, false, 10 },
        PurgeCase { "ByARebuildSpeed1", OpenGate::ByARebuild, false, 1 },
        PurgeCase { "ByARebuildSpeed10", OpenGate::ByARebuild, false, 10 },
        PurgeCase { "SuspendedFirstSpeed1", OpenGate::FromItsMenu, true, 1 },
        PurgeCase { "SuspendedFirstSpeed10", OpenGate::FromItsMenu, true, 10 },
        PurgeCase { "BesideRoute2Speed10", OpenGate::BesideRoute2, false, 10 }),
    [](const ::testing::TestParamInfo<PurgeCase>& info) { return std::string(info.param.name); });

// The aspiration start's own failure: "Вентилятор АС" made faulty from its
// menu ("НЕИСПРАВНО --") never comes on, and the start stands in its
// aspiration start ("М4:ПУСК ПРИОСТ.", tool tip "ПУСК АСПИРАЦИИ") before it
// has commanded any gate. "Задвижка силоса 6" standing open before it (left
// open by route 4's rebuild, or opened from its menu while route 4 is ready)
// closes, as under a start held by its fan's loss later on; nothing of the
// transport comes on, and the closed gate is no failure of the route. The fan
// made "ИСПРАВНО", "ПУСК" "ДА" brings the route to work with the gate open.
class AStartWhoseFanNeverComesOn : public AStartHeldByItsFanInItsPurge
{
};

TEST_P(AStartWhoseFanNeverComesOn, ClosesTheGateStandingOpen)
{
    const PurgeCase& c = GetParam();
    ReadyWithGateOpen(c.open, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Fan, "mnuEquip1", 14);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    const QString failed = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ.4  Вентилятор АС");
    for (int k = 0; k < 3000 && !LogSince(logged).contains(failed); ++k)
        Tick();
    ASSERT_TRUE(LogSince(logged).contains(failed)) << qPrintable(LogSince(logged));
    ASSERT_EQ(Route(4).Phase, RoutePhase::AspirationStart) << qPrintable(Route(4).Label);
    const qsizetype held = DailyLog().size();

    bool gateOpen = false;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        if (k > 3 * TicksPerSecond)
            gateOpen = gateOpen || Run(Gate6) != 0;
    }
    EXPECT_FALSE(gateOpen) << "silo 6 discharges under a start that runs nothing";
    EXPECT_EQ(Run(Gate6), 0);
    EXPECT_EQ(Route(4).Label.trimmed(), QStringLiteral("М4:ПУСК ПРИОСТ."));
    EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("ПУСК АСПИРАЦИИ"));
    EXPECT_EQ(plant->mainWindow.RouteLabel(4).BackColor, VbRgb(0, 255, 0));
    EXPECT_FALSE(Runs(Fan) || Runs(Conveyor3) || RunsUp(Conveyor3));
    EXPECT_FALSE(LogSince(held).contains(QStringLiteral("включено"))) << qPrintable(LogSince(held));
    const QString log = LogSince(logged);
    EXPECT_EQ(log.count(failed), 1) << qPrintable(log);
    EXPECT_EQ(FailureLines(4, logged).size(), 0) << qPrintable(log);
    EXPECT_FALSE(BellsRing());

    ChooseMenuItem(Fan, "mnuEquip1", 16);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TickUntilWorking(4, Fan, 3000)) << "the transport started without its fan";
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_TRUE(Runs(Conveyor3));
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartWhoseFanNeverComesOn,
    ::testing::Values(PurgeCase { "ByARebuildSpeed1", OpenGate::ByARebuild, false, 1 },
        PurgeCase { "ByARebuildSpeed10", OpenGate::ByARebuild, false, 10 },
        PurgeCase { "FromItsMenuSpeed1", OpenGate::FromItsMenu, false, 1 },
        PurgeCase { "FromItsMenuSpeed10", OpenGate::FromItsMenu, false, 10 }),
    [](const ::testing::TestParamInfo<PurgeCase>& info) { return std::string(info.param.name); });

// "ПРИОСТ." on route 4's start before its gate step, "Задвижка силоса 6"
// standing open: in its warning, its aspiration start, the purge after it or
// its transport start at "Конвейер 3 реверс.". The start stands there; the
// gate closes within seconds and stays shut, nothing of the start that stood
// comes on (a machine already running up for it does), and no failure is
// written: its silo does not discharge under a start that goes no further.
// So it is with the gate left open by route 4's rebuild (what the rebuild let
// go switched off by "ПРИОСТ." before the route was composed again, or still
// running), opened from its menu while route 4 is ready (also joined over
// working route 2, which works on with the fan), and opened from its menu on
// failed route 4 whose start is given again ("ПУСК" "НЕТ"): "ПУСК" "ДА" then
// gives the start again, and the gate stays shut until the start's gate step
// opens it.
enum class HeldIn {
    Warning,
    Aspiration,
    Purge,
    Transport,  // at "Конвейер 3 реверс.", the step before the gate's
};

struct SuspendedCase
{
    const char* name;
    OpenGate open;
    HeldIn at;
    int speed;
};

void PrintTo(const SuspendedCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStartSuspendedBeforeItsGate : public HeldStartSteps, public ::testing::WithParamInterface<SuspendedCase>
{
protected:
    bool Reached(HeldIn at)
    {
        const RouteRecord& r = Route(4);
        if (r.Timer == 0)
            return false;
        switch (at) {
        case HeldIn::Warning:
            return r.Phase == RoutePhase::BellCheck || r.Phase == RoutePhase::BellAnswerWait
                || r.Phase == RoutePhase::PreStartWait || r.Phase == RoutePhase::StartSignal;
        case HeldIn::Aspiration:
            return r.Phase == RoutePhase::AspirationStart;
        case HeldIn::Purge:
            return InPurge();
        case HeldIn::Transport:
            return StartCursor() == Conveyor3;
        }
        return false;
    }
};

TEST_P(AStartSuspendedBeforeItsGate, ClosesTheGateStandingOpen)
{
    const SuspendedCase& c = GetParam();
    ReadyWithGateOpen(c.open, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> route2;
    if (c.open == OpenGate::BesideRoute2) {
        route2 = RunningMachines(2);
        ASSERT_TRUE(route2.count(Fan));
    }
    const qsizetype logged = DailyLog().size();
    if (c.open == OpenGate::OnItsFailedRoute)
        StartAgainAnsweredNo();
    else
        ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Reached(c.at); ++k)
        Tick();
    ASSERT_TRUE(Reached(c.at)) << qPrintable(Route(4).Label) << " phase " << Route(4).Phase;
    ASSERT_EQ(Run(Gate6), 1) << qPrintable(Route(4).Label);
    const qint16 phase = Route(4).Phase;
    const QString failure = Failure();
    // What the start has not commanded on yet.
    const std::set<int> standing = RouteMachines(4, [this](int i) { return !Runs(i) && !RunsUp(i); });
    Press("tbr1Stop1");
    ASSERT_FALSE(HasFatalFailure());

    bool gateOpen = false;
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        if (k > 3 * TicksPerSecond)
            gateOpen = gateOpen || Run(Gate6) != 0;
    }
    const QString log = LogSince(logged);
    EXPECT_FALSE(gateOpen) << "silo 6 discharges under a start that goes no further\n" << qPrintable(log);
    EXPECT_EQ(Run(Gate6), 0);
    EXPECT_EQ(Route(4).Phase, phase) << "the start did not stand: " << qPrintable(Route(4).Label);
    EXPECT_EQ(Route(4).Timer, 0) << qPrintable(Route(4).Label);
    EXPECT_NE(Route(4).Status, 4) << qPrintable(Route(4).Label);
    EXPECT_EQ(Failure(), failure);
    EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("ЗАПУЩЕН"))) << qPrintable(log);
    EXPECT_FALSE(BellsRing());
    for (const int i : standing)
        EXPECT_FALSE(Runs(i) || RunsUp(i)) << qPrintable(Name(i));
    if (c.open == OpenGate::BesideRoute2) {
        EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
        for (const int i : route2)
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
    }
    if (c.open != OpenGate::OnItsFailedRoute)
        return;

    // Given again, the start opens the gate at its gate step, not before.
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    bool reachedGate = false;
    bool openedEarly = false;
    for (int k = 0; k < 3000 && Route(4).Status != 4; ++k) {
        Tick();
        reachedGate = reachedGate || AtGateStep();
        openedEarly = openedEarly || (!reachedGate && Run(Gate6) != 0);
    }
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    EXPECT_FALSE(openedEarly) << "the gate opened before the start's gate step";
    RunSeconds(5);
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_TRUE(Runs(Conveyor3));
    EXPECT_TRUE(Runs(Fan));
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartSuspendedBeforeItsGate,
    ::testing::Values(SuspendedCase { "InItsWarningAfterARebuildSpeed1", OpenGate::ByARebuild, HeldIn::Warning, 1 },
        SuspendedCase { "InItsWarningAfterARebuildSpeed10", OpenGate::ByARebuild, HeldIn::Warning, 10 },
        SuspendedCase {
            "InItsWarningOverWhatARebuildLetGoSpeed1", OpenGate::ByARebuildStillRunning, HeldIn::Warning, 1 },
        SuspendedCase {
            "InItsWarningOverWhatARebuildLetGoSpeed10", OpenGate::ByARebuildStillRunning, HeldIn::Warning, 10 },
        SuspendedCase { "InItsWarningFromItsMenuSpeed1", OpenGate::FromItsMenu, HeldIn::Warning, 1 },
        SuspendedCase { "InItsWarningBesideRoute2Speed10", OpenGate::BesideRoute2, HeldIn::Warning, 10 },
        SuspendedCase { "InItsWarningGivenAgainSpeed1", OpenGate::OnItsFailedRoute, HeldIn::Warning, 1 },
        SuspendedCase { "InItsWarningGivenAgainSpeed10", OpenGate::OnItsFailedRoute, HeldIn::Warning, 10 },
        SuspendedCase { "InItsAspirationAfterARebuildSpeed10", OpenGate::ByARebuild, HeldIn::Aspiration, 10 },
        SuspendedCase { "InItsPurgeGivenAgainSpeed1", OpenGate::OnItsFailedRoute, HeldIn::Purge, 1 },
        SuspendedCase { "InItsPurgeAfterARebuildSpeed1", OpenGate::ByARebuild, HeldIn::Purge, 1 },
        SuspendedCase { "InItsTransportAfterARebuildSpeed10", OpenGate::ByARebuild, HeldIn::Transport, 10 },
        SuspendedCase { "InItsTransportGivenAgainSpeed10", OpenGate::OnItsFailedRoute, HeldIn::Transport, 10 }),
    [](const ::testing::TestParamInfo<SuspendedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
