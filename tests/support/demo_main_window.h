#pragma once
// The demonstration station (demo/elevator.txt, or a description the test
// gives) written to a temporary folder and started as the program starts it:
// the login loads the main window, the start-up runs, the window shows.
#include "controls/widget_dialog_service.h"
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/main/general_window.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace granary {
struct PlantContext;
class RouteStatusLabels;
struct StationProject;
class RouteToolbarUi;
}  // namespace granary

namespace granary::test {

// A right press at `at` on `widget` as the window system delivers it: the
// context-menu event goes to the widget under the pointer and on up to its
// parents while they ignore it. True when a pop-up opened; it is closed again.
bool RightPressOpensAPopup(QWidget* widget, QPoint at);

class DemoMainWindowTest : public ::testing::Test
{
protected:
    // Writes the station of `description` (the demonstration project when
    // empty), logs in and waits until the main window is shown. Fails the
    // test when the description does not load or the window does not show.
    // `adjust`, when given, changes the project before its files are written:
    // for a field that no description statement sets.
    void OpenDemoMainWindow(
        const QString& description = {}, const std::function<void(StationProject&)>& adjust = {});
    // Closes the station and starts it again from the same folder, as the
    // program starts it.
    void Restart();
    // Today's daily log.
    QString DailyLog() const;
    // The item of that trimmed name; 0 when none has it.
    int FindItem(const QString& name) const;
    // The centre of element `index` on the mimic, in the mimic's pixels.
    QPoint ItemCentre(int index) const;
    // The middle of the number box of silo element `index`, in mimic pixels.
    QPoint SiloBox(int index) const;
    // Picks the element and runs its pop-up menu's item `item` (of an item
    // array: its member `member`), which must be shown and enabled, as the
    // operator does.
    void ChooseMenuItem(int index, const char* item, int member = -1);
    // The status area (failure line, clock, route row) on the window, laid
    // out and connected as the program does once the window shows; the area
    // is the window's Status().
    RouteStatusLabels* InstallStatusArea();

    TempStation folder;
    ScriptedDialogService dialogs;
    // Set before OpenDemoMainWindow, the station shows the program's own
    // message boxes in place of the scripted dialogs: for a test of the
    // boxes themselves, which answers each box it opens.
    bool programBoxes = false;
    WidgetDialogService programDialogs;
    SettableClock clock;
    RecordingProgramEnd programEnd;
    std::unique_ptr<Station> station;
    std::unique_ptr<frmGeneral1> window;
};

// The demonstration main window at 09:00 in demonstration mode, with the
// route toolbar at hand: what an operator does to run a route.
class DemoRouteWindowTest : public DemoMainWindowTest
{
protected:
    void SetUp() override;
    // The station's description; the demonstration project when empty.
    virtual QString Description() const { return {}; }

    // One tick of the main timer, the clock advanced by its interval.
    void Tick();
    // Ticks route n's start on until the route works or `ticks` ran out;
    // true when the machine `fan` ran as the transport start began.
    bool TickUntilWorking(int n, int fan, int ticks);
    // A click on a route toolbar button, which must be shown and enabled.
    void Press(const char* key);
    // ПУСК on the route toolbar answered "ДА" (the destination's crop
    // stands), the question window awaited closed; the station clock's time
    // at the ДА.
    QDateTime ConfirmStart();
    // The same for any route toolbar button that asks in the start and stop
    // window ("ПУСК", "СТОП").
    QDateTime ConfirmButton(const char* key);
    // A click on the centre of element `index` of the mimic.
    void Pick(int index);
    // A click on the number box of silo element `index`, `number` typed and
    // entered there: the silo number of the route on the toolbar.
    void TypeSiloNumber(int index, const QString& number);
    // What the workplace button of route n does before the route toolbar acts.
    void OpenRoute(int n);
    // A click on the start (role 1) or stop (role 2) button of workplace n,
    // which must be shown and enabled.
    void PressWorkplace(int n, int role);
    // ВЫБОР, the two points, the silo numbers typed, ПОДГ., the ticks until
    // route n is ready.
    void PrepareRoute(int n, int start, int end, const QString& begSilo, const QString& endSilo);
    // Today's route archive, one trimmed text per record after the header.
    QStringList ArchiveLines() const;
    // ПЕРЕСТР. on the route on the toolbar, answered "ДА", the question
    // window awaited closed.
    void RebuildAnsweredYes();
    // "ДА" to the join question about route n, when the route toolbar has it
    // open: a silo number typed after the join was agreed to asks again once
    // the toolbar is next used, and the route's preparation waits for that
    // answer.
    void JoinAnsweredYesIfAsked(int n);
    // The colour of every segment of mimic line `number` (from 1), as the
    // mimic paints it; -1 when the segments differ or the line has none.
    qint32 LineColour(int number) const;

    PlantContext* plant = nullptr;
    RouteToolbarUi* bar = nullptr;
};

}  // namespace granary::test
