// Picking elements on the mimic, the pop-up menu each family opens and how it
// is prepared, route points, route labels and the cancelling of a selection.
#include "ui/main/mimic_picking.h"

#include "link/controller_frame.h"
#include "mimic/mimic_selection.h"
#include "model/equip_kinds.h"
#include "model/site_profile.h"
#include "routes/sequencing/route_cycle.h"
#include "alarms/failure_messages.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "ui/main/element_menus.h"
#include "ui/main/status_area.h"
#include "ui/main/status_commands.h"
#include "support/test_app.h"
#include "startup/project_writer.h"
#include "ui/main/general_window.h"
#include "ui/main/route_status_labels.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace granary {
namespace {

// The test slot most cases use. It lies well inside the default 31 slots and leaves 6 and 7 free
// for a neighbour and for a slot that stays empty.
constexpr int Item = 5;

// Drives the picking without a window: tests call its mouse handlers directly and read the outcome
// from the shared selection, the menus and the recording hooks. Member order matters, because ctx
// is built from plant, menus from ctx and selection, and picking from all of them; destruction
// runs the other way, so the picking goes before the things it refers to.
struct Picking
{
    // The slot count is the highest usable index, so with the default of 31 the index 32 is
    // already outside the table. A test that needs larger item numbers asks for more slots.
    explicit Picking(int slots = 31)
        : plant(slots)
    {
        // The menus are widgets, and Qt requires an application object before the first widget is
        // constructed, so this has to stay ahead of ElementMenus.
        test::TestApp();
        ctx = std::make_unique<PlantContext>(plant.Context());
        menus = std::make_unique<ElementMenus>(*ctx, selection);
        // The flag is handed over as a shared variable: a click on the sensor label changes this
        // fixture's own sensorsSuppressed, which is how the label tests observe it.
        picking = std::make_unique<MimicPicking>(*ctx, selection, *menus, sensorsSuppressed);
        // Menus are prepared and recorded, never shown.
        picking->hooks.popup = [this](QMenu* menu, QPoint) { shown.push_back(menu->objectName()); };
    }

    // Name and profile have to change together, since the profile is derived from the name;
    // setting the name alone would leave the profile of the previous project in force. It may be
    // called after construction, because the context keeps seeing the plant's settings.
    void SetProject(const QString& name)
    {
        plant.settings.ProjectName = name;
        plant.settings.Site = MatchSiteProfile(name);
    }

    // Replays the two events of a left click in their order. The click event carries no button or
    // shift state, so the press before it has to supply them.
    void LeftClick(int index, int shift = 0)
    {
        picking->ElementMouseDown(index, MouseButton::Left, shift, 0);
        picking->ElementClick(index);
    }
    // The name of the menu a right press pops up, "" for none.
    QString RightPress(int index)
    {
        // The full press and click pair is sent here too, which lets the tests show that a right
        // click does not change the picked element. The result describes this press alone: after a
        // press that opens nothing it is empty even if an earlier one opened a menu, whereas the
        // list of shown names keeps growing.
        picking->ElementMouseDown(index, MouseButton::Right, 0, 0);
        picking->ElementClick(index);
        return picking->LastPopup() ? picking->LastPopup()->objectName() : QString();
    }
    // An item counts as offered when it is both visible and enabled, and an item that does not
    // exist counts as not offered. Index -1 stands for an item that is not part of a numbered
    // group such as mnuEquip1.
    bool Visible(const QString& name, int index = -1) const
    {
        const QAction* a = menus->Item(name, index);
        return a && a->isVisible() && a->isEnabled();
    }

    test::PlantFixture plant;
    std::unique_ptr<PlantContext> ctx;
    MimicSelection selection;
    bool sensorsSuppressed = false;
    std::unique_ptr<ElementMenus> menus;
    std::unique_ptr<MimicPicking> picking;
    // Menu names in the order they were popped up, collected over the whole life of the fixture.
    // Its size therefore also reveals a menu that was opened twice or for the wrong press.
    std::vector<QString> shown;
};

TEST(ElementMenus, EveryParentHoldsItsItemsWithTheirCaptionsAndStartingMarks)
{
    Picking p;
    EXPECT_EQ(p.menus->MenuNames().size(), 31);
    // Captions are compared character for character, so the double space before the 3 is part of
    // what is expected.
    EXPECT_EQ(p.menus->MenuCaption(QStringLiteral("mnuFlap3")), QStringLiteral("ПЕРЕКИДНОЙ КЛАПАН НА  3 ПОЗИЦИИ"));
    EXPECT_EQ(p.menus->Menu(QStringLiteral("mnuEquip"))->actions().size(), 23);
    EXPECT_EQ(p.menus->Item(QStringLiteral("mnuEquip1"), 22)->text(),
        QStringLiteral("СНЯТЬ С РЕМОНТА И СРАЗУ ЖЕ ВКЛЮЧИТЬ"));
    // The mass reset begins with a Latin C, as the window has it.
    EXPECT_EQ(p.menus->Item(QStringLiteral("mnuBunk1"), 5)->text().at(0), QLatin1Char('C'));
    EXPECT_EQ(p.menus->Item(QStringLiteral("mnuFlap3NoRepare"))->text(), QStringLiteral("СНЯТЬ С  РЕМОНТА"));
    EXPECT_EQ(p.menus->Item(QStringLiteral("mnuEquip1"), 5)->shortcut(), QKeySequence(QStringLiteral("F7")));
    EXPECT_FALSE(p.menus->Item(QStringLiteral("mnuEquip1"), 1)->isEnabled());
    // These items start hidden and appear when a menu is prepared for an element that needs them.
    // The table test below shows two of them, mnuGateAuto and mnuImitAn, being revealed that way.
    for (const char* hidden : { "mnuFlap3Status", "mnuRevStatus", "mnuAnalogCorr", "mnuTrollDetPos", "mnuRestore",
             "mnuGateAuto", "mnuImitAn" })
        EXPECT_FALSE(p.menus->Item(QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_TRUE(p.menus->Item(QStringLiteral("mnuCoolerSeparator"))->isSeparator());
    // The menu exists but has nothing to offer. The "value output (no items)" case below expects
    // that a right press then pops up nothing at all.
    EXPECT_TRUE(p.menus->Menu(QStringLiteral("mnuPutVal"))->actions().isEmpty());
}

TEST(MimicPicking, EachFamilyOpensItsMenuPreparedForKindProjectAndState)
{
    // One row of the table: what the element and the settings look like, then what the right press
    // must produce. The defaults describe an unlinked item on controller 0 in no route of the
    // demonstration, so a row names just what differs from that.
    struct Case
    {
        const char* name;
        qint16 mode;
        quint8 kind;
        const char* project = "demo";
        // False is the demonstration and true the network mode. It decides, for instance, whether
        // a pipe of gates (mode 10) opens mnuTubeDebug or mnuTubeG.
        bool workMode = false;
        // A bit field whose meaning depends on the element. On the gate, 4 goes with the
        // mnuGateAuto item; on the bunker, 0x800 and 0x1000 each unlock one item, so 0x1800
        // unlocks both.
        qint16 flags = 0;
        quint8 reverse = 0;
        double exemption = 0;
        // The cooler is the kind that depends on this number: 31 still opens its menu, while 0 and
        // 32 do not.
        qint16 controller = 0;
        qint16 linked = 0;
        int routeMark = -1;  // route slot that holds the element
        // Replaces two choices by one in the machine menu: with it set, item 22 is offered and
        // items 20 and 21 are not. The barcode reader row, without it, expects item 20 and no item
        // 22.
        bool repairAndStart = false;
        const char* menu = "";  // "" = none
        std::vector<const char*> shownItems = {};
        std::vector<const char*> hiddenItems = {};
        std::vector<const char*> checked = {};
        std::vector<int> shownEquip = {};  // mnuEquip1 indices
        std::vector<int> hiddenEquip = {};
    } cases[] = {
        { .name = "gate of TalvDun1", .mode = 4, .kind = PictureKind::Gate, .project = "TalvDun1", .menu = "mnuGate",
            .shownItems = { "mnuGateAddr", "mnuGateOp", "mnuStartFailure", "mnuAccidGate" },
            .hiddenItems = { "mnuGateStop", "mnuGateOn", "mnuGateOff", "mnuGateRepare", "mnuGateNoRepare" } },
        { .name = "gate in demonstration, exempt, automatic", .mode = 4, .kind = PictureKind::Gate, .flags = 4,
            .exemption = 1, .menu = "mnuGate",
            .shownItems = { "mnuGateStop", "mnuGateOn", "mnuGateOff", "mnuGateRepare", "mnuGateNoRepare", "mnuGateAuto" },
            .checked = { "mnuStartFailure" } },
        // In network mode the mark is not refreshed.
        { .name = "gate in network mode", .mode = 4, .kind = PictureKind::Gate, .workMode = true, .exemption = 1,
            .menu = "mnuGate", .hiddenItems = { "mnuGateAuto" } },
        { .name = "bunker with crop and mass reset", .mode = 1, .kind = PictureKind::Bunker, .flags = 0x1800,
            .menu = "mnuBunk" },
        { .name = "bunker", .mode = 1, .kind = PictureKind::Bunker, .menu = "mnuBunk" },
        { .name = "barcode reader", .mode = 1, .kind = PictureKind::BarcodeReader, .menu = "mnuEquip",
            .shownEquip = { 0, 2, 20 }, .hiddenEquip = { 21, 22 } },
        { .name = "regulator picture", .mode = 1, .kind = PictureKind::StandaloneRegulator, .menu = "mnuEquip",
            .shownEquip = { 0, 2, 20, 21 } },
        { .name = "conveyor, repair and start offered", .mode = 1, .kind = PictureKind::Conveyor,
            .repairAndStart = true, .menu = "mnuEquip", .shownEquip = { 0, 2, 22 }, .hiddenEquip = { 20, 21 } },
        { .name = "control channel", .mode = 1, .kind = PictureKind::MonitorChannel, .menu = "mnuChannInput" },
        { .name = "tap", .mode = 1, .kind = PictureKind::PneumaticGate, .menu = "mnuTap" },
        { .name = "shaker", .mode = 1, .kind = PictureKind::FilterShaker, .menu = "mnuShaker" },
        { .name = "reversible conveyor", .mode = 1, .kind = PictureKind::ReversibleConveyor, .reverse = 1,
            .menu = "mnuRev" },
        { .name = "railway intake in no route", .mode = 1, .kind = PictureKind::RailIntake },
        { .name = "railway intake in route 24", .mode = 1, .kind = PictureKind::RailIntake, .routeMark = 23,
            .menu = "mnuWagon" },
        { .name = "cooler on controller 0", .mode = 1, .kind = PictureKind::Cooler },
        { .name = "cooler on controller 32", .mode = 1, .kind = PictureKind::Cooler, .controller = 32 },
        { .name = "cooler on controller 31", .mode = 1, .kind = PictureKind::Cooler, .controller = 31,
            .menu = "mnuCooler" },
        { .name = "pipe in demonstration", .mode = 6, .kind = PictureKind::PipePosition, .menu = "mnuTube",
            .shownItems = { "mnuTubeDebugOFF" } },
        { .name = "pipe in network mode", .mode = 6, .kind = PictureKind::PipePosition, .workMode = true,
            .menu = "mnuTube", .hiddenItems = { "mnuTubeDebugOFF" } },
        { .name = "pipe of gates in network mode", .mode = 10, .kind = PictureKind::PipePosition, .workMode = true,
            .menu = "mnuTubeG" },
        { .name = "pipe of gates in demonstration", .mode = 10, .kind = PictureKind::PipePosition,
            .menu = "mnuTubeDebug" },
        { .name = "analog channel in demonstration", .mode = 9, .kind = PictureKind::AnalogChannel,
            .menu = "mnuAnalog", .shownItems = { "mnuImitAn" } },
        { .name = "level meter", .mode = 9, .kind = PictureKind::LevelMeterDisplay, .workMode = true,
            .menu = "mnuLot" },
        { .name = "sampler", .mode = 12, .kind = PictureKind::Sampler, .menu = "mnuPulse" },
        { .name = "inverter without linked element", .mode = 12, .kind = PictureKind::FrequencyInverter,
            .menu = "mnuInvert", .hiddenItems = { "mnuInvertorOper" } },
        { .name = "inverter with linked element", .mode = 12, .kind = PictureKind::FrequencyInverter, .linked = 3,
            .menu = "mnuInvert", .shownItems = { "mnuInvertorOper" } },
        { .name = "regulator", .mode = 12, .kind = PictureKind::StandaloneRegulator, .menu = "mnuRegulator" },
        { .name = "regulator with inverter", .mode = 12, .kind = PictureKind::NetworkRegulator,
            .menu = "mnuRegulator1" },
        { .name = "pulse generator", .mode = 12, .kind = PictureKind::PulseGenerator },
        { .name = "text field", .mode = 11, .kind = PictureKind::TextField, .menu = "mnuText" },
        { .name = "text field of Dulrek2", .mode = 11, .kind = PictureKind::TextField, .project = "Dulrek2" },
        { .name = "text field of Dorv2_URZ", .mode = 11, .kind = PictureKind::TextField, .project = "Dorv2_URZ" },
        { .name = "value output (no items)", .mode = 14, .kind = PictureKind::InternalVariable },
        { .name = "two-position flap", .mode = 2, .kind = PictureKind::Flap, .menu = "mnuFlap" },
        { .name = "flap", .mode = 3, .kind = PictureKind::Flap, .menu = "mnuFlap" },
        { .name = "three-position flap", .mode = 8, .kind = PictureKind::ThreeWayFlap, .menu = "mnuFlap3" },
        { .name = "silo", .mode = 7, .kind = PictureKind::Silo, .menu = "mnuSylSys" },
        { .name = "scale", .mode = 13, .kind = PictureKind::Scale, .menu = "mnuScale" },
        { .name = "fan", .mode = 5, .kind = PictureKind::AspirationFan, .menu = "mnuEquip" },
    };
    // A new fixture per row keeps marks, visibility and the selection of one row from leaking into
    // the next, which matters because menu items keep their state between openings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picking p;
        p.SetProject(QString::fromUtf8(c.project));
        p.plant.settings.WorkMode = c.workMode;
        p.plant.settings.MenuRepairAndOn = c.repairAndStart;
        EquipRecord& e = p.plant.AddItem(Item, c.mode, c.kind);
        e.Flags = c.flags;
        e.Reverse = c.reverse;
        e.Chan[0].Controller = c.controller;
        e.LinkedEquip = c.linked;
        // The exemption from start failure is stored in the item's state, not in its record. The
        // value 1 is what puts the check mark on mnuStartFailure for the gate in demonstration.
        p.plant.tables.EquipState[Item].DValue = c.exemption;
        if (c.routeMark >= 0)
            p.plant.tables.EquipState[Item].RouteMarks[size_t(c.routeMark)] = 1;

        // The element has to be picked first, because a right press opens a menu solely for the
        // element that is already current. The assertion after it stops the test when the pick
        // failed, as the menu checks would then mean nothing.
        p.LeftClick(Item);
        ASSERT_EQ(p.selection.CurEquipIndex, Item);
        EXPECT_EQ(p.RightPress(Item), QString::fromLatin1(c.menu));
        // The popup hook must have run exactly once when a menu is expected, and not at all
        // otherwise. This catches a menu that is prepared but not shown, which the name alone
        // would miss.
        EXPECT_EQ(p.shown.size(), c.menu[0] ? 1u : 0u);
        for (const char* name : c.shownItems)
            EXPECT_TRUE(p.Visible(QString::fromLatin1(name))) << name;
        // Visibility is asked directly here instead of through Visible, which would also accept an
        // item that is merely greyed out.
        for (const char* name : c.hiddenItems)
            EXPECT_FALSE(p.menus->Item(QString::fromLatin1(name))->isVisible()) << name;
        for (const char* name : c.checked)
            EXPECT_TRUE(p.menus->Item(QString::fromLatin1(name))->isChecked()) << name;
        for (int i : c.shownEquip)
            EXPECT_TRUE(p.Visible(QStringLiteral("mnuEquip1"), i)) << i;
        for (int i : c.hiddenEquip)
            EXPECT_FALSE(p.Visible(QStringLiteral("mnuEquip1"), i)) << i;
        // Both items are tested in both directions. With flags 0x1800, 0x1800 & 0x800 and 0x1800 &
        // 0x1000 are nonzero and items 4 and 5 are offered; the plain bunker has flags 0 and
        // offers neither.
        if (c.kind == PictureKind::Bunker) {
            EXPECT_EQ(p.Visible(QStringLiteral("mnuBunk1"), 4), (c.flags & 0x800) != 0);
            EXPECT_EQ(p.Visible(QStringLiteral("mnuBunk1"), 5), (c.flags & 0x1000) != 0);
        }
        // The table can list marks that must be set but not marks that must be clear, so this row
        // is singled out: its exemption is 1, yet the mark stays off. The conversion to
        // std::string makes this a comparison of text and not of pointers.
        if (c.name == std::string("gate in network mode")) {
            EXPECT_FALSE(p.menus->Item(QStringLiteral("mnuStartFailure"))->isChecked());
        }
    }
}

// Picking and opening a menu are separate steps: the left click chooses the element, the right
// press acts on it. A right press with nothing picked, or on a neighbour of the picked element,
// must neither open a menu nor move the selection.
TEST(MimicPicking, ARightPressOnlyOpensTheMenuOfTheCurrentElement)
{
    Picking p;
    p.plant.AddItem(Item, 1, PictureKind::Conveyor);
    p.plant.AddItem(Item + 1, 4, PictureKind::Gate);
    EXPECT_EQ(p.RightPress(Item), QString());
    EXPECT_EQ(p.selection.CurEquipIndex, 0);
    p.LeftClick(Item);
    EXPECT_EQ(p.RightPress(Item + 1), QString());
    EXPECT_EQ(p.selection.CurEquipIndex, Item);
    EXPECT_EQ(p.RightPress(Item), QStringLiteral("mnuEquip"));
    // Opening the menu also records which element it was opened for, so that a command chosen from
    // it has its target.
    EXPECT_EQ(p.picking->state.CurDeviceEquip, Item);

    // Picks outside the table, and on empty slots, change nothing.
    for (int index : { -1, 0, 32, 1000, Item + 2 }) {
        // The indices cover both sides of the table, -1 and 0 below it and 32 and 1000 above, and
        // slot 7, which is inside but was not filled. Single click, double click and right press
        // all have to ignore them.
        p.LeftClick(index);
        p.picking->ElementDblClick(index);
        EXPECT_EQ(p.RightPress(index), QString());
    }
    EXPECT_EQ(p.selection.CurEquipIndex, Item);
    // One popup in total: the press on the picked conveyor. None of the ten presses and clicks on
    // bad indices added another.
    EXPECT_TRUE(p.shown.size() == 1);
}

TEST(MimicPicking, TheCoolerAsksItsControllerForTheModeBeforeItsMenu)
{
    // The table is enlarged to hold item 300, a number that does not fit in one byte, so that the
    // split of the item number in the frame is really exercised.
    Picking p(400);
    EquipRecord& cooler = p.plant.AddItem(300, 1, PictureKind::Cooler);
    cooler.Chan[0].Controller = 7;
    p.LeftClick(300);
    EXPECT_EQ(p.RightPress(300), QStringLiteral("mnuCooler"));
    ASSERT_EQ(p.plant.frames.size(), 1u);
    // The frame starts with the controller's number and ends with the item number, low byte first:
    // 300 & 0xFF is 44 and 300 >> 8 is 1, and 1 * 256 + 44 gives 300 again.
    const std::vector<int> expected { 7, 2, 0, 4, 78, 300 & 0xFF, 300 >> 8 };
    EXPECT_EQ(p.plant.frames[0], expected);
    QByteArray bytes;
    for (int b : expected)
        bytes.append(char(b));
    // The recorded frame is the bare content. Framing keeps these bytes unchanged at the front and
    // appends the checksums, hence the same beginning and a greater length.
    const QByteArray framed = WithChecksums(bytes);
    EXPECT_TRUE(framed.startsWith(bytes));
    EXPECT_GT(framed.size(), bytes.size());

    // Controllers 0 and above 31 get no frame and show no menu.
    for (qint16 controller : { 0, 32 }) {
        // The cooler remains the picked element and just its controller number changes, so the
        // refusal comes from the range 1 to 31 and not from a lost selection.
        cooler.Chan[0].Controller = controller;
        EXPECT_EQ(p.RightPress(300), QString());
    }
    // Still the one frame from controller 7; the two refused presses sent nothing.
    EXPECT_EQ(p.plant.frames.size(), 1u);
}

TEST(MimicPicking, RouteClickModeFromTheKeysWhileSelecting)
{
    // Columns after the name: the select button, the keys held, the element's point role (1 start,
    // 2 end), whether a branch is being added, and the expected click mode. Ctrl outranks Shift:
    // Ctrl+Shift on an end point gives 1, where Shift alone gives 3.
    struct Case
    {
        const char* name;
        bool select;
        int shift;
        quint8 role;
        qint16 selectOn;
        qint16 mode;
    } cases[] = {
        { "Ctrl+Shift", true, ShiftState::Ctrl | ShiftState::Shift, 2, 0, 1 },
        { "Ctrl", true, ShiftState::Ctrl, 0, 0, 1 },
        { "Shift on a start point", true, ShiftState::Shift, 1, 0, 2 },
        { "Shift on an end point", true, ShiftState::Shift, 2, 0, 3 },
        { "Shift elsewhere", true, ShiftState::Shift, 0, 0, 0 },
        { "Shift with a branch being added", true, ShiftState::Shift, 0, 1, 2 },
        { "select button up", false, ShiftState::Ctrl, 1, 0, 0 },
        { "plain", true, 0, 1, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picking p;
        p.plant.AddItem(Item, 1, PictureKind::Conveyor).PointRole = c.role;
        p.picking->route.tbr1Select = c.select;
        p.picking->route.RouteSelectOn = c.selectOn;
        // Preset to a value no row expects, so a row that expects 0 proves that the press really
        // writes the mode and does not just leave an initial 0 in place.
        p.picking->state.RouteClickMode = 9;
        p.picking->ElementMouseDown(Item, MouseButton::Left, c.shift, 0);
        EXPECT_EQ(p.picking->state.RouteClickMode, c.mode);
    }
}

TEST(MimicPicking, APickFeedsRouteCompositionOnlyWhileARouteIsSelected)
{
    Picking p;
    p.plant.AddItem(Item, 1, PictureKind::Conveyor);
    std::vector<int> taken;
    // The conditions are added click by click: first none, then the select button and a route
    // number, then the selection flag as well. A single entry in the list at the end means the two
    // earlier clicks passed nothing on.
    p.picking->hooks.createRoute = [&](int index) { taken.push_back(index); };
    p.LeftClick(Item);
    p.picking->route.tbr1Select = true;
    p.picking->route.SelRouteNum = 2;
    p.LeftClick(Item);
    p.picking->route.SelRouteFlag = 1;
    p.LeftClick(Item);
    // The picks themselves succeed all three times; what is counted is how often the element was
    // handed to the route being composed.
    EXPECT_EQ(taken, std::vector<int> { Item });
}

TEST(MimicPicking, SelectionDecorativeAndUnselectableElements)
{
    Picking p(40);
    // Links may hold an item number directly or with this base added. The link 12 + 1024 = 1036
    // below therefore leads to item 12, while the plain 11 leads to item 11.
    p.plant.tables.EquipCodeBase = 1024;
    // A selection element linking to two end points: the last one found wins.
    EquipRecord& sel = p.plant.AddItem(10, 1, PictureKind::SelectionElement);
    p.plant.AddItem(11, 7, PictureKind::Silo).PointRole = 2;
    p.plant.AddItem(12, 7, PictureKind::Silo).PointRole = 2;
    p.plant.AddItem(13, 1, PictureKind::Conveyor);
    sel.NextLinks[0] = 11;
    sel.NextLinks[3] = 12 + 1024;
    // The same click is tried under two route numbers: with 4 the selection element yields
    // nothing, with 3 its links are followed and item 12, from the later link, is picked.
    p.picking->route.CurRouteNum = 4;
    p.LeftClick(10);
    EXPECT_EQ(p.selection.CurEquipIndex, 0);
    p.picking->route.CurRouteNum = 3;
    p.LeftClick(10);
    EXPECT_EQ(p.selection.CurEquipIndex, 12);
    // Any other linked element: nothing is picked.
    p.selection.CurEquipIndex = 0;
    // A conveyor that is no end point among the links spoils the whole pick, even though the links
    // to silos 11 and 12 are still there. The selection is reset beforehand because it would
    // otherwise still hold 12.
    sel.NextLinks[5] = 13;
    p.LeftClick(10);
    EXPECT_EQ(p.selection.CurEquipIndex, 0);

    // A decorative element clears the pick; "ЧП" in front names an OPC tag.
    int opcWindows = 0;
    p.picking->hooks.showOpcValueWindow = [&] { ++opcWindows; };
    p.plant.AddItem(20, 1, PictureKind::Conveyor);
    EquipRecord& deco = p.plant.AddItem(21, 1, PictureKind::Decoration);
    // Item names are padded with blanks to 32 characters here, so code that looks at a name has to
    // cope with the trailing blanks.
    deco.Name = QStringLiteral("Табло").leftJustified(32);
    // An ordinary element is picked first so that the decorative one has something to clear;
    // without it the 0 expected below would prove nothing.
    p.LeftClick(20);
    p.LeftClick(21);
    EXPECT_EQ(p.selection.CurEquipIndex, 0);
    EXPECT_EQ(opcWindows, 0);
    deco.Name = QStringLiteral("ЧП  Насос 3").leftJustified(32);
    p.LeftClick(21);
    EXPECT_EQ(opcWindows, 1);
    // What follows the prefix is stored trimmed at both ends: the two blanks after "ЧП" and the
    // padding up to 32 characters are gone.
    EXPECT_EQ(p.picking->state.OpcTagSuffix, QStringLiteral("Насос 3"));

    // Flags 256 and 512 are shown only; an analog label with flags exactly 4 is not picked.
    p.plant.AddItem(22, 1, PictureKind::Conveyor).Flags = 512;
    p.LeftClick(22);
    EXPECT_EQ(p.selection.CurEquipIndex, 0);
    p.plant.AddItem(23, 9, PictureKind::AnalogChannel).Flags = 4;
    p.LeftClick(23);
    EXPECT_EQ(p.selection.CurEquipIndex, 0);
    // The whole value is compared, not the single bit: flags 4 keep the label from being picked,
    // but 4 | 8 = 12 lets it through although bit 4 is still set.
    p.plant.tables.Equip[23].Flags = 4 | 8;
    p.LeftClick(23);
    EXPECT_EQ(p.selection.CurEquipIndex, 23);
}

TEST(MimicPicking, DoubleClicksOpenTheButtonPanelsOfMachinesAndBunkers)
{
    Picking p;
    std::vector<int> machines;
    std::vector<int> bunkers;
    p.picking->hooks.showEquipPanel = [&](int i) { machines.push_back(i); };
    p.picking->hooks.showBunkerPanel = [&](int i) { bunkers.push_back(i); };
    // The position gives the item number, starting at 1: the first six kinds open the machine
    // panel as items 1 to 6, the bunker its own panel as item 7, and the conveyor, item 8, opens
    // neither. No element is picked beforehand, so a double click works without a selection.
    const quint8 kinds[] = { PictureKind::PneumaticNetElement, PictureKind::Separator, PictureKind::BucketElevatorG,
        PictureKind::FilterShaker, PictureKind::SluiceGate, PictureKind::AspirationFan, PictureKind::Bunker,
        PictureKind::Conveyor };
    int index = 1;
    for (quint8 kind : kinds) {
        p.plant.AddItem(index, 1, kind);
        p.picking->ElementDblClick(index);
        ++index;
    }
    EXPECT_EQ(machines, (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(bunkers, std::vector<int> { 7 });
}

TEST(MimicPicking, UnselectRouteZeroClearsOnlyTheMarks)
{
    Picking p;
    p.plant.AddRoutes(4);
    int marksCleared = 0;
    int selectionsCleared = 0;
    p.picking->hooks.clearRouteMarks = [&] { ++marksCleared; };
    p.picking->hooks.clearRouteSelection = [&](int) { ++selectionsCleared; };
    RouteComposition& r = p.picking->route;
    // Everything is given a value that differs from the cleared state first. That way the checks
    // after the call can tell what route number 0 clears from what it leaves alone.
    r.cmdPlusVisible = true;
    r.tbr1Select = true;
    r.tbr1AddBranch = true;
    r.RouteSelectOn = 1;
    r.RouteStartPoint = 3;
    r.shpSquareVisible = { false, true, true, true, true };
    p.plant.tables.RouteMarks = { 0, 4, 9 };
    p.plant.tables.Routes[0].BegSyl = 3;

    p.picking->UnselectRoute(0);
    EXPECT_FALSE(r.cmdPlusVisible);
    // The list is not emptied: its leading 0 entry stays and just the marks after it, 4 and 9, are
    // dropped.
    EXPECT_EQ(p.plant.tables.RouteMarks, std::vector<qint16> { 0 });
    EXPECT_EQ(marksCleared, 1);
    EXPECT_FALSE(r.shpSquareVisible[1]);
    EXPECT_FALSE(r.shpSquareVisible[2]);
    // Toolbar buttons, route points and the route's data stay.
    EXPECT_TRUE(r.tbr1Select);
    EXPECT_TRUE(r.tbr1AddBranch);
    EXPECT_EQ(r.RouteSelectOn, 1);
    EXPECT_EQ(r.RouteStartPoint, 3);
    EXPECT_TRUE(r.shpSquareVisible[3]);
    EXPECT_EQ(p.plant.tables.Routes[0].BegSyl, 3);
    EXPECT_EQ(selectionsCleared, 0);
}

TEST(MimicPicking, UnselectRouteReleasesTheRouteAndItsSharedRecordUnlessAnotherStationHoldsIt)
{
    // The same release is run for a route of this station and for one commanded from another. The
    // route's own data and the toolbar are released in both runs; the runs differ in what happens
    // to the shared record.
    for (const bool remote : { false, true }) {
        SCOPED_TRACE(remote ? "commanded from another station" : "own route");
        Picking p;
        p.plant.AddRoutes(4);
        p.plant.AddItem(7, 7, PictureKind::Silo);
        p.plant.AddItem(8, 7, PictureKind::Silo);
        // This state decides which silo number box is emptied. Silo 7 is idle and its box is
        // cleared, while silo 8 is still used by a running route and must keep its number, so the
        // hook receives 7 alone.
        p.plant.tables.EquipState[8].RouteState = 4;  // the end silo is already in a running route
        RouteRecord& route = p.plant.tables.Routes[1];
        route.BegSyl = 7;
        route.EndSyl = 8;
        route.RemoteSet = remote ? -1 : 0;
        CommutRecord& shared = p.plant.tables.Commut.CommutRoutes[1];
        shared.Station = 2;
        shared.Operation = 1;
        std::vector<int> cleared;
        std::vector<int> siloBoxes;
        std::vector<int> saved;
        std::vector<int> variantCounts;
        p.picking->hooks.clearRouteSelection = [&](int i) { cleared.push_back(i); };
        p.picking->hooks.emptySiloNumber = [&](int i) { siloBoxes.push_back(i); };
        p.picking->hooks.saveCommutRecord = [&](int i) { saved.push_back(i); };
        p.picking->hooks.updateVariantSelector = [&](int n) { variantCounts.push_back(n); };
        RouteComposition& r = p.picking->route;
        r.tbr1Select = r.tbr1Prepare = r.tbr1AddBranch = true;
        r.RouteViaMark1 = r.RouteViaMark2 = r.RouteViaMark3 = 5;
        r.RouteStartPoint = 7;
        r.RouteEndPoint = 8;

        // The argument is a route number counted from 1, whereas tables and hooks count from 0:
        // route 2 is Routes[1] and CommutRoutes[1], and the hooks are called with 1.
        p.picking->UnselectRoute(2);
        EXPECT_FALSE(r.tbr1Select || r.tbr1Prepare || r.tbr1AddBranch);
        EXPECT_EQ(r.RouteViaMark1 + r.RouteViaMark2 + r.RouteViaMark3, 0);
        EXPECT_EQ(r.RouteStartPoint + r.RouteEndPoint, 0);
        EXPECT_EQ(cleared, std::vector<int> { 1 });
        EXPECT_EQ(variantCounts, std::vector<int> { 0 });
        EXPECT_EQ(siloBoxes, std::vector<int> { 7 });
        EXPECT_EQ(route.BegSyl + route.EndSyl, 0);
        // With RemoteSet at -1 the shared record belongs to the other station, so it is neither
        // reset nor saved. For the station's own route it goes back to its default content and is
        // then saved once, so that the stored copy agrees.
        if (remote) {
            EXPECT_EQ(shared.Station, 2);
            EXPECT_TRUE(saved.empty());
        } else {
            EXPECT_EQ(shared, CommutRecord {});
            EXPECT_EQ(saved, std::vector<int> { 1 });
        }
    }
    // A route number past the table only clears the marks.
    Picking p;
    p.plant.AddRoutes(2);
    p.picking->route.tbr1Select = true;
    // Two routes exist, so number 3 is one past the end. The call must stop before the route's
    // part of the work, and the select button staying down shows that it did.
    p.picking->UnselectRoute(3);
    EXPECT_TRUE(p.picking->route.tbr1Select);
}

TEST(MimicPicking, RouteLabels)
{
    // The last three columns are the results: the menu expected from a press, how often the
    // route's lines are coloured red, and how often the debug window is opened. Status 4 is a
    // running route and 1 a selected one.
    struct Case
    {
        const char* name;
        const char* project;
        bool menuOff;
        int button;
        int shift;
        qint16 status;
        const char* menu;
        int red;
        int debug;
    } cases[] = {
        { "right click", "demo", false, MouseButton::Right, 0, 0, "mnuRoute", 0, 0 },
        { "right click on Daderivavu_", "Daderivavu_", false, MouseButton::Right, 0, 0, "", 0, 0 },
        { "right click, route menu off", "demo", true, MouseButton::Right, 0, 0, "", 0, 0 },
        { "right click with Shift", "demo", false, MouseButton::Right, ShiftState::Shift, 4, "", 0, 0 },
        { "left on a running route", "demo", false, MouseButton::Left, 0, 4, "", 1, 0 },
        { "Ctrl+left on a running route", "demo", false, MouseButton::Left, ShiftState::Ctrl, 4, "", 1, 0 },
        { "Ctrl+Shift+left on a selected route", "demo", false, MouseButton::Left,
            ShiftState::Ctrl | ShiftState::Shift, 1, "", 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picking p;
        p.SetProject(QString::fromLatin1(c.project));
        p.plant.settings.NoRouteLabelMenu = c.menuOff;
        p.plant.AddRoutes(3);
        RouteRecord& r = p.plant.tables.Routes[2];
        r.Status = c.status;
        // Read this field with care: 1 means the blocking is lifted. The checks below accordingly
        // expect mnuRouteBlock without a mark and mnuRouteDeBlock with one.
        r.Blocked = 1;
        int red = 0;
        int debug = 0;
        p.picking->hooks.colorRouteLines = [&](int i, qint32 rgb) {
            EXPECT_EQ(i, 2);
            // Colours carry red in the lowest byte, so 255 is pure red.
            EXPECT_EQ(rgb, 255);
            ++red;
        };
        p.picking->hooks.showDebugRoute = [&] { ++debug; };
        // Labels are numbered from 1, so label 3 stands for Routes[2]; the colouring hook and
        // state.MenuRoute both receive the index 2.
        p.picking->lblRouteStat_MouseDown(3, c.button, c.shift);
        EXPECT_EQ(p.picking->LastPopup() ? p.picking->LastPopup()->objectName() : QString(),
            QString::fromLatin1(c.menu));
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(debug, c.debug);
        if (c.menu[0]) {
            EXPECT_FALSE(p.menus->Item(QStringLiteral("mnuRouteBlock"))->isChecked());
            EXPECT_TRUE(p.menus->Item(QStringLiteral("mnuRouteDeBlock"))->isChecked());
            EXPECT_TRUE(p.menus->Item(QStringLiteral("mnuRouteStopAcc"))->isChecked());
            EXPECT_EQ(p.picking->state.MenuRoute, 2);
        }
    }
}

TEST(MimicPicking, TheResetMenuIsArmedByShiftAndOpensForSelectedRoutesOnly)
{
    for (const bool onDaderivavu : { false, true }) {
        Picking p;
        if (onDaderivavu)
            p.SetProject(QStringLiteral("Daderivavu_"));
        // With the label menu switched off, Shift on a left press leads to the reset menu. The
        // press arms it, the click that follows uses it up, and the menu opens only if the route
        // is selected.
        p.plant.settings.NoRouteLabelMenu = true;
        p.plant.AddRoutes(2);
        // A free route: Ctrl+Shift arms the menu instead of the debug window,
        // and the menu does not open.
        p.picking->lblRouteStat_MouseDown(1, MouseButton::Left, ShiftState::Ctrl | ShiftState::Shift);
        EXPECT_TRUE(p.picking->state.ResetMenuArmed);
        p.picking->lblRouteStat_Click(1);
        EXPECT_EQ(p.picking->LastPopup(), nullptr);
        // The reset menu remembers the label's number counted from 1, unlike MenuRoute, which
        // holds the index from 0. It is stored even when the menu does not open, and the arming is
        // dropped either way.
        EXPECT_EQ(p.picking->state.ResetRouteNum, 1);
        EXPECT_FALSE(p.picking->state.ResetMenuArmed);

        p.plant.tables.Routes[1].Status = 2;
        // Shift alone is enough to arm the menu. Route 2 has a nonzero status, so this time the
        // click opens it.
        p.picking->lblRouteStat_MouseDown(2, MouseButton::Left, ShiftState::Shift);
        p.picking->lblRouteStat_Click(2);
        ASSERT_NE(p.picking->LastPopup(), nullptr);
        EXPECT_EQ(p.picking->LastPopup()->objectName(), QStringLiteral("mnuResRouteNoWork"));
        EXPECT_EQ(p.picking->state.ResetRouteNum, 2);
    }
}

// The status labels of the main window in demonstration, connected to the
// picks as the window connects them, clicked as the operator clicks them.
struct StatusLabels : Picking
{
    explicit StatusLabels(bool sensorsSuppressedAtStart = false)
    {
        // Has to be set before the labels are connected, because connecting them already gives the
        // sensor label the colour and tooltip of the current state.
        sensorsSuppressed = sensorsSuppressedAtStart;
        StatusAreaConfig config;
        // In twips, 15 to the pixel: 19200 by 14400 is a screen of 1280 by 960 pixels.
        config.ScreenTwips = QSize(19200, 14400);
        area.ArrangeStatusControls(config);
        // The link state is passed as a function and read at the time of a click, so a test can
        // change intakeLinkUp after the labels are connected.
        ConnectStatusLabels(area, *picking, [this] { return intakeLinkUp; });
    }
    void Click(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton); }
    QColor SensorColour() const { return area.labSens()->palette().color(area.labSens()->backgroundRole()); }

    bool intakeLinkUp = false;
    // The base class is constructed first, so the application object exists before this widget.
    // The area is also destroyed before the base, which removes the labels before the picking they
    // call.
    StatusArea area;
};

TEST(MimicPicking, TheSensorSwitchShowsTheChecksTurnsThemAndOffersTheDebugMenu)
{
    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    const QString off = QStringLiteral("ДАТЧИКИ ОТКЛЮЧЕНЫ");
    const QString on = QStringLiteral("ДАТЧИКИ ПОДКЛЮЧЕНЫ");
    for (const bool suppressed : { true, false }) {
        SCOPED_TRACE(suppressed);
        StatusLabels p(suppressed);
        QLabel* sens = p.area.labSens();
        // The area is not shown in this test, so isVisible would be false for its children.
        // isVisibleTo asks whether the label would appear if the area were shown.
        ASSERT_TRUE(sens->isVisibleTo(&p.area));
        EXPECT_EQ(sens->toolTip(), suppressed ? off : on);
        EXPECT_EQ(p.SensorColour(), suppressed ? red : green);
        p.Click(sens);
        // Both starting states go through two clicks, there and back. Flag, tooltip and colour are
        // compared after the first one, so a label that is repainted without switching the checks,
        // or the reverse, is caught.
        EXPECT_EQ(p.sensorsSuppressed, !suppressed);
        EXPECT_EQ(sens->toolTip(), suppressed ? on : off);
        EXPECT_EQ(p.SensorColour(), suppressed ? green : red);
        p.Click(sens);
        EXPECT_EQ(p.sensorsSuppressed, suppressed);
        EXPECT_EQ(sens->toolTip(), suppressed ? off : on);
        EXPECT_TRUE(p.shown.empty()) << "a left click pops up nothing";
        // A right press needs no picked element and leaves the checks alone.
        QTest::mousePress(sens, Qt::RightButton);
        EXPECT_EQ(p.shown, std::vector<QString> { QStringLiteral("mnuDebug") });
        EXPECT_EQ(p.sensorsSuppressed, suppressed);
        EXPECT_EQ(p.selection.CurEquipIndex, 0);
    }
}

TEST(MimicPicking, TheFailureScaleAndNetworkLabelsAnswerAClick)
{
    StatusLabels p;
    // The failure line: acknowledged, the window stops flashing; the board of
    // dorv3's partner gets one blank.
    p.SetProject(QStringLiteral("dorv3"));
    // The state of an unacknowledged failure is built by hand: flashing, with a text and its
    // number on display. One click on the line has to clear all of it.
    p.ctx->journal.FailureFlash = true;
    p.ctx->mainWindow.FailureMsg = QStringLiteral("АВАРИЯ");
    p.ctx->mainWindow.FailureMsgShown = 1;
    QStringList board;
    p.picking->hooks.sendBoardStationText = [&](const QString& t) { board << t; };
    p.Click(p.area.labFailureMsg());
    EXPECT_FALSE(p.ctx->journal.FailureFlash);
    EXPECT_FALSE(p.ctx->mainWindow.FailureLineVisible);
    EXPECT_EQ(board, QStringList { QStringLiteral(" ") });
    EXPECT_TRUE(p.ctx->mainWindow.FailureMsg.isEmpty());
    EXPECT_EQ(p.ctx->mainWindow.FailureMsgShown, 0);

    // The scale label sets the site server link up again only while it is down.
    int reconnects = 0;
    p.picking->hooks.reconnectIntakeServer = [&] { ++reconnects; };
    // The link starts down, so this click reconnects; the second, after the link came up, must
    // not, which leaves the count at 1.
    p.Click(p.area.labScal());
    p.intakeLinkUp = true;
    p.Click(p.area.labScal());
    EXPECT_EQ(reconnects, 1);

    // The channel debugging window is the demonstration's only.
    int debugWindows = 0;
    p.picking->hooks.showDebugCan = [&] { ++debugWindows; };
    // The fixture starts in demonstration, where the click opens the window. After the switch to
    // network mode the same click has to do nothing.
    p.Click(p.area.lblNet());
    p.plant.settings.WorkMode = true;
    p.Click(p.area.lblNet());
    EXPECT_EQ(debugWindows, 1);
}

// Routes 1 and 2 of the demonstration as mill routes: their workplace
// records give the kind, and the start/stop list names Конвейер 1 for route 1
// only, so route 2's sequence holds no machine.
class MillRouteLabels : public test::DemoMainWindowTest
{
protected:
    static constexpr int Conveyor1 = 2;

    void SetUp() override
    {
        // The description is altered before the station is opened from it: the first two routes
        // get kind 1, and the start/stop list is replaced by a single line that names one
        // conveyor.
        OpenDemoMainWindow({}, [](StationProject& project) {
            project.Toolbar[0].RouteKind = 1;
            project.Toolbar[1].RouteKind = 1;
            project.TextFiles[project.ProjectFile(QStringLiteral("_strtst.txt"))]
                = { QStringLiteral("Конвейер 1;1;1;2;1") };
        });
        // A fatal assertion inside a called function ends just that function, so the failure has
        // to be asked for here before the window is used.
        if (HasFatalFailure())
            return;
        labels = InstallStatusArea();
    }

    // A right press on route n's status label; the route menu pops up.
    QMenu* OpenMenu(int n)
    {
        QTest::mousePress(labels->lblRouteStat(n), Qt::RightButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Fatal assertions need a function returning void, so this one records the failure and
        // returns null, and the callers check for that.
        EXPECT_NE(menu, nullptr) << "no menu on route label " << n;
        return menu;
    }
    void Choose(int n, const char* item)
    {
        QMenu* menu = OpenMenu(n);
        if (!menu)
            return;
        QAction* action = window->Menus()->Item(QString::fromLatin1(item));
        // Confirms that the item belongs to the menu which the press really opened, before it is
        // triggered.
        ASSERT_TRUE(menu->actions().contains(action)) << item;
        action->trigger();
        // Triggering the action from code does not close the menu. Left open, it would still be
        // the active popup when the next label is pressed.
        menu->hide();
    }
    // The check marks of "БЛОКИРОВАНО" and "ДЕБЛОКИРОВАНО" as route n's menu
    // shows them.
    std::pair<bool, bool> Marks(int n)
    {
        // The marks are refreshed when the menu is opened for a route, and the two items are
        // shared by all route labels. The menu therefore has to be opened for route n before they
        // are read; hiding it does not change them.
        QMenu* menu = OpenMenu(n);
        if (menu)
            menu->hide();
        return { window->Menus()->Item(QStringLiteral("mnuRouteBlock"))->isChecked(),
            window->Menus()->Item(QStringLiteral("mnuRouteDeBlock"))->isChecked() };
    }

    RouteStatusLabels* labels = nullptr;
};

// A mill route keeps its block option in its start/stop sequence: the route
// menu sets it there, on the machines of the sequence and on a sequence that
// lists none alike, and the menu opened again on the label shows it.
TEST_F(MillRouteLabels, TheRouteMenuBlocksAMillRouteInItsSequence)
{
    RouteCycleState& cycle = station->runtime.routeCycle;
    ASSERT_EQ(station->tables.Routes.at(0).Kind, 1);
    ASSERT_EQ(station->tables.Routes.at(1).Kind, 1);
    // The two preconditions of the test: route 1's sequence has one machine and route 2's none.
    // Without them the loop would not cover both situations.
    ASSERT_EQ(cycle.Seq(0).Items.size(), 1u);
    ASSERT_TRUE(cycle.Seq(1).Items.empty());
    for (const int n : { 1, 2 }) {
        SCOPED_TRACE(n);
        // Swaps the two routes: 3 - 1 = 2 and 3 - 2 = 1.
        const int other = 3 - n;
        Choose(n, "mnuRouteDeBlock");
        EXPECT_EQ(cycle.Seq(n - 1).Deblocked, 1);
        // The other route's label shows its own option, this one's its choice.
        Choose(other, "mnuRouteBlock");
        EXPECT_EQ(cycle.Seq(other - 1).Deblocked, 0);
        EXPECT_EQ(Marks(n), std::pair(false, true));
        EXPECT_EQ(Marks(other), std::pair(true, false));
        // The option also reaches the machines of the sequence. For n = 1 the conveyor is released
        // and blocking route 2, which has no machine, leaves it at 1. For n = 2 releasing route 2
        // touches no machine, and blocking route 1 puts the conveyor back to 0.
        EXPECT_EQ(station->tables.EquipState[Conveyor1].Blocked, n == 1 ? 1 : 0);

        Choose(n, "mnuRouteBlock");
        EXPECT_EQ(cycle.Seq(n - 1).Deblocked, 0);
        EXPECT_EQ(Marks(n), std::pair(true, false));
        EXPECT_EQ(station->tables.EquipState[Conveyor1].Blocked, 0);
    }
}

class FanText : public test::DemoRouteWindowTest
{
};

// The fan's text box is a control of its own over the fan: a click there
// gives the keyboard back to the main window and picks nothing; the fan is
// picked on its ring.
TEST_F(FanText, AClickOnItGivesTheFocusBackToTheMainWindowAndPicksNothing)
{
    const int fan = FindItem(QStringLiteral("Вентилятор АС"));
    const int conveyor = FindItem(QStringLiteral("Конвейер 1"));
    ASSERT_TRUE(fan != 0 && conveyor != 0);
    const MimicElementRecord* e = station->runtime.elements.Element(fan);
    QRectF text;
    // Parts are stored relative to their element, so the element's corner is added to get the text
    // box in the coordinates of the mimic.
    for (const MimicPart& part : e->Parts)
        if (part.Kind == MimicPartKind::TextBox)
            text = QRectF(QPointF(e->Twips.topLeft()) + part.Twips.topLeft(), part.Twips.size());
    ASSERT_FALSE(text.isEmpty());
    // Clicks are given in pixels while the layout is in twips, hence the division by 15.
    const QPoint onText = (text.center() / 15).toPoint();
    // Same column as the text, but 3 pixels below the fan's upper edge. The check after it
    // converts the point back to twips and makes sure it lies outside the text box, or both clicks
    // would test the same thing.
    const QPoint onRing(onText.x(), e->Pixels().top() + 3);
    ASSERT_FALSE(text.contains(QPointF(onRing) * 15));

    // Another element is picked beforehand, so that a click on the text which picked the fan or
    // cleared the selection would show.
    Pick(conveyor);
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation is granted by the window system after a delay. Waiting until the other window
    // really has it makes sure that the main window regains it through the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, test::EventWaitMs));
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, onText);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, test::EventWaitMs));
    EXPECT_EQ(station->mimicSelection.CurEquipIndex, conveyor);

    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, onRing);
    EXPECT_EQ(station->mimicSelection.CurEquipIndex, fan);
    // The picked fan's menu opens on a right press on the ring, not on the text.
    QTest::mousePress(window->picClient(), Qt::RightButton, {}, onText);
    // The fan is the current element by now, so a right press on it would open its menu; that
    // nothing pops up is due to the text box alone.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mousePress(window->picClient(), Qt::RightButton, {}, onRing);
    ASSERT_NE(window->Picking()->LastPopup(), nullptr);
    window->Picking()->LastPopup()->hide();
}

TEST(MimicPicking, DryerViewersStartOneAfterTheOtherWithTheAddressAsTheirOnlyArgument)
{
    Picking p;
    test::TempStation dir;
    p.ctx->programFolder = dir.Path();
    EquipRecord& dryer = p.plant.AddItem(Item, 1, PictureKind::Conveyor);
    // The name is padded to 32 characters while the settings file holds it bare, so the two have
    // to be matched without the padding.
    dryer.Name = QStringLiteral("Сушилка 1").leftJustified(32);
    p.LeftClick(Item);
    struct Run
    {
        QString program;
        QStringList arguments;
        std::function<void(qint16)> done;
    };
    // Each start is recorded with its completion callback, and nothing is really launched. The
    // test calls the callback itself, and so decides when a viewer has ended.
    std::vector<Run> runs;
    p.picking->hooks.runProgram = [&](const QString& program, const QStringList& args,
                                      std::function<void(qint16)> done) {
        runs.push_back({ program, args, std::move(done) });
        return true;
    };
    p.picking->OpenDryerViewer();  // no Dryers.ini: nothing
    EXPECT_TRUE(runs.empty());

    // Written after the first attempt, which shows that the file is read at each call. Sections 1
    // and 3 carry the picked dryer's name and section 2 another, so two viewers are due, and
    // section 2 is to be passed over.
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/Dryers.ini"),
        { QStringLiteral("[DRYERS]"), QStringLiteral("countDryers=3"), QStringLiteral("viewer=bin/viewer"),
            QStringLiteral("[1]"), QStringLiteral("nameUp=Сушилка 1"), QStringLiteral("ipAdress=10.0.0.1"),
            QStringLiteral("[2]"), QStringLiteral("nameUp=Сушилка 2"), QStringLiteral("ipAdress=10.0.0.2"),
            QStringLiteral("[3]"), QStringLiteral("nameUp=Сушилка 1"), QStringLiteral("ipAdress=10.0.0.3 ; rm -rf") }));
    p.picking->OpenDryerViewer();
    ASSERT_EQ(runs.size(), 1u);
    // The viewer's path in the file is relative and is resolved against the program folder.
    EXPECT_EQ(runs[0].program, dir.Path() + QStringLiteral("/bin/viewer"));
    EXPECT_EQ(runs[0].arguments, QStringList { QStringLiteral("10.0.0.1") });
    // Reporting the end of the first viewer is what starts the second; until then there was one
    // run, although two sections match.
    runs[0].done(0);
    ASSERT_EQ(runs.size(), 2u);
    // The address is one argument whatever it holds; no shell ever reads it.
    EXPECT_EQ(runs[1].arguments, QStringList { QStringLiteral("10.0.0.3 ; rm -rf") });
    // Section 3 was the last match, so the end of its viewer starts nothing more and the count
    // stays at 2.
    runs[1].done(3);
    EXPECT_EQ(runs.size(), 2u);
}

}  // namespace
}  // namespace granary
