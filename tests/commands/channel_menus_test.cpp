// Cooler, regulator, input-channel and two-position flap menus, the sensor
// norm of the demonstration, the small menus and the keyboard commands.
#include "menu_plant.h"

#include "commands/channel_menus.h"
#include "commands/key_commands.h"
#include "commands/sensor_norm.h"
#include "commands/small_menus.h"
#include "model/equip_kinds.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Puts a few items into the plant tables, calls the menu and key handlers directly, and checks
// what each leaves behind. A handler may queue frames for the controllers, change the item's
// state, write the simulated inputs, log or archive the command, or just return a request naming
// the window to open. Frames pile up in the link's queue until ClearSent, so a test clears it
// between its steps. The work mode matters: the demonstration moves inputs where a working plant
// would not.
class ChannelMenusTest : public ::testing::Test, public MenuPlant
{
};

// One cooler click queues its frame twice and one regulator click three times. The repeats are
// part of what is checked, so the lists compare whole queues and not just the last frame.
TEST_F(ChannelMenusTest, CoolerAndRegulatorFrames)
{
    const int c = 20;
    EquipRecord& cooler = AddItem(c, 1, 46);
    cooler.Chan[0] = { 0, 6, 1, 1 };
    mnuCoolerHand_Click(ctx, c);
    mnuCoolerOff_Click(ctx, c);
    // The first byte is the controller of the item's channel row, here 6. The mode frame also
    // carries the item's own number, 20, while the off frame names no item.
    const QByteArray mode = Wire({ 6, 3, 0, 4, 76, 1, c, 0 });
    const QByteArray off = Wire({ 6, 1, 0, 4, 77, 2 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { mode, mode, off, off }));
    ClearSent();
    // A controller number of 32 makes the command drop out silently: no frame is queued, and the
    // log check at the end of the test finds no line either.
    cooler.Chan[0].Controller = 32;
    mnuCoolerAuto_Click(ctx, c);
    EXPECT_TRUE(Sent().isEmpty());

    EquipRecord& regulator = AddItem(5, 12, 42);
    regulator.Chan[0] = { 0, 3, 2, 7 };
    mnuPIDRepair_Click(ctx, 5);
    mnuPulseDeRepair_Click(ctx, 5);
    // Channel row { 0, 3, 2, 7 } is controller 3, card 2, channel 7: the controller leads the
    // frame, card and channel end it. The fifth byte is the one difference between the two
    // commands, 2 for manual and 0 for automatic.
    const QByteArray manual = Wire({ 3, 2, 0, 12, 2, 2, 7 });
    const QByteArray automatic = Wire({ 3, 2, 0, 12, 0, 2, 7 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { manual, manual, manual, automatic, automatic, automatic }));
    ClearSent();
    // Card 0 alone blocks the frame. The row is then written anew with card 2, so that in the
    // second try channel 200 is the one value that can be to blame.
    regulator.Chan[0].Card = 0;
    mnuPIDRepair_Click(ctx, 5);
    regulator.Chan[0] = { 0, 3, 2, 200 };
    mnuPIDRepair_Click(ctx, 5);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(records.LogLines().isEmpty());
}

TEST_F(ChannelMenusTest, InputChannelRepairShowsTheLevelOfItsInput)
{
    EquipRecord& input = AddItem(6, 1, 68);
    input.Name = QStringLiteral("Вход 6").leftJustified(32);
    // The plan must be on disk before the click, because the repair mark is read back from the
    // stored record and not from the tables.
    WritePlan();
    mnuChanInp_Repair_Click(ctx, 6);
    EXPECT_EQ(State(6).InRepair, 1);
    EXPECT_EQ(State(6).Blocked, 1);
    EXPECT_EQ(StoredRepairMark(6), 0x80000000u);
    // The two news entries differ in their third value, 0 on going into repair and 1 on coming
    // out; the last value is the item number.
    EXPECT_EQ(News(), (std::array<int, 4> { 3, 0, 0, 6 }));
    State(6).InBits[1] = 1;  // normal level 0 (0x4000 clear): the input shows level 0
    mnuChanInp_RepairNo_Click(ctx, 6);
    EXPECT_EQ(State(6).InRepair, 0);
    EXPECT_EQ(State(6).ShownState, 0);
    EXPECT_EQ(News(), (std::array<int, 4> { 3, 0, 1, 6 }));
    EXPECT_EQ(records.LogLines(),
        QStringList({ Name(6) + QStringLiteral("КОМАНДА:РЕМОНТ"), Name(6) + QStringLiteral("КОМАНДА:СНЯТЬ С РЕМОНТ") }));
}

// In the demonstration a flap move raises the input of the wanted position instead of queuing a
// frame. The same handler takes moves and the property item, told apart by the menu index.
TEST_F(ChannelMenusTest, FlapMovesAreArchivedWithThePositionInTheCode)
{
    AddGate(7, 21).Mode = 2;
    mnuFlap1_Click(ctx, 2, 7);
    EXPECT_TRUE(Input(2, 1, 4));
    mnuFlap1_Click(ctx, 0, 7);  // the stop does nothing in demonstration
    EXPECT_TRUE(Sent().isEmpty());
    const std::vector<EquipEventRecord> events = records.Events();
    // Two clicks leave one event: the stop is not archived.
    ASSERT_EQ(events.size(), 1u);
    // Item and position share one number, the position counted in multiples of EquipCodeBase above
    // the item. Position 2 of item 7 is therefore 7 plus twice the base.
    EXPECT_EQ(events[0].Equip, 7 + 2 * tables.EquipCodeBase);
    EXPECT_EQ(events[0].Event, 4096);
    EXPECT_EQ(events[0].Value1, 2);
    // Index 3 is no move but the property item, so it is checked by the window it asks for.
    EXPECT_EQ(mnuFlap1_Click(ctx, 3, 7).Window, MenuWindow::prop_VentGate);
}

// Three sensors with one, two and three inputs, all on card 1 of controller 5, cover a single
// level, a mixed pair and a set of flags that describes no normal state.
TEST_F(ChannelMenusTest, SensorsIntoTheirNormalStateInDemonstrationOnly)
{
    AddMachine(8);
    SensorRecord& one = *tables.Sensors.At(8, 0);
    one.Kind = 1;
    one.Addr[0] = { 0, 5, 1, 1 };
    one.Flags[0] = 8;  // normal level 0
    SensorRecord& two = *tables.Sensors.At(8, 1);
    two.Kind = 2;
    two.Addr[0] = { 0, 5, 1, 2 };
    two.Addr[1] = { 0, 5, 1, 3 };
    // The pair needs different levels: channel 2 must end low and channel 3 high. Writing one
    // level to both inputs would fail one of the two checks.
    two.Flags[0] = 0x10;
    two.Flags[1] = 0;
    SensorRecord& three = *tables.Sensors.At(8, 2);
    three.Kind = 3;
    three.Addr = { ChanRecord { 0, 5, 1, 4 }, ChanRecord { 0, 5, 1, 5 }, ChanRecord { 0, 5, 1, 6 } };
    three.Flags.fill(1);
    // Despite its name, SetOutputBit raises simulated inputs here. Channel 1 starts high so that
    // its fall to the normal level can be seen, and channel 5 so that it can be seen to stay.
    SetOutputBit(ctx, 5, 1, 1, 1, 0);
    SetOutputBit(ctx, 5, 1, 5, 1, 0);

    // The refused run comes first, while channel 1 is still high. After a successful run the input
    // would be low already and the check would say nothing.
    settings.WorkMode = true;
    LogCapture log("granary.commands");
    EXPECT_FALSE(AllSensorsInNorm(ctx));
    EXPECT_TRUE(Input(5, 1, 1)) << "a working plant's inputs are not written";
    EXPECT_EQ(log.Lines().size(), 1);

    settings.WorkMode = false;
    // True means that the run was carried out, not that each sensor reached its norm: the third
    // one has none, and the result is true all the same.
    EXPECT_TRUE(AllSensorsInNorm(ctx));
    EXPECT_FALSE(Input(5, 1, 1));
    EXPECT_FALSE(Input(5, 1, 2));
    EXPECT_TRUE(Input(5, 1, 3));
    EXPECT_TRUE(Input(5, 1, 5)) << "no normal combination: the inputs stay";
}

TEST_F(ChannelMenusTest, BunkerWagonAndTextItems)
{
    AddItem(9, 17, 17);
    State(9).DValue = 12.5;
    // Index 5 empties the bunker and asks for no window, index 0 opens the properties, and with
    // element 0 index 1 yields nothing.
    EXPECT_EQ(mnuBunk1_Click(ctx, 5, 9).Window, MenuWindow::None);
    EXPECT_EQ(State(9).DValue, 0.0);
    EXPECT_EQ(mnuBunk1_Click(ctx, 0, 9).Window, MenuWindow::prop_Sensor);
    EXPECT_EQ(mnuBunk1_Click(ctx, 1, 0).Window, MenuWindow::None);

    // Two marks are set to see which one wins: the request carries 2, the lower index.
    State(9).RouteMarks[2] = 1;
    State(9).RouteMarks[4] = 1;
    const MenuRequest wagon = mnuWagonNum_Click(ctx, 9);
    EXPECT_EQ(wagon.Window, MenuWindow::frmWagNum);
    EXPECT_EQ(wagon.Value, 2);

    EquipRecord& text = AddItem(10, 11, 35);
    // The channel flags decide whether the mass can be set at all: with 2 there is no window, with
    // 1 there is.
    text.Chan[0].Flags = 2;
    EXPECT_EQ(mnuSetMass_Click(ctx, 10).Window, MenuWindow::None);
    text.Chan[0].Flags = 1;
    EXPECT_EQ(mnuSetMass_Click(ctx, 10).Window, MenuWindow::frmScaleSet);
    text.LocalControl = 3;
    EXPECT_EQ(mnuTextAddr_Click(ctx, 10).Window, MenuWindow::prop_ScalesM2000);
    // Without an element the lot window still opens, as it belongs to no item, while the
    // calibration needs one.
    EXPECT_EQ(ChannelMenuWindow(ctx, "mnuLotOper", 0).Window, MenuWindow::frmLotRT);
    EXPECT_EQ(ChannelMenuWindow(ctx, "mnuAnalogCalib", 0).Window, MenuWindow::None);
}

TEST_F(ChannelMenusTest, KeysActOnThePickedElement)
{
    AddMachine(11);
    WritePlan();
    // Nothing picked: only the two scroll keys act.
    EXPECT_EQ(Form_KeyDown(ctx, 0, VirtualKey::Esc, 0, {}).Action, KeyAction::None);
    EXPECT_EQ(Form_KeyDown(ctx, 0, VirtualKey::H, KeyShift::Ctrl | KeyShift::Alt, {}).Action,
        KeyAction::ToggleHorizontalScroll);

    const KeyResult f1 = Form_KeyDown(ctx, 11, VirtualKey::F1, 0, {});
    EXPECT_EQ(f1.Action, KeyAction::ShowExpressionViewer);
    EXPECT_FALSE(f1.Rich);
    EXPECT_TRUE(Form_KeyDown(ctx, 11, VirtualKey::F1, KeyShift::Shift, {}).Rich);

    EXPECT_EQ(Form_KeyDown(ctx, 11, VirtualKey::F7, 0, {}).Action, KeyAction::Done);
    EXPECT_EQ(State(11).InRepair, 1);
    // F7 is a toggle: the same key that put the machine into repair takes it out again.
    Form_KeyDown(ctx, 11, VirtualKey::F7, 0, {});
    EXPECT_EQ(State(11).InRepair, 0);

    // The KeyContext tells the handler which main window buttons are down. Key 1 places a route
    // mark only with the select button down, and Insert does nothing until the add-branch button
    // is down as well.
    KeyContext select;
    select.SelectDown = true;
    EXPECT_EQ(Form_KeyDown(ctx, 11, VirtualKey::Key1, 0, {}).Action, KeyAction::None);
    EXPECT_EQ(Form_KeyDown(ctx, 11, VirtualKey::Key1, 0, select).Action, KeyAction::RouteViaMark1);
    EXPECT_EQ(Form_KeyDown(ctx, 11, VirtualKey::Insert, 0, select).Action, KeyAction::None);
    select.AddBranchDown = true;
    EXPECT_EQ(Form_KeyDown(ctx, 11, VirtualKey::Insert, 0, select).Action, KeyAction::AddRouteMark);
    EXPECT_EQ(Form_KeyDown(ctx, 11, VirtualKey::F2, KeyShift::Ctrl, {}).Window.Window, MenuWindow::prop_Sensor);

    // The picture type outweighs the family here: a gate record with type 64 gets the window of a
    // Modbus pipe.
    AddGate(12).PictureType = 64;
    EXPECT_EQ(Form_KeyDown(ctx, 12, VirtualKey::F3, 0, {}).Window.Window, MenuWindow::prop_TubeModb);
    AddItem(13, 9, 32);
    EXPECT_EQ(Form_KeyDown(ctx, 13, VirtualKey::F2, KeyShift::Ctrl | KeyShift::Alt, {}).Action, KeyAction::None);
    // Adding a window to the Esc list, or dropping one, changes this count.
    EXPECT_EQ(EscClosesWindows().size(), 24);
}

// The property key opens the window of the picked element's family and kind.
TEST_F(ChannelMenusTest, ThePropertyKeyOpensTheWindowOfTheFamilyAndKind)
{
    const struct
    {
        const char* name;
        // The family is looked at first, then the kind within it: in family 12 a sampler, the
        // regulators and a pulse generator part ways. A source of 2 or 3 turns machine, flap and
        // fan to their Modbus windows, but the pipe gets there by kind 64 with source 0.
        qint16 mode;
        quint8 kind;
        quint8 source;
        MenuWindow window;
    } cases[] = {
        { "machine", 1, PictureKind::Conveyor, 0, MenuWindow::prop_BMP },
        { "Modbus machine", 1, PictureKind::Conveyor, 3, MenuWindow::prop_BMP_Mdb },
        { "grain tank", 17, 0, 0, MenuWindow::prop_GrainTank },
        { "Modbus pipe", 6, 64, 0, MenuWindow::prop_TubeModb },
        { "flap", 2, PictureKind::Flap, 0, MenuWindow::prop_VentGate },
        { "flap, second widget", 3, PictureKind::Flap, 2, MenuWindow::prop_VentGateModb },
        { "gate", 4, PictureKind::Gate, 0, MenuWindow::prop_VentGate },
        { "marker gate", 4, PictureKind::MarkerGate, 0, MenuWindow::frmProperty_GateMarker },
        { "fan", 5, PictureKind::AspirationFan, 3, MenuWindow::prop_VentGateModb },
        { "pipe position", 6, PictureKind::PipePosition, 0, MenuWindow::prop_VentGate },
        { "three-position flap", 8, PictureKind::ThreeWayFlap, 0, MenuWindow::prop_Flap3 },
        { "gate pipe", 10, 0, 0, MenuWindow::prop_TubeGate },
        { "analog", 9, PictureKind::AnalogChannel, 0, MenuWindow::prop_Analog },
        { "sampler", 12, PictureKind::Sampler, 0, MenuWindow::prop_GrainTrier },
        { "regulator", 12, PictureKind::StandaloneRegulator, 0, MenuWindow::prop_Regul },
        { "network regulator", 12, PictureKind::NetworkRegulator, 0, MenuWindow::prop_Regul },
        { "inverter", 12, PictureKind::FrequencyInverter, 0, MenuWindow::prop_Regul },
        { "pulse generator", 12, PictureKind::PulseGenerator, 0, MenuWindow::None },
        { "silo", 7, PictureKind::Silo, 0, MenuWindow::None },
    };
    for (const auto& c : cases) {
        // Item 30 is set up again for each row, its source included, so nothing of one row reaches
        // the next.
        AddItem(30, c.mode, c.kind).DataSource = c.source;
        const MenuRequest request = PropertyWindowForKey(ctx, 30);
        EXPECT_EQ(request.Window, c.window) << c.name;
        // The element is compared just where a window opens; an empty request makes no promise
        // about it.
        if (request.Window != MenuWindow::None) {
            EXPECT_EQ(request.Element, 30) << c.name;
        }
    }
}

}  // namespace
}  // namespace granary::test
