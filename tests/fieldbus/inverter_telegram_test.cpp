// The inverter telegram master: the speed-reference telegram, its settings,
// the order it sends in, the replies it keeps, and an exchange with an
// inverter played on the far end of a pseudo-terminal.
#include "fieldbus/inverter_telegram.h"

#include "model/images.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/pty_pair.h"
#include "support/recording_link.h"
#include "support/temp_station.h"

#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

// Checks a telegram's way from a speed setpoint to the line and a reply's way into the registers.
// FormFreq places a telegram in a queue shared with the master, TransmitTick sends from that queue
// before the cyclic telegrams of the settings, and a reply passed through ReceiveDanfossBytes and
// EndOfReply lands in Images. Expected telegrams are built with this helper, which XORs the bytes
// and appends the result, independently of the master's own calculation. Most tests call the ticks
// and replies by hand on a recording link; the last one uses a pseudo-terminal and the event loop.
QByteArray WithBcc(const QByteArray& hex)
{
    QByteArray t = QByteArray::fromHex(hex);
    quint8 bcc = 0;
    for (char c : t)
        bcc ^= static_cast<quint8>(c);
    t.append(static_cast<char>(bcc));
    return t;
}

// What an inverter answers to a read of `parameter`: reply code 2 (value
// transferred) with the value's low word in bytes 9 and 10.
QByteArray ParameterReply(int address, int parameter, quint16 value)
{
    // Fifteen bytes plus the check byte make 16. Byte 1 holds 14, the number of bytes that follow
    // it, check byte included.
    QByteArray t(15, '\0');
    t[0] = 2;
    t[1] = 14;
    t[2] = static_cast<char>(address);
    t[3] = static_cast<char>(0x20 | (parameter >> 8));
    // The parameter number is split: its high bits share byte 3 with the reply code. 520 is 0x208,
    // giving 0x22 and 0x08.
    t[4] = static_cast<char>(parameter & 0xFF);
    t[9] = static_cast<char>(value >> 8);
    t[10] = static_cast<char>(value & 0xFF);
    t[11] = 0x06;
    t[12] = 0x07;
    return WithBcc(t.toHex());
}

TEST(InverterTelegram, SpeedReferenceTelegrams)
{
    struct Case
    {
        int addr, fVal, minF, maxF;
        const char* telegram;  // empty: refused
    };
    // The reference is (fVal - minF) / (maxF - minF) x 16384, rounded, in the two bytes before the
    // check byte. At 50 with a range of 5 to 50 it is 16384, or 4000 in hex; at 5 it is 0. An
    // empty range would divide by zero and is refused.
    const Case cases[] = {
        { 1, 50, 5, 50, "020E011206000000000000047F400022" },
        { 1, 27, 5, 50, "020E011206000000000000047F1F4A37" },  // 22 / 45 x 16384 = 8009.96
        { 1, 5, 5, 50, "020E011206000000000000047F000062" },
        { 2, 4, 5, 50, "020E021206000000000000047FFE940B" },  // below 5 Hz: -364, two's complement
        { 7, 50, 5, 5, "" },  // no range
        { 7, 255, 5, 50, "" },  // 91022: beyond 16 bits
        { 7, 256, 5, 50, "" },
        { -1, 50, 5, 50, "" },
    };
    for (const Case& c : cases) {
        InverterTelegramRequests queue;
        const bool queued = FormFreq(queue, c.addr, c.fVal, c.minF, c.maxF);
        const QByteArray expected = QByteArray::fromHex(c.telegram);
        EXPECT_EQ(queued, !expected.isEmpty()) << c.telegram;
        // value(0) is an empty array when the queue is empty, so refused cases compare equal to
        // their empty text.
        EXPECT_EQ(queue.Items.value(0).toHex().toUpper(), expected.toHex().toUpper()) << c.fVal;
    }
}

TEST(InverterTelegram, CheckByteOfAnyLength)
{
    // 300 bytes is more than an 8-bit counter can reach. Only byte 280 is not zero, so the result
    // shows whether the calculation got that far.
    QByteArray data(300, '\0');
    data[280] = 0x5A;
    EXPECT_EQ(Calculate_BCC(299, data), 0x5A);
    EXPECT_EQ(Calculate_BCC(279, data), 0);
    EXPECT_EQ(Calculate_BCC(1000, data), 0x5A);  // never reads past the data
}

// The queue, images and link are declared before the master that points to them, so they outlive
// it.
struct DanfussFixture : ::testing::Test
{
    DanfussFixture() { test::EnsureCoreApp(); }

    test::TempStation dir;
    bool workMode = true;
    InverterTelegramRequests queue;
    Images images;
    test::RecordingLink link;
    frmDanfuss danfuss;

    void WriteSettings(const QStringList& keys)
    {
        ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"), QStringList { "[DANFUSS]" } + keys));
    }
    void LoadWith(const QStringList& extraKeys)
    {
        WriteSettings(QStringList { "CommPort=2", "Settings=9600,e,8,1", "Period=500" } + extraKeys);
        // The lambda reads the fixture's field at each call, so a test can change the mode after
        // loading.
        danfuss.Bind(InverterTelegramWiring { dir.Path(), [this] { return workMode; }, &queue, &images });
        danfuss.UseLink(&link);
        danfuss.Load();
        ASSERT_TRUE(danfuss.Loaded()) << danfuss.LastError().toStdString();
    }
    // Ends the reply by hand, so the tests need no timer to tell when the inverter has finished.
    void Reply(const QByteArray& bytes)
    {
        danfuss.ReceiveDanfossBytes(bytes);
        danfuss.EndOfReply();
    }
};

TEST_F(DanfussFixture, SettingsDecideWhetherTheLinkRuns)
{
    // 299 characters. The telegram has to be refused, since a shortened one would go out with a
    // valid check byte.
    const QString cut = QString("02 ").repeated(100).trimmed();  // the settings reader cuts it
    struct Case
    {
        const char* name;
        QStringList keys;
        // The number of cyclic telegrams expected when the link runs; req1 and req3 count as 2,
        // with the missing req2 skipped.
        int cyclic;  // -1: the link stays off
        const char* errorEnd;
    };
    const Case cases[] = {
        { "no port", { "Settings=9600,n,8,1" }, -1, "] ошибки!!" },
        { "port without settings", { "CommPort=2" }, -1, "(CommSettings)!!" },
        { "two blanks in a telegram", { "CommPort=2", "Settings=9600,n,8,1", "req1=02 0E  01" }, -1, "(CommPort)!!" },
        { "a telegram longer than a setting holds", { "CommPort=2", "Settings=9600,n,8,1", "req1=" + cut }, -1,
            "(CommPort)!!" },
        { "req1 and req3", { "CommPort=2", "Settings=9600,n,8,1", "req1=02 03 01", "req3=02 03 02" }, 2, "" },
    };
    for (const Case& c : cases) {
        WriteSettings(c.keys);
        frmDanfuss link;
        test::RecordingLink transport;
        link.Bind(InverterTelegramWiring { dir.Path(), [] { return true; }, &queue, &images });
        link.UseLink(&transport);
        link.Load();
        EXPECT_EQ(link.Loaded(), c.cyclic >= 0) << c.name;
        const QString end = QString::fromUtf8(c.errorEnd);
        EXPECT_TRUE(end.isEmpty() ? link.LastError().isEmpty() : link.LastError().endsWith(end))
            << c.name << ": " << link.LastError().toStdString();
        if (c.cyclic >= 0) {
            // Fatal, because the next line indexes the list.
            ASSERT_EQ(link.CyclicRequests().size(), c.cyclic);
            // 02 ^ 03 ^ 01 = 00, so the telegram goes out as 02 03 01 00.
            EXPECT_EQ(link.CyclicRequests()[0], WithBcc("020301")) << "the check byte closes each telegram";
            EXPECT_EQ(link.TransmitInterval(), frmDanfuss::FirstTickMs);
        }
    }
}

// Four ticks with one queued telegram and two cyclic ones: the queued one, req1, req2, then req1
// again. The interval is then the Period setting, no longer the first wait.
TEST_F(DanfussFixture, QueuedTelegramsGoFirstThenTheCyclicOnesInTurn)
{
    LoadWith({ "req1=02 03 01", "req2=02 03 02" });
    ASSERT_TRUE(FormFreq(queue, 1, 50, 5, 50));
    for (int k = 0; k < 4; ++k)
        danfuss.TransmitTick();
    ASSERT_EQ(link.written.size(), 4);
    EXPECT_EQ(link.written[0], WithBcc("020E011206000000000000047F4000"));
    EXPECT_EQ(link.written[1], WithBcc("020301"));
    EXPECT_EQ(link.written[2], WithBcc("020302"));
    EXPECT_EQ(link.written[3], WithBcc("020301"));
    EXPECT_EQ(danfuss.TransmitInterval(), 500);
}

// The first tick finds nothing and stays silent. Of the two ticks after queueing just one sends,
// so a queued telegram is not repeated.
TEST_F(DanfussFixture, WithoutCyclicTelegramsOnlyTheQueuedOnesGoOut)
{
    LoadWith({});
    danfuss.TransmitTick();
    EXPECT_TRUE(link.written.isEmpty());
    FormFreq(queue, 3, 27, 5, 50);
    danfuss.TransmitTick();
    danfuss.TransmitTick();
    ASSERT_EQ(link.written.size(), 1);
    // Byte 2 is the inverter address.
    EXPECT_EQ(static_cast<quint8>(link.written[0][2]), 3);
}

TEST_F(DanfussFixture, DemonstrationModeSendsNothing)
{
    LoadWith({ "req1=02 03 01" });
    // Switched after loading, so the running link must notice it. Unlike the DCON master, this one
    // holds back its cyclic telegrams too.
    workMode = false;
    FormFreq(queue, 1, 50, 5, 50);
    danfuss.TransmitTick();
    danfuss.TransmitTick();
    EXPECT_TRUE(link.written.isEmpty());
    EXPECT_TRUE(queue.Items.isEmpty());  // used up at the link's pace
}

TEST_F(DanfussFixture, RepliesOfParameters518And520FillTheirRegisters)
{
    LoadWith({});
    Reply(ParameterReply(3, 520, 0x01F4));
    // The row is the address less one: inverter 3 fills row 2. Parameter 518 goes to column 102
    // and 520 to column 103.
    EXPECT_EQ(images.ModbusRegB(2, 103), 0x01F4);
    EXPECT_EQ(images.ModbusRegB(2, 102), 0);
    Reply(ParameterReply(3, 518, 0x0123));
    EXPECT_EQ(images.ModbusRegB(2, 102), 0x0123);

    QByteArray damaged = ParameterReply(4, 518, 77);
    // One flipped bit in the check byte is enough to make the reply invalid.
    damaged[damaged.size() - 1] = static_cast<char>(damaged.back() ^ 1);
    Reply(damaged);
    Reply(ParameterReply(53, 518, 77));  // no inverter address
    QByteArray otherParameter = ParameterReply(4, 518, 77);
    otherParameter[4] = 7;
    // The old check byte is cut off and a new one computed, so the reply is intact and is refused
    // for its parameter alone: 0x207 is 519.
    Reply(WithBcc(otherParameter.left(15).toHex()));
    Reply(WithBcc("020E04"));  // too short for a value
    // Row 2 holds the two good replies. The refused ones from inverter 4 would have appeared in
    // row 3.
    for (int a = 0; a < 52; ++a) {
        if (a != 2) {
            EXPECT_EQ(images.ModbusRegB(a, 102), 0) << a;
            EXPECT_EQ(images.ModbusRegB(a, 103), 0) << a;
        }
    }
}

TEST_F(DanfussFixture, ExchangeWithAnInverterOnTheSerialLine)
{
    test::PtyPair line;
    ASSERT_TRUE(line.IsValid());
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("comports.ini"), { "[COM]", "2=" + line.SlaveName() }));
    WriteSettings({ "CommPort=2", "Settings=9600,n,8,1", "Period=100" });
    danfuss.Bind(InverterTelegramWiring { dir.Path(), [] { return true; }, &queue, &images });
    danfuss.Load();
    ASSERT_TRUE(danfuss.Loaded()) << danfuss.LastError().toStdString();
    // Queued after loading; the master's own timer picks it up once the event loop runs.
    FormFreq(queue, 5, 50, 5, 50);
    QByteArray request;
    // A whole telegram is 16 bytes and may arrive in parts. The wait is fatal because the played
    // reply makes sense only after the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (request += line.ReadAvailable()).size() >= 16; }, test::EventWaitMs));
    EXPECT_EQ(request, WithBcc("020E051206000000000000047F4000"));
    // The inverter answers the read of parameter 518 that the telegram carries.
    ASSERT_TRUE(line.Write(ParameterReply(5, 518, 456)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return images.ModbusRegB(4, 102) == 456; }, test::EventWaitMs));
    // The master is a fixture member and outlives the local line, so it is unloaded while the
    // terminal still exists.
    danfuss.Unload();
}

}  // namespace
}  // namespace granary
