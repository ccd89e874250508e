// What a rebuild gives up, on the demonstration main window: "ПЕРЕСТР."
// answered "ДА" draws the route free on the mimic once it is released (its
// lines, the aspiration duct of its source list among them, and the number
// box of its old end silo), but leaves alone what another working route
// shows; "СТОП" leaves the machines the rebuild let go to "ПРИОСТ." rather
// than logging the route stopped while they run; every stop that switches
// them off records each in the daily log and the state history; and the
// route brought to rest offers its whole toolbar again.
#include "alarms/history_view.h"
#include "alarms/route_archive.h"
#include "commands/timer_asp.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/line_colours.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_step.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "ui/main/demo_route_runs.h"
#include "ui/main/general_window.h"
#include "ui/main/route_status_labels.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/send_question_ui.h"
#include "ui/operator/start_stop_ui.h"
#include "util/vb_color.h"

#include <QCoreApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <ostream>
#include <set>

namespace granary {
namespace {

using namespace test::demo;

class RebuildRelease : public test::DemoRouteRunTest
{
protected:
    // Machine `i` shown running outside any route (the picture "дистанц").
    bool ShownReleased(int i) const { return station->tables.EquipState[size_t(i)].ShownState == 8; }
    // Every line the mimic shows in the colour of a route (not grey), with it.
    std::map<int, qint32> ColouredLines() const
    {
        std::map<int, qint32> coloured;
        for (int line = 1; line <= station->tables.MimicLineCount; ++line) {
            const qint32 c = LineColour(line);
            for (const int mode : { 2, 3, 5, 6, 7 })
                if (c == LineModeColor(mode))
                    coloured[line] = c;
        }
        return coloured;
    }
    // What the number box of a silo element shows: its back colour and text.
    const ElementDisplayRecord& Box(int silo) { return *plant->mimic.Element(silo); }

    // The stop records of route n written so far: in the route archive and in the daily log.
    int StopRecords(int n) const
    {
        const QString stopped = QStringLiteral("ОСТАНОВЛЕН М%1").arg(n);
        return int(ArchiveLines().filter(stopped).size() + DailyLog().count(stopped));
    }
};

// Route 2 from the intake pit to silo 7, rebuilt to silo 8 ("7" typed in its
// box). "ДА" draws every line the working route showed grey, the aspiration
// duct from the separator to the fan among them (list 5, yellow since the
// preparation), and empties silo 7's box; the route to silo 8 working and
// then stopped leaves silo 7 so.
TEST_F(RebuildRelease, TheRebuildDrawsWhatItReleasedFreeAndEmptiesTheOldEndSilo)
{
    const int duct = Eq(Fan).Lines[0];
    const int belowSilo7 = Eq(Silo7).Lines[1];
    const int dropToSilo7 = Eq(Silo7).Lines[0];
    const int dropToSilo8 = Eq(Silo8).Lines[0];
    const qint32 grey = LineModeColor(1);
    const qint32 lightGrey = VbRgb(192, 192, 192);
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::map<int, qint32> working = ColouredLines();
    ASSERT_EQ(working.count(duct), 1u);
    ASSERT_EQ(working.at(duct), LineModeColor(6));
    ASSERT_EQ(working.count(belowSilo7), 1u);
    ASSERT_EQ(Box(Silo7).BackColor, VbGreen);
    ASSERT_EQ(Box(Silo7).Caption, QStringLiteral("7"));

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [line, colour] : working)
        EXPECT_EQ(LineColour(line), grey) << "line " << line;
    EXPECT_EQ(Box(Silo7).BackColor, lightGrey);
    EXPECT_EQ(Box(Silo7).Caption, QString());

    // The rebuild finished to silo 8: the new route works, then stops. Its
    // conveyor 4 feeds both silos; the drop to silo 8 shows the route's
    // colour, the drop to silo 7 stays grey.
    Compose(2, Pit, Silo8, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Box(Silo7).BackColor, lightGrey);
    EXPECT_EQ(Box(Silo7).Caption, QString());
    EXPECT_EQ(LineColour(belowSilo7), grey);
    EXPECT_EQ(LineColour(dropToSilo7), grey);
    EXPECT_EQ(ColouredLines().count(dropToSilo8), 1u);
    EXPECT_EQ(LineColour(dropToSilo8), LineColour(Eq(Conveyor4).Lines[0]));
    EXPECT_EQ(Box(Silo8).BackColor, VbGreen);
    EXPECT_EQ(Box(Silo8).Caption, QStringLiteral("7"));

    plant->timerAsp.TimerAsp.setInterval(10);
    EXPECT_TRUE(StopAnsweredIfAsked());
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !(Route(2).Status == 0 && Route(2).Timer == 0); ++k)
        Tick();
    ASSERT_EQ(Route(2).Status, 0) << qPrintable(Route(2).Label);
    EXPECT_EQ(Box(Silo7).BackColor, lightGrey);
    EXPECT_EQ(Box(Silo7).Caption, QString());
    EXPECT_EQ(LineColour(dropToSilo7), grey);
}

// Route 4 from silo 6 and route 2 from the intake pit both work into silo 7
// over elevators 1 and 2. Route 2's rebuild gives up only what route 2 alone
// showed: route 4's lines, machines and end silo keep their colours.
TEST_F(RebuildRelease, WhatAnotherWorkingRouteShowsKeepsItsColoursThroughTheRebuild)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::map<int, qint32> route4 = ColouredLines();
    ASSERT_EQ(route4.count(Eq(Pit).Lines[0]), 0u);
    // Workplace 4 let go, so that workplace 2 can be pressed. Route 2 runs
    // over route 4's elevators and conveyors: the operator agrees to join.
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    frmSend* join = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (join = bar->SendWindow()) != nullptr && join->isVisible(); }, test::EventWaitMs));
    QTest::mouseClick(join->cmdYES(), Qt::LeftButton);
    PrepareAndStart(2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(4).Status, 4);
    const int pitLine = Eq(Pit).Lines[0];
    ASSERT_EQ(LineColour(pitLine), LineModeColor(7));
    const QString elevator2Shows = plant->mimic.Element(Elevator2)->StatePicture;

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(4).Status, 4);
    for (const auto& [line, colour] : route4)
        EXPECT_EQ(LineColour(line), colour) << "line " << line;
    EXPECT_EQ(LineColour(pitLine), LineModeColor(1));
    EXPECT_EQ(plant->mimic.Element(Elevator2)->StatePicture, elevator2Shows);
    EXPECT_EQ(plant->mimic.Element(Conveyor1)->StatePicture, QStringLiteral("норма.bmp"));
    EXPECT_EQ(Box(Silo7).BackColor, VbGreen);
    EXPECT_EQ(Box(Silo7).Caption, QStringLiteral("7"));
}

// Route 1 works; ПЕРЕСТР., "ДА", then СТОП (answered if it asks), and once
// a stop it began has come to rest ПРИОСТ.; the station runs on until it
// settles. No machine of the old route runs at the end, and the route's stop
// record is never written while one of them runs.
TEST_F(RebuildRelease, StopAndSuspendLeaveNoMachineOfARebuiltRouteRunning)
{
    Work(1, Pit, Silo1, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(1);
    ASSERT_TRUE(machines.count(Fan));
    ASSERT_TRUE(machines.count(Elevator2));
    const int recordsBefore = StopRecords(1);
    // The machines that ran while a stop record of the route stood written.
    std::set<int> recordedWhileRunning;
    const auto watch = [&] {
        if (StopRecords(1) == recordsBefore)
            return;
        for (const int i : machines)
            if (Runs(i))
                recordedWhileRunning.insert(i);
    };
    const auto anyRuns = [&] {
        for (const int i : machines)
            if (Runs(i))
                return true;
        return false;
    };

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(anyRuns());
    plant->timerAsp.TimerAsp.setInterval(10);
    // Refused while the machines the rebuild let go run: nothing is asked.
    EXPECT_FALSE(StopAnsweredIfAsked());
    ASSERT_FALSE(HasFatalFailure());
    // The operator looks on while a stop the route began runs to its rest.
    for (int k = 0; k < 3000 && Route(1).Timer != 0; ++k) {
        Tick();
        watch();
    }
    Press("tbr1Stop1");
    watch();
    for (int k = 0; k < 3000 && (anyRuns() || Route(1).Timer != 0 || plant->timerAsp.Count() > 0); ++k) {
        Tick();
        QCoreApplication::processEvents();
        watch();
    }
    for (int k = 0; k < 50; ++k) {
        Tick();
        watch();
    }
    for (const int i : machines)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    for (const int i : recordedWhileRunning)
        ADD_FAILURE() << "the route was recorded stopped while " << qPrintable(Name(i)) << " ran";
}

// Route 1 brought to rest by СТОП answered "ДА": first as a working route
// (a planned stop), then after an unfinished rebuild (ПЕРЕСТР. "ДА",
// ПРИОСТ., ОТМЕНА). Each time the route is recorded stopped, its toolbar
// offers every button, as the stop left them, and ВЫБОР composes the route
// again, which is prepared and started anew.
TEST_F(RebuildRelease, ARouteBroughtToRestOffersItsWholeToolbarAndIsComposedAgain)
{
    Work(1, Pit, Silo1, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    plant->timerAsp.TimerAsp.setInterval(10);
    const QString stopped = QStringLiteral("ОСТАНОВЛЕН М1");
    for (const bool rebuilt : { false, true }) {
        SCOPED_TRACE(rebuilt ? "after a rebuild" : "a planned stop");
        if (rebuilt) {
            RebuildAnsweredYes();
            ASSERT_FALSE(HasFatalFailure());
            Press("tbr1Stop1");
            ASSERT_FALSE(HasFatalFailure());
            TickUntilStopped(RunningMachines(1));
            Press("tbr1Unselect");
            ASSERT_EQ(Route(1).Selected, 0);
        }
        const qsizetype recordsBefore = ArchiveLines().filter(stopped).size();
        ASSERT_TRUE(StopAnsweredIfAsked());
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !(Route(1).Phase == RoutePhase::Idle && Route(1).Timer == 0); ++k)
            Tick();
        ASSERT_EQ(Route(1).Status, 0) << qPrintable(Route(1).Label);
        EXPECT_EQ(ArchiveLines().filter(stopped).size(), recordsBefore + 1);
        EXPECT_EQ(Route(1).Label.trimmed(), QStringLiteral("M1:ОСТ."));

        // Every button of the toolbar is at hand once the toolbar's own
        // refresh has shown what the stop left.
        const char* const keys[] = { "tbr1Select", "tbr1Prepare", "tbr1Unselect", "tbr1Start", "tbr1Stop",
            "tbr1Rebuild", "tbr1Stop1" };
        const auto atHand = [&](const char* key) {
            const QToolButton* b = bar->Button(QString::fromLatin1(key));
            return b && b->isVisible() && b->isEnabled();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::all_of(std::begin(keys), std::end(keys), atHand); },
            test::EventWaitMs));
        for (const char* key : keys) {
            ASSERT_NE(bar->Button(QString::fromLatin1(key)), nullptr) << key;
            EXPECT_TRUE(atHand(key)) << key;
        }

        // ВЫБОР composes the route again; it is prepared and works.
        Press("tbr1Select");
        ASSERT_FALSE(HasFatalFailure());
        Pick(Pit);
        Pick(Silo1);
        ASSERT_EQ(Route(1).Selected, 1) << qPrintable(Failure());
        EXPECT_EQ(Route(1).Status, 1);
        TypeSiloNumber(Silo1, QStringLiteral("1"));
        ASSERT_FALSE(HasFatalFailure());
        PrepareAndStart(1);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// Route 1 works; ПЕРЕСТР., "ДА", then the immediate stop from the stop
// button of its workplace, answered "ДА": the stop is not refused, and none
// of the machines the rebuild let go runs once the station settles.
TEST_F(RebuildRelease, TheImmediateStopOfARebuiltRouteStopsWhatTheRebuildLetGo)
{
    Work(1, Pit, Silo1, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(1);
    ASSERT_TRUE(machines.count(Elevator2));
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(AnyRuns(machines));
    const QString immediate = QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ)");
    const qsizetype recordsBefore = ArchiveLines().filter(immediate).size();

    plant->timerAsp.TimerAsp.setInterval(10);
    QToolButton* stop = window->WorkplaceToolbar()->Button(2);
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(stop->isVisible() && stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    frmStartStop* confirm = bar->StartStopWindow();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
    QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    // Not refused: the route is recorded stopped at once.
    EXPECT_GT(ArchiveLines().filter(immediate).size(), recordsBefore);

    TickUntilStopped(machines);
    for (const int i : machines)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
}

// Route 1 stopped at once from its workplace ("ДА") and the workplace let
// go; route 2 from the intake pit to silo 7, over route 1's conveyors and
// elevators, works. A route at rest shows nothing: route 2's ПЕРЕСТР. "ДА"
// draws all it held free, each of its machines shown released (running
// outside a route, with no new start in the daily log) and no line in a
// route's colour, and ПРИОСТ. then switches every one of them off.
TEST_F(RebuildRelease, ARouteStoppedAtOnceKeepsNothingOfAnotherRouteFromItsRebuild)
{
    Work(1, Pit, Silo1, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> route1 = RunningMachines(1);
    plant->timerAsp.TimerAsp.setInterval(10);
    const QString immediate = QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ)");
    const qsizetype immediateBefore = ArchiveLines().filter(immediate).size();
    ImmediateStopAnsweredYes(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ArchiveLines().filter(immediate).size(), immediateBefore + 1);
    TickUntilStopped(route1);
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());

    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(2);
    for (const int i : { Conveyor1, Elevator1, Conveyor2, Elevator2, Conveyor4, Fan })
        ASSERT_TRUE(machines.count(i)) << qPrintable(Name(i));
    ASSERT_FALSE(ColouredLines().empty());
    const qsizetype logged = DailyLog().size();

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [line, colour] : ColouredLines())
        ADD_FAILURE() << "line " << line << " keeps colour " << colour;
    const auto shownReleased = [&](int i) { return ShownReleased(i); };
    for (int k = 0; k < 100 && !std::all_of(machines.begin(), machines.end(), shownReleased); ++k)
        Tick();
    for (const int i : machines) {
        EXPECT_TRUE(shownReleased(i)) << qPrintable(Name(i));
        EXPECT_FALSE(DailyLog().mid(logged).contains(Eq(i).Name + QStringLiteral("включено")))
            << qPrintable(Name(i)) << "\n" << qPrintable(DailyLog().mid(logged));
    }

    Press("tbr1Stop1");
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines);
    for (const int i : machines)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
    for (const auto& [line, colour] : ColouredLines())
        ADD_FAILURE() << "line " << line << " keeps colour " << colour << " with every machine off";
}

// Route 2 works from the intake pit to silo 7; ПЕРЕСТР., "ДА", ВЫБОР from
// the pit to silo 8 (all of the old route's machines), then ОТМЕНА: the old
// route's running machines stay released, so СТОП is refused and ПРИОСТ.
// switches every one of them off.
TEST_F(RebuildRelease, ACancelledCompositionOfARebuildLeavesTheOldMachinesToSuspend)
{
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(2);
    ASSERT_TRUE(machines.count(Conveyor4));
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    Compose(2, Pit, Silo8, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Unselect");
    ASSERT_EQ(Route(2).Selected, 0);
    ASSERT_TRUE(AnyRuns(machines));

    plant->timerAsp.TimerAsp.setInterval(10);
    EXPECT_FALSE(StopAnsweredIfAsked());
    Press("tbr1Stop1");
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines);
    for (const int i : machines)
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
}

// How the machines of route 1 that a rebuild let go are switched off: by
// the immediate stop of the route's workplace (answered "ДА") or by
// ПРИОСТ., each also once ВЫБОР and ОТМЕНА have given a new composition up;
// either at once after the step before it, or once the station has shown
// them released (running outside a route, with no new start logged).
struct ReleasedStop
{
    const char* name;
    bool immediate;  // the stop button of workplace 1, else ПРИОСТ.
    bool cancelled;  // ВЫБОР, the two points and ОТМЕНА before the stop
    bool shownReleased;  // the station runs until the log shows them released
};

void PrintTo(const ReleasedStop& c, std::ostream* os)
{
    *os << c.name;
}

class RebuildReleaseStop : public RebuildRelease, public ::testing::WithParamInterface<ReleasedStop>
{
};

// Each machine the stop switches off is recorded once, as a stop of its
// route: a "выключено(ОСТАНОВКА МАРШРУТА)" line in the daily log and a
// switch-off in the state history. The immediate stop does it at its first
// "ДА" and is recorded in the route archive.
TEST_P(RebuildReleaseStop, EveryMachineTheStopSwitchesOffIsRecorded)
{
    const ReleasedStop& c = GetParam();
    Work(1, Pit, Silo1, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = { Conveyor1, Elevator1, Conveyor2, Elevator2, Fan };
    for (const int i : machines)
        ASSERT_TRUE(Runs(i)) << qPrintable(Name(i));

    qsizetype logged = DailyLog().size();
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    if (c.cancelled) {
        Compose(1, Pit, Silo1, QString(), QStringLiteral("1"));
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Unselect");
        ASSERT_EQ(Route(1).Selected, 0);
    }
    if (c.shownReleased) {
        const auto shown = [&] {
            return std::all_of(machines.begin(), machines.end(), [&](int i) { return ShownReleased(i); });
        };
        for (int k = 0; k < 100 && !shown(); ++k)
            Tick();
        ASSERT_TRUE(shown()) << qPrintable(DailyLog().mid(logged));
        for (const int i : machines)
            EXPECT_FALSE(DailyLog().mid(logged).contains(Eq(i).Name + QStringLiteral("включено")))
                << qPrintable(Name(i)) << "\n" << qPrintable(DailyLog().mid(logged));
    }
    const std::map<int, int> offBefore = OffEventsOf(machines);

    logged = DailyLog().size();
    const QString immediate = QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ)");
    const qsizetype immediateBefore = ArchiveLines().filter(immediate).size();
    plant->timerAsp.TimerAsp.setInterval(10);
    if (c.immediate) {
        ImmediateStopAnsweredYes(1);
        ASSERT_FALSE(HasFatalFailure());
    } else {
        Press("tbr1Stop1");
        ASSERT_FALSE(HasFatalFailure());
    }
    ExpectSwitchedOffOnce(machines, logged, offBefore);
    EXPECT_EQ(ArchiveLines().filter(immediate).size(), immediateBefore + (c.immediate ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Paths, RebuildReleaseStop,
    ::testing::Values(ReleasedStop { "ImmediateAtOnce", true, false, false },
        ReleasedStop { "ImmediateOnceShownReleased", true, false, true },
        ReleasedStop { "ImmediateAfterACancelledComposition", true, true, false },
        ReleasedStop { "SuspendAtOnce", false, false, false },
        ReleasedStop { "SuspendOnceShownReleased", false, false, true },
        ReleasedStop { "SuspendAfterACancelledComposition", false, true, false }),
    [](const ::testing::TestParamInfo<ReleasedStop>& info) { return std::string(info.param.name); });

// Route 1 works and is rebuilt ("ДА"); then either nothing more, or ВЫБОР
// with the pit and silo 1 and ОТМЕНА. Workplace 1 let go, route 4 from silo
// 6 to silo 7 works over the elevators, the fan and conveyor 2 that the
// rebuild let go; workplace 4 let go, the immediate stop of route 1 answered
// "ДА". The stop switches off only what no route holds (conveyor 1, recorded
// once as a stop of route 1) and leaves route 4 working: each of its
// machines runs, its status and label stand, and neither the daily log nor
// the route archive tells of it.
struct AtRestStop
{
    const char* name;
    bool cancelled;  // ВЫБОР, the two points and ОТМЕНА after the rebuild
};

void PrintTo(const AtRestStop& c, std::ostream* os)
{
    *os << c.name;
}

class ImmediateStopAtRest : public RebuildRelease, public ::testing::WithParamInterface<AtRestStop>
{
};

TEST_P(ImmediateStopAtRest, StopsOnlyWhatNoRouteHoldsAndLeavesAnotherWorkingRouteAlone)
{
    Work(1, Pit, Silo1, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam().cancelled) {
        Compose(1, Pit, Silo1, QString(), QStringLiteral("1"));
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Unselect");
        ASSERT_EQ(Route(1).Selected, 0);
    }
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> route4 = RunningMachines(4);
    for (const int i : { Elevator1, Fan, Conveyor2, Elevator2 })
        ASSERT_TRUE(route4.count(i)) << qPrintable(Name(i));
    ASSERT_FALSE(route4.count(Conveyor1));
    ASSERT_TRUE(Runs(Conveyor1));
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());

    const QString label4 = Route(4).Label;
    const RouteLabelState shown4 = plant->mainWindow.RouteLabel(4);
    const int conveyorOff = OffEvents(Conveyor1);
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    plant->timerAsp.TimerAsp.setInterval(10);
    ImmediateStopAnsweredYes(1);
    ASSERT_FALSE(HasFatalFailure());
    const auto offLines = [&](int i, const char* text) {
        return DailyLog().mid(logged).count(Eq(i).Name + QString::fromUtf8(text));
    };
    for (int k = 0; k < 3000 && (Runs(Conveyor1) || offLines(Conveyor1, "выключено") == 0); ++k)
        Tick();
    // The station runs on: a failure the stop left would show by now.
    for (int k = 0; k < 300; ++k)
        Tick();

    const QString log = DailyLog().mid(logged);
    for (const int i : route4) {
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
        EXPECT_EQ(offLines(i, "выключено"), 0) << qPrintable(Name(i)) << "\n" << qPrintable(log);
    }
    EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label);
    EXPECT_EQ(Route(4).Label, label4);
    EXPECT_EQ(plant->mainWindow.RouteLabel(4).BackColor, shown4.BackColor);
    EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, shown4.ToolTipText);
    EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
    const QStringList records = ArchiveLines().mid(archived);
    ASSERT_EQ(records.size(), 1) << qPrintable(records.join(QLatin1Char('\n')));
    EXPECT_TRUE(records.front().startsWith(QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ)"))) << qPrintable(records.front());

    EXPECT_FALSE(Runs(Conveyor1));
    EXPECT_EQ(offLines(Conveyor1, "выключено"), 1) << qPrintable(log);
    EXPECT_EQ(offLines(Conveyor1, "выключено(ОСТАНОВКА МАРШРУТА)"), 1) << qPrintable(log);
    EXPECT_EQ(OffEvents(Conveyor1), conveyorOff + 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, ImmediateStopAtRest,
    ::testing::Values(AtRestStop { "AfterTheRebuildAlone", false }, AtRestStop { "AfterACancelledComposition", true }),
    [](const ::testing::TestParamInfo<AtRestStop>& info) { return std::string(info.param.name); });

// Route 4 works from silo 6 to silo 7 and its workplace is let go; workplace
// 1 pressed composes route 1 (its one variant) and begins its preparation,
// and route building asks whether to join it to the route whose machines it
// crosses. "НЕТ" takes route 1 back to rest as letting its workplace go
// would: its preparation does not go on, the three-position flap route 4
// holds does not move, and route 4 works on with nothing told of it.
TEST_F(RebuildRelease, NoToTheJoinQuestionLeavesNothingOfThePreparationToRun)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> route4 = RunningMachines(4);
    ASSERT_TRUE(route4.count(Elevator1));
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    const QString label4 = Route(4).Label;
    const QString flapShows = plant->mimic.Element(Flap3)->StatePicture;
    const EquipStateRecord flapBefore = station->tables.EquipState[size_t(Flap3)];
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (question = bar->SendWindow()) != nullptr; }, test::EventWaitMs))
        << qPrintable(Failure());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    ASSERT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № 1!")))
        << qPrintable(question->Label1()->text());
    ASSERT_TRUE(question->cmdNO()->isVisible());
    QTest::mouseClick(question->cmdNO(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar->SendWindow() == nullptr; }, test::EventWaitMs));

    // Longer than any preparation of route 1 takes, its warning bell included.
    bool flapMoved = false;
    for (int k = 0; k < 600; ++k) {
        Tick();
        const EquipStateRecord& flap = station->tables.EquipState[size_t(Flap3)];
        flapMoved = flapMoved || flap.RunState != flapBefore.RunState
            || plant->mimic.Element(Flap3)->StatePicture != flapShows;
    }
    EXPECT_FALSE(flapMoved);
    EXPECT_EQ(Route(1).Status, 0);
    EXPECT_EQ(Route(1).PrepareDelay, 0);
    EXPECT_EQ(Route(1).Selected, 0);

    const QString log = DailyLog().mid(logged);
    for (const int i : route4) {
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
        EXPECT_FALSE(log.contains(Eq(i).Name + QStringLiteral("выключено"))) << qPrintable(Name(i));
    }
    EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label);
    EXPECT_EQ(Route(4).Label, label4);
    EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
    EXPECT_EQ(ArchiveLines().mid(archived), QStringList());
}

// What the operator sees of a route at rest. On a fresh station no route
// label has a tool tip. After route 1's immediate stop ("ДА" at its
// workplace's stop button) the route is not at rest yet: its label says
// "ВЫКЛ." and every button of the route toolbar is at hand, but "ВЫБОР" does
// not stay down (the picks compose nothing) and "ПУСК" asks nothing; "СТОП"
// answered "ДА" records "ОСТАНОВЛЕН М1", and then "ВЫБОР" composes the route.
TEST_F(RebuildRelease, AfterAnImmediateStopTheStopBringsTheRouteToRest)
{
    RouteStatusLabels* labels = InstallStatusArea();
    labels->Refresh();
    for (int n = 1; n <= station->tables.RouteCount; ++n)
        EXPECT_EQ(labels->lblRouteStat(n)->toolTip(), QString()) << n;

    Work(1, Pit, Silo1, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(1);
    plant->timerAsp.TimerAsp.setInterval(10);
    ImmediateStopAnsweredYes(1);
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines);
    for (int k = 0; k < 3000 && !(Route(1).Phase == RoutePhase::Idle && Route(1).Timer == 0); ++k)
        Tick();
    labels->Refresh();
    EXPECT_EQ(labels->lblRouteStat(1)->toolTip(), QStringLiteral("ВЫКЛ."));

    bar->Refresh();
    const char* const keys[] = { "tbr1Select", "tbr1Prepare", "tbr1Unselect", "tbr1Start", "tbr1Stop", "tbr1Rebuild",
        "tbr1Stop1" };
    for (const char* key : keys) {
        const QToolButton* b = bar->Button(QString::fromLatin1(key));
        ASSERT_NE(b, nullptr) << key;
        EXPECT_TRUE(b->isVisible() && b->isEnabled()) << key;
    }
    Press("tbr1Select");
    ASSERT_FALSE(HasFatalFailure());
    bar->Refresh();
    EXPECT_FALSE(bar->Button(QStringLiteral("tbr1Select"))->isChecked());
    // The picks compose nothing: a composition would mark the route selected.
    const qint16 stoppedStatus = Route(1).Status;
    Pick(Pit);
    Pick(Silo1);
    EXPECT_EQ(Route(1).Status, stoppedStatus);
    Press("tbr1Start");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(bar->StartStopWindow(), nullptr);

    const QString stopped = QStringLiteral("ОСТАНОВЛЕН М1");
    const qsizetype before = ArchiveLines().filter(stopped).size();
    ASSERT_TRUE(StopAnsweredIfAsked());
    for (int k = 0; k < 3000 && ArchiveLines().filter(stopped).size() == before; ++k)
        Tick();
    EXPECT_EQ(ArchiveLines().filter(stopped).size(), before + 1);
    for (int k = 0; k < 3000 && !(Route(1).Phase == RoutePhase::Idle && Route(1).Timer == 0); ++k)
        Tick();
    Press("tbr1Select");
    ASSERT_FALSE(HasFatalFailure());
    Pick(Pit);
    Pick(Silo1);
    EXPECT_EQ(Route(1).Selected, 1) << qPrintable(Failure());
    EXPECT_EQ(Route(1).Status, 1) << qPrintable(Failure());
}

}  // namespace
}  // namespace granary
