// Gate close, open and stop on each transport, with the frames' repeat
// counts, the direct-output drive arming and the refusals.
#include "command_plant.h"
#include "commands/command_frames.h"
#include "commands/gate_commands.h"
#include "link/hex_ascii_frame.h"
#include "support/log_capture.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int GateIndex = 7;
constexpr qint16 FlagGateway = 0x08;
constexpr qint16 FlagGatewayVariant = 0x10;
constexpr qint16 FlagDirect = 0x80;

class GateCommands : public ::testing::Test, public CommandPlant
{
protected:
    GateCommands()
    {
        // Close drive, open drive, closed and open end switch on controller 5.
        EquipRecord& eq = AddItem(GateIndex, 4, 22);
        eq.Name = QStringLiteral("Задвижка 7").leftJustified(32);
        eq.ChanMask = 15;
        eq.PosCode = 2;
        eq.TimeParam = 30;
        eq.Chan[0] = { 0, 5, 1, 1 };
        eq.Chan[1] = { 0, 5, 1, 2 };
        eq.Chan[2] = { 16384, 5, 2, 1 };
        eq.Chan[3] = { 0, 5, 2, 2 };
    }
    EquipRecord& Gate() { return tables.Equip[GateIndex]; }

    static QList<QByteArray> Times(const QByteArray& frame, int n) { return QList<QByteArray>(n, frame); }
};

TEST_F(GateCommands, MoveFramesGoOutThreeTimesStopTwice)
{
    GateClose(ctx, GateIndex, 300, GateMoveCode::Move);
    // 300 = 44 + 256; only the closed limit's flag word is above 0.
    EXPECT_EQ(Sent(), Times(Wire({ 5, 16, 0, 4, 27, 2, 5, 1, 1, 5, 1, 2, 5, 2, 1, 5, 2, 2, 44, 1, 1 }), 3));
    EXPECT_EQ(State(GateIndex).Countdown, 0) << "a close arms no time-out";

    ClearSent();
    GateOpen(ctx, GateIndex, 300, GateMoveCode::Timed);
    EXPECT_EQ(Sent(), Times(Wire({ 5, 16, 0, 4, 25, 2, 5, 1, 2, 5, 1, 1, 5, 2, 2, 5, 2, 1, 44, 1, 2 }), 3));
    EXPECT_EQ(State(GateIndex).Countdown, 30000);
    EXPECT_EQ(State(GateIndex).Position, 0);

    // The stop first switches the close drive off (its own frame twice).
    ClearSent();
    GateStop(ctx, GateIndex, 1);
    const QByteArray driveOff = Wire({ 5, 3, 0, 4, 13, 1, 1, 0 });
    const QByteArray stop = Wire({ 5, 15, 0, 4, 28, 2, 5, 1, 1, 5, 1, 2, 5, 2, 1, 5, 2, 2, 1, 0 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { driveOff, driveOff, stop, stop }));

    // On a source other than the controller's outputs the stop frame goes alone.
    ClearSent();
    Gate().DataSource = 1;
    GateStop(ctx, GateIndex, 1);
    EXPECT_EQ(Sent(), Times(stop, 2));
}

TEST_F(GateCommands, OnlyMarkerSiteAndVirtualPathsWorkWithoutAllFourRows)
{
    Gate().ChanMask = 7;
    GateClose(ctx, GateIndex, 300, 27);
    GateOpen(ctx, GateIndex, 300, 27);
    GateStop(ctx, GateIndex, 1);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(State(GateIndex).Countdown, 0) << "an opening that was not sent arms nothing";

    // OPC marker gate: close row 0, open row 1, stop row 6, and nothing else.
    Gate().PictureType = 70;
    Gate().Chan[0] = { 0, 4, 12, 3 };
    Gate().Chan[1] = { 0, 4, 12, 4 };
    Gate().Chan[6] = { 0, 4, 13, 0 };
    GateClose(ctx, GateIndex, 300, 27);
    GateOpen(ctx, GateIndex, 300, 27);
    GateStop(ctx, GateIndex, 1);
    EXPECT_EQ(tables.Controllers.OpcMarkerWrites, (QStringList { "12,3", "12,4", "13,0" }));
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(State(GateIndex).Countdown, 0);

    // The Modbus ASCII gate of two plants on controller 4, whatever else the record says.
    Gate().PictureType = 22;
    settings.ProjectName = QStringLiteral("tolmarek2");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    GateClose(ctx, GateIndex, 300, 27);
    const ModbusAscGateRequest& ascii = fieldBus.MbAscGate;
    EXPECT_EQ(ascii.State, 3);
    EXPECT_EQ(ascii.Req1, (std::array<quint8, 4> { 1, 12, 3, 0 }));
    EXPECT_EQ(ascii.Req2, (std::array<quint8, 4> { 1, 12, 4, 1 }));
    GateOpen(ctx, GateIndex, 300, 27);
    EXPECT_EQ(ascii.Req1, (std::array<quint8, 4> { 1, 12, 4, 0 }));
    EXPECT_EQ(ascii.Req2, (std::array<quint8, 4> { 1, 12, 3, 1 }));

    // A virtual gate takes its position at once: open (right) is state 2, shown 3.
    settings.ProjectName = QStringLiteral("other");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    Gate().LocalControl = 1;
    GateOpen(ctx, GateIndex, 300, 27);
    EXPECT_EQ(State(GateIndex).RunState, 2);
    EXPECT_EQ(State(GateIndex).ShownState, 3);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(GateCommands, GatewayModuleRequestsRideInTheControllerFrameTwice)
{
    Gate().Flags = FlagGateway;
    Gate().PosCode = 6;  // p = 6 mod 4 + 1 = 3
    auto carried = [](const QByteArray& chars) {
        QByteArray frame = QByteArray::fromHex("05") + char(chars.size()) + QByteArray::fromHex("000b01") + chars;
        return WithChecksums(frame);
    };
    const QByteArray plainHalt = carried(BuildAsciiFrame(1, 5, 3, QByteArray::fromHex("030101")));
    // The plain module closes with the same request as its stop.
    GateClose(ctx, GateIndex, 300, 27);
    GateStop(ctx, GateIndex, 1);
    EXPECT_EQ(Sent(), Times(plainHalt, 4));

    ClearSent();
    GateOpen(ctx, GateIndex, 300, 27);
    EXPECT_EQ(Sent(),
        Times(carried(BuildAsciiFrame(1, 3, 7,
                  QByteArray::fromHex("03010201"
                                      "2c0100"))),
            2));
    EXPECT_EQ(State(GateIndex).Countdown, 30000);

    ClearSent();
    Gate().Flags = FlagGateway | FlagGatewayVariant;
    GateClose(ctx, GateIndex, 300, 27);
    GateOpen(ctx, GateIndex, 300, 27);
    GateStop(ctx, GateIndex, 1);
    EXPECT_EQ(Sent(),
        (QList<QByteArray> { carried(BuildAsciiFrame(1, 2, 9,
                                 QByteArray::fromHex("0301020102"
                                                     "012c0100"))),
            carried(BuildAsciiFrame(1, 2, 9,
                QByteArray::fromHex("0301020102"
                                    "012c0100"))),
            carried(BuildAsciiFrame(1, 2, 9,
                QByteArray::fromHex("0300020102"
                                    "012c0100"))),
            carried(BuildAsciiFrame(1, 2, 9,
                QByteArray::fromHex("0300020102"
                                    "012c0100"))),
            carried(BuildAsciiFrame(1, 5, 3, QByteArray::fromHex("030102"))),
            carried(BuildAsciiFrame(1, 5, 3, QByteArray::fromHex("030102"))) }));
}

TEST_F(GateCommands, ModbusRegisterAndCoilGates)
{
    Gate().DataSource = 2;
    Gate().Chan[0].Controller = 3;
    GateClose(ctx, GateIndex, 300, 27);
    GateOpen(ctx, GateIndex, 300, 27);
    GateStop(ctx, GateIndex, 1);
    // Register 519 of device 3: 0 close, 1 open, 2 stop.
    EXPECT_EQ(Commands().ModbusRtu.Items,
        (QList<QByteArray> { QByteArray::fromHex("0306020700003851"), QByteArray::fromHex("030602070001f991"),
            QByteArray::fromHex("030602070002b990") }));
    EXPECT_EQ(State(GateIndex).Countdown, 30000);
    EXPECT_TRUE(Sent().isEmpty());

    // Coil gates stop with both drive coils off, twice over.
    Commands().ModbusRtu.Items.clear();
    Gate().DataSource = 3;
    Gate().Chan[0] = { 0, 9, 2, 0x0004 };  // coil 2 x 16 + 2
    Gate().Chan[1] = { 0, 9, 2, 0x0008 };  // coil 35
    GateStop(ctx, GateIndex, 1);
    const QList<QByteArray>& coils = Commands().ModbusRtu.Items;
    ASSERT_EQ(coils.size(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(coils[k].left(6), QByteArray::fromHex(k % 2 == 0 ? "090500230000" : "090500220000")) << k;
}

TEST_F(GateCommands, OpcPlainOutputsStopWithBothDrivesOff)
{
    tables.Controllers.OPC_Enable = true;
    tables.Controllers.SlotByteBase[4][0] = 8;
    GateStop(ctx, GateIndex, 1);
    const QByteArray closeOff = Wire({ 5, 3, 0, 4, 13, 1, 1, 0 });
    const QByteArray openOff = Wire({ 5, 3, 0, 4, 13, 1, 2, 0 });
    EXPECT_EQ(Sent(), (QList<QByteArray> { closeOff, closeOff, openOff, openOff }));
    EXPECT_EQ(tables.Controllers.OpcBitWrites, (QStringList { "8,0,0", "8,1,0" }));
}

// Direct drive outputs: the command switches the other direction's drive off
// and arms the scan's drive (2000 ms changeover, then phase 1 or 3); a gate
// already at the end switch of the direction is left alone. Each direction
// reads its own end switch, inverted by a non-zero flag word of that row.
TEST_F(GateCommands, DirectOutputsArmTheDriveUnlessAtTheEndSwitch)
{
    Gate().Flags = FlagDirect;
    Gate().Chan[2].Flags = 0;
    EquipStateRecord& st = State(GateIndex);
    st.Countdown = 777;

    tables.Images.InputBits(4, 1, 0) = 1;  // closed
    GateClose(ctx, GateIndex, 300, 27);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(st.Countdown, 777);
    EXPECT_EQ(st.Position, 0);

    GateOpen(ctx, GateIndex, 300, 27);
    EXPECT_EQ(Sent(), Times(Wire({ 5, 3, 0, 4, 13, 1, 1, 0 }), 2)) << "close drive off";
    EXPECT_EQ(st.Countdown, 2000);
    EXPECT_EQ(st.Position, 3);

    // Inverted open switch: input 0 means open, so the opening is refused;
    // the close direction is decided by its own (not inverted) switch.
    ClearSent();
    Gate().Chan[3].Flags = 1;
    tables.Images.InputBits(4, 1, 0) = 0;
    st = {};
    GateOpen(ctx, GateIndex, 300, 27);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(st.Position, 0);
    GateClose(ctx, GateIndex, 300, 27);
    EXPECT_EQ(Sent(), Times(Wire({ 5, 3, 0, 4, 13, 1, 2, 0 }), 2)) << "open drive off";
    EXPECT_EQ(st.Position, 1);

    // A stop ends the sequence, so the scan does not switch a drive on again.
    ClearSent();
    GateStop(ctx, GateIndex, 1);
    EXPECT_EQ(st.Position, 0);
    EXPECT_EQ(st.Countdown, 0);
    const QList<QByteArray> sent = Sent();
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent[0], Wire({ 5, 3, 0, 4, 13, 1, 1, 0 }));
    EXPECT_EQ(sent[2], Wire({ 5, 3, 0, 4, 13, 1, 2, 0 }));

    // Second-branch inputs for a subnet item.
    ClearSent();
    st = {};
    Gate().Subnet = 1;
    Gate().Chan[3].Flags = 0;
    tables.Images.InputBits2(4, 1, 1) = 1;  // open
    GateOpen(ctx, GateIndex, 300, 27);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(GateCommands, DirectCoilGateReadsItsCoilImageAndSwitchesTheOtherCoilOff)
{
    Gate().Flags = FlagDirect;
    Gate().DataSource = 3;
    Gate().Chan[0] = { 0, 9, 2, 0x0004 };
    Gate().Chan[1] = { 0, 9, 2, 0x0008 };
    Gate().Chan[2].Flags = 0;
    EquipStateRecord& st = State(GateIndex);
    st.InBits[2] = 1;
    GateClose(ctx, GateIndex, 300, 27);
    EXPECT_TRUE(Commands().ModbusRtu.Items.isEmpty());

    GateOpen(ctx, GateIndex, 300, 27);
    ASSERT_EQ(Commands().ModbusRtu.Items.size(), 1);
    EXPECT_EQ(Commands().ModbusRtu.Items[0].left(6), QByteArray::fromHex("090500220000"));
    EXPECT_EQ(st.Position, 3);
    EXPECT_EQ(st.Countdown, 2000);
}

TEST_F(GateCommands, OpeningRefusedByATrippedSensorArmsNothing)
{
    TempStation logs;
    settings.LogPath = logs.Path() + QLatin1Char('/');
    Gate().Flags = FlagDirect;
    Gate().Chan[2].Flags = 0;
    SensorRecord& sensor = *tables.Sensors.At(GateIndex, 0);
    sensor.Kind = 1;
    sensor.Addr[0] = { 0, 1, 3, 1 };  // normal level 1: the input at 0 is tripped
    sensor.Texts[0] = QStringLiteral("ПОДПОР");
    EquipStateRecord& st = State(GateIndex);
    st.Countdown = 5;

    GateOpen(ctx, GateIndex, 300, 27);
    EXPECT_TRUE(mainWindow.FailureMsg.startsWith(QStringLiteral("ВКЛЮЧЕНИЕ НЕВОЗМОЖНО:")))
        << qPrintable(mainWindow.FailureMsg);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(st.Countdown, 5);
    EXPECT_EQ(st.Position, 0);

    // Closing is never blocked by a sensor.
    GateClose(ctx, GateIndex, 300, 27);
    EXPECT_EQ(st.Position, 1);
}

TEST_F(GateCommands, FieldsThatDoNotFitAreRefusedWithALogLine)
{
    struct Case
    {
        const char* name;
        void (*change)(EquipRecord&);
        int timeWord;
        const char* logged;
    };
    const Case cases[] = {
        { "time word", [](EquipRecord&) {}, 70000, "travel time 70000" },
        { "negative time", [](EquipRecord&) {}, -1, "travel time -1" },
        { "PosCode", [](EquipRecord& eq) { eq.PosCode = 300; }, 300, "PosCode = 300" },
        { "channel", [](EquipRecord& eq) { eq.Chan[3].Channel = 260; }, 300, "Chan(3).Channel = 260" },
        { "controller", [](EquipRecord& eq) { eq.Chan[1].Controller = 256; }, 300, "Chan(1).Controller = 256" },
    };
    for (const Case& c : cases) {
        const EquipRecord saved = Gate();
        c.change(Gate());
        LogCapture log("granary.commands");
        GateClose(ctx, GateIndex, c.timeWord, 27);
        GateOpen(ctx, GateIndex, c.timeWord, 27);
        GateStop(ctx, GateIndex, c.timeWord);
        EXPECT_EQ(Sent().size(), 2) << c.name << ": only the stop's drive-off output goes out";
        EXPECT_EQ(State(GateIndex).Countdown, 0) << c.name;
        ASSERT_EQ(log.Lines().size(), 3) << c.name;
        EXPECT_TRUE(log.Lines()[0].startsWith(QStringLiteral("GateClose item 7: "))) << qPrintable(log.Lines()[0]);
        EXPECT_TRUE(log.Lines()[1].contains(QLatin1String(c.logged))) << qPrintable(log.Lines()[1]);
        ClearSent();
        Gate() = saved;
    }
}

}  // namespace
}  // namespace granary::test
