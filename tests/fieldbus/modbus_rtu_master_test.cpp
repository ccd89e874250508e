// The Modbus RTU master: its settings, the order it sends in, how it decodes
// replies into the images, and a whole exchange with a Modbus server (the
// libmodbus library) on the far end of a pseudo-terminal.
#include "support/recording_link.h"
#include "fieldbus/modbus_rtu_master.h"

#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "fieldbus/modbus_options.h"
#include "fieldbus/modbus_request.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "link/byte_link.h"
#include "link/checksums.h"
#include "model/equip_record.h"
#include "model/images.h"
#include "model/link_indicators.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/modbus_pty_server.h"
#include "support/pty_pair.h"
#include "support/temp_station.h"
#include "util/vb_color.h"

#include <QTest>
#include <gtest/gtest.h>


namespace granary {
namespace {

using test::RecordingLink;

// Completes a frame given without its CRC. The checksum call takes the index of the last byte, not
// the length, and the low byte is appended first, as the line carries it.
QByteArray WithCrc(const QByteArray& hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    quint8 high = 0;
    quint8 low = 0;
    ModbusCrc16(static_cast<int>(frame.size()) - 1, frame, high, low);
    frame.append(static_cast<char>(low));
    frame.append(static_cast<char>(high));
    return frame;
}

// Owns all that the master is wired to. Bind() is left to the tests, so settings and tables can be
// prepared before the master sees them.
struct RtuFixture : ::testing::Test
{
    RtuFixture() { test::EnsureCoreApp(); }

    test::TempStation dir;
    bool workMode = true;
    ModbusRtuRequests queue;
    Images images;
    FieldBusImages busImages;
    FieldBusState busState;
    ModbusLinkOptions options;
    // Starts away from 0 so that a reset by a valid reply can be told from no change.
    qint16 rxWatchdog = 500;
    LinkIndicators indicators;
    RecordingLink link;
    // Comes last so that it is destroyed before the queue, images and link it holds pointers to.
    frmModBusRTU rtu;

    void Bind()
    {
        rtu.Bind(ModbusRtuWiring { dir.Path(), [this] { return workMode; }, &queue, &images, &busImages, &busState,
            &options, &rxWatchdog, &indicators });
    }

    void WriteSettings(const QStringList& keys)
    {
        QStringList lines { QStringLiteral("[ModbusRTU]") };
        lines += keys;
        ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"), lines));
    }

    // A link on the recording transport, with these cyclic requests.
    void LoadWith(const QStringList& extraKeys)
    {
        // The common part holds no reqN key, so a test that passes none gets a link without cyclic
        // requests.
        QStringList keys { QStringLiteral("Enabled=True"), QStringLiteral("CommPort=1"),
            QStringLiteral("Settings=9600,n,8,1"), QStringLiteral("Period=1000") };
        WriteSettings(keys + extraKeys);
        Bind();
        rtu.UseLink(&link);
        rtu.Load();
    }

    // RTU frames have no end mark; a pause closes them. Calling EndOfReply() by hand stands for
    // that pause and keeps the tests free of real timing.
    void Reply(const QByteArray& frame)
    {
        rtu.ReceiveModbusBytes(frame);
        rtu.EndOfReply();
    }
};

TEST_F(RtuFixture, SettingsDecideWhetherTheLinkRunsAndWhatItPolls)
{
    struct Case
    {
        const char* name;
        QStringList keys;
        bool loaded;
        int cyclic;
        const char* errorEnd;
    };
    // "Enabled" must be exactly "True". A malformed request refuses the whole link: two blanks in
    // a row are enough, and so is a read of 0x0100 = 256 registers, more than the 125 one reply
    // can hold. An empty req2 is skipped and does not end the list, so req3 still counts and two
    // requests remain.
    const Case cases[] = {
        { "Enabled missing", { "CommPort=1", "Settings=9600,n,8,1" }, false, 0, "Disabled" },
        { "Enabled in lower case", { "Enabled=true", "CommPort=1" }, false, 0, "Disabled" },
        { "port not a number", { "Enabled=True", "CommPort=x" }, false, 0, "] ошибки!!" },
        { "bad settings", { "Enabled=True", "CommPort=1", "Settings=fast" }, false, 0, "(CommSettings)!!" },
        { "two blanks in a request", { "Enabled=True", "CommPort=1", "Settings=9600,n,8,1", "req1=01 03  00" },
            false, 0, "(CommPort)!!" },
        { "a read the link cannot decode",
            { "Enabled=True", "CommPort=1", "Settings=9600,n,8,1", "req1=01 03 00 00 01 00" }, false, 0,
            "(CommPort)!!" },
        { "req1 and req3, req2 empty",
            { "Enabled=True", "CommPort=1", "Settings=9600,n,8,1", "req1=01 03 00 00 00 0A", "req2=",
                "req3=02 01 00 10 00 10" },
            true, 2, "" },
    };
    for (const Case& c : cases) {
        // Each case has its own master and queue, so nothing a previous load set up or queued
        // carries over.
        frmModBusRTU link;
        ModbusRtuRequests q;
        WriteSettings(c.keys);
        link.Bind(ModbusRtuWiring { dir.Path(), [] { return true; }, &q, &images, &busImages, &busState, &options,
            &rxWatchdog, &indicators });
        RecordingLink transport;
        link.UseLink(&transport);
        link.Load();
        EXPECT_EQ(link.Loaded(), c.loaded) << c.name;
        EXPECT_EQ(link.CyclicRequests().size(), c.cyclic) << c.name;
        const QString end = QString::fromUtf8(c.errorEnd);
        // Any text ends with an empty string, so an empty expectation is tested separately as "no
        // error at all".
        EXPECT_TRUE(end.isEmpty() ? link.LastError().isEmpty() : link.LastError().endsWith(end))
            << c.name << ": " << link.LastError().toStdString();
        EXPECT_EQ(link.TransmitActive(), c.loaded) << c.name;
    }
    // No settings file at all.
    frmModBusRTU none;
    // The folder does not exist, so the load fails at the missing file before any key is looked
    // at. Only the start and end of the message are compared.
    none.Bind(ModbusRtuWiring { dir.Path() + QStringLiteral("/nowhere"), [] { return true; }, &queue, &images,
        &busImages, &busState, &options, &rxWatchdog, &indicators });
    none.Load();
    EXPECT_FALSE(none.Loaded());
    EXPECT_TRUE(none.LastError().startsWith(QStringLiteral("Отсутствует  файл ")));
    EXPECT_TRUE(none.LastError().endsWith(QStringLiteral("  РАБОТА НЕВОЗМОЖНА!")));
}

TEST_F(RtuFixture, WithoutCyclicRequestsTheOtherKeysAreNotRead)
{
    LoadWith({ "CoilRegShift=4", "InpRegShift=5", "StartPhase_Contr=7", "StartPhase_Register=1A",
        "StartPhase_Mask=1", "NetLabels=True" });
    ASSERT_TRUE(rtu.Loaded());
    // The keys are present in the file, so values still at their defaults show that they were
    // skipped.
    EXPECT_EQ(options.CoilRegShift, 0);
    EXPECT_EQ(options.InpRegShift, 0);
    EXPECT_FALSE(options.NetLabels);
    EXPECT_FALSE(rtu.StartPhaseKeys());

    // The same keys with one cyclic request added are now read. InpRegShift=x is no number and
    // gives 0 without failing the load, and the register of the start phase keys stays the text
    // "1A".
    frmModBusRTU second;
    ModbusRtuRequests q;
    WriteSettings({ "Enabled=True", "CommPort=1", "Settings=9600,n,8,1", "req1=01 03 00 00 00 0A", "CoilRegShift=4",
        "InpRegShift=x", "StartPhase_Contr=7", "StartPhase_Register=1A", "StartPhase_Mask=1", "NetLabels=True" });
    second.Bind(ModbusRtuWiring { dir.Path(), [] { return true; }, &q, &images, &busImages, &busState, &options,
        &rxWatchdog, &indicators });
    RecordingLink transport;
    second.UseLink(&transport);
    second.Load();
    EXPECT_EQ(options.CoilRegShift, 4);
    EXPECT_EQ(options.InpRegShift, 0);
    EXPECT_TRUE(options.NetLabels);
    ASSERT_TRUE(second.StartPhaseKeys());
    EXPECT_EQ(second.StartPhaseKeys()->Register, QStringLiteral("1A"));
}

// A tick sends one frame, and the cyclic list gets its turn only when the queue is empty. With
// three queued writes, ticks 4 to 6 send req1, req3 and req1 again. No reply is given here, so the
// order does not depend on answers.
TEST_F(RtuFixture, QueuedRequestsGoFirstOnePerTickThenTheCyclicPollInTurn)
{
    LoadWith({ "req1=03 03 00 64 00 04", "req3=04 01 00 00 00 10" });
    ASSERT_TRUE(rtu.Loaded());
    // The load's two writes to the terminal numbering device.
    ASSERT_EQ(queue.Items.size(), 2);
    EXPECT_EQ(queue.Items[0], QByteArray::fromHex("1006000000008A8B"));
    EXPECT_EQ(queue.Items[1], QByteArray::fromHex("100600010000DB4B"));
    quint8 on = 255;
    EquipRecord motor;
    motor.Chan[0].Controller = 7;
    // Joins the queue behind the two writes of the load and is therefore the third frame out.
    MBNor_OnOff(queue, motor, on);

    for (int tick = 0; tick < 6; ++tick)
        rtu.TransmitTick();
    ASSERT_EQ(link.written.size(), 6);
    EXPECT_EQ(link.written[0], QByteArray::fromHex("1006000000008A8B"));
    EXPECT_EQ(link.written[1], QByteArray::fromHex("100600010000DB4B"));
    EXPECT_EQ(link.written[2], QByteArray::fromHex("070601300001499F"));
    EXPECT_EQ(link.written[3], WithCrc("030300640004"));
    EXPECT_EQ(link.written[4], WithCrc("040100000010"));
    EXPECT_EQ(link.written[5], WithCrc("030300640004"));
    EXPECT_EQ(rtu.TransmitInterval(), 1000);
}

TEST_F(RtuFixture, DemonstrationModeSendsNothingOnTheLine)
{
    LoadWith({ "req1=03 03 00 64 00 04" });
    // Changed after the load on purpose: the mode is asked for while running. Ticks still take
    // requests off the queue, so nothing old is left waiting to be sent once work mode returns.
    workMode = false;
    Modb_RegisterRead(queue, EquipRecord {}, 3, 308);
    for (int tick = 0; tick < 5; ++tick)
        rtu.TransmitTick();
    EXPECT_TRUE(link.written.isEmpty());
    EXPECT_TRUE(queue.Items.isEmpty());
}

TEST_F(RtuFixture, RepliesFillTheImagesOfTheReadTheyAnswer)
{
    LoadWith({ "req1=03 03 00 64 00 04" });
    // Removes the writes queued by the load, so that the next tick sends the cyclic read.
    queue.Items.clear();
    rtu.TransmitTick();  // the read of 4 registers from 100 at device 3
    // A reply names no register address; it is placed by the read sent last. Unit 3 is row 2, and
    // the four values go to columns 100 to 103.
    Reply(WithCrc("0303080001000200030004"));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(images.ModbusRegB(2, 100 + k), k + 1);
    EXPECT_EQ(busState.BusReplyCount[2], 1);
    EXPECT_EQ(busImages.LotLevels(2), 1);

    // Coils: 16 give one word, 17 two; discrete inputs land from index 0.
    Modb_RegistersMultRead(queue, 5, 3, 0, 1);  // a register read first, to show the coil read sets its own context
    queue.Items.clear();
    // Four reads of different kinds for one unit, each followed below by its own tick and reply,
    // so every answer is decoded against the right request.
    QueueModbusRtu(queue, ModbusRead(5, modbus::ReadCoils, 32, 16));
    QueueModbusRtu(queue, ModbusRead(5, modbus::ReadCoils, 48, 17));
    QueueModbusRtu(queue, ModbusRead(5, modbus::ReadDiscreteInputs, 40, 16));
    QueueModbusRtu(queue, ModbusRead(5, modbus::ReadInputRegisters, 7, 3));
    rtu.TransmitTick();
    // Coils come low byte first: 34 12 makes 0x1234. The word is stored at the start address, 32,
    // and sixteen coils leave column 33 untouched.
    Reply(WithCrc("0501023412"));
    EXPECT_EQ(images.ModbusRegA(4, 32), 0x1234);
    EXPECT_EQ(images.ModbusRegA(4, 33), 0);
    rtu.TransmitTick();
    // Seventeen coils take three bytes, giving the words 0xFFFF and 0x0001. The second goes to the
    // next column, 49, although it stands for the coil 16 places further on.
    Reply(WithCrc("050103FFFF01"));
    // The cast compares the bit pattern, since 0xFFFF in a signed 16-bit cell would read as -1.
    EXPECT_EQ(quint16(images.ModbusRegA(4, 48)), 0xFFFF);
    EXPECT_EQ(images.ModbusRegA(4, 49), 1);
    rtu.TransmitTick();
    // The read started at input 40, yet the word is stored in column 0; column 40 stays empty.
    Reply(WithCrc("0502020F00"));
    EXPECT_EQ(images.ModbusRegC(4, 0), 0x000F);
    EXPECT_EQ(images.ModbusRegC(4, 40), 0);
    rtu.TransmitTick();
    // Of the three input registers only the first, 0x000A = 10, is stored, at its own address 7.
    Reply(WithCrc("050406000A000B000C"));
    EXPECT_EQ(busImages.ModbusRegD(4, 7), 10);
    EXPECT_EQ(busImages.ModbusRegD(4, 8), 0);
    EXPECT_EQ(busState.BusReplyCount[4], 4);
}

// Checks come in stages: a bad CRC stops everything, a wrong length still counts as a sign of
// life, and only a fitting reply from the device asked is stored.
TEST_F(RtuFixture, DamagedOrForeignRepliesStoreNothing)
{
    LoadWith({ "req1=03 03 00 64 00 02", "NetLabels=True" });
    queue.Items.clear();
    rtu.TransmitTick();

    // CRC bytes swapped: dropped before anything, the indication included.
    QByteArray swapped = WithCrc("03030400070008");
    std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);
    Reply(swapped);
    EXPECT_EQ(images.ModbusRegB(2, 100), 0);
    EXPECT_EQ(rxWatchdog, 500);
    EXPECT_EQ(indicators.lblNetBackColor, VbRed);
    EXPECT_EQ(busState.BusReplyCount[2], 0);

    // A byte count that does not fit the read: counted, nothing stored.
    Reply(WithCrc("0303060007000800090000"));
    // The read asked for two registers, so four data bytes were due. The CRC is good, so the
    // counter, the watchdog and the green labels react all the same.
    EXPECT_EQ(images.ModbusRegB(2, 100), 0);
    EXPECT_EQ(busState.BusReplyCount[2], 1);
    EXPECT_EQ(rxWatchdog, 0);
    EXPECT_EQ(indicators.lblNetBackColor, VbGreen);
    EXPECT_EQ(indicators.labNetStat[1].BackColor, VbGreen);

    // Another device's reply is not this read's.
    Reply(WithCrc("04030400070008"));
    EXPECT_EQ(images.ModbusRegB(3, 100), 0);

    // A burst longer than any reply is thrown away whole.
    rtu.ReceiveModbusBytes(QByteArray(200, '\x03'));
    // Together the two parts make 300 bytes, while an RTU frame is at most 256 long.
    rtu.ReceiveModbusBytes(QByteArray(100, '\x03'));
    rtu.EndOfReply();
    EXPECT_EQ(busState.BusReplyCount[2], 1);

    // The counter never passes 1000.
    busState.BusReplyCount[2] = 1000;
    // At 1000 the next reply sets the counter back to 0 instead of 1001. The value is stored as
    // well, so the rejected replies before it did not disturb the pending read.
    Reply(WithCrc("03030400070008"));
    EXPECT_EQ(busState.BusReplyCount[2], 0);
    EXPECT_EQ(images.ModbusRegB(2, 101), 8);

    // A read past the image's last register stores nothing.
    queue.Items.clear();
    // The read covers registers 768 and 769. Not even 768 is stored: a read that runs over the end
    // is dropped whole.
    QueueModbusRtu(queue, ModbusRead(3, modbus::ReadHoldingRegisters, 768, 2));
    rtu.TransmitTick();
    Reply(WithCrc("03030400070008"));
    EXPECT_EQ(images.ModbusRegB(2, 768), 0);

    // A write's echo raises the device's flag only.
    busImages.LotLevels(15) = 0;
    // The last request sent was a read of unit 3, but the echo from unit 16 is still accepted. Its
    // data is not stored and its reply counter stays at 0.
    Reply(WithCrc("100600000000"));
    EXPECT_EQ(busImages.LotLevels(15), 1);
    EXPECT_EQ(busState.BusReplyCount[15], 0);
}

TEST_F(RtuFixture, ExchangeWithAModbusServerOnTheSerialLine)
{
    test::PtyPair line;
    ASSERT_TRUE(line.IsValid());
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("comports.ini"), { "[COM]", "3=" + line.SlaveName() }));
    // The longest period the settings allow: the first tick, which the load
    // arms, sends the first write, and each later request goes out when the
    // test ticks, once the reply before it is in. A busy machine that held a
    // reply back past the next request would run the two replies together,
    // and a line framed by pauses loses both.
    WriteSettings({ "Enabled=True", "CommPort=3", "Settings=9600,n,8,1", "Period=32767", "req1=03 03 00 64 00 04" });
    // The server takes the master side of the terminal and its timeout in seconds, hence the
    // division by 1000.
    test::ModbusPtyServer server(line.MasterFd(), test::EventWaitMs / 1000);
    for (int k = 0; k < 4; ++k)
        server.SetHolding(100 + k, static_cast<quint16>(1000 + k));
    // Two requests are expected for unit 16, the writes queued by the load, and then one for unit
    // 3, the cyclic read.
    server.Serve({ { 16, 2 }, { 3, 1 } });
    Bind();
    rtu.Load();
    ASSERT_TRUE(rtu.Loaded()) << rtu.LastError().toStdString();
    // qWaitFor runs the event loop, which lets the first timed tick happen and the reply bytes
    // come in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return busImages.LotLevels(15) == 1; }, test::EventWaitMs))
        << "the first write's echo";
    // The flag is cleared before the next tick; otherwise the wait below would end at once on the
    // first echo.
    busImages.LotLevels(15) = 0;
    rtu.TransmitTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return busImages.LotLevels(15) == 1; }, test::EventWaitMs))
        << "the second write's echo";
    rtu.TransmitTick();
    // Register 103 is the last of the four, so its value 1003 shows that the complete reply was
    // decoded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return images.ModbusRegB(2, 103) == 1003; }, test::EventWaitMs));
    // The line and the server end with this test while the master lives on in the fixture, so the
    // port is closed first.
    rtu.Unload();
    const std::vector<QByteArray> seen = server.Seen();
    // Exactly three requests, in queue order: no cyclic read came between the two writes.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], QByteArray::fromHex("1006000000008A8B"));
    EXPECT_EQ(seen[1], QByteArray::fromHex("100600010000DB4B"));
    EXPECT_EQ(seen[2], WithCrc("030300640004"));
    EXPECT_EQ(busImages.LotLevels(15), 1);  // the terminal device echoed its writes
    EXPECT_EQ(busState.BusReplyCount[2], 1);
}

}  // namespace
}  // namespace granary
