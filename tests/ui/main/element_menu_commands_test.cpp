// The element menus' commands on the demonstration station: a menu item
// triggered on screen reaches the plant through the command layer and the
// scan shows the result.
#include "ui/main/element_menu_commands.h"
#include "ui/main/keyboard_commands.h"

#include "commands/timer_asp.h"
#include "model/tables.h"
#include "startup/proc_polling.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/operator/gate_op_windows_ui.h"
#include "support/test_app.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// Starts a complete demonstration station from a temporary folder and checks that menu items and
// keys change its tables. Tests choose the element through mimicSelection.CurEquipIndex and then
// trigger an action, run a command by name or press a key. Gate commands need engine scans
// afterwards before the equipment record shows the new state. Requests for windows are either
// caught by callbacks or opened by the gate window collection.
constexpr int DemoGate = 26;  // "Задвижка силоса 1"

using test::DemoDescription;

class DemoStationMenus : public ::testing::Test
{
protected:
    // Each step feeds the next: the description becomes a project, the project is written as a
    // folder, and the station is built on that folder and loaded by the start-up form. The form is
    // local, so only its effect on the station outlives this method.
    void SetUp() override
    {
        test::TestApp();
        StationProject project;
        QString error;
        ASSERT_TRUE(ReadProjectDescription(DemoDescription(), project, &error)) << qPrintable(error);
        ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);
        station = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
        frmProcPolling startup(*station);
        ASSERT_TRUE(startup.Form_Load());
        ASSERT_FALSE(station->settings.WorkMode);
    }
    void Scans(int count)
    {
        // Calls the timer's handler directly, so an exact number of scans runs without waiting for
        // real time.
        for (int k = 0; k < count; ++k)
            station->runtime.engine.Timer1_Timer();
    }
    // Returns a reference into the table, so each call after a scan reads the current record. The
    // index is not checked here.
    EquipStateRecord& State(int index) { return station->tables.EquipState[size_t(index)]; }

    // Members are destroyed in reverse order: the station, declared last, goes while the folder,
    // dialogs, clock and program end it was given still exist.
    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd programEnd;
    std::unique_ptr<Station> station;
};

TEST_F(DemoStationMenus, AGateOpenedFromItsMenuReachesTheOpenPicture)
{
    PlantContext& plant = station->runtime.engine.Context();
    GateOpWindows gateWindows(plant);
    ElementMenuCommands commands(plant, station->mimicSelection, 0, &gateWindows);
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("ОТКРЫТЬ"));
    // Binding goes by object name; the caption plays no part in these checks.
    open->setObjectName(QStringLiteral("mnuGateOn"));
    QAction* close = menu.addAction(QStringLiteral("ЗАКРЫТЬ"));
    close->setObjectName(QStringLiteral("mnuGateOff"));
    QAction* windowItem = menu.addAction(QStringLiteral("ЗАКР/ОТКР ЗАДВИЖКИ"));
    windowItem->setObjectName(QStringLiteral("mnuGateOp"));
    menu.addAction(QStringLiteral("no command"))->setObjectName(QStringLiteral("mnuNothing"));
    // Four actions are in the menu, but mnuNothing has no command and is not counted.
    EXPECT_EQ(commands.Bind(&menu), 3);

    Scans(30);
    EXPECT_EQ(State(DemoGate).RunState, 0) << "closed at start";
    // The pick is set after the commands were bound, so it has to be looked up when the item is
    // triggered.
    station->mimicSelection.CurEquipIndex = DemoGate;
    open->trigger();
    Scans(5);
    EXPECT_EQ(State(DemoGate).RunState, 1);
    // The two fields use different codes: an open gate has RunState 1 and ShownState 2, and after
    // closing ShownState is 1.
    EXPECT_EQ(State(DemoGate).ShownState, 2) << "the open picture";
    close->trigger();
    Scans(5);
    EXPECT_EQ(State(DemoGate).ShownState, 1);

    // The gate operation window of ProtocolGate 0 opens for the gate.
    windowItem->trigger();
    GateOpWindow* window = gateWindows.Find(DemoGate);
    // The cast gives null both for a missing window and for one of another kind, so one check
    // covers both.
    ASSERT_NE(dynamic_cast<frmGateOpBelm*>(window), nullptr);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(DemoStationMenus, MachineMenuItemsAndWindowsGoThroughTheirNames)
{
    PlantContext& plant = station->runtime.engine.Context();
    ElementMenuCommands commands(plant, station->mimicSelection, 2);
    std::vector<MenuRequest> shown;
    commands.ShowWindow = [&](const MenuRequest& request) {
        shown.push_back(request);
        return true;
    };
    station->mimicSelection.CurEquipIndex = 1;
    // The 12 selects the item within mnuEquip1; the request still names the picked element, 1.
    EXPECT_TRUE(commands.Run(QStringLiteral("mnuEquip1"), 12));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Window, MenuWindow::frmArchStatus);
    EXPECT_EQ(shown[0].Element, 1);
    EXPECT_FALSE(commands.Run(QStringLiteral("mnuUnknown")));
    EXPECT_TRUE(commands.ItemNames().contains(QStringLiteral("mnuTrollPos")));

    // The delayed switch-off timer of the station is wired to its table.
    EXPECT_EQ(station->runtime.timerAsp.TimerAsp.interval(), 10000);
    EXPECT_TRUE(station->runtime.timerAsp.Add(1, 10000));
    // Emits the timeout on this thread at once. The entry's 10000 equals one timer interval, so a
    // single tick is enough to empty the table.
    QMetaObject::invokeMethod(&station->runtime.timerAsp.TimerAsp, "timeout", Qt::DirectConnection);
    EXPECT_EQ(station->runtime.timerAsp.Count(), 0);
}

// Qt's keys map onto the virtual keys once; the keys reach the picked element.
TEST_F(DemoStationMenus, KeysMapOntoTheVirtualKeysAndActOnThePick)
{
    EXPECT_EQ(VirtualKeyCode(Qt::Key_Return), 13);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_Enter), 13);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_F7), 118);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_H), 72);
    // Zero stands for a key without a mapping here, unlike F7, which gives 118.
    EXPECT_EQ(VirtualKeyCode(Qt::Key_F5), 0);
    // The modifiers add up as bits: Shift 1 and Alt 4 make 5.
    EXPECT_EQ(ShiftMask(Qt::ShiftModifier | Qt::AltModifier), 5);

    PlantContext& plant = station->runtime.engine.Context();
    KeyboardCommands keys(plant, station->mimicSelection);
    std::vector<KeyResult> performed;
    keys.Perform = [&](const KeyResult& result) { performed.push_back(result); };
    EXPECT_EQ(keys.KeyDown(Qt::Key_F4, Qt::NoModifier).Action, KeyAction::None) << "nothing picked";
    station->mimicSelection.CurEquipIndex = DemoGate;
    keys.KeyDown(Qt::Key_F4, Qt::NoModifier);
    keys.KeyDown(Qt::Key_F7, Qt::NoModifier);
    EXPECT_EQ(State(DemoGate).InRepair, 1);
    // Of the three key presses so far, counting the one with nothing picked, just one reached
    // Perform.
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0].Window.Window, MenuWindow::frmArchStatus);
    EXPECT_EQ(performed[0].Window.Element, DemoGate);
}

}  // namespace
}  // namespace granary
