// The second serial port: its hex ASCII receiver over a pseudo-terminal, the
// "DALSK" scale terminal's query and answer lines, and the 3 s exchange with
// the other stations.
#include "exchange/station_sharing.h"
#include "link/hex_ascii_frame.h"
#include "exchange/second_port.h"
#include "link/link_fixture.h"
#include "exchange/dalsk_scale.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/pty_pair.h"
#include "support/temp_station.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Runs the second port against a pseudo-terminal whose far end the tests write and read, and tries
// the receiver and the scale's line splitter alone on bytes handed to them. The fixture enters the
// terminal's slave name as port 2 in comports.ini before a test opens the port. Port, sharing and
// tests work on the same settings, tables and scale, so a test changes a setting first, then opens
// the port or fires the timer, and reads the result from those objects.
class SecondPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        ASSERT_TRUE(pty.IsValid());
        ASSERT_TRUE(
            folder.WriteBytes(QStringLiteral("comports.ini"), "[COM]\r\n2=" + pty.SlaveName().toLocal8Bit() + "\r\n"));
        settings.Com2Port = 2;
        settings.Com2Settings = QStringLiteral("9600,n,8,1");
        settings.CommutPath = folder.Path() + QStringLiteral("/");
    }

    // Each poll adds all that has arrived, so the result can be longer than size; when ms runs out
    // it is whatever came, and the caller's comparison fails on it.
    QByteArray ReadFarEnd(qsizetype size, int ms)
    {
        QByteArray got;
        WaitFor([&] { return (got += pty.ReadAvailable()).size() >= size; }, ms);
        return got;
    }

    PtyPair pty;
    TempStation folder;
    Settings settings;
    Tables tables;
    StationSharing sharing { settings, tables };
    DalskScale scale;
    // Members are built in the order they are declared: sharing needs settings and tables, and
    // port needs settings, sharing, scale and folder, so port has to stay last.
    SecondPort port { settings, sharing, scale, folder.Path() };
};

TEST_F(SecondPortTest, HexAsciiFrameSplitOverTwoWritesIsAccepted)
{
    settings.Com2Protocol = QStringLiteral("ModbusBelmarot");
    ASSERT_TRUE(port.OpenCom2());
    ASSERT_TRUE(port.RS232_Rx2);
    int accepted = 0;
    port.RS232_Rx2->FrameAccepted = [&] { ++accepted; };

    // Writes to the line and waits until the receiver has taken everything written so far.
    qsizetype written = 0;
    // BytesTaken counts from the opening of the port, so it is compared with a running total and
    // not with the size of the last piece. Waiting for it lets a check for no frame mean that the
    // bytes were seen and refused, not that they were still on their way.
    const auto deliver = [&](const QByteArray& bytes) {
        written += bytes.size();
        return pty.Write(bytes)
            && QTest::qWaitFor([&] { return port.RS232_Rx2->BytesTaken() == written; }, EventWaitMs);
    };

    const QByteArray frame = BuildAsciiFrame(1, 4, 8, Bytes({ 1, 2, 3, 4, 5, 6, 7, 8 }));
    // The escape ends after 05 because n is no hex digit. Six bytes of noise and the first nine of
    // the frame go out together, so the receiver must find the start of the frame and then hold
    // the unfinished part.
    ASSERT_TRUE(deliver("\x05noise" + frame.first(9)));
    EXPECT_EQ(accepted, 0);
    ASSERT_TRUE(deliver(frame.mid(9)));
    EXPECT_EQ(accepted, 1);

    QByteArray tampered = frame;
    // Choosing between A and B makes sure that the character changes and stays a hex digit, so the
    // frame is refused for its content and not for a foreign character.
    tampered[5] = tampered[5] == 'A' ? 'B' : 'A';
    // Both frames go in one write: the count rises only from 1 to 2, which shows that a refused
    // frame does not swallow the one behind it.
    ASSERT_TRUE(deliver(tampered + frame));
    EXPECT_EQ(accepted, 2) << "the tampered frame is dropped";
}

TEST(Crs232Rx2, ProtocolNamesChooseTheReceiver)
{
    const QByteArray frame = BuildAsciiFrame(1, 4, 1, Bytes({ 9 }));
    struct Case
    {
        const char* name;
        qint16 type;
        const char* shown;
        int frames;
    };
    // The same frame is fed to each row. Only type 2 reports it; the others empty the port and
    // report nothing. The last name differs from the first in letter case alone and gives type 0,
    // so case matters.
    const Case cases[] = {
        { "ModbusBelmarot", 2, "Не распознан", 1 },
        { "BLM64", 1, "BLM64", 0 },
        { "Mika", 3, "Весы Мика", 0 },
        { "modbusbelmarot", 0, "Не установлено", 0 },
    };
    for (const Case& c : cases) {
        Crs232Rx_2 rx;
        rx.SetProtocol(QString::fromUtf8(c.name));
        EXPECT_EQ(rx.Com2ProtocolType, c.type) << c.name;
        EXPECT_EQ(rx.Protocol(), QString::fromUtf8(c.shown)) << c.name;
        int frames = 0;
        rx.FrameAccepted = [&] { ++frames; };
        RecordingPort line;
        line.incoming = frame;
        rx.Recieve(line);
        EXPECT_TRUE(line.incoming.isEmpty()) << c.name << ": the port's bytes are always taken";
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

TEST(Crs232Rx2, EncodedFramesRoundTripThroughTheReceiver)
{
    Crs232Rx_2 rx;
    RecordingPort line;
    // FormFrame_ModB both returns the text and writes it to Port, so a port must be set before the
    // call.
    rx.Port = &line;
    // Numbers are stored low byte first: 0x10, 0x27 is 0x2710, the counter 10000, and the closing
    // 0x34, 0x12 is the value 0x1234.
    const QByteArray payload = Bytes({ 1, 4, 0x10, 0x27, 0, 0, 0xAA, 0x34, 0x12 });
    const QByteArray text = rx.FormFrame_ModB(0, static_cast<qint16>(payload.size()), payload);
    ASSERT_EQ(line.written, QList<QByteArray> { text });
    EXPECT_TRUE(text.startsWith(":01041027") && text.endsWith("\r\n")) << text.constData();

    HexCrc8FrameReceiver receiver;
    const QList<QByteArray> decoded = receiver.Feed(text);
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(decoded[0].first(payload.size()), payload);
    const std::optional<BelmarotReading> reading = rx.ParseModBus(decoded[0]);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->counter, 10000);
    EXPECT_EQ(reading->value, 0x1234);
    EXPECT_FALSE(rx.ParseModBus(Bytes({ 1, 4, 0, 0, 0, 0, 0, 0 }))) << "a counter answer needs nine bytes";

    // 0A gives 10 and 1F gives 31; the single z left over makes no pair and adds no byte.
    EXPECT_EQ(Crs232Rx_2::TransferFromASCII("0A1Fz"), Bytes({ 10, 31 }));
    EXPECT_TRUE(rx.TransferToASCII(QByteArray(129, '\1')).isEmpty()) << "128 bytes do not fit the CRC count";
    EXPECT_EQ(rx.TransferToASCII(QByteArray(128, '\1')).size(), 1 + 254 + 2 + 2);
}

TEST_F(SecondPortTest, ScaleTerminalIsAskedEvery2500MsAndItsWeightTaken)
{
    settings.ProjectName = QStringLiteral("DALSK");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    settings.Com2Settings.clear();
    ASSERT_TRUE(port.OpenScalePort());
    EXPECT_TRUE(port.TimerComm2.isActive());
    EXPECT_EQ(port.TimerComm2.interval(), 2500);
    EXPECT_EQ(ReadFarEnd(5, EventWaitMs), "SUMC\r");

    // The line is cut inside the number. Without its CR it stays in the buffer, and the rest makes
    // it SC 1250 kg, from which the second field is taken.
    ASSERT_TRUE(pty.Write("SC 12"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scale.ScaleLineBuffer == "SC 12"; }, EventWaitMs));
    EXPECT_FALSE(scale.ScaleWeightNew);
    ASSERT_TRUE(pty.Write("50 kg\r"));
    ASSERT_TRUE(WaitFor([&] { return scale.ScaleWeightNew; }));
    EXPECT_EQ(scale.ScaleWeightText, "1250");

    // Port number 0 means no second port: opening fails and the query timer is not started.
    settings.Com2Port = 0;
    SecondPort idle(settings, sharing, scale, folder.Path());
    EXPECT_FALSE(idle.OpenScalePort());
    EXPECT_FALSE(idle.TimerComm2.isActive());
}

TEST(DalskScale, AnswerLines)
{
    struct Case
    {
        const char* name;
        // Each chunk stands for one read of the port.
        QList<QByteArray> chunks;
        const char* weight;  // text held afterwards
        bool isNew;
    };
    // Fields are parted by single blanks, so a second blank leaves the weight field empty. The LF
    // of a CR LF end arrives ahead of the next line and must not spoil it. After the 5000
    // characters, the CR closes the dropped line and SC 7 is read as a new one.
    const Case cases[] = {
        { "one line", { "SC 1250\r" }, "1250", true },
        { "comma weight", { "SC 12,5 kg\r" }, "12,5", true },
        { "two blanks give an empty field", { "SC  1250\r" }, "", false },
        { "not a weight line", { "ST 1250\r" }, "", false },
        { "weight not numeric", { "SC 12a\r" }, "", false },
        { "line without its CR", { "SC 1250" }, "", false },
        { "two lines in one read: the newer counts", { "SC 1250\rSC 1260\r" }, "1260", true },
        { "CR LF line ends", { "SC 1250\r\n", "SC 1270\r\n" }, "1270", true },
        { "runaway line dropped, next line taken", { QByteArray(5000, 'x'), "\rSC 7\r" }, "7", true },
    };
    for (const Case& c : cases) {
        DalskScale scale;
        for (const QByteArray& chunk : c.chunks)
            TakeScaleBytes(scale, chunk);
        EXPECT_EQ(scale.ScaleWeightText, QString::fromLatin1(c.weight)) << c.name;
        EXPECT_EQ(scale.ScaleWeightNew, c.isNew) << c.name;
        EXPECT_LE(scale.ScaleLineBuffer.size(), DalskScale::MaxLine) << c.name;
    }
    DalskScale scale;
    TakeScaleBytes(scale, "SC 1250\r");
    // The reader of the weight clears the flag; only a differing weight raises it again.
    scale.ScaleWeightNew = false;
    TakeScaleBytes(scale, "SC 1250\r");
    EXPECT_FALSE(scale.ScaleWeightNew) << "the same weight again is not new";
}

TEST_F(SecondPortTest, StationExchangeSkipsWhileBusyAndSharesTheSimulatedInputs)
{
    QByteArray file(2048, '\0');
    // Row 3, column 2 with 16 words to a row is word 50, at byte 200; the 2048 bytes hold 32 such
    // rows.
    qToLittleEndian<qint32>(0x01020304, file.data() + 4 * (3 * 16 + 2));
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("debug_canal_status.bin"), file));
    // The 77 is a marker: the file has zero in this place, so the marker disappears as soon as the
    // file's inputs are taken over.
    tables.Images.InputWords.Set(77, 0, 0);
    EXPECT_EQ(port.TimerCommut.interval(), 3000);

    // While the file is busy the tick does nothing, and even the first-sync flag stays down.
    sharing.CommutFileBusy = true;
    port.TimerCommut_Timer();
    EXPECT_FALSE(sharing.CommutFirstSyncDone);
    EXPECT_EQ(tables.Images.InputWords.At(0, 0), 77);

    sharing.CommutFileBusy = false;
    settings.WorkMode = true;
    port.TimerCommut_Timer();
    EXPECT_TRUE(sharing.CommutFirstSyncDone);
    EXPECT_EQ(tables.Images.InputWords.At(0, 0), 77) << "work mode keeps the real inputs";

    // Outside work mode the file's words replace the inputs, zeros included, so the marker goes
    // too.
    settings.WorkMode = false;
    port.TimerCommut_Timer();
    EXPECT_EQ(tables.Images.InputWords.At(3, 2), 0x01020304);
    EXPECT_EQ(tables.Images.InputWords.At(0, 0), 0);
}

}  // namespace
}  // namespace granary::test
