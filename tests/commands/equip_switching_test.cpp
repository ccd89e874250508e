// Work-mode switching of machines: bookkeeping, refusals and the command on
// each transport.
#include "command_plant.h"

#include "alarms/daily_log.h"
#include "interlocks/start_permission.h"
#include "support/temp_station.h"
#include "devices/device_frames.h"
#include "devices/device_settings.h"
#include "support/loopback_peer.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// A Modbus RTU frame with its CRC (reflected polynomial 0xA001), low byte first.
QByteArray Rtu(std::initializer_list<int> values)
{
    QByteArray frame;
    // The register starts from all ones; each byte is mixed into its low half and then shifted
    // through eight times. Another start value would change the last two bytes of all expected
    // frames.
    quint16 crc = 0xFFFF;
    for (int v : values) {
        frame.append(static_cast<char>(v));
        crc ^= static_cast<quint8>(v);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) != 0 ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

class StreamRegulator : public ProcessDevice, public StreamRegulatorControl
{
public:
    bool IsActiveMode() const override { return false; }
    void OpenStream() override { calls << QStringLiteral("open"); }
    void CloseStream() override { calls << QStringLiteral("close"); }
    QStringList calls;
};

class Switching : public ::testing::Test, public CommandPlant
{
protected:
    // Starts in work mode, where commands reach the transports; tests of the demonstration switch
    // it off themselves.
    Switching() { settings.WorkMode = true; }
};

TEST_F(Switching, SwitchOffTimeOutHasAFloorOnlyForAutomaticCommands)
{
    AddMachine(5);
    // An automatic switch-off waits at least this long: 1000 is raised to 1500 and 3000 is kept.
    // From the menu the given 1000 stands.
    tables.Controllers.TimeOut_SwOffMin = 1500;
    const struct
    {
        bool menu;
        qint32 given;
        qint32 expected;
    } cases[] = { { false, 1000, 1500 }, { false, 3000, 3000 }, { true, 1000, 1000 } };
    for (const auto& c : cases) {
        // Both fields start non-zero, so that the zeros expected below can come from the switching
        // alone.
        State(5).BellTimerOn = -1;
        State(5).StartCommanded = 1;
        if (c.menu)
            SwitchEquipFromMenu(ctx, 5, 0, c.given);
        else
            SwitchEquip(ctx, 5, 0, c.given);
        EXPECT_EQ(State(5).Countdown, c.expected) << c.menu << " " << c.given;
        EXPECT_EQ(State(5).StartCommanded, 0);
        EXPECT_EQ(State(5).BellTimerOn, 0) << "a pending delayed start is dropped";
    }
    const QByteArray off = Wire({ 1, 3, 0, 4, 13, 1, 1, 0 });
    // Three cases with two copies of the frame each make six; the controller's output command is
    // sent twice per switching.
    EXPECT_EQ(Sent(), QList<QByteArray>(6, off));
}

TEST_F(Switching, EachDataSourceHasItsTransport)
{
    AddMachine(5);
    EquipRecord& drive = AddMachine(6);
    drive.DataSource = 2;
    // For a drive on this source the card field holds the register number: 304 = 1 * 256 + 48,
    // seen as the bytes 1, 48 in the frame.
    drive.Chan[0] = { 0, 5, 304, 1 };
    EquipRecord& coil = AddMachine(7);
    coil.DataSource = 3;
    coil.Chan[0] = { 0, 4, 2, 0x0008 };  // coil 2 x 16 + bit 3
    coil.Chan[1] = { 0, 4, 6, 0x0002 };

    SwitchEquip(ctx, 5, 255, 4000);
    SwitchEquip(ctx, 6, 255, 4000);
    SwitchEquip(ctx, 7, 255, 4000);
    SwitchEquip(ctx, 6, 0, 4000);
    const QByteArray on = Wire({ 1, 3, 0, 4, 13, 1, 1, 255 });
    // Only item 5 uses the controller's own frames; items 6 and 7 go to the Modbus RTU queue, one
    // entry per command and in the order of the calls. The drive gets 1 for on and 2 for off, the
    // coil 255, 0 for on.
    EXPECT_EQ(Sent(), (QList<QByteArray> { on, on }));
    EXPECT_EQ(Commands().ModbusRtu.Items,
        (QList<QByteArray> { Rtu({ 5, 6, 1, 48, 0, 1 }), Rtu({ 4, 5, 0, 35, 255, 0 }), Rtu({ 5, 6, 1, 48, 0, 2 }) }));
    for (int i : { 5, 6, 7 }) {
        EXPECT_EQ(State(i).Countdown, 4000) << i;
        // Item 6 was switched off last, so it is the one no longer marked as commanded to start.
        EXPECT_EQ(State(i).StartCommanded, i == 6 ? 0 : 1) << i;
    }

    // In demonstration the coil is only simulated, from the menu as well.
    settings.WorkMode = false;
    Commands().ModbusRtu.Items.clear();
    // The simulated coil lands in register 2 + 10 = 12 and its feedback input in register 6 + 1 =
    // 7, both under controller index 4 - 1 = 3.
    modbus.CoilRegShift = 10;
    modbus.InpRegShift = 1;
    SwitchEquip(ctx, 7, 255, 4000);
    EXPECT_EQ(tables.Images.ModbusRegA(3, 12), 0x0008);
    EXPECT_EQ(tables.Images.ModbusRegC(3, 7), 0x0002);
    // Cleared so that the menu command has to set the bit again for itself.
    tables.Images.ModbusRegA(3, 12) = 0;
    SwitchEquipFromMenu(ctx, 7, 255, 4000);
    EXPECT_EQ(tables.Images.ModbusRegA(3, 12), 0x0008);
    EXPECT_TRUE(Commands().ModbusRtu.Items.isEmpty()) << "nothing reaches a bus in demonstration";
}

TEST_F(Switching, RepairRefusesTheStartButNotTheStop)
{
    AddMachine(5);
    EquipStateRecord& st = State(5);
    st.InRepair = 1;
    // The refused start still clears these three marks, so no pulse or stop from an earlier
    // command carries on.
    st.StopFlag = -1;
    st.PulseActive = -1;
    st.CmdFlag = 1;
    SwitchEquip(ctx, 5, 255, 3000);
    EXPECT_EQ(st.StopFlag, 0);
    EXPECT_EQ(st.PulseActive, 0);
    EXPECT_EQ(st.CmdFlag, 0);
    EXPECT_EQ(st.StartCommanded, 0);
    EXPECT_TRUE(Sent().isEmpty());
    SwitchEquipFromMenu(ctx, 5, 255, 3000);
    EXPECT_TRUE(Sent().isEmpty());

    SwitchEquip(ctx, 5, 0, 3000);
    // The two copies of one switch-off frame: a machine in repair can still be stopped.
    EXPECT_EQ(Sent().size(), 2);
}

TEST_F(Switching, RegulatorInRepairStopsOnlyAutomatically)
{
    AddItem(9, 130, 130);
    auto device = std::make_unique<StreamRegulator>();
    // Taken before the move, as the unique_ptr is empty afterwards; the object itself stays where
    // it is, now owned by the device list.
    StreamRegulator& regulator = *device;
    devices.Items[9] = std::move(device);
    State(9).InRepair = 1;
    SwitchEquip(ctx, 9, 0, 0);
    SwitchEquipFromMenu(ctx, 9, 0, 0);
    SwitchEquipFromMenu(ctx, 9, 255, 0);
    SwitchEquip(ctx, 9, 255, 0);
    // Of the four commands given in repair only the first, the automatic stop, gets through. The
    // menu can neither stop nor start it, and the automatic start is refused too.
    EXPECT_EQ(regulator.calls, QStringList { QStringLiteral("close") });
    State(9).InRepair = 0;
    SwitchEquipFromMenu(ctx, 9, 255, 0);
    EXPECT_EQ(regulator.calls.last(), QStringLiteral("open"));
}

TEST_F(Switching, RegulatorPictureCommandsItsOwnDevice)
{
    EquipRecord& view = AddMachine(5);
    view.PictureType = 48;
    // The device number in the messages comes from this field: item 5 sends "Start 7", not "Start
    // 5".
    view.Param324 = 7;
    AddMachine(6).Param324 = 3;  // the item the operator picked last
    // The commands go to the other station's command port, a client of it here.
    EnsureCoreApp();
    LoopbackPeer peer;
    DeviceSettings port;
    port.SocketFlag = true;
    port.RemoteHost = QStringLiteral("127.0.0.1");
    port.Port = peer.Port();
    DeviceWorkMode& mode = Commands().Devices;
    mode.DevicesWorkMode = true;
    DeviceCommandPort::Context context;
    context.settings = &port;
    context.workMode = &mode;
    context.devices = &devices;
    Commands().DevicePort.Open(context);
    // The client must be connected before the first command, or there would be nobody to receive
    // it.
    ASSERT_TRUE(peer.WaitForConnections(1));
    SwitchEquip(ctx, 5, 255, 1000);
    SwitchEquip(ctx, 5, 0, 1000);
    settings.WorkMode = false;
    // Called directly, the write still goes to the device port with the work mode off, which gives
    // the third message.
    WriteEquipCommand(ctx, 5, 255, 1000);
    const QByteArray expected = MakeCommandPortMessage(1, QStringLiteral("Start 7"))
        + MakeCommandPortMessage(1, QStringLiteral("Stop 7")) + MakeCommandPortMessage(1, QStringLiteral("Start 7"));
    // TCP may deliver the three messages in pieces, so the test waits for their total length
    // before comparing.
    ASSERT_TRUE(peer.WaitForReceived(expected.size()));
    EXPECT_EQ(peer.Received(), expected);
    EXPECT_TRUE(Sent().isEmpty());
    // The port was opened with pointers to the local settings, so it is closed before they go out
    // of scope.
    Commands().DevicePort.Close();
}

TEST_F(Switching, ReversibleMachineSendsItsFrameWithTheDirection)
{
    EquipRecord& eq = AddMachine(5);
    eq.Reverse = 1;
    eq.Chan[2] = { 0, 1, 3, 1 };
    eq.Chan[3] = { 0, 1, 4, 1 };
    Commands().CmdToChannel0 = 1;
    SwitchEquip(ctx, 5, 255, 2000);
    // The second byte, 13, counts what follows the command code 20: the direction command 3, then
    // controller, card and channel of rows 0 to 3. In a stop the byte at index 5 is 1 instead.
    const QByteArray run = Wire({ 1, 13, 0, 4, 20, 3, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 4, 1 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { run, run }));
    EXPECT_EQ(State(5).ShownState, 1);
    EXPECT_EQ(State(5).Countdown, 2000);
    ClearSent();
    SwitchEquipFromMenu(ctx, 5, 0, 500);
    EXPECT_EQ(Sent().value(0).at(5), 1) << "stop";
    EXPECT_EQ(State(5).Countdown, 500) << "no floor for reversible machines";

    // A reversible drive on the Modbus bus: register 304 for card 307, 4 = second direction.
    ClearSent();
    eq.DataSource = 2;
    eq.Chan[0] = { 0, 5, 307, 1 };
    SwitchEquip(ctx, 5, 255, 2000);
    EXPECT_EQ(Commands().ModbusRtu.Items, QList<QByteArray> { Rtu({ 5, 6, 1, 48, 0, 4 }) });

    // Without a controller only the bookkeeping changes.
    eq.DataSource = 0;
    eq.Chan[0].Controller = 0;
    SwitchEquip(ctx, 5, 255, 2000);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(State(5).StartCommanded, 1);
}

TEST_F(Switching, VirtualMachineFollowsTheCommandAndShowsItsName)
{
    EquipRecord& eq = AddMachine(5);
    // With controller 0 there is no output to drive, so the command value 255 itself becomes the
    // run state at once.
    eq.Chan[0].Controller = 0;
    SwitchEquip(ctx, 5, 255, 3000);
    EXPECT_EQ(State(5).RunState, 255);
    EXPECT_EQ(State(5).StartCommanded, 1);
    EXPECT_EQ(State(5).Countdown, 3000);
    EXPECT_EQ(mimic.Element(5)->ToolTip, QStringLiteral("Конвейер 5"));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(Switching, TrippedSensorRefusesTheStartWithItsMessage)
{
    TempStation logs;
    settings.LogPath = logs.Path() + QLatin1Char('/');
    AddMachine(5);
    SensorRecord& sensor = *tables.Sensors.At(5, 2);
    sensor.Kind = 1;
    sensor.Addr[0] = { 0, 1, 3, 1 };  // normal level 1: an input at 0 is tripped
    sensor.Texts[0] = QStringLiteral("ПОДПОР  ");
    State(5).StartCommanded = 0;

    SwitchEquip(ctx, 5, 255, 3000);
    SwitchEquipFromMenu(ctx, 5, 255, 3000);
    const QString text = QStringLiteral("ВКЛЮЧЕНИЕ НЕВОЗМОЖНО:  Конвейер 5(ПОДПОР)!");
    EXPECT_TRUE(mainWindow.FailureMsg.startsWith(text)) << qPrintable(mainWindow.FailureMsg);
    EXPECT_EQ(State(5).ShownState, 9);
    // The tripped slot is stored counting from 1: slot 2 gives 3, and 0 stays free for no trip.
    EXPECT_EQ(State(5).SensorTrip, 3);
    EXPECT_EQ(State(5).StartCommanded, 0);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(logs.ReadText(DailyLogName(clock.Now().date())).contains(text));

    // At its normal level, or ignored at a start, the sensor lets it start.
    tables.Images.InputBits(0, 2, 0) = 1;
    SwitchEquip(ctx, 5, 255, 3000);
    EXPECT_EQ(Sent().size(), 2);
    tables.Images.InputBits(0, 2, 0) = 0;
    sensor.Flags[0] = SensorFlag::IgnoreAtStart;
    SwitchEquipFromMenu(ctx, 5, 255, 3000);
    // The sent list was not cleared, so the 4 are the two frames of the start above and two of
    // this one.
    EXPECT_EQ(Sent().size(), 4);
}

}  // namespace
}  // namespace granary::test
