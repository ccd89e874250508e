// Routes of the demonstration elevator run from the main window as an
// operator runs them: composed from two picks, prepared, started and
// confirmed, then stopped as planned or brought down by a machine that fails,
// at every speed of the debugging menu, the main window showing each line of
// the mimic in its colour on screen. The demonstration plant answers every
// command through the real scan.
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/route_archive.h"
#include "commands/demo_inputs.h"
#include "commands/timer_asp.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/line_colours.h"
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
#include "support/shown_windows.h"
#include "support/temp_station.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_status_labels.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/main/status_commands.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/list_windows_ui.h"
#include "ui/operator/start_stop_ui.h"
#include "util/cp1251.h"
#include "support/test_app.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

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
constexpr int Separator = 5;
constexpr int Conveyor3 = 34;
constexpr int Conveyor4 = 35;
constexpr int Silo6Gate = 31;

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
        if (ConfirmStart().isNull())
            return {};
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
        EXPECT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
        RouteRecord& r = Route(n);
        std::set<int> runningWhenStopped;
        bool stopped = false;
        for (int k = 0; k < 6000 && !(r.Phase == RoutePhase::Idle && r.Timer == 0); ++k) {
            Tick();
            if (!stopped && r.Phase == RoutePhase::Stopped) {
                stopped = true;
                runningWhenStopped = Running();
            }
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

    // The sensor switch of the status area, laid out and connected as the
    // station does.
    QLabel* SensorSwitch()
    {
        if (!window->Status()) {
            StatusAreaConfig config;
            config.ProjectName = station->settings.ProjectName;
            config.WorkMode = station->settings.WorkMode;
            config.BellPresent = station->settings.BellPresent;
            config.ControllerCount = station->settings.ControllerCount;
            config.ControllerList = station->settings.ControllerList;
            ConnectStatusCommands(*window->AddStatusArea(config), *window, *station);
        }
        return window->Status()->labSens();
    }
    // A right press on the sensor switch, and a click on the item of the
    // debugging menu that speeds the starts and stops up `factor` times.
    void ChooseSpeed(int factor)
    {
        QTest::mousePress(SensorSwitch(), Qt::RightButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* item = window->Menus()->Item(QStringLiteral("mnuDebugTime%1").arg(factor));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(menu->actions().contains(item));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        ASSERT_EQ(plant->settings.SpeedFactor, factor);
        ASSERT_TRUE(item->isChecked());
    }
    // The workplace of route n pressed; the route composed from its two
    // points where the workplace has not composed it, the silo numbers typed,
    // prepared until ready.
    void PrepareFromWorkplace(int n, int start, int end, const QString& begSilo, const QString& endSilo)
    {
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        RouteRecord& r = Route(n);
        if (r.Selected != 1) {
            Press("tbr1Select");
            Pick(start);
            Pick(end);
        }
        ASSERT_EQ(r.Selected, 1) << qPrintable(plant->mainWindow.FailureMsg);
        r.NumBegTerminal = begSilo.leftJustified(32);
        r.NumEndTerminal = endSilo.leftJustified(32);
        // The workplace began the preparation, and the station's own timer
        // may have made the route ready while the window was awaited.
        if (r.PrepareDelay == 0 && r.Status != 2) {
            Press("tbr1Prepare");
            ASSERT_EQ(r.PrepareDelay, n) << qPrintable(plant->mainWindow.FailureMsg);
        }
        for (int k = 0; k < 600 && r.PrepareDelay > 0; ++k)
            Tick();
        ASSERT_EQ(r.Status, 2) << qPrintable(r.Label) << qPrintable(plant->mainWindow.FailureMsg);
    }
    // A click on `element`, a right press on it and a click on the item
    // `item` (`index`) of the pop-up menu it offers.
    void ClickMenuItem(int element, const char* item, int index)
    {
        Pick(element);
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, element);
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, ItemCentre(element));
        QMenu* menu = window->Picking()->LastPopup();
        ASSERT_NE(menu, nullptr);
        QAction* action = window->Menus()->Item(QString::fromLatin1(item), index);
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(menu->actions().contains(action) && action->isVisible() && action->isEnabled()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    // Workplace 1 pressed, route 1 from the intake pit to silo 1 prepared,
    // ПУСК, ДА, and the ticks until the daily log reports the route started.
    void StartRouteOneFromWorkplace()
    {
        PrepareFromWorkplace(1, IntakePit, 18, QString(), QStringLiteral("1"));
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        const QString started = QStringLiteral("ЗАПУЩЕН МАРШРУТ 1");
        for (int k = 0; k < 6000 && !DailyLog().contains(started); ++k)
            Tick();
        ASSERT_TRUE(DailyLog().contains(started))
            << qPrintable(Route(1).Label) << qPrintable(plant->mainWindow.FailureMsg);
    }
    // Route n, held by its workplace: СТОП, ДА, until the route is at rest
    // and the fan's delayed switch-off has come; ОТМЕНА, and the workplace
    // pressed again to let the route go.
    void StopAndFree(int n)
    {
        StopPlanned(n);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 500 && Runs(AspirationFan); ++k)
            Tick();
        ASSERT_FALSE(Runs(AspirationFan));
        ASSERT_EQ(Route(n).Status, 0);
        Press("tbr1Unselect");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(n).Selected, 0);
        PressWorkplace(n, 1);
    }


    // A pixel of a segment of the mimic, in the main window's pixels.
    struct Probe
    {
        int line;
        int segment;
        QPoint at;
    };
    // For each segment the window shows, a pixel of its pen that nothing else
    // may cover: no element box or mark, no segment of another line near it
    // and no widget over it.
    std::vector<Probe> Probes() const
    {
        const MimicCanvas* canvas = window->Canvas();
        const MimicElements& layout = *plant->mimic.Layout;
        std::vector<QRect> covered;
        for (size_t i = 1; i < layout.Elements.size(); ++i)
            if (const QRect area = canvas->ElementArea(int(i)); !area.isEmpty())
                covered.push_back(area);
        const SelectionMarks& m = plant->mimic.Marks;
        std::vector<SelectionMark> marks { m.Selection, m.Search };
        marks.insert(marks.end(), m.Single.begin(), m.Single.end());
        marks.insert(marks.end(), m.Keyboard.begin(), m.Keyboard.end());
        for (const SelectionMark& mark : marks)
            if (mark.Visible)
                covered.push_back(QRect(mark.Twips.x() / TwipsPerPixel, mark.Twips.y() / TwipsPerPixel,
                    mark.Twips.width() / TwipsPerPixel, mark.Twips.height() / TwipsPerPixel)
                                      .adjusted(-3, -3, 3, 3));
        const auto distance = [](QPointF p, QPointF a, QPointF b) {
            const QPointF ab = b - a;
            const double length2 = QPointF::dotProduct(ab, ab);
            const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
            const QPointF d = p - (a + t * ab);
            return std::hypot(d.x(), d.y());
        };
        std::vector<Probe> probes;
        for (const MimicLineSegment& s : layout.Segments) {
            const QPointF a = s.From / TwipsPerPixel;
            const QPointF b = s.To / TwipsPerPixel;
            const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
            // Clear of the ends, where the next segment of the line joins.
            for (double d = 4; d <= length - 4; d += 1) {
                const QPointF on = a + (b - a) * (d / length);
                const QPoint pixel(int(std::floor(on.x())), int(std::floor(on.y())));
                const QPointF centre = QPointF(pixel) + QPointF(0.5, 0.5);
                if (std::any_of(covered.begin(), covered.end(), [&](const QRect& r) { return r.contains(pixel); }))
                    continue;
                if (std::any_of(layout.Segments.begin(), layout.Segments.end(), [&](const MimicLineSegment& o) {
                        return o.Line != s.Line && distance(centre, o.From / TwipsPerPixel, o.To / TwipsPerPixel) < 5;
                    }))
                    continue;
                const QPoint at = canvas->mapTo(window.get(), pixel);
                if (window->childAt(at) != canvas)
                    continue;
                probes.push_back({ s.Line, s.Segment, at });
                break;
            }
        }
        return probes;
    }
    // The probes whose pixel on screen is not their segment's colour. The
    // screen is what the window last flushed to its backing store: a fresh
    // QWidget::grab would paint every line from the current colours.
    QStringList WrongOnScreen(const std::vector<Probe>& probes) const
    {
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
        if (screen.isNull())
            return { QStringLiteral("the window's picture is empty") };
        QStringList wrong;
        for (const Probe& p : probes) {
            const auto& segments = plant->mimic.Layout->Segments;
            const auto s = std::find_if(segments.begin(), segments.end(),
                [&](const MimicLineSegment& s) { return s.Line == p.line && s.Segment == p.segment; });
            const QColor want = s == segments.end() ? QColor() : ToQColor(s->Color);
            const QColor shown = screen.pixelColor(p.at);
            if (shown.rgb() != want.rgb())
                wrong.append(QStringLiteral("line %1 segment %2 at %3,%4: %5 on screen, %6 in the table")
                                 .arg(p.line + 1)
                                 .arg(p.segment)
                                 .arg(p.at.x())
                                 .arg(p.at.y())
                                 .arg(shown.name(), want.name()));
        }
        return wrong;
    }
    // Every segment the window shows clear of boxes, marks and other lines
    // comes to show its own colour on screen; the lines `lines` (numbers
    // from 1) are among them.
    void ExpectLinesOnScreen(std::initializer_list<int> lines)
    {
        const std::vector<Probe> probes = Probes();
        for (const int line : lines)
            ASSERT_TRUE(std::any_of(probes.begin(), probes.end(), [&](const Probe& p) { return p.line == line - 1; }))
                << "line " << line << " is not shown clear of the rest";
        ASSERT_TRUE(QTest::qWaitFor([&] { return WrongOnScreen(probes).isEmpty(); }, test::EventWaitMs))
            << qPrintable(WrongOnScreen(probes).join('\n'));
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

// Route 1's lines through its life. The aspiration fan is not in the route's
// equipment but among the links of its machines: the end of the preparation
// draws those yellow, and they belong to the route's selection, not to its
// run. So the planned stop greys the route's own lines and leaves the fan's
// duct line yellow, also once the fan's delayed switch-off has come, until
// ОТМЕНА frees the route and greys it too.
TEST_F(DemoRouteCycle, TheFansDuctLineKeepsTheSelectionsColourUntilTheRouteIsFreed)
{
    const int duct = T().Equip[AspirationFan].Lines[0];
    ASSERT_GT(duct, 0);
    const qint16 ownLines[] = { T().Equip[Elevator2].Lines[0], T().Equip[Elevator2].Lines[1] };
    const qint32 grey = LineModeColor(1);
    const qint32 yellow = LineModeColor(6);
    const qint32 green = LineModeColor(7);

    ComposeAndPrepare(1, IntakePit, 18, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LineColour(duct), yellow);
    const std::set<int> started = StartAndWork(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(started.count(AspirationFan));
    for (const qint16 line : ownLines)
        EXPECT_EQ(LineColour(line), green) << line;
    EXPECT_EQ(LineColour(duct), yellow);

    StopPlanned(1);
    ASSERT_FALSE(HasFatalFailure());
    // The stop has waited for the delayed switch-off of the fan; the plant
    // follows the command within a few ticks.
    for (int k = 0; k < 500 && Runs(AspirationFan); ++k)
        Tick();
    ASSERT_FALSE(Runs(AspirationFan));
    ASSERT_EQ(Route(1).Status, 0);
    for (const qint16 line : ownLines)
        EXPECT_EQ(LineColour(line), grey) << line;
    EXPECT_EQ(LineColour(duct), yellow);

    Press("tbr1Unselect");
    EXPECT_EQ(Route(1).Selected, 0);
    EXPECT_EQ(LineColour(duct), grey);
    for (const qint16 line : ownLines)
        EXPECT_EQ(LineColour(line), grey) << line;
}

// What the screen shows of the lines, not only the segment table. Recolouring
// a line brings its segments to the end of the drawing order, so a segment
// can take the place of one whose last painted colour is its own new one.
// Routes in turn: route 1 started from its workplace, stopped as planned and
// freed (the fan's duct is greyed last, by ОТМЕНА), then route 3 from silo 6
// through the separator to silo 2 started and stopped as planned. At each
// step every segment shows its colour on screen.
TEST_F(DemoRouteCycle, TheScreenShowsTheLinesInTheirColoursAsRoutesOneAndThreeRunInTurn)
{
    const int duct = T().Equip[AspirationFan].Lines[0];
    const int pitLine = T().Equip[IntakePit].Lines[0];
    const int elevatorLine = T().Equip[Elevator2].Lines[1];
    const int siloLine = T().Equip[Conveyor3].Lines[0];
    StartRouteOneFromWorkplace();
    ASSERT_FALSE(HasFatalFailure());
    ExpectLinesOnScreen({ duct, pitLine, elevatorLine });
    ASSERT_FALSE(HasFatalFailure());

    StopAndFree(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LineColour(duct), LineModeColor(1));
    ExpectLinesOnScreen({ duct, pitLine, elevatorLine });
    ASSERT_FALSE(HasFatalFailure());

    PrepareFromWorkplace(3, Silo6, 19, QStringLiteral("6"), QStringLiteral("2"));
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    TickUntilWorking(3, AspirationFan, 6000);
    ASSERT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label) << qPrintable(plant->mainWindow.FailureMsg);
    ExpectLinesOnScreen({ duct, siloLine, elevatorLine });
    ASSERT_FALSE(HasFatalFailure());

    StopPlanned(3);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(3).Status, 0);
    ExpectLinesOnScreen({ duct, siloLine, elevatorLine });
}

// Route 2 is composed on its workplace over the lines of working route 1
// from the intake pit to elevator 2 (composed only: its preparation would
// turn the three-way flap from under route 1); route 2 is freed from its
// workplace, then route 1 is stopped and freed.
TEST_F(DemoRouteCycle, TheScreenShowsTheLinesOfTwoRoutesSharingThemFreedOneAfterTheOther)
{
    const int duct = T().Equip[AspirationFan].Lines[0];
    const int shared = T().Equip[Elevator2].Lines[1];
    const int route2Only = T().Equip[Conveyor4].Lines[0];
    StartRouteOneFromWorkplace();
    ASSERT_FALSE(HasFatalFailure());
    // The workplace lets the working route go.
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    Pick(IntakePit);
    Pick(24);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(plant->mainWindow.FailureMsg);
    ExpectLinesOnScreen({ duct, shared, route2Only });
    ASSERT_FALSE(HasFatalFailure());

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Selected, 0);
    ASSERT_EQ(Route(1).Status, 4) << qPrintable(plant->mainWindow.FailureMsg);
    ExpectLinesOnScreen({ duct, shared, route2Only });
    ASSERT_FALSE(HasFatalFailure());

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    StopAndFree(1);
    ASSERT_FALSE(HasFatalFailure());
    ExpectLinesOnScreen({ duct, shared, route2Only });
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

// The speeds of the sensor switch's debugging menu only quicken every
// countdown: at each speed routes 1 to 3, started from their workplaces, reach
// working with every machine running and stop as planned with the flow, the
// aspiration fan last; and the higher the speed, the sooner on the station's
// clock.
TEST_F(DemoRouteCycle, AtEverySpeedRoutesOneToThreeStartAndStopAsAtOneOnlySooner)
{
    struct Case
    {
        int route;
        int start;
        int end;
        const char* begSilo;
        const char* endSilo;
        std::vector<int> flow;  // the route's machines with the flow
        std::set<int> opened;  // gates the start opens
    };
    const Case cases[] = {
        { 1, IntakePit, 18, "", "1", { Conveyor1, Elevator1, Conveyor2, Elevator2 }, {} },
        { 2, IntakePit, 24, "", "7", { Conveyor1, Elevator1, Conveyor2, Elevator2, Conveyor4 }, {} },
        { 3, Silo6, 19, "6", "2", { Conveyor3, Elevator1, Separator, Conveyor2, Elevator2 }, { Silo6Gate } },
    };
    const int factors[] = { 1, 2, 5, 10 };
    std::map<int, std::vector<qint64>> startMs;
    std::map<int, std::vector<qint64>> stopMs;
    for (const int factor : factors) {
        ChooseSpeed(factor);
        ASSERT_FALSE(HasFatalFailure());
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("route %1 at %2x").arg(c.route).arg(factor).toStdString());
            RouteRecord& r = Route(c.route);
            PrepareFromWorkplace(c.route, c.start, c.end, QString::fromLatin1(c.begSilo), QString::fromLatin1(c.endSilo));
            ASSERT_FALSE(HasFatalFailure());
            const std::set<int> before = Running();
            const QDateTime started = ConfirmStart();
            ASSERT_FALSE(HasFatalFailure());
            const bool fanBeforeTransport = TickUntilWorking(c.route, AspirationFan, 6000);
            ASSERT_EQ(r.Status, 4) << qPrintable(r.Label) << qPrintable(plant->mainWindow.FailureMsg);
            startMs[c.route].push_back(started.msecsTo(clock.Now()));
            EXPECT_TRUE(fanBeforeTransport);
            std::set<int> expected = c.opened;
            expected.insert(c.flow.begin(), c.flow.end());
            expected.insert(AspirationFan);
            std::set<int> on;
            for (const int i : Running())
                if (!before.count(i))
                    on.insert(i);
            EXPECT_EQ(on, expected);

            // СТОП, ДА: the machines go off with the flow while the route
            // stops; the fan, on its delayed switch-off, after the route is at
            // rest (the main window's ten-second timer quickened).
            Press("tbr1Stop");
            frmStartStop* confirm = bar->StartStopWindow();
            ASSERT_NE(confirm, nullptr);
            const QDateTime stopping = clock.Now();
            QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
            std::vector<int> off;
            const auto noteOff = [&] {
                for (const int i : c.flow)
                    if (!Runs(i) && std::find(off.begin(), off.end(), i) == off.end())
                        off.push_back(i);
                if (!Runs(AspirationFan) && std::find(off.begin(), off.end(), AspirationFan) == off.end())
                    off.push_back(AspirationFan);
            };
            for (int k = 0; k < 6000 && !(r.Phase == RoutePhase::Idle && r.Timer == 0); ++k) {
                Tick();
                noteOff();
            }
            ASSERT_EQ(r.Phase, RoutePhase::Idle) << qPrintable(r.Label);
            stopMs[c.route].push_back(stopping.msecsTo(clock.Now()));
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M%1:ОСТ.").arg(c.route));
            EXPECT_EQ(off, c.flow);
            plant->timerAsp.TimerAsp.setInterval(10);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    Tick();
                    return !Runs(AspirationFan);
                },
                60000));
            plant->timerAsp.TimerAsp.setInterval(TimerAspState::IntervalMs);
            noteOff();
            std::vector<int> flowThenFan = c.flow;
            flowThenFan.push_back(AspirationFan);
            EXPECT_EQ(off, flowThenFan);
            // The workplace lets the route go.
            PressWorkplace(c.route, 1);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        ASSERT_EQ(startMs[c.route].size(), std::size(factors));
        ASSERT_EQ(stopMs[c.route].size(), std::size(factors));
        for (size_t k = 1; k < std::size(factors); ++k) {
            EXPECT_LT(startMs[c.route][k], startMs[c.route][k - 1]) << factors[k];
            EXPECT_LT(stopMs[c.route][k], stopMs[c.route][k - 1]) << factors[k];
        }
    }
}

// An aspiration fan whose starter never reports running ("НЕИСПРАВНО --" of
// its menu) fails the start of route 1 at every speed: the failure line, the
// route held at its aspiration start with nothing of its transport started,
// and the immediate stop from the workplace frees it.
TEST_F(DemoRouteCycle, AFanThatNeverRunsFailsTheAspirationStartAtEverySpeed)
{
    ClickMenuItem(AspirationFan, "mnuEquip1", 14);
    ASSERT_FALSE(HasFatalFailure());
    RouteRecord& r = Route(1);
    const QString failure = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ.1  Вентилятор АС");
    for (const int factor : { 1, 2, 5, 10 }) {
        SCOPED_TRACE(factor);
        ChooseSpeed(factor);
        ASSERT_FALSE(HasFatalFailure());
        PrepareFromWorkplace(1, IntakePit, 18, QString(), QStringLiteral("1"));
        ASSERT_FALSE(HasFatalFailure());
        plant->mainWindow.FailureMsg.clear();
        const qsizetype logged = DailyLog().size();
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 6000 && !plant->mainWindow.FailureMsg.startsWith(failure); ++k)
            Tick();
        ASSERT_TRUE(plant->mainWindow.FailureMsg.startsWith(failure)) << qPrintable(plant->mainWindow.FailureMsg);
        EXPECT_EQ(r.Phase, RoutePhase::AspirationStart);
        EXPECT_EQ(r.Timer, 0);
        EXPECT_EQ(r.Label.trimmed(), QStringLiteral("М1:ПУСК ПРИОСТ."));
        EXPECT_TRUE(DailyLog().mid(logged).contains(failure)) << qPrintable(DailyLog().mid(logged));
        for (int k = 0; k < 50; ++k)
            Tick();
        for (const int machine : { Conveyor1, Elevator1, Conveyor2, Elevator2, AspirationFan })
            EXPECT_FALSE(Runs(machine)) << machine;

        PressWorkplace(1, 2);
        ASSERT_FALSE(HasFatalFailure());
        frmStartStop* confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr);
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        for (int k = 0; k < 6000 && !(r.Phase == RoutePhase::Idle && r.Timer == 0); ++k)
            Tick();
        ASSERT_EQ(r.Phase, RoutePhase::Idle) << qPrintable(r.Label);
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The fan's stop cause was never written: its field is all NULs. The failure
// of route 1's aspiration start reads up to that padding on the failure
// line, in the alarm list (double-click on the clock) and in the daily log,
// whose bytes hold no NUL.
TEST_F(DemoRouteCycle, AnAspirationStartFailureReadsTheFansStopCauseUpToItsPadding)
{
    RouteStatusLabels* labels = InstallStatusArea();
    ClickMenuItem(AspirationFan, "mnuEquip1", 14);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(T().EquipState[size_t(AspirationFan)].FailText, QString(8, QChar(0)));
    const QString failure = QStringLiteral("АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ.1  Вентилятор АС  ");
    PrepareFromWorkplace(1, IntakePit, 18, QString(), QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 6000 && !plant->mainWindow.FailureMsg.startsWith(failure.left(26)); ++k)
        Tick();
    EXPECT_TRUE(plant->mainWindow.FailureMsg.startsWith(failure + QLatin1Char('[')))
        << qPrintable(plant->mainWindow.FailureMsg);
    EXPECT_EQ(window->Status()->labFailureMsg()->text(), failure);

    QTest::mouseDClick(labels->lblTime(), Qt::LeftButton);
    auto* alarms = test::TopLevel<frmAlarmArch>();
    ASSERT_NE(alarms, nullptr);
    ASSERT_GE(alarms->lstAlarm()->count(), 1);
    const QString newest = alarms->lstAlarm()->item(0)->text();
    EXPECT_TRUE(newest.endsWith(QStringLiteral("   ") + failure)) << qPrintable(newest);
    EXPECT_FALSE(newest.contains(QChar(0))) << qPrintable(newest);
    alarms->close();
    test::Settle();

    QFile log(QDir(station->settings.LogPath).filePath(DailyLogName(clock.Now().date())));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    EXPECT_TRUE(bytes.contains(ToCp1251(failure + QStringLiteral(">>>>>>")))) << qPrintable(FromCp1251(bytes));
    EXPECT_FALSE(bytes.contains('\0'));
}

}  // namespace
}  // namespace granary
