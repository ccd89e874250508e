// The element menus on the demonstration station: a menu item triggered on
// screen reaches the plant through the command layer and the scan shows the
// result; and the one table behind the menus.
#include "ui/main/element_menus.h"
#include "ui/main/keyboard_commands.h"

#include "commands/timer_asp.h"
#include "mimic/mimic_selection.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "startup/proc_polling.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/plant_fixture.h"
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
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// Checks the pop-up menus that ElementMenus builds, first on a complete demonstration station and
// then on a plain plant fixture. Items are looked up by name, with an index for item arrays, and
// are either triggered like a click or chosen by name. Commands act on the picked element or on
// the route supplied by a hook, while requests for windows leave through another hook that the
// tests replace. On the station, scans must follow a gate command before its picture changes. The
// fixture tests walk every menu for missing commands and follow the check marks against the
// settings and route tables.
constexpr int DemoGate = 26;  // "Задвижка силоса 1"

using test::DemoDescription;

class DemoStationMenus : public ::testing::Test
{
protected:
    // The folder must be written before the station is built on it, and the start-up form must
    // load before tables and settings are used. Any failed step ends the set-up, and GoogleTest
    // then skips the test body.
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
        // Each call is one scan done at once, so tests count scans and do not depend on elapsed
        // time.
        for (int k = 0; k < count; ++k)
            station->runtime.engine.Timer1_Timer();
    }
    EquipStateRecord& State(int index) { return station->tables.EquipState[size_t(index)]; }

    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd programEnd;
    // Declared last and therefore destroyed first, before the folder and the services handed to
    // its constructor.
    std::unique_ptr<Station> station;
};

TEST_F(DemoStationMenus, AGateOpenedFromItsMenuReachesTheOpenPicture)
{
    PlantContext& plant = station->runtime.engine.Context();
    GateOpWindows gateWindows(plant);
    ElementMenus menus(plant, station->mimicSelection);
    menus.protocolGate = 0;
    std::vector<MenuRequest> shown;
    // Records each request before opening the window, and reports whether one was opened. It reads
    // protocolGate at the time of the call, and it holds references to locals, so the menus must
    // not be used beyond this test.
    menus.hooks.showWindow = [&](const MenuRequest& request) {
        shown.push_back(request);
        return gateWindows.Show(menus.protocolGate, request.Element) != nullptr;
    };

    // Lets the station run for 30 scans before the starting state is read and the first command
    // given.
    Scans(30);
    EXPECT_EQ(State(DemoGate).RunState, 0) << "closed at start";
    station->mimicSelection.CurEquipIndex = DemoGate;
    menus.Item(QStringLiteral("mnuGateOn"))->trigger();
    Scans(5);
    EXPECT_EQ(State(DemoGate).RunState, 1);
    EXPECT_EQ(State(DemoGate).ShownState, 2) << "the open picture";
    menus.Item(QStringLiteral("mnuGateOff"))->trigger();
    // Closing needs scans just as opening does; the picture is checked only after five of them.
    Scans(5);
    EXPECT_EQ(State(DemoGate).ShownState, 1);
    EXPECT_TRUE(shown.empty()) << "switching asks for no window";

    // The gate operation window of ProtocolGate 0 opens for the gate.
    menus.Item(QStringLiteral("mnuGateOp"))->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Window, MenuWindow::frmGateOpBelm);
    EXPECT_EQ(shown[0].Element, DemoGate);
    // The window is fetched from the collection that opened it, which shows that it is kept there
    // under the gate's index.
    GateOpWindow* window = gateWindows.Find(DemoGate);
    ASSERT_NE(dynamic_cast<frmGateOpBelm*>(window), nullptr);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(DemoStationMenus, MachineMenuItemsAndWindowsGoThroughTheirNames)
{
    PlantContext& plant = station->runtime.engine.Context();
    ElementMenus menus(plant, station->mimicSelection);
    std::vector<MenuRequest> shown;
    // Returning true reports the window as shown without creating one, so the request itself can
    // be examined.
    menus.hooks.showWindow = [&](const MenuRequest& request) {
        shown.push_back(request);
        return true;
    };
    station->mimicSelection.CurEquipIndex = 1;
    EXPECT_TRUE(menus.Choose(QStringLiteral("mnuEquip1"), 12));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Window, MenuWindow::frmArchStatus);
    // The element comes from the pick, 1, and not from the item index 12.
    EXPECT_EQ(shown[0].Element, 1);
    EXPECT_FALSE(menus.Choose(QStringLiteral("mnuUnknown")));
    EXPECT_FALSE(menus.Choose(QStringLiteral("mnuEquip1"))) << "an item array's item needs its index";
    EXPECT_TRUE(menus.HasCommand(QStringLiteral("mnuTrollPos")));

    // The delayed switch-off timer of the station is wired to its table.
    EXPECT_EQ(station->runtime.timerAsp.TimerAsp.interval(), 10000);
    EXPECT_TRUE(station->runtime.timerAsp.Add(1, 10000));
    // A direct call runs the connected handlers before it returns, so the count can be read on the
    // next line. One tick of 10000 uses up the entry's whole delay of 10000.
    QMetaObject::invokeMethod(&station->runtime.timerAsp.TimerAsp, "timeout", Qt::DirectConnection);
    EXPECT_EQ(station->runtime.timerAsp.Count(), 0);
}

// Qt's keys map onto the virtual keys once; the keys reach the picked element.
TEST_F(DemoStationMenus, KeysMapOntoTheVirtualKeysAndActOnThePick)
{
    EXPECT_EQ(VirtualKeyCode(Qt::Key_Return), 13);
    // Return and the keypad's Enter are separate keys in Qt but share the virtual key 13.
    EXPECT_EQ(VirtualKeyCode(Qt::Key_Enter), 13);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_F7), 118);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_H), 72);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_F5), 0);
    EXPECT_EQ(ShiftMask(Qt::ShiftModifier | Qt::AltModifier), 5);

    PlantContext& plant = station->runtime.engine.Context();
    KeyboardCommands keys(plant, station->mimicSelection);
    std::vector<KeyResult> performed;
    // Collects the results that need carrying out by the window, so nothing opens during this
    // test.
    keys.Perform = [&](const KeyResult& result) { performed.push_back(result); };
    EXPECT_EQ(keys.KeyDown(Qt::Key_F4, Qt::NoModifier).Action, KeyAction::None) << "nothing picked";
    station->mimicSelection.CurEquipIndex = DemoGate;
    keys.KeyDown(Qt::Key_F4, Qt::NoModifier);
    keys.KeyDown(Qt::Key_F7, Qt::NoModifier);
    EXPECT_EQ(State(DemoGate).InRepair, 1);
    // Repair was switched on in the gate's record, yet only one result arrived here: one of the
    // two keys did its work without Perform.
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0].Window.Window, MenuWindow::frmArchStatus);
    EXPECT_EQ(performed[0].Window.Element, DemoGate);
}

// Every item of every pop-up runs a command, save the few the menus show
// without one; the rest would do nothing when chosen.
TEST(ElementMenus, EveryItemRunsACommandSaveTheOnesThatCarryNone)
{
    test::TestApp();
    test::PlantFixture fixture;
    // A local object here, declared before the menus so that it outlives them.
    PlantContext plant = fixture.Context();
    MimicSelection selection;
    ElementMenus menus(plant, selection);
    // Array items are listed by their base name without an index, because the walk strips the
    // index before it looks here.
    const QStringList withoutCommand { QStringLiteral("mnuFlap3Status"), QStringLiteral("mnuCoolerReg"),
        QStringLiteral("mnuRevStatus"), QStringLiteral("mnuTubeDebugON"), QStringLiteral("mnuTubeAddr1"),
        QStringLiteral("mnuSylCulture"), QStringLiteral("mnuScaleSet"), QStringLiteral("mnuRestore"),
        QStringLiteral("mnuLastOp1"), QStringLiteral("mnuLastOp2") };
    // Splits a trailing number from the name: mnuEquip1_12 gives mnuEquip1 and 12. In a name with
    // several underscores only the last number is split off.
    const QRegularExpression arrayItem(QStringLiteral("^(\\w+)_(\\d+)$"));
    int items = 0;
    for (const QString& menuName : menus.MenuNames()) {
        for (QAction* action : menus.Menu(menuName)->actions()) {
            if (action->isSeparator())
                continue;
            QString name = action->objectName();
            int index = -1;
            const QRegularExpressionMatch m = arrayItem.match(name);
            // The shape of a name is not proof enough: it counts as an array item only when
            // looking up base name and index leads back to this same action. Otherwise the full
            // name is kept with index -1.
            if (m.hasMatch() && menus.Item(m.captured(1), m.captured(2).toInt()) == action) {
                name = m.captured(1);
                index = m.captured(2).toInt();
            }
            // Looking the item up must return this very action, so two items sharing a name and
            // index would fail here. It also ensures that the next check asks about the right
            // item.
            ASSERT_EQ(menus.Item(name, index), action) << qPrintable(action->objectName());
            // Works in both directions: an item outside the list must have a command, and an item
            // on the list must not have one.
            EXPECT_EQ(menus.HasCommand(name, index), !withoutCommand.contains(name))
                << qPrintable(action->objectName());
            ++items;
        }
    }
    // With no menus or empty ones the loops would pass without checking anything.
    EXPECT_GT(items, 100) << "the walk reached the items";
    // Choosing a listed item reports false, in agreement with HasCommand.
    EXPECT_FALSE(menus.Choose(QStringLiteral("mnuScaleSet")));
}

// The speed items and the route menu's options carry check marks: the chosen
// one takes it from its partners.
TEST(ElementMenus, TheChosenOptionTakesTheCheckMark)
{
    test::TestApp();
    test::PlantFixture fixture;
    // Two routes, so that a change to one can be seen to leave the other alone.
    fixture.AddRoutes(2);
    PlantContext plant = fixture.Context();
    MimicSelection selection;
    ElementMenus menus(plant, selection);
    // Looks the item up on each call and uses the result unchecked, so the name must be that of an
    // existing item without an index.
    auto checked = [&menus](const char* name) { return menus.Item(QString::fromLatin1(name))->isChecked(); };

    // The station starts in real time, and the first speed item shows it.
    EXPECT_TRUE(checked("mnuDebugTime1"));
    menus.Item(QStringLiteral("mnuDebugTime5"))->trigger();
    // The item changes the setting itself as well as the marks: the factor is now 5.
    EXPECT_EQ(fixture.settings.SpeedFactor, 5);
    EXPECT_TRUE(checked("mnuDebugTime5"));
    EXPECT_FALSE(checked("mnuDebugTime1"));
    EXPECT_FALSE(checked("mnuDebugTime2"));

    // The route options act on the route the menu opened on, once the route
    // toolbar says which one.
    menus.Item(QStringLiteral("mnuRouteDeBlock"))->trigger();
    EXPECT_EQ(fixture.tables.Routes[0].Blocked, 0) << "no route to act on";
    int route = 1;
    int cancelled = 0;
    // From here on the commands act on route index 1, the second of the two.
    menus.hooks.menuRoute = [&route] { return route; };
    menus.hooks.cancelUnstartedRoute = [&cancelled] { ++cancelled; };
    menus.Item(QStringLiteral("mnuRouteDeBlock"))->trigger();
    menus.Item(QStringLiteral("mnuRouteNoStopAcc"))->trigger();
    // Mind the direction: mnuRouteDeBlock sets Blocked to 1, and mnuRouteBlock further down sets
    // it back to 0.
    EXPECT_EQ(fixture.tables.Routes[1].Blocked, 1);
    EXPECT_EQ(fixture.tables.Routes[1].ContinueOnFailure, 1);
    EXPECT_EQ(fixture.tables.Routes[0].Blocked, 0) << "the other route keeps its option";
    EXPECT_TRUE(checked("mnuRouteDeBlock"));
    EXPECT_FALSE(checked("mnuRouteBlock"));
    // Marked together with mnuRouteDeBlock, so the two belong to separate groups; only partners
    // within a group take the mark from each other.
    EXPECT_TRUE(checked("mnuRouteNoStopAcc"));
    menus.Item(QStringLiteral("mnuRouteBlock"))->trigger();
    EXPECT_EQ(fixture.tables.Routes[1].Blocked, 0);
    EXPECT_TRUE(checked("mnuRouteBlock"));
    EXPECT_FALSE(checked("mnuRouteDeBlock"));
    menus.Item(QStringLiteral("mnuResRoute"))->trigger();
    // Cancelling goes out through the hook, exactly once for one trigger.
    EXPECT_EQ(cancelled, 1);
}

}  // namespace
}  // namespace granary
