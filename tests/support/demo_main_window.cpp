/*
 * Drives the demonstration station through its main window: the project text is parsed, written to
 * a temporary folder and loaded by the login, and the helpers then click, type and open menus as
 * an operator would. Clicks go in as Qt events, and where a window or an editor must open or close
 * the helper waits for it. Tick advances the settable clock and runs the main timer's handler
 * directly. The helpers share the station, the window, the route toolbar and the plant state, so a
 * successful OpenDemoMainWindow comes first.
 */
#include "support/demo_main_window.h"

#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "mimic/display_record.h"
#include "routes/sequencing/route_step.h"
#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "support/demo_description.h"
#include "support/event_wait.h"
#include "support/test_app.h"
#include "util/cp1251.h"
#include "util/twips.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_spinners.h"
#include "ui/main/route_status_labels.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/main/status_commands.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/send_question_ui.h"
#include "ui/operator/start_stop_ui.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <QTest>

namespace granary::test {

bool RightPressOpensAPopup(QWidget* widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at);
    QWidget* top = widget->window();
    // childAt gives null where no child lies under the point; the window itself then takes the
    // event.
    QWidget* under = top->childAt(top->mapFromGlobal(global));
    if (!under)
        under = top;
    // The event carries the point twice: in the receiver's own pixels and on the screen. sendEvent
    // returns after delivery, so the pop-up can be looked for at once.
    QContextMenuEvent event(QContextMenuEvent::Mouse, under->mapFromGlobal(global), global);
    QApplication::sendEvent(under, &event);
    QWidget* popup = QApplication::activePopupWidget();
    if (popup)
        popup->close();
    return popup != nullptr;
}

void DemoMainWindowTest::OpenDemoMainWindow(
    const QString& description, const std::function<void(StationProject&)>& adjust)
{
    TestApp();
    const QString text = description.isEmpty() ? DemoDescription() : description;
    ASSERT_FALSE(text.isEmpty()) << "demo/elevator.txt not found";
    StationProject project;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(text, project, &error)) << qPrintable(error);
    // The change has to come before the files are written, since the station is loaded from the
    // folder and not from this project object.
    if (adjust)
        adjust(project);
    ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);
    Restart();
}

void DemoMainWindowTest::Restart()
{
    // The window was built over the station, so it is released first; the other order would leave
    // it for a moment with a station that is gone.
    window.reset();
    station.reset();
    DialogService& shown = programBoxes ? static_cast<DialogService&>(programDialogs) : dialogs;
    station = std::make_unique<Station>(folder.Path(), shown, clock, programEnd);
    StartupWindows windows = MainWindowSteps(*station, programEnd, window);
    frmInputPassw login(*station, std::move(windows));
    // MainWindowSteps was given the window pointer to fill; the next check makes sure that the
    // login's steps did so before it is used.
    ASSERT_TRUE(login.Form_Load());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void DemoRouteWindowTest::SetUp()
{
    clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)));
    OpenDemoMainWindow(Description());
    // A failed ASSERT in OpenDemoMainWindow leaves only that function. Without this check SetUp
    // would go on to a station or window that may be null.
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(station->settings.WorkMode);
    plant = &station->runtime.engine.Context();
    bar = window->RouteToolbar1();
    ASSERT_NE(bar, nullptr);
}

void DemoRouteWindowTest::Tick()
{
    // The clock moves before the handler runs, so the scan finds a full interval gone by since the
    // last tick.
    clock.Advance(station->runtime.engine.Timer1Interval());
    station->runtime.engine.Timer1_Timer();
}

bool DemoRouteWindowTest::TickUntilWorking(int n, int fan, int ticks)
{
    // Routes are numbered from 1 and stored from 0: route 1 is Routes[0]. The reference follows
    // the live record, so the loop sees what each tick changes.
    const RouteRecord& r = station->tables.Routes[size_t(n - 1)];
    bool fanBeforeTransport = false;
    for (int k = 0; k < ticks && r.Status != 4; ++k) {
        const qint16 phase = r.Phase;
        Tick();
        if (phase != RoutePhase::TransportStart && r.Phase == RoutePhase::TransportStart) {
            // Looked at on the very tick that enters the transport start; RunState 1 and 3 both
            // count as running. Should the phase be entered again, the later entry decides.
            const qint16 run = station->tables.EquipState[size_t(fan)].RunState;
            fanBeforeTransport = run == 1 || run == 3;
        }
    }
    // Tells of the fan alone: a caller that needs the route working must check its Status, as the
    // ticks may have run out first.
    return fanBeforeTransport;
}

void DemoRouteWindowTest::Press(const char* key)
{
    // Refreshed first, so that the checks for shown and enabled do not go by an earlier state of
    // the toolbar.
    bar->Refresh();
    QToolButton* b = bar->Button(QString::fromLatin1(key));
    ASSERT_NE(b, nullptr) << key;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << key;
    QTest::mouseClick(b, Qt::LeftButton);
}

void DemoRouteWindowTest::RebuildAnsweredYes()
{
    Press("tbr1Rebuild");
    frmSend* question = bar->SendWindow();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    QTest::mouseClick(question->cmdYES(), Qt::LeftButton);
    // The question counts as closed whether its window is gone or only hidden, so both are
    // accepted.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !bar->SendWindow() || !bar->SendWindow()->isVisible(); }, test::EventWaitMs));
}

qint32 DemoRouteWindowTest::LineColour(int number) const
{
    qint32 colour = -1;
    bool seen = false;
    for (const MimicLineSegment& s : plant->mimic.Layout->Segments) {
        if (s.Line != number - 1)
            continue;
        if (seen && s.Color != colour)
            return -1;
        colour = s.Color;
        seen = true;
    }
    return colour;
}

QDateTime DemoRouteWindowTest::ConfirmStart()
{
    return ConfirmButton("tbr1Start");
}

void DemoRouteWindowTest::JoinAnsweredYesIfAsked(int n)
{
    // No question on the screen is a normal case and not a failure: the helper then does nothing.
    frmSend* question = bar->SendWindow();
    if (!question || !question->isVisible())
        return;
    // The exclamation mark right after the number keeps a question about route 12 from passing for
    // one about route 1.
    ASSERT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № %1!").arg(n)))
        << qPrintable(question->Label1()->text());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(question));
    QTest::mouseClick(question->cmdYES(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !bar->SendWindow() || !bar->SendWindow()->isVisible(); }, EventWaitMs));
}

QDateTime DemoRouteWindowTest::ConfirmButton(const char* key)
{
    Press(key);
    frmStartStop* confirm = bar->StartStopWindow();
    // ASSERT needs a function that returns void, so the null case is recorded here and left by
    // hand with an invalid time.
    EXPECT_NE(confirm, nullptr);
    if (!confirm)
        return {};
    EXPECT_TRUE(QTest::qWaitForWindowExposed(confirm));
    const QDateTime at = clock.Now();
    QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, EventWaitMs));
    return at;
}

int DemoMainWindowTest::FindItem(const QString& name) const
{
    // Items are counted from 1 in the table itself, unlike the routes, which leaves 0 free to mean
    // "none". Of two items with the same name the first is found.
    for (int i = 1; i <= station->tables.EquipCount; ++i)
        if (station->tables.Equip[size_t(i)].Name.trimmed() == name)
            return i;
    return 0;
}

QPoint DemoMainWindowTest::ItemCentre(int index) const
{
    const MimicElementRecord* e = station->runtime.elements.Element(index);
    const QRect pixels = e->Pixels();
    // A fan's middle is its text box, which takes a click for itself: the fan
    // is pressed on its ring, above the text box.
    if (e->Kind == MimicElementKind::Vent) {
        // Half way between the element's top and its first visible text box: a box that starts 20
        // pixels down puts the press 10 pixels down. A fan with no such box is pressed at its
        // centre.
        for (const MimicPart& part : e->Parts)
            if (part.Kind == MimicPartKind::TextBox && part.Visible)
                return QPoint(pixels.center().x(), pixels.top() + int(part.Twips.top() / TwipsPerPixel) / 2);
    }
    return pixels.center();
}

QPoint DemoMainWindowTest::SiloBox(int index) const
{
    const MimicElementRecord* e = station->runtime.elements.Element(index);
    // A part's rectangle is in twips from the element's corner, so its centre is scaled to pixels
    // and added to that corner. With no text box the result is the point (0, 0).
    for (const MimicPart& part : e->Parts)
        if (part.Kind == MimicPartKind::TextBox)
            return e->Pixels().topLeft() + (part.Twips.center() / TwipsPerPixel).toPoint();
    return {};
}

void DemoMainWindowTest::ChooseMenuItem(int index, const char* item, int member)
{
    // The left click picks the element, and the check after it proves that the click hit the
    // intended one before its menu is opened.
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(index));
    ASSERT_EQ(station->mimicSelection.CurEquipIndex, index);
    QTest::mousePress(window->picClient(), Qt::RightButton, {}, ItemCentre(index));
    QMenu* menu = window->Picking()->LastPopup();
    ASSERT_NE(menu, nullptr);
    // The menu was opened only to bring its items up to date for this element; the action is then
    // triggered directly, with no click on the pop-up.
    menu->hide();
    QAction* action = window->Menus()->Item(QString::fromLatin1(item), member);
    ASSERT_NE(action, nullptr) << item << " " << member;
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << item;
    action->trigger();
}

RouteStatusLabels* DemoMainWindowTest::InstallStatusArea()
{
    StatusAreaConfig config;
    config.ProjectName = station->settings.ProjectName;
    config.WorkMode = station->settings.WorkMode;
    config.ControllerCount = station->settings.ControllerCount;
    config.ControllerList = station->settings.ControllerList;
    StatusArea* area = window->AddStatusArea(config);
    ConnectStatusCommands(*area, *window, *station);
    auto* labels = new RouteStatusLabels(
        station->runtime.engine.Context(), *window->Picking(), *area, *window->picClient(), area);
    // The route labels are placed from the net status label's rectangle, so the area must exist
    // before this call.
    labels->ArrangeRouteStatusLabels(StatusArea::TwipsRect(area->lblNetStatus()));
    return labels;
}

void DemoRouteWindowTest::Pick(int index)
{
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(index));
}

void DemoRouteWindowTest::TypeSiloNumber(int index, const QString& number)
{
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, SiloBox(index));
    QLineEdit* box = nullptr;
    // The editor need not be there as soon as the click returns, so the condition is polled; it
    // also stores the pointer, which is therefore not null after the check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = window->Spinners()->SiloEditor()) != nullptr; }, EventWaitMs))
        << "no number box on item " << index;
    QTest::keyClicks(box, number);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Spinners()->SiloEditor() == nullptr; }, EventWaitMs));
}

void DemoRouteWindowTest::OpenRoute(int n)
{
    // Sets the plant's fields directly in place of a click. The toolbar flag matters to Press,
    // which demands a visible button.
    plant->routeCycle.RemoteRouteFlag = -1;
    plant->routeCycle.CurRouteNum = qint16(n);
    plant->routeCycle.Window.Toolbar1Visible = true;
}

void DemoRouteWindowTest::PressWorkplace(int n, int role)
{
    // Each workplace takes three numbers: route 1 has start 1 and stop 2, route 2 has 4 and 5.
    QToolButton* b = window->WorkplaceToolbar()->Button(3 * n - 3 + role);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << n;
    QTest::mouseClick(b, Qt::LeftButton);
}

void DemoRouteWindowTest::PrepareRoute(int n, int start, int end, const QString& begSilo, const QString& endSilo)
{
    OpenRoute(n);
    Press("tbr1Select");
    Pick(start);
    Pick(end);
    RouteRecord& r = station->tables.Routes[size_t(n - 1)];
    ASSERT_EQ(r.Selected, 1) << qPrintable(plant->mainWindow.FailureMsg);
    // The numbers go straight into the route record, padded with blanks to 32 characters, and
    // before the prepare button is pressed, so that preparation finds them.
    r.NumBegTerminal = begSilo.leftJustified(32);
    r.NumEndTerminal = endSilo.leftJustified(32);
    Press("tbr1Prepare");
    // The bound of 600 ticks turns a route that never becomes ready into a failure with its
    // messages, not an endless loop.
    for (int k = 0; k < 600 && r.Status != 2; ++k)
        Tick();
    ASSERT_EQ(r.Status, 2) << qPrintable(r.Label) << qPrintable(plant->mainWindow.FailureMsg);
}

QStringList DemoRouteWindowTest::ArchiveLines() const
{
    QFile file(QDir(station->settings.ArchivePath).filePath(RouteArchiveName(clock.Now().date())));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList lines;
    // Starts one record in, past the header, and drops an incomplete last record: a file of three
    // and a half records gives two lines.
    for (qsizetype at = ArchiveRecordSize; at + ArchiveRecordSize <= bytes.size(); at += ArchiveRecordSize)
        lines.append(FromCp1251(bytes.mid(at, ArchiveRecordSize)).trimmed());
    return lines;
}

QString DemoMainWindowTest::DailyLog() const
{
    QFile file(QDir(station->settings.LogPath).filePath(DailyLogName(clock.Now().date())));
    // A log that cannot be opened reads as empty text, so a test for a missing entry passes then
    // too.
    return file.open(QIODevice::ReadOnly) ? FromCp1251(file.readAll()) : QString();
}

}  // namespace granary::test
