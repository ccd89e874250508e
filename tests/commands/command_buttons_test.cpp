// The main window's command buttons that act on the plant: the sensor-read
// frame, the pulse and regulator buttons, the control-button lists and the
// counter reset.
#include "menu_plant.h"

#include "commands/command_buttons.h"
#include "fieldbus/dcon_master.h"
#include "fieldbus/field_bus_images.h"
#include "fieldbus/inverter_telegram.h"
#include "support/log_capture.h"
#include "support/recording_link.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace granary::test {
namespace {

// Presses the plant-acting buttons and looks at the link on which each command should leave. For
// an inverter the route depends on its record: flags 2, 4 and 5 lead to Modbus RTU, the telegram
// link and the analog output module, a numbered name to OPC or Modbus TCP, and a plain record to
// the controller frame. The PulsePanel goes both ways: it brings in the spinner, the typed text
// and the mouse button, and takes back what the boxes show. Many tests therefore also check that
// the other link, or the panel, stayed untouched.
class CommandButtonsTest : public ::testing::Test, public MenuPlant
{
};

TEST_F(CommandButtonsTest, ReadSensorsFrameKeepsItsBytes)
{
    cmdReadSens_Click(ctx);
    EXPECT_EQ(Sent(), QList<QByteArray> { Wire({ 1, 7, 0, 4, 13, 0, 0 }) });
}

// The run state is turned into a command byte: 0 and 255 both give 1, 1 gives 255, and 3 gives 0.
TEST_F(CommandButtonsTest, PulseCommandCarriesCountStateAndThreshold)
{
    EquipRecord& pulse = AddItem(7, 12, 36);
    pulse.Chan[0] = { 0, 4, 2, 3 };
    pulse.Param602 = 0x0102;
    const std::pair<qint16, int> states[] = { { 0, 1 }, { 255, 1 }, { 1, 255 }, { 3, 0 } };
    for (auto [state, m] : states) {
        ClearSent();
        State(7).RunState = state;
        PulsePanel panel;
        panel.Spinner = 2;
        panel.FlapButton = 1;
        cmdOnPulse_Click(ctx, 7, panel);
        // Words go out low byte first. A spinner of 2 becomes 1200, which is 4 * 256 + 176, hence
        // 176, 4; the threshold 0x0102 follows as 2, 1. Controller 4 leads, and card 2 and channel
        // 3 stand before the state byte.
        EXPECT_EQ(Sent(), QList<QByteArray> { Wire({ 4, 7, 0, 2, 136, 2, 3, m, 176, 4, 2, 1 }) }) << state;
    }
    // A right-button press sends nothing; a count beyond 16 bits is refused with the input message.
    ClearSent();
    PulsePanel right;
    right.Spinner = 2;
    right.FlapButton = 2;
    cmdOnPulse_Click(ctx, 7, right);
    PulsePanel big;
    // At 600 counts a step, 54 gives 32400 and still fits a signed 16-bit word; 55 would give
    // 33000. The one message expected below is from this press, so the right-button press stays
    // silent too.
    big.Spinner = 55;
    big.FlapButton = 1;
    cmdOnPulse_Click(ctx, 7, big);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(dialogs.Texts(), QStringList { QStringLiteral("Ввод значений более 54 не допускается!") });
}

// The path to the new setpoint is laid out in 20 steps in hundredths. From 10 to 30 a step is 2000
// / 20 = 100, so the values run from 1000 to 2900, while DValue takes the target at once.
TEST_F(CommandButtonsTest, DemonstrationRegulatorTravelsToTheNewSetpoint)
{
    AddItem(8, 12, 43);
    State(8).DValue = 10;
    PulsePanel panel;
    panel.Spinner = 30;
    panel.TxtPer = QStringLiteral("30");
    cmdOnPulse_Click(ctx, 8, panel);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(State(8).Aux[static_cast<size_t>(k)], 1000 + 100 * k) << k;
    EXPECT_EQ(State(8).DValue, 30.0);
    EXPECT_EQ(State(8).ManualSet, -1);
    EXPECT_EQ(panel.TxtFreq, QStringLiteral("30"));
    EXPECT_TRUE(panel.TxtFreqGreen);
    EXPECT_EQ(mimic.Element(8)->BackColor, VbRgb(208, 255, 208));

    // A PID regulator takes the setpoint only from a left-button press.
    AddItem(9, 12, 42);
    // The panel still holds 30. Item 9 starts at 0, so a step is 150 and the last value 19 * 150 =
    // 2850, although the right button leaves DValue alone.
    panel.FlapButton = 2;
    cmdOnPulse_Click(ctx, 9, panel);
    EXPECT_EQ(State(9).DValue, 0.0);
    EXPECT_EQ(State(9).Aux[19], 2850) << "the demonstration still moves";
}

TEST_F(CommandButtonsTest, NamedInverterOverOpcDoesNothing)
{
    EquipRecord& inverter = AddItem(6, 12, 41);
    inverter.Chan[0] = { 0, 4, 2, 3 };
    PulsePanel panel;
    panel.Spinner = 25;
    panel.FlapButton = 1;
    cmdOnPulse_Click(ctx, 6, panel);
    ASSERT_EQ(Sent().size(), 2) << "the plain inverter frame, twice";
    ClearSent();
    // Set to false beforehand, so that a handler which went on to repaint the box would be caught.
    panel.TxtPerWhite = false;
    // The leading blank is deliberate: the name must still be recognised. The channel row is
    // unchanged, so a missed name would queue the plain frames again.
    inverter.Name = QStringLiteral(" Частотник 3").leftJustified(32);
    tables.Controllers.OPC_Enable = true;
    cmdOnPulse_Click(ctx, 6, panel);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_FALSE(panel.TxtPerWhite);
}

TEST_F(CommandButtonsTest, NamedInverterOverModbusTcpSendsItsSetpoint)
{
    // frequency.ini puts inverter 3's setpoint on channel 2 of card 1 of the
    // first controller, a Modbus TCP PLC.
    ctx.programFolder = folder.path();
    // The file must be in place before the press. The number in the item's name, 3, picks the
    // section that is read.
    QDir(folder.path()).mkpath(QStringLiteral("DATA"));
    QFile ini(folder.filePath(QStringLiteral("DATA/frequency.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[FREQUENCY]\r\ncountFrequencys=3\r\n[3]\r\nContolPlc=1\r\nCardPlc=1\r\nChanPlc=2\r\n");
    ini.close();
    tables.Controllers.Controller(1)->Protocol = ProtocolModbusTcp;
    EquipRecord& inverter = AddItem(6, 12, 41);
    inverter.Name = QStringLiteral("Частотник 3").leftJustified(32);
    PulsePanel panel;
    panel.TxtPer = QStringLiteral("500");
    // Nothing read back yet: the box is empty and nothing goes out.
    cmdOnPulse_Click(ctx, 6, panel);
    EXPECT_TRUE(ctx.commands.ModbusTcp.Items.isEmpty());
    // The box just has to hold something, unit and all; the value sent comes from TxtPer.
    panel.TxtFreq = QStringLiteral("480 Гц");
    cmdOnPulse_Click(ctx, 6, panel);
    // A Modbus TCP write of one register: six header bytes, of which 0, 6 is the length, then unit
    // 1 and function 6. Channel 2 is register 1, counted from zero, and 500 is 1 * 256 + 244, high
    // byte first.
    EXPECT_EQ(ctx.commands.ModbusTcp.Items, QStringList { QStringLiteral("0,0,0,0,0,6,1,6,0,1,1,244") });
    // A setpoint that is no 16-bit number is refused with a log line.
    ctx.commands.ModbusTcp.Items.clear();
    LogCapture log("granary.commands");
    // 40000 would fit an unsigned word but not a signed one, so this pins the limit at 32767.
    panel.TxtPer = QStringLiteral("40000");
    cmdOnPulse_Click(ctx, 6, panel);
    EXPECT_TRUE(ctx.commands.ModbusTcp.Items.isEmpty());
    EXPECT_EQ(log.Lines().size(), 1);
}

TEST_F(CommandButtonsTest, ModbusInverterTakesTheSpinnerAsItsSetpoint)
{
    EquipRecord& inverter = AddItem(6, 12, 41);
    inverter.Chan[0] = { 0, 1, 2, 3 };
    inverter.Flags = 2;
    PulsePanel panel;
    panel.Spinner = 70;
    panel.FlapButton = 2;  // any button: the set-point goes to the bus
    cmdOnPulse_Click(ctx, 6, panel);
    EXPECT_TRUE(Sent().isEmpty()) << "nothing on the controller link";
    ASSERT_EQ(commands.ModbusRtu.Items.size(), 1);
    // Function 06 writes register 1. The value 4e 20 is 20000, high byte first, and the last two
    // bytes are the checksum of the Modbus frame.
    EXPECT_EQ(commands.ModbusRtu.Items[0].toHex(' '), QByteArray("01 06 00 01 4e 20 ec 72"));
    // A frequency beyond a byte is no set-point of this link.
    panel.Spinner = 256;
    LogCapture log("granary.commands");
    cmdOnPulse_Click(ctx, 6, panel);
    EXPECT_EQ(commands.ModbusRtu.Items.size(), 1);
    EXPECT_EQ(log.Lines().size(), 1);
}

TEST_F(CommandButtonsTest, TelegramInverterTakesItsReferenceOver5To50Hz)
{
    EquipRecord& inverter = AddItem(6, 12, 41);
    inverter.Chan[0] = { 0, 1, 0, 0 };
    inverter.Flags = 4;
    PulsePanel panel;
    panel.Spinner = 50;
    cmdOnPulse_Click(ctx, 6, panel);
    EXPECT_TRUE(Sent().isEmpty()) << "nothing on the controller link";
    ASSERT_EQ(commands.Danfuss.Items.size(), 1);
    // The second byte, 0e, counts the 14 bytes after it. The reference 40 00 belongs to 50 Hz, the
    // top of the range, and the last byte is the exclusive or of all those before it.
    EXPECT_EQ(commands.Danfuss.Items[0].toHex(' '), QByteArray("02 0e 01 12 06 00 00 00 00 00 00 04 7f 40 00 22"));
    panel.Spinner = 256;
    LogCapture log("granary.commands");
    cmdOnPulse_Click(ctx, 6, panel);
    EXPECT_EQ(commands.Danfuss.Items.size(), 1);
    EXPECT_EQ(log.Lines().size(), 1);
}

TEST_F(CommandButtonsTest, AnalogOutputInverterSendsTheTypedValueUnlessAutomatic)
{
    // The module writes to a recording line, so the commands can be read as text. Both are locals
    // lent by pointer and have to outlive the presses.
    RecordingLink line;
    frmICP_CON module;
    module.Bind(IcpConWiring { QString(), [] { return true; } });
    module.UseLink(&line);
    module.Load();
    commands.IcpCon = &module;
    EquipRecord& inverter = AddItem(6, 12, 41);
    inverter.Chan[0] = { 0, 2, 2, 0 };  // module 2, channel 2 - 1
    inverter.Flags = 5;
    PulsePanel panel;
    panel.TxtPer = QStringLiteral("12,5");
    cmdOnPulse_Click(ctx, 6, panel);
    // Module 02, channel 1, then the value with its sign and three decimals; the typed comma has
    // become a point.
    EXPECT_EQ(line.written, (QList<QByteArray> { "#021+12.500\r" }));
    EXPECT_EQ(panel.TxtFreq, QStringLiteral("12,5"));
    EXPECT_TRUE(panel.TxtPerWhite);

    // Automatic: the value is the regulator's; nothing goes to the module.
    inverter.AutoMode = 1;
    PulsePanel automatic;
    automatic.TxtPer = QStringLiteral("7.25");
    automatic.TxtFreq = QStringLiteral("12,5");
    cmdOnPulse_Click(ctx, 6, automatic);
    EXPECT_EQ(line.written.size(), 1);
    // The typed value is kept for the regulator instead, here with a point as decimal sign, and
    // the box of given values keeps its old text.
    EXPECT_EQ(State(6).AuxSingle1, 7.25f);
    EXPECT_EQ(automatic.TxtFreq, QStringLiteral("12,5"));
    EXPECT_TRUE(automatic.TxtPerWhite);

    // A value the module cannot take is refused with a log line.
    inverter.AutoMode = 0;
    PulsePanel tooHigh;
    tooHigh.TxtPer = QStringLiteral("100");
    LogCapture log("granary.commands");
    cmdOnPulse_Click(ctx, 6, tooHigh);
    EXPECT_EQ(line.written.size(), 1);
    EXPECT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(tooHigh.TxtFreq.isEmpty()) << "the box shows only values given";
}

TEST_F(CommandButtonsTest, ListRunsOnlyWhenADeviceIsNotThereYet)
{
    EquipRecord& list = AddItem(10, 15, 1);
    AddMachine(11);
    AddMachine(12);
    list.GroupLinks[0] = 11;
    list.GroupLinks[1] = 12;
    // States 3 and 1 both count as being there, so the first press finds nothing to do and leaves
    // the list's own state alone.
    State(11).RunState = 3;
    State(12).RunState = 1;
    EXPECT_FALSE(comOn_Click(ctx, 10));
    EXPECT_EQ(State(10).ManualSet, 0);
    State(12).RunState = 0;
    EXPECT_TRUE(comOn_Click(ctx, 10));
    EXPECT_EQ(State(10).ManualSet, -1);
    EXPECT_EQ(State(10).PreBell, -1);
    EXPECT_EQ(State(10).Position, -2) << "the warning bell first";
    EXPECT_TRUE(comOff_Click(ctx, 10));
    // Switching off drops the starting bell and sets the other one, and the position returns from
    // the bell step to 0.
    EXPECT_EQ(State(10).PreBell, 0);
    EXPECT_EQ(State(10).PreBell2, -1);
    EXPECT_EQ(State(10).Position, 0);
}

TEST_F(CommandButtonsTest, CounterResetTakesTheDeviceValueAsBase)
{
    EquipRecord& control = AddItem(13, 18, 1);
    EquipRecord& counter = AddItem(14, 11, 35);
    control.LinkedEquip = 14;
    counter.SubKind = 3;
    // Device and value count from 1 in the record and from 0 in the table: device 5, value 2 is
    // read from (4, 1).
    counter.Chan[0] = { 0, 5, 0, 2 };
    WritePlan();
    busImages.ModbusAscValues(4, 1) = 1234.5;
    // The result is the number of the counter that was reset, not of the button, and 0 if none
    // was. The old reading becomes the base, also kept as text with a decimal comma, and the
    // caption starts again at 0.
    EXPECT_EQ(cmdControl_Click(ctx, 13), 14);
    EXPECT_EQ(State(14).DValue, 1234.5);
    EXPECT_EQ(counter.PictureFile.trimmed(), QStringLiteral("1234,5"));
    EXPECT_EQ(mimic.Element(14)->Caption, QStringLiteral("0"));
    EXPECT_TRUE(mimic.Element(14)->ToolTip.startsWith(QStringLiteral("Сброшено  ")));

    // A device or value number outside the table is refused, not read.
    LogCapture log("granary.commands");
    counter.Chan[0] = { 0, 33, 0, 2 };
    EXPECT_EQ(cmdControl_Click(ctx, 13), 0);
    counter.Chan[0] = { 0, 5, 0, 5 };
    EXPECT_EQ(cmdControl_Click(ctx, 13), 0);
    EXPECT_EQ(log.Lines().size(), 2);
    counter.SubKind = 2;
    // The valid row is put back, so that the sub-kind alone explains the refusal.
    counter.Chan[0] = { 0, 5, 0, 2 };
    EXPECT_EQ(cmdControl_Click(ctx, 13), 0);

    // The site whose control buttons drive its own controller resets nothing.
    counter.SubKind = 3;
    settings.Site = MatchSiteProfile(QStringLiteral("KASTELMOR_1"));
    // A value other than the device's 1234.5, so that a reset would show.
    State(14).DValue = 7;
    EXPECT_EQ(cmdControl_Click(ctx, 13), 0);
    EXPECT_EQ(State(14).DValue, 7);
}

TEST_F(CommandButtonsTest, OldLineAndTripperChecks)
{
    settings.TripperControl = true;
    // What this button does to the settings is to switch the tripper control off; the check box
    // handler below just passes its state on.
    cmdMin_Click(ctx);
    EXPECT_FALSE(settings.TripperControl);
    chkOldLine_Click(ctx, true);
    EXPECT_TRUE(commands.OldLineRunning);
    chkOldLine_Click(ctx, false);
    EXPECT_FALSE(commands.OldLineRunning);
}

}  // namespace
}  // namespace granary::test
