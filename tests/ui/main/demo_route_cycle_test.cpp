// Routes of the demonstration elevator run from the main window as an
// operator runs them: composed from two picks, prepared, started and
// confirmed, then stopped as planned or brought down by a machine that fails.
// The demonstration plant answers every command through the real scan.
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/route_archive.h"
#include "commands/demo_inputs.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_step.h"
#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/operator/start_stop_ui.h"
#include "util/cp1251.h"
#include "support/test_app.h"
#include "util/vb_color.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace granary {
namespace {

// Items of the demonstration elevator (demo/elevator.txt).
constexpr int IntakePit = 1;
constexpr int Conveyor1 = 2;
constexpr int Elevator1 = 3;
constexpr int Conveyor2 = 7;
constexpr int Elevator2 = 8;
constexpr int Silo6 = 23;
constexpr int AspirationFan = 6;

class DemoRouteCycle : public test::DemoRouteWindowTest
{
protected:
    Tables& T() { return station->tables; }
    qint16 Run(int item) const { return station->tables.EquipState[size_t(item)].RunState; }
    bool Runs(int item) const { return Run(item) == 1 || Run(item) == 3; }
    RouteRecord& Route(int n) { return station->tables.Routes[size_t(n - 1)]; }
    // Every item of the plan that runs now.
    std::set<int> Running() const
    {
        std::set<int> on;
        for (int i = 1; i <= station->tables.EquipCount; ++i)
            if (station->tables.Equip[size_t(i)].InUse != 0 && Runs(i))
                on.insert(i);
        return on;
    }
    std::vector<EquipEventRecord> Events() const
    {
        return ReadEquipEvents(QDir(station->settings.ArchivePath).filePath(EquipEventArchiveName(clock.Now().date())));
    }

    // ВЫБОР, the two points, the silo numbers typed, ПОДГ., until ready.
    void ComposeAndPrepare(int n, int start, int end, const QString& begSilo, const QString& endSilo)
    {
        OpenRoute(n);
        Press("tbr1Select");
        Pick(start);
        Pick(end);
        RouteRecord& r = Route(n);
        ASSERT_EQ(r.Selected, 1) << qPrintable(plant->mainWindow.FailureMsg);
        r.NumBegTerminal = begSilo.leftJustified(32);
        r.NumEndTerminal = endSilo.leftJustified(32);
        Press("tbr1Prepare");
        ASSERT_EQ(r.PrepareDelay, n) << qPrintable(plant->mainWindow.FailureMsg);
        for (int k = 0; k < 600 && r.PrepareDelay > 0; ++k)
            Tick();
        ASSERT_EQ(r.Status, 2) << qPrintable(r.Label) << qPrintable(plant->mainWindow.FailureMsg);
    }
    // ПУСК, ДА (the destination's crop stands, as the crop check is on); then
    // the ticks until the route works. What the start switched on comes back.
    std::set<int> StartAndWork(int n)
    {
        const std::set<int> before = Running();
        Press("tbr1Start");
        frmStartStop* confirm = bar->StartStopWindow();
        EXPECT_NE(confirm, nullptr);
        if (!confirm)
            return {};
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
        RouteRecord& r = Route(n);
        for (int k = 0; k < 3000 && r.Status != 4; ++k)
            Tick();
        EXPECT_EQ(r.Status, 4) << qPrintable(r.Label) << qPrintable(plant->mainWindow.FailureMsg);
        std::set<int> started;
        for (const int i : Running())
            if (!before.count(i))
                started.insert(i);
        return started;
    }
    // СТОП, ДА; then the ticks (and the delayed switch-offs of the main
    // window) until the route has come to rest. What still ran when the route
    // was declared stopped comes back.
    std::set<int> StopPlanned(int n)
    {
        // The main window's ten-second timer of the delayed switch-offs, quickened.
        plant->timerAsp.TimerAsp.setInterval(10);
        Press("tbr1Stop");
        frmStartStop* confirm = bar->StartStopWindow();
        EXPECT_NE(confirm, nullptr);
        if (!confirm)
            return {};
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        RouteRecord& r = Route(n);
        std::set<int> runningWhenStopped;
        bool stopped = false;
        for (int k = 0; k < 6000 && !(r.Phase == RoutePhase::Idle && r.Timer == 0); ++k) {
            Tick();
            if (!stopped && r.Phase == RoutePhase::Stopped) {
                stopped = true;
                runningWhenStopped = Running();
            }
            if (k % 50 == 0)
                QTest::qWait(1);
        }
        EXPECT_EQ(r.Phase, RoutePhase::Idle) << qPrintable(r.Label);
        // Fifteen minutes of the station going on.
        for (int k = 0; k < 4500; ++k)
            Tick();
        // The delayed switch-offs run on their own timer, in real time, however
        // busy the machine is; then the plant follows the commands.
        EXPECT_TRUE(QTest::qWaitFor([this] { return plant->timerAsp.Count() == 0; }, test::EventWaitMs));
        for (int k = 0; k < 50; ++k)
            Tick();
        return runningWhenStopped;
    }

};

// The planned stop switches off every machine its route started, also the
// upper gallery's conveyor of the routes that branch to it at the three-way
// flap, and leaves the route at rest.
TEST_F(DemoRouteCycle, PlannedStopSwitchesOffEveryMachineTheRouteStarted)
{
    struct Case
    {
        int route;
        int start;
        int end;
        const char* begSilo;
        const char* endSilo;
        int mustStart;  // a machine the start must have switched on
    };
    const Case cases[] = {
        { 1, IntakePit, 18, "", "1", Elevator2 },
        { 2, IntakePit, 24, "", "7", 35 },
        { 3, Silo6, 19, "6", "2", 5 },
        { 4, Silo6, 24, "6", "7", 35 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        ComposeAndPrepare(c.route, c.start, c.end, QString::fromLatin1(c.begSilo), QString::fromLatin1(c.endSilo));
        ASSERT_FALSE(HasFatalFailure());
        const std::set<int> started = StartAndWork(c.route);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(started.count(c.mustStart)) << c.mustStart;
        const qsizetype logged = DailyLog().size();
        const std::set<int> runningWhenStopped = StopPlanned(c.route);
        ASSERT_FALSE(HasFatalFailure());
        const QString stopLog = DailyLog().mid(logged);
        for (const int i : started) {
            const QString name = T().Equip[size_t(i)].Name.trimmed();
            EXPECT_FALSE(Runs(i)) << qPrintable(name);
            // The aspiration fan draws the dust off until its delayed switch-off.
            if (i != AspirationFan) {
                EXPECT_FALSE(runningWhenStopped.count(i)) << qPrintable(name);
            }
            if (T().Equip[size_t(i)].Mode != ElementMode::Machine)
                continue;
            const QString line = T().Equip[size_t(i)].Name + QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)");
            EXPECT_TRUE(stopLog.contains(line)) << qPrintable(name) << "\n" << qPrintable(stopLog);
        }
        EXPECT_EQ(Route(c.route).Status, 0);
        EXPECT_EQ(Route(c.route).Label.trimmed(), QStringLiteral("M%1:ОСТ.").arg(c.route));
    }
}

// Route 1 works; elevator 2's run feedback drops. What feeds the elevator is
// switched off, what it feeds is left; the failure is reported once however
// many ticks follow.
TEST_F(DemoRouteCycle, AFailedElevatorStopsWhatFeedsItAndIsReportedOnce)
{
    ComposeAndPrepare(1, IntakePit, 18, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> started = StartAndWork(1);
    ASSERT_FALSE(HasFatalFailure());
    for (const int machine : { Conveyor1, Elevator1, Conveyor2, Elevator2 })
        ASSERT_TRUE(started.count(machine)) << machine;
    const int archived = ArchiveLines().size();
    const size_t events = Events().size();
    plant->journal.RecentAlarms.clear();

    const ChanRecord& feedback = T().Equip[Elevator2].Chan[1];
    SetOutputBit(*plant, feedback.Controller, feedback.Card, feedback.Channel, 0, 0);
    RouteRecord& r = Route(1);
    for (int k = 0; k < 20 && r.Status != 5; ++k)
        Tick();
    ASSERT_EQ(r.Status, 5) << qPrintable(r.Label);
    const QString text = QStringLiteral("АВАРИЯ В МАРШРУТЕ1  Нория 2-");
    EXPECT_TRUE(plant->mainWindow.FailureMsg.startsWith(text)) << qPrintable(plant->mainWindow.FailureMsg);
    EXPECT_TRUE(plant->bellSignals.Bell1Alarm);
    const RouteLabelState& label = plant->mainWindow.RouteLabel(1);
    EXPECT_EQ(label.Caption, QStringLiteral("M1"));
    EXPECT_EQ(label.BackColor, VbRgb(255, 0, 0));
    EXPECT_EQ(label.ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));

    // Later ticks: the route shows and rings nothing more, though the
    // machines it switched off go off one after another.
    plant->mainWindow.FailureMsg.clear();
    QStringList shown;
    for (int k = 0; k < 100; ++k) {
        Tick();
        if (plant->mainWindow.FailureMsg.contains(QStringLiteral("АВАРИЯ В МАРШРУТЕ")))
            shown.append(plant->mainWindow.FailureMsg);
    }
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_EQ(r.Status, 5);
    EXPECT_EQ(plant->mainWindow.RouteLabel(1).BackColor, VbRgb(255, 0, 0));

    // Everything upstream of the elevator is off; the three-way flap and the
    // rotating pipe it feeds keep their positions.
    for (const int machine : { IntakePit, Conveyor1, Elevator1, Conveyor2 })
        EXPECT_FALSE(Runs(machine)) << machine;
    // One report: the elevator in the journal (the scan's own line, as it
    // found the starter failure first), the route's failure in the daily log,
    // the event archive and the route archive; no member it switched off is
    // reported as a failure of its own.
    const QStringList& journal = plant->journal.RecentAlarms;
    EXPECT_EQ(journal.filter(QStringLiteral("Нория 2")).size(), 1) << qPrintable(journal.join('\n'));
    EXPECT_TRUE(journal.filter(QStringLiteral("Конвейер")).isEmpty()) << qPrintable(journal.join('\n'));
    EXPECT_EQ(DailyLog().count(text), 1) << qPrintable(DailyLog());
    EXPECT_EQ(DailyLog().count(QStringLiteral("АВАРИЯ В МАРШРУТЕ")), 1) << qPrintable(DailyLog());
    const QStringList archive = ArchiveLines().mid(archived);
    ASSERT_EQ(archive.filter(QStringLiteral("АВАРИЯ( М1):")).size(), 1) << qPrintable(archive.join('\n'));
    EXPECT_TRUE(archive.filter(QStringLiteral("АВАРИЯ( М1):")).front().contains(QStringLiteral("Нория 2")));
    // The route's record of the elevator, beside the scan's own alarm record
    // of its starter.
    const std::vector<EquipEventRecord> all = Events();
    const auto elevatorRecords = std::count_if(all.begin() + std::ptrdiff_t(std::min(events, all.size())), all.end(),
        [](const EquipEventRecord& e) { return e.Equip == Elevator2 && e.Event == 0 && e.Value2 == -32000; });
    EXPECT_EQ(elevatorRecords, 1);
}

}  // namespace
}  // namespace granary
