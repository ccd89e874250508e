// The Modbus ASCII master: settings, what goes out on each tick (drive
// commands before polls, nodes in turn), how replies fill the value tables,
// the receiver's silence rule, a failed port, the server mode, and an
// exchange with a node played on a pseudo-terminal.
#include "fieldbus/modbus_ascii_master.h"

#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "fieldbus/modbus_options.h"
#include "link/hex_ascii_frame.h"
#include "fieldbus/plant_data_frame.h"
#include "model/images.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/pty_pair.h"
#include "support/recording_link.h"
#include "support/temp_station.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// The builder gets the data size as its count, so count and data agree in the expected frames. The
// count does not appear in the text itself: a poll of address 1, function 4 with data 0 and 1 goes
// out as ":01040001F8\r\n", the data following the function directly.
QByteArray Frame(quint8 address, quint8 function, const QByteArray& data)
{
    return BuildAsciiFrame(address, function, static_cast<int>(data.size()), data);
}

// Holds the tables and options that the master works on through pointers. They belong to the
// fixture, not to the master, so a test can build a second master and still find what the first
// one stored.
struct AsciiFixture : ::testing::Test
{
    AsciiFixture() { test::EnsureCoreApp(); }

    test::TempStation dir;
    // Read through a lambda at the moment the master asks, so a change made after Bind() still
    // counts.
    bool workMode = true;
    SiteProfile site;
    FieldBusImages busImages;
    Images images;
    FieldBusState busState;
    ModbusLinkOptions options;
    test::RecordingLink link;
    // Declared last so that it is destroyed first, while the link, tables and options it points to
    // still exist.
    std::unique_ptr<frmModbusAsc> asc;

    // The assertion inside leaves only this helper when it fails; the calling test is marked
    // failed but runs on.
    void WriteSettings(const QStringList& keys)
    {
        ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"), QStringList { "[ModbusASCII]" } + keys));
    }
    frmModbusAsc& Make()
    {
        // A second call destroys the previous master, so a reference returned earlier is no longer
        // valid. The site goes into the wiring here and therefore has to be chosen before this
        // call.
        asc = std::make_unique<frmModbusAsc>();
        asc->Bind(ModbusAsciiWiring { dir.Path(), [this] { return workMode; }, site, &busImages, &images, &busState,
            &options });
        return *asc;
    }
    // A serial link on the recording transport with these nodes.
    frmModbusAsc& LoadWith(const QString& requests, const QString& periods, int count)
    {
        // Nodes are separated by semicolons and their fields by commas: address, function, count,
        // then that many data bytes. The periods form a parallel list in milliseconds.
        WriteSettings({ "Enabled=True", "TypeCommunication=CommPort", "CommPort=6", "CommSets=9600,n,8,1",
            "SSNumNodes=" + QString::number(count), "SSRequestNode=" + requests, "SSPeriodicity=" + periods });
        frmModbusAsc& m = Make();
        // The recorder goes in before Load(), so the frames land in link.written and no real port
        // is needed.
        m.UseLink(&link);
        m.Load();
        EXPECT_TRUE(m.Loaded()) << m.LastError().toStdString();
        return m;
    }
};

// Separates three outcomes: refused, loaded without nodes, and loaded with nodes. One bad node
// entry refuses the whole link, not just that node.
TEST_F(AsciiFixture, SettingsDecideWhetherTheLinkRuns)
{
    struct Case
    {
        const char* name;
        QStringList keys;
        int nodes;  // -1: off
    };
    const QStringList serial { "Enabled=True", "TypeCommunication=CommPort", "CommPort=6", "CommSets=9600,n,8,1" };
    // The count must be met by the data: "1,4,2,0" promises two bytes and gives one, and a count
    // of 3 is refused even with three bytes present. SSNumNodes may be smaller than the list: with
    // 2, the third node and its period are ignored, and the closing semicolons do no harm.
    const Case cases[] = {
        { "Enabled missing", { "TypeCommunication=CommPort", "CommPort=6", "CommSets=9600,n,8,1" }, -1 },
        { "unknown type", { "Enabled=True", "TypeCommunication=Radio" }, -1 },
        { "bad port settings", { "Enabled=True", "TypeCommunication=CommPort", "CommPort=6", "CommSets=x" }, -1 },
        { "fewer periods than nodes", serial + QStringList { "SSNumNodes=2", "SSRequestNode=1,4,0;2,4,0", "SSPeriodicity=200" }, -1 },
        { "an entry that is no number", serial + QStringList { "SSNumNodes=1", "SSRequestNode=1,x,0", "SSPeriodicity=200" }, -1 },
        { "three data bytes", serial + QStringList { "SSNumNodes=1", "SSRequestNode=1,4,3,0,1,2", "SSPeriodicity=200" }, -1 },
        { "data missing for the count", serial + QStringList { "SSNumNodes=1", "SSRequestNode=1,4,2,0", "SSPeriodicity=200" }, -1 },
        { "two nodes of three listed", serial + QStringList { "SSNumNodes=2", "SSRequestNode=1,4,2,0,1;2,1,0;3,2,0;",
            "SSPeriodicity=200;400;600;" }, 2 },
        { "no nodes", serial, 0 },
    };
    for (const Case& c : cases) {
        WriteSettings(c.keys);
        // The options are shared by the cases, so the flag is cleared here; otherwise a true left
        // by an earlier case could hide a missing assignment.
        options.ModbusAscReady = false;
        frmModbusAsc& m = Make();
        m.UseLink(&link);
        m.Load();
        EXPECT_EQ(m.Loaded(), c.nodes >= 0) << c.name << ": " << m.LastError().toStdString();
        EXPECT_EQ(m.TimerActive(), c.nodes >= 0) << c.name;
        if (c.nodes >= 0) {
            EXPECT_EQ(m.NodeCount(), c.nodes) << c.name;
        }
        // Ready asks for more than loaded: with no nodes the link loads and its timer runs, yet
        // the flag stays false.
        EXPECT_EQ(options.ModbusAscReady, c.nodes > 0) << c.name;
        if (c.nodes == 2) {
            const ModbusAscNode& first = m.Nodes()[0];
            const ModbusAscNode& second = m.Nodes()[1];
            EXPECT_EQ(QList<int>({ first.Address, first.Function, first.Count, first.Data0, first.Data1, first.Period }),
                QList<int>({ 1, 4, 2, 0, 1, 200 }));
            // The data fields are left out of this comparison because a count of 0 supplies none.
            EXPECT_EQ(QList<int>({ second.Address, second.Function, second.Count, second.Period }),
                QList<int>({ 2, 1, 0, 400 }));
        }
    }
}

// With ticks of 200 ms, node 2 (period 0) is due at once, node 1 after two ticks and node 3 after
// three. The turn moves on from the node polled last, which gives 2, 1, 2, 3: on tick 3 node 3 is
// due as well, but node 2 comes before it.
TEST_F(AsciiFixture, NodesArePolledInTurnAtTheirPeriods)
{
    frmModbusAsc& m = LoadWith("1,4,2,0,1;2,1,0;3,2,1,5", "400;0;600", 3);
    EXPECT_TRUE(dir.Exists("DATA/DebugVarnix.txt"));
    for (int k = 0; k < 4; ++k)
        m.Tick();
    // Node 2 is due on every tick; the others still get their turns.
    ASSERT_EQ(link.written.size(), 4);
    EXPECT_EQ(link.written[0], Frame(2, 1, {}));
    EXPECT_EQ(link.written[1], ":01040001F8\r\n");
    EXPECT_EQ(link.written[2], Frame(2, 1, {}));
    // QByteArray(1, 5) is one byte of value 5, the single data byte of "3,2,1,5".
    EXPECT_EQ(link.written[3], Frame(3, 2, QByteArray(1, 5)));
    EXPECT_EQ(m.RequestCounter(), 4);
    // Rows are the address minus one. A poll adds one to its device's count and a missing answer
    // does not hold up the next poll, so device 2, asked twice, stands at 2.
    EXPECT_EQ(busImages.MbAscNoReply(1), 2);
    EXPECT_EQ(busImages.MbAscNoReply(0), 1);
}

// State drives the sequence: 1 sends the travel time and moves to 2, 2 sends the position and
// returns to 0, and 3 starts the pair, which takes two ticks. The node is due from the start but
// is polled only on the fifth tick, when no command is left.
TEST_F(AsciiFixture, DriveCommandsGoFirstOneFramePerTick)
{
    frmModbusAsc& m = LoadWith("5,4,2,0,1", "200", 1);
    ModbusAscGateRequest& g = busState.MbAscGate;
    // A tube command: the preset travel time, then the position.
    g.Addr = 7;
    g.Func = 6;
    // Data is the number of bytes taken from Req1, so only the 3 is sent. The travel time always
    // takes two bytes of Req2, here 0x2710 = 10000 with the low byte first.
    g.Data = 1;
    g.Req1 = { 3, 0, 0, 0 };
    g.Req2 = { 0x10, 0x27, 0, 0 };
    g.State = 1;
    m.Tick();
    EXPECT_EQ(g.State, 2);
    m.Tick();
    EXPECT_EQ(g.State, 0);
    // A gate pair to device 1.
    g.Req1 = { 1, 2, 3, 0 };
    g.Req2 = { 1, 4, 5, 1 };
    // Addr, Func and Data still hold 7, 6 and 1 from the tube command. The pair uses none of them:
    // it goes to address 1 with function 1 and all four bytes of each request.
    g.State = 3;
    m.Tick();
    m.Tick();
    m.Tick();
    ASSERT_EQ(link.written.size(), 5);
    EXPECT_EQ(link.written[0], Frame(7, 10, QByteArray::fromHex("1027")));
    EXPECT_EQ(link.written[1], Frame(7, 6, QByteArray::fromHex("03")));
    EXPECT_EQ(link.written[2], Frame(1, 1, QByteArray::fromHex("01020300")));
    EXPECT_EQ(link.written[3], Frame(1, 1, QByteArray::fromHex("01040501")));
    EXPECT_EQ(link.written[4], Frame(5, 4, QByteArray::fromHex("0001")));
}

// The command is still worked off without being sent. The node is due on each of the three ticks,
// but only one poll appears, because the two steps of the pair use up the other ticks.
TEST_F(AsciiFixture, DemonstrationModePollsButSendsNoDriveCommand)
{
    workMode = false;
    frmModbusAsc& m = LoadWith("5,4,2,0,1", "200", 1);
    busState.MbAscGate.State = 3;
    m.Tick();
    m.Tick();
    m.Tick();
    EXPECT_EQ(busState.MbAscGate.State, 0);
    EXPECT_EQ(link.written, (QList<QByteArray> { Frame(5, 4, QByteArray::fromHex("0001")) }));
}

TEST_F(AsciiFixture, NoAnswerCountStopsAt1000AndAnAnswerClearsIt)
{
    frmModbusAsc& m = LoadWith("5,4,2,0,1", "0", 1);
    // Row 4 belongs to address 5. From 999 the first tick reaches 1000 and the second must leave
    // it there.
    busImages.MbAscNoReply(4) = 999;
    m.Tick();
    m.Tick();
    EXPECT_EQ(busImages.MbAscNoReply(4), 1000);
    m.ComPortRecieve(Frame(5, 4, QByteArray::fromHex("0A0000000100")));  // 10 kg
    EXPECT_EQ(busImages.MbAscNoReply(4), 0);
}

TEST_F(AsciiFixture, RepliesFillTheValueTables)
{
    // Node 0 asks device 3 for channel 2; replies are decoded as its answer.
    frmModbusAsc& m = LoadWith("3,4,2,0,2", "0", 1);
    // A poll has to go out first, since replies are matched against the node asked last. That one
    // poll is enough for all the replies below.
    m.Tick();
    const auto reply = [&](quint8 function, const char* hex) { m.ComPortRecieve(Frame(3, function, QByteArray::fromHex(hex))); };

    // The value is four bytes, low byte first, followed by the unit byte: 0x05DC = 1500 with unit
    // 0 is grams, and 1.5 is rounded to 2. Device 3 and channel 2 become row 2, column 1.
    reply(4, "DC05000000AABB");  // 1500 g
    EXPECT_EQ(busImages.ModbusAscValues(2, 1), 2.0);
    EXPECT_TRUE(busImages.MbAscFlags.At(2, 1));
    EXPECT_TRUE(busImages.MbAscFlags2.At(2, 1));
    EXPECT_EQ(busImages.MbAscText(2, 1), "2");
    // Only a changed value raises the flag, so it is lowered by hand first. 2500 g is 2.5 and
    // rounds to the even 2, the value already stored; rounding halves up would give 3 and raise
    // it.
    busImages.MbAscFlags.Set(false, 2, 1);
    reply(4, "C409000000AABB");  // 2500 g: the same 2, no change to flag
    EXPECT_FALSE(busImages.MbAscFlags.At(2, 1));
    reply(4, "E803000001AABB");  // 1000 kg
    EXPECT_EQ(busImages.ModbusAscValues(2, 1), 1000.0);
    reply(4, "E80300");  // too short: nothing
    EXPECT_EQ(busImages.ModbusAscValues(2, 1), 1000.0);

    // Function 8 ignores the channel that was asked for: 0x000F4240 = 1 000 000 is divided by 1000
    // and stored in column 0.
    reply(8, "40420F0000000000000000");  // 1 000 000 -> 1000 in channel 1
    EXPECT_EQ(busImages.ModbusAscValues(2, 0), 1000.0);
    reply(1, "C4090000" "00");  // 2500 g -> 2 (halves to even)
    EXPECT_EQ(busImages.MbAscValueLong(2, 0), 2);
    // The four bytes are a signed number, so FEFFFFFF is -2; unit 1 keeps it in kilograms.
    reply(1, "FEFFFFFF" "01");  // -2 kg
    EXPECT_EQ(busImages.MbAscValueLong(2, 0), -2);
    reply(5, "78563412");
    EXPECT_EQ(busImages.MbAscFn5Value(2), 0x12345678);

    // Seven bytes means address, function, four data bytes and the check. The inputs are the
    // complement of the data: 0xF0 gives 0x0F and 0xAA gives 0x55.
    reply(2, "F00F55AA");  // seven bytes: the byte table and the inverted inputs
    EXPECT_EQ(images.ModbusAscBytes(2, 0), 0xF0);
    EXPECT_EQ(busImages.MbAscInputs(2, 0), 0x0F);
    EXPECT_EQ(busImages.MbAscInputs(2, 3), 0x55);
    // Five data bytes miss that length, so the inputs keep 0x0F, where the complement of 0x11
    // would have been 0xEE.
    reply(2, "11223344AA");  // longer: only the byte table
    EXPECT_EQ(images.ModbusAscBytes(2, 0), 0x11);
    EXPECT_EQ(busImages.MbAscInputs(2, 0), 0x0F);

    // The first data byte lands in position 2, so position 8 takes the seventh byte, 0x07, and the
    // last three bytes are not used.
    reply(7, "0102030405060708090A");  // positions 2..8 only
    EXPECT_EQ(images.ModbusAscBytes(2, 2), 0x01);
    EXPECT_EQ(images.ModbusAscBytes(2, 8), 0x07);
}

// An address must match the device being asked, even when the sender is itself a configured node.
// Addresses 0 and 33 would give rows -1 and 32, outside the 32 rows checked here.
TEST_F(AsciiFixture, RepliesFromAnotherAddressAreDropped)
{
    frmModbusAsc& m = LoadWith("3,4,2,0,1;4,4,2,0,1", "0;0", 2);
    m.Tick();  // device 3 asked
    m.ComPortRecieve(Frame(4, 4, QByteArray::fromHex("0A0000000100")));  // late reply of device 4
    m.ComPortRecieve(Frame(0, 5, QByteArray::fromHex("01000000")));
    m.ComPortRecieve(Frame(33, 5, QByteArray::fromHex("01000000")));
    for (int d = 0; d < 32; ++d) {
        EXPECT_EQ(busImages.ModbusAscValues(d, 0), 0.0) << d;
        EXPECT_EQ(busImages.MbAscFn5Value(d), 0) << d;
    }
    // Dropped replies do not end the wait: the right device can still answer the same poll.
    m.ComPortRecieve(Frame(3, 4, QByteArray::fromHex("0A0000000100")));
    EXPECT_EQ(busImages.ModbusAscValues(2, 0), 10.0);
}

TEST_F(AsciiFixture, ReceiverDropsDamagedFramesAndForgetsAfter15sOfSilence)
{
    frmModbusAsc& m = LoadWith("3,5,0", "0", 1);
    m.Tick();
    ASSERT_EQ(link.written.size(), 1);
    const QByteArray good = Frame(3, 5, QByteArray::fromHex("2A000000"));
    // Hex digits must be upper case; the same frame in lower case is not accepted.
    m.ComPortRecieve(good.toLower());
    QByteArray damaged = good;
    // Index 5 is the first data digit, after the colon and four digits of address and function.
    // The 2 of "2A" turns into 0, which is still valid hex, so only the check can catch it.
    damaged[5] = damaged[5] == '0' ? '1' : '0';
    m.ComPortRecieve(damaged);
    EXPECT_EQ(busImages.MbAscFn5Value(2), 0);
    // Half a frame, then more than 15 s without a byte: the half is forgotten.
    m.ComPortRecieve(good.left(6));
    for (int k = 0; k < 76; ++k)
        m.Tick();
    // 76 ticks of 200 ms are 15.2 s. The rest has no starting colon and cannot form a frame alone,
    // nor does it spoil the complete frame that follows.
    m.ComPortRecieve(good.mid(6));
    EXPECT_EQ(busImages.MbAscFn5Value(2), 0);
    m.ComPortRecieve(good);
    EXPECT_EQ(busImages.MbAscFn5Value(2), 42);
}

// A failed write sets the device's count straight to 1000 instead of adding one. The link
// recovering is not enough to send again, as the second tick shows.
TEST_F(AsciiFixture, AFailedWriteStopsSendingUntilThePortIsReopened)
{
    frmModbusAsc& m = LoadWith("3,5,0", "0", 1);
    link.failWrites = true;
    m.Tick();
    EXPECT_FALSE(m.PortReady());
    EXPECT_EQ(busImages.MbAscNoReply(2), 1000);
    link.failWrites = false;
    m.Tick();
    EXPECT_TRUE(link.written.isEmpty());
    // Two ticks have already run, so counting starts there; the limit of 100 ends the loop if the
    // port never reopens.
    int ticks = 2;
    for (; ticks < 100 && !m.PortReady(); ++ticks)
        m.Tick();
    // Reopened at the 15 s abandon (the 76th tick), which polls again.
    EXPECT_EQ(ticks * frmModbusAsc::TickMs, 15200);
    EXPECT_EQ(link.written.size(), 1);
}

TEST_F(AsciiFixture, SiteRulesForKilogramScalesAndInputBytes)
{
    site = SiteProfile(SiteId::Dorv2Urz);
    frmModbusAsc& m = LoadWith("3,4,2,0,1", "0", 1);
    m.Tick();
    // The unit byte is 0, which elsewhere means grams and would give 2; at this site 0x05DC stays
    // 1500.
    m.ComPortRecieve(Frame(3, 4, QByteArray::fromHex("DC0500000000")));  // kilograms whatever the unit byte
    EXPECT_EQ(busImages.ModbusAscValues(2, 0), 1500.0);
    m.ComPortRecieve(Frame(3, 1, QByteArray::fromHex("DC05000000")));
    EXPECT_EQ(busImages.MbAscValueLong(2, 0), 1500);

    site = SiteProfile(SiteId::Dulrek2);
    // Replaces the first master, so m must not be used from here on. At this site a four-byte
    // reply fills only the inputs and the byte table keeps its 0.
    frmModbusAsc& other = LoadWith("3,2,0", "0", 1);
    other.Tick();
    other.ComPortRecieve(Frame(3, 2, QByteArray::fromHex("F00F55AA")));
    EXPECT_EQ(images.ModbusAscBytes(2, 0), 0);
    EXPECT_EQ(busImages.MbAscInputs(2, 0), 0x0F);
}

// The master connects out to the listening peer and sends 16-byte frames. The first argument of
// the expected frames rises from 0 to 1 between them, while the rest stays the same.
TEST_F(AsciiFixture, ServerModeSendsDeviceFramesAndKeepsAShortDebugFile)
{
    test::LoopbackPeer server;
    ASSERT_TRUE(server.IsListening());
    WriteSettings({ "Enabled=True", "TypeCommunication=SocetServer", "SSHostName=127.0.0.1",
        "SSRemotePort=" + QString::number(server.Port()), "SSNumNodes=1", "SSRequestNode=9,4,2,7,2",
        "SSPeriodicity=200" });
    frmModbusAsc& m = Make();
    m.Load();
    ASSERT_TRUE(m.Loaded()) << m.LastError().toStdString();
    ASSERT_TRUE(server.WaitForConnections(1));
    ASSERT_TRUE(server.WaitForReceived(32));
    EXPECT_EQ(server.Received().left(16), BuildDeviceFrame(0, 0, 9, 4, 100, true, QByteArray::fromHex("0702")));
    EXPECT_EQ(server.Received().mid(16, 16), BuildDeviceFrame(1, 0, 9, 4, 100, true, QByteArray::fromHex("0702")));
    // Each frame sent adds a line with the node's address to the debug file.
    EXPECT_TRUE(dir.ReadBytes("DATA/DebugVarnix.txt").startsWith("9\r\n9\r\n"));
    // Drive commands wait: they are not served in this mode.
    busState.MbAscGate.State = 3;
    // One byte over the limit makes the master start the file afresh, so it begins with an address
    // again instead of the x filler.
    ASSERT_TRUE(dir.WriteBytes("DATA/DebugVarnix.txt", QByteArray(frmModbusAsc::DebugFileLimit + 1, 'x')));
    server.ClearReceived();
    ASSERT_TRUE(server.WaitForReceived(16));
    EXPECT_EQ(busState.MbAscGate.State, 3);
    EXPECT_EQ(dir.ReadBytes("DATA/DebugVarnix.txt").left(3), "9\r\n");
    // The server is local to the test and goes before the fixture's master, so the link is closed
    // while its peer still exists.
    m.Unload();
}

TEST_F(AsciiFixture, ExchangeWithANodeOnTheSerialLine)
{
    test::PtyPair line;
    ASSERT_TRUE(line.IsValid());
    // Maps port 6 to the terminal's far end, so the master opens it through its normal port
    // setting, without UseLink().
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("comports.ini"), { "[COM]", "6=" + line.SlaveName() }));
    WriteSettings({ "Enabled=True", "TypeCommunication=CommPort", "CommPort=6", "CommSets=9600,n,8,1", "SSNumNodes=1",
        "SSRequestNode=1,4,2,0,1", "SSPeriodicity=200" });
    frmModbusAsc& m = Make();
    m.Load();
    ASSERT_TRUE(m.Loaded()) << m.LastError().toStdString();
    ASSERT_TRUE(m.PortReady());
    QByteArray seen;
    // Bytes may arrive in pieces and later polls may follow, so they are collected up to a line
    // end and cut at the first one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (seen += line.ReadAvailable()).contains("\r\n"); }, test::EventWaitMs));
    EXPECT_EQ(seen.left(seen.indexOf("\r\n") + 2), ":01040001F8\r\n");
    // The node answers 12 345 kg on channel 1, in two writes.
    const QByteArray answer = Frame(1, 4, QByteArray::fromHex("39300000010000"));
    line.Write(answer.left(7));
    line.Write(answer.mid(7));
    EXPECT_TRUE(QTest::qWaitFor([&] { return busImages.ModbusAscValues(0, 0) == 12345.0; }, test::EventWaitMs));
    EXPECT_EQ(busImages.MbAscText(0, 0), "12345");
    m.Unload();
}

}  // namespace
}  // namespace granary
