// The machine menu and the single-machine switching behind it: the operator's
// traces, the repair marks in the plan and the notices to the other stations,
// the demonstration's simulated faults and hand switching.
#include "menu_plant.h"

#include "commands/machine_menu.h"
#include "commands/single_machine.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int M = 5;

// googletest builds the fixture anew for each test, so marks, logs and the plan file never carry
// over. The 0x55 in the repair mark stands for bits that the repair commands must keep when they
// set or clear the top one.
class MachineMenuTest : public ::testing::Test, public MenuPlant
{
protected:
    MachineMenuTest()
    {
        AddMachine(M, 2).RepairMark = 0x55;
        AddRoutes(3);
        WritePlan();
    }
    MenuRequest Click(int item) { return mnuEquip1_Click(ctx, item, M); }
    // Looks at controller 1, card 1, channel 2, the point of the command row. The run feedback is
    // on card 2, and the hand switching test reads it separately.
    bool Runs() const { return Input(1, 1, 2); }
};

// A log line is the name with its padding to 32 characters followed directly by the command text,
// so the name's length is checked first. In the event record Value1 is 2 for on and 1 for off.
TEST_F(MachineMenuTest, ManualStartLogsTheNameAndTheCommandThenStarts)
{
    State(M).PosTimer = 0x10;
    Click(MachineMenuItem::On);
    EXPECT_TRUE(Runs());
    EXPECT_EQ(State(M).PosTimer, 0) << "the route bits are cleared";
    ASSERT_EQ(Name(M).size(), 32);
    EXPECT_EQ(records.LogLines(), QStringList { Name(M) + QStringLiteral("КОМАНДА:ВКЛЮЧИТЬ") });
    const std::vector<EquipEventRecord> events = records.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Equip, M);
    EXPECT_EQ(events[0].Event, 0);
    EXPECT_EQ(events[0].Value1, 2);
    EXPECT_EQ(events[0].Value2, NoValue);
    EXPECT_EQ(events[0].Value3, NoValue);

    Click(MachineMenuItem::Off);
    EXPECT_FALSE(Runs());
    EXPECT_EQ(records.LogLines().last(), Name(M) + QStringLiteral("КОМАНДА: ВЫКЛЮЧИТЬ"));
    EXPECT_EQ(records.Events().back().Value1, 1);
    EXPECT_EQ(State(M).FailText, QStringLiteral("ВЫКЛ.   "));
}

TEST_F(MachineMenuTest, AMachineInRepairOrWithoutAControllerIsNotSwitched)
{
    State(M).InRepair = 1;
    Click(MachineMenuItem::On);
    EXPECT_FALSE(Runs());
    State(M).InRepair = 0;
    // Starts the machine past the menu, so that there is something running for the refused stop to
    // leave alone. Even then the stop clears the bell timer and Reserved2, though it switches
    // nothing and leaves no trace.
    WriteEquipCommand(ctx, M, 255, 0);
    State(M).InRepair = 1;
    State(M).BellTimerOn = -1;
    State(M).Reserved2 = -1;
    Click(MachineMenuItem::Off);
    EXPECT_TRUE(Runs());
    EXPECT_EQ(State(M).BellTimerOn, 0);
    EXPECT_EQ(State(M).Reserved2, 0);
    EXPECT_TRUE(records.LogLines().isEmpty());
    EXPECT_TRUE(records.Events().empty());

    State(M).InRepair = 0;
    tables.Equip[M].Chan[0].Controller = 0;
    Click(MachineMenuItem::Off);
    EXPECT_TRUE(records.LogLines().isEmpty());
}

TEST_F(MachineMenuTest, RepairIsStoredInThePlanAndToldToTheOtherStations)
{
    // Puts the machine into route 1 and no other, so that the FailMark checks below can tell the
    // route holding it from route 0.
    State(M).RouteMarks[1] = 1;
    WriteEquipCommand(ctx, M, 255, 0);
    State(M).Countdown = 700;
    Click(MachineMenuItem::Repair);
    EXPECT_FALSE(Runs());
    EXPECT_EQ(State(M).InRepair, 1);
    EXPECT_EQ(State(M).Blocked, 1);
    EXPECT_EQ(State(M).Countdown, 1500) << "cleared, then the stop's own time-out";
    EXPECT_EQ(mimic.Element(M)->PictureState, 4);
    // Repair sets the top bit of the stored mark, 0x55 becoming 0x80000055, and the way out clears
    // it again. In the notice the third number tells the two apart: 0 for into repair, 1 for out
    // of it.
    EXPECT_EQ(StoredRepairMark(M), 0x80000055u);
    EXPECT_EQ(News(), (std::array<int, 4> { 3, 0, 0, M }));

    Click(MachineMenuItem::NoRepair);
    EXPECT_EQ(State(M).InRepair, 0);
    EXPECT_EQ(State(M).Blocked, 0);
    EXPECT_EQ(mimic.Element(M)->PictureState, 1);
    EXPECT_EQ(StoredRepairMark(M), 0x55u);
    EXPECT_EQ(News(), (std::array<int, 4> { 3, 0, 1, M }));
    EXPECT_EQ(tables.Routes[1].FailMark, -1) << "the route holding the machine is marked changed";
    EXPECT_EQ(tables.Routes[0].FailMark, 0);
    EXPECT_EQ(records.LogLines(),
        QStringList({ Name(M) + QStringLiteral("КОМАНДА:РЕМОНТ"), Name(M) + QStringLiteral("КОМАНДА:СНЯТЬ С РЕМОНТ") }));
    EXPECT_EQ(States(M), (std::vector<int> { 4, 8 }));

    // The project may keep the interlocks released after a repair.
    settings.RepairExitBlocks = true;
    // With the setting on, the same round trip leaves Blocked at 1, where the first one put it
    // back to 0.
    Click(MachineMenuItem::Repair);
    Click(MachineMenuItem::NoRepair);
    EXPECT_EQ(State(M).Blocked, 1);
}

TEST_F(MachineMenuTest, OutOfRepairAndStartOnlyForAMachineInRepair)
{
    Click(MachineMenuItem::RepairAndStart);
    EXPECT_FALSE(Runs());
    EXPECT_TRUE(records.LogLines().isEmpty());

    Click(MachineMenuItem::Repair);
    // The repair just made has left its own notice. Without removing it, the check for no notice
    // below would find the old file.
    QFile::remove(settings.CommutPath + QStringLiteral("news.bin"));
    State(M).Blocked = 1;
    Click(MachineMenuItem::RepairAndStart);
    EXPECT_TRUE(Runs());
    EXPECT_EQ(State(M).InRepair, 0);
    EXPECT_EQ(State(M).Position, 9) << "started by the operator";
    EXPECT_EQ(State(M).Blocked, 1) << "the interlocks stay as they were";
    EXPECT_EQ(StoredRepairMark(M), 0x55u);
    EXPECT_EQ(News()[0], -1) << "no notice";
    // The first line belongs to the repair click and is skipped. The order of the other two
    // matters: the machine leaves repair before it is started, since a start in repair is refused.
    EXPECT_EQ(records.LogLines().mid(1),
        QStringList({ Name(M) + QStringLiteral("КОМАНДА:СНЯТЬ С РЕМОНТ"), Name(M) + QStringLiteral("КОМАНДА:ВКЛЮЧИТЬ") }));
    EXPECT_EQ(States(M), (std::vector<int> { 4, 8, 2 }));
}

// Blocked at 1 means the interlocks are released, so Block brings it to 0 and Deblock to 1. With
// sub-kind 1 Block changes nothing, which the second click with sub-kind 0 confirms.
TEST_F(MachineMenuTest, BlockingSparesAMillAndBellsFollowTheirItems)
{
    State(M).Blocked = 1;
    tables.Equip[M].SubKind = 1;
    Click(MachineMenuItem::Block);
    EXPECT_EQ(State(M).Blocked, 1);
    tables.Equip[M].SubKind = 0;
    Click(MachineMenuItem::Block);
    EXPECT_EQ(State(M).Blocked, 0);
    Click(MachineMenuItem::Deblock);
    EXPECT_EQ(State(M).Blocked, 1);
    Click(MachineMenuItem::BellOn);
    EXPECT_EQ(State(M).BellArmed, -1);
    Click(MachineMenuItem::BellOff);
    EXPECT_EQ(State(M).BellArmed, 0);
}

TEST_F(MachineMenuTest, DemonstrationItemsPlayFaultsAndHandSwitching)
{
    const struct
    {
        int item;
        qint16 mode;
    } faults[] = { { 14, 1 }, { 15, 2 }, { 16, 0 }, { 17, 2 }, { 18, 0 } };
    settings.WorkMode = true;
    for (const auto& f : faults) {
        // 7 is a mode that none of the items sets, so finding it afterwards shows the click wrote
        // nothing.
        State(M).CmdState = 7;
        Click(f.item);
        EXPECT_EQ(State(M).CmdState, 7) << "item " << f.item << " does nothing in work mode";
    }
    EXPECT_TRUE(Sent().isEmpty());
    settings.WorkMode = false;
    for (const auto& f : faults) {
        Click(f.item);
        EXPECT_EQ(State(M).CmdState, f.mode) << "item " << f.item;
    }
    // By hand at the starter: the run feedback (row 1: controller 1, card 2) follows.
    Click(MachineMenuItem::ManualOn);
    EXPECT_TRUE(Input(1, 2, 2));
    Click(MachineMenuItem::ManualOff);
    EXPECT_FALSE(Input(1, 2, 2));
}

// For item 10 the mode picks the property window, and in mode 5 the source picks between the two
// vent gate forms. Item 20 opens a window for kind 37 but none for kind 15. A request without a
// window must carry element 0, and so the expected element depends on the window.
TEST_F(MachineMenuTest, WindowsByKindAndLink)
{
    const struct
    {
        qint16 mode;
        quint8 source;
        quint8 kind;
        int item;
        MenuWindow window;
    } cases[] = {
        { 1, 0, 15, 10, MenuWindow::prop_BMP },
        { 7, 0, 23, 10, MenuWindow::prop_Silo },
        { 5, 3, 20, 10, MenuWindow::prop_VentGateModb },
        { 5, 0, 20, 10, MenuWindow::prop_VentGate },
        { 1, 2, 15, 9, MenuWindow::prop_Sensor_Modb },
        { 1, 0, 15, 9, MenuWindow::prop_Sensor },
        { 1, 0, 15, 12, MenuWindow::frmArchStatus },
        { 1, 0, 37, 20, MenuWindow::frmStatusEquip },
        { 1, 0, 15, 20, MenuWindow::None },
        { 1, 0, 15, 19, MenuWindow::frmSend },
        { 1, 0, 15, 21, MenuWindow::None },
    };
    for (const auto& c : cases) {
        tables.Equip[M].Mode = c.mode;
        tables.Equip[M].DataSource = c.source;
        tables.Equip[M].PictureType = c.kind;
        const MenuRequest request = Click(c.item);
        EXPECT_EQ(request.Window, c.window) << "mode " << c.mode << " item " << c.item;
        EXPECT_EQ(request.Element, c.window == MenuWindow::None ? 0 : M);
    }
    EXPECT_EQ(mnuEquip1_Click(ctx, MachineMenuItem::History, 0).Window, MenuWindow::None);
}

TEST_F(MachineMenuTest, DriveOnTheModbusGateLinkIsSwitchedOverTheBusWithoutTraces)
{
    settings.WorkMode = true;
    tables.Equip[M].DataSource = 2;
    tables.Equip[M].Chan[0].Controller = 4;
    // Calls the switching functions directly. The number of frames is asserted before they are
    // indexed. In a Modbus single-register write byte 5 is the low byte of the value, where the 1
    // and the 2 are found. The fail text stays blank here, unlike after an ordinary stop.
    ExecOnEquip(ctx, M);
    EquipOff(ctx, M);
    ASSERT_EQ(commands.ModbusRtu.Items.size(), 2);
    // Register 304 of device 4 gets 1 (on), then 2 (off).
    EXPECT_EQ(quint8(commands.ModbusRtu.Items[0][5]), 1);
    EXPECT_EQ(quint8(commands.ModbusRtu.Items[1][5]), 2);
    EXPECT_TRUE(records.LogLines().isEmpty());
    EXPECT_EQ(State(M).FailText, ZeroText(8));
    EXPECT_TRUE(Sent().isEmpty());
}

}  // namespace
}  // namespace granary::test
