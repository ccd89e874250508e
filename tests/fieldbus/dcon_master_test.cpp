// The DCON master: its settings and checksums, the order it sends in, how
// answers are decoded against the request sent last, an exchange with a
// module played on a pseudo-terminal, and the analog output module's command.
#include "fieldbus/dcon_master.h"

#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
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

// Drives the DCON master by hand in most tests: settings go to an ini file, the master loads them,
// and each TransmitTick puts at most one command on a recording transport. Answer then feeds bytes
// back, and the results are read from the shared Images, FieldBusImages and FieldBusState objects
// the master was bound to. Bind and UseLink come before Load, and a tick must precede an answer,
// because the request sent last decides how the answer is read. One test swaps the recording
// transport for a pseudo-terminal and lets the event loop set the pace. The last two tests cover
// the analog output command and the conditions for sending it.
TEST(DconChecksum, LowByteOfTheCharacterSumInTwoUpperCaseDigits)
{
    // 0x24 + 0x30 + 0x31 + 0x32 = 0xB7, so this sum fits in one byte; the next one overflows and
    // loses its leading 1.
    EXPECT_EQ(CalculateChkSummDCON("$012"), "B7");
    EXPECT_EQ(CalculateChkSummDCON("$ss"), "0A");  // 0x24 + 2 x 0x73 = 0x10A
    EXPECT_EQ(CalculateChkSummDCON(""), "00");
}

// The master holds pointers to the images, the bus state and the link, so dcon is declared last
// and is destroyed before them.
struct DconFixture : ::testing::Test
{
    DconFixture() { test::EnsureCoreApp(); }

    test::TempStation dir;
    bool workMode = true;
    Images images;
    FieldBusImages busImages;
    FieldBusState busState;
    test::RecordingLink link;
    std::unique_ptr<frmDCON> dcon;

    // ASSERT_TRUE needs a function returning void, and its failure leaves this helper only, not
    // the test that called it.
    void WriteSettings(const QStringList& keys)
    {
        ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"), QStringList { "[DCON]" } + keys));
    }
    // A fresh link with these keys beside the port's, on the recording transport.
    frmDCON& LoadWith(const QStringList& extraKeys)
    {
        WriteSettings(QStringList { "Enabled=True", "CommPort=4", "Settings=9600,n,8,1", "Period=300" } + extraKeys);
        // Each call builds a new master, so the queue and cycle position of an earlier one cannot
        // carry over into the next case.
        dcon = std::make_unique<frmDCON>();
        dcon->Bind(DconWiring { dir.Path(), [this] { return workMode; }, &images, &busImages, &busState });
        dcon->UseLink(&link);
        dcon->Load();
        // EXPECT rather than ASSERT, since a function that returns a reference cannot contain a
        // fatal assertion.
        EXPECT_TRUE(dcon->Loaded()) << dcon->LastError().toStdString();
        // Whatever loading may have written is dropped, so index 0 of the list belongs to the
        // test's first tick.
        link.written.clear();
        return *dcon;
    }
    // EndOfAnswer is called by hand in place of the quiet wait that closes an answer on a real
    // line, so no event loop is needed.
    void Answer(const QByteArray& bytes)
    {
        dcon->ReceiveBytes(bytes);
        dcon->EndOfAnswer();
    }
};

TEST_F(DconFixture, SettingsDecideWhetherTheLinkRunsAndWhatItPolls)
{
    struct Case
    {
        const char* name;
        QStringList keys;
        QList<quint8> numbers;  // empty with an error: off
        // Compared with the end of LastError only; an empty string means the link must load and
        // report no error.
        const char* errorEnd;
    };
    const QStringList port { "Enabled=True", "CommPort=4", "Settings=9600,n,8,1" };
    const Case cases[] = {
        { "Enabled missing", { "CommPort=4", "Settings=9600,n,8,1" }, {}, "Disabled" },
        { "Enabled in lower case", { "Enabled=true", "CommPort=4", "Settings=9600,n,8,1" }, {}, "Disabled" },
        { "port not a number", { "Enabled=True", "CommPort=x" }, {}, "] ошибки!!" },
        { "bad settings", { "Enabled=True", "CommPort=4", "Settings=9600,x,8,1" }, {}, "(CommSettings)!!" },
        { "a host command without a module address", port + QStringList { "req1=~**" }, {}, "(CommPort)!!" },
        { "req1 and req3, req2 empty", port + QStringList { "req1=#01", "req2=", "req3=@0A" }, { 1, 3 }, "" },
        { "no requests", port, {}, "" },
    };
    for (const Case& c : cases) {
        WriteSettings(c.keys);
        // A local master and transport per case, since a master that loaded in one case must not
        // influence the next.
        frmDCON link;
        test::RecordingLink transport;
        link.Bind(DconWiring { dir.Path(), [] { return true; }, &images, &busImages, &busState });
        link.UseLink(&transport);
        link.Load();
        const QString end = QString::fromUtf8(c.errorEnd);
        EXPECT_EQ(link.Loaded(), end.isEmpty()) << c.name;
        EXPECT_TRUE(end.isEmpty() ? link.LastError().isEmpty() : link.LastError().endsWith(end))
            << c.name << ": " << link.LastError().toStdString();
        // The numbers are those of the keys: with req2 empty the list is 1 and 3, not 1 and 2.
        // Decoding relies on this, as analog values are filed by request number.
        EXPECT_EQ(link.CyclicNumbers(), c.numbers) << c.name;
        if (link.Loaded()) {
            // The wait before the first tick: 3000 ms with something to poll, 10000 ms without.
            // Once ticks run, the Period setting takes over.
            EXPECT_EQ(link.TransmitInterval(), c.numbers.isEmpty() ? 10000 : 3000) << c.name;
        }
    }
}

// Tick by tick: req1, then the handed-in command, then req3 where the cycle left off, then req1
// again. The command delays the cycle by one tick but does not skip a request, and the empty req2
// takes no turn.
TEST_F(DconFixture, CyclicRequestsAlternateAndHandedInCommandsGoFirst)
{
    frmDCON& d = LoadWith({ "req1=#01", "req2=", "req3=@0A" });
    d.TransmitTick();
    // A handed-in command brings its own CR, while the master adds the CR to the requests from the
    // settings.
    d.AddAsincData("@0B05\r");
    d.TransmitTick();
    d.TransmitTick();
    d.TransmitTick();
    EXPECT_EQ(link.written, (QList<QByteArray> { "#01\r", "@0B05\r", "@0A\r", "#01\r" }));
    EXPECT_EQ(d.TransmitInterval(), 300);
}

TEST_F(DconFixture, ChecksummedRequestsCarryTheirSum)
{
    frmDCON& d = LoadWith({ "ChkSumm=True", "req1=$012" });
    ASSERT_EQ(d.CyclicRequests().size(), 1);
    // The sum B7 covers the four characters of the request and goes in before the CR, which is not
    // part of it.
    EXPECT_EQ(d.CyclicRequests()[0], "$012B7\r");
    // A handed-in command goes out as given.
    d.AddAsincData("@0A01\r");
    d.TransmitTick();
    // value(0) yields an empty array when nothing was sent, so the test fails cleanly instead of
    // indexing past the end.
    EXPECT_EQ(link.written.value(0), "@0A01\r");
}

TEST_F(DconFixture, AnswersAreDecodedAgainstTheRequestSentLast)
{
    struct Case
    {
        const char* name;
        QStringList keys;
        QByteArray answer;
    };
    const QByteArray analog = ">+01.000+02.500-00.250\r";
    // The sum runs from '>' to the last digit: 0x42A, so the two digits are 2A. The damaged case
    // below carries 00 instead.
    const QByteArray analogWithSum = ">+01.000+02.500-00.250" + CalculateChkSummDCON(">+01.000+02.500-00.250").toLatin1() + "\r";
    const Case cases[] = {
        { "digital I/O", { "req1=@0A" }, ">1A2B\r" },
        { "digital status", { "req1=$016" }, "!12AB00\r" },
        { "analog", { "req4=#02" }, analog },
        { "analog with a checksum, checksums off", { "req4=#02" }, analogWithSum },
        { "analog with a checksum, checksums on", { "ChkSumm=True", "req4=#02" }, analogWithSum },
        { "analog to request 17", { "req17=#02" }, analog },
        { "analog with a damaged checksum", { "ChkSumm=True", "req4=#02" }, ">+01.000+02.500-00.25000\r" },
        { "digital, lead missing", { "req1=@0A" }, "1A2B\r" },
        { "digital, no CR", { "req1=@0A" }, ">1A2B" },
        { "digital, no hex digits", { "req1=@0A" }, ">1X2B\r" },
        { "nine analog fields", { "req4=#02" }, ">" + QByteArray("+01.000").repeated(9) + "\r" },
        { "analog beyond a float", { "req4=#02" }, ">+01.000+02.500+9E+99\r" },
    };
    for (const Case& c : cases) {
        // Reset in place, so the pointers handed to the master stay valid and a refused answer
        // shows up as zeros.
        images = Images {};
        busImages = FieldBusImages {};
        busState = FieldBusState {};
        // One tick sends the case's single request, which becomes the one the answer is matched
        // with.
        LoadWith(c.keys).TransmitTick();
        Answer(c.answer);
        const QString name = QString::fromUtf8(c.name);
        // These four answers are stored; the others must leave the reset state untouched,
        // including the good leading fields of an answer whose last field is out of range.
        const bool stored = name == "digital I/O" || name == "digital status" || name == "analog"
            || name == "analog with a checksum, checksums on";
        // The module address in the request is hexadecimal and the index counts from zero: @0A is
        // module 10, index 9.
        EXPECT_EQ(images.ModbusRegA(9, 0), name == "digital I/O" ? 0x1A2B : 0) << c.name;
        EXPECT_EQ(busState.BusReplyCount[9], name == "digital I/O" ? 1 : 0) << c.name;
        EXPECT_EQ(images.ModbusRegA(0, 0), name == "digital status" ? 0x12AB : 0) << c.name;
        // Register C receives the high byte of the status word: 0x12 of 0x12AB.
        EXPECT_EQ(images.ModbusRegC(0, 0), name == "digital status" ? 0x12 : 0) << c.name;
        EXPECT_EQ(busState.BusReplyCount[0], name == "digital status" ? 1 : 0) << c.name;
        const bool analogStored = stored && name.startsWith("analog");
        // The row is the request number less one, not the module address: req4=#02 fills row 3. An
        // unset value converts to 0.0, which is what refused cases expect.
        EXPECT_EQ(busImages.DconValues(3, 0).toDouble(), analogStored ? 1.0 : 0.0) << c.name;
        EXPECT_EQ(busImages.DconValues(3, 1).toDouble(), analogStored ? 2.5 : 0.0) << c.name;
        EXPECT_EQ(busImages.DconValues(3, 2).toDouble(), analogStored ? -0.25 : 0.0) << c.name;
        // Three fields were sent, so the fourth channel must stay unset rather than become zero.
        EXPECT_FALSE(busImages.DconValues(3, 3).isValid()) << c.name;
        EXPECT_EQ(busState.BusReplyCount[1], 0) << c.name << ": an analog answer is not counted";
    }
}

// The second answer has the same form as a digital reading from module 0A, so only the request
// sent before it tells them apart. The register and the count both keep what the poll left.
TEST_F(DconFixture, AHandedInCommandsAnswerIsNotTakenAsDigitalData)
{
    frmDCON& d = LoadWith({ "req1=@0A" });
    d.TransmitTick();
    Answer(">00FF\r");
    ASSERT_EQ(images.ModbusRegA(9, 0), 0x00FF);
    d.AddAsincData("@0A1234\r");
    d.TransmitTick();
    Answer(">1234\r");
    EXPECT_EQ(images.ModbusRegA(9, 0), 0x00FF);
    EXPECT_EQ(busState.BusReplyCount[9], 1);
}

TEST_F(DconFixture, ReplyCountWrapsAbove1000)
{
    frmDCON& d = LoadWith({ "req1=@01" });
    busState.BusReplyCount[0] = 1000;
    d.TransmitTick();
    Answer(">FFFF\r");
    // The register reads as a signed 16-bit value, so FFFF comes back as -1.
    EXPECT_EQ(images.ModbusRegA(0, 0), -1);
    // The count goes from 1000 to 0, not to 1001.
    EXPECT_EQ(busState.BusReplyCount[0], 0);
}

// Two ticks give a single #01: the other tick takes the handed-in command off the queue and
// discards it, so it cannot go out later.
TEST_F(DconFixture, DemonstrationModePollsButSetsNoOutputs)
{
    workMode = false;
    frmDCON& d = LoadWith({ "req1=#01" });
    d.AddAsincData("@0A01\r");
    d.TransmitTick();
    d.TransmitTick();
    EXPECT_EQ(link.written, (QList<QByteArray> { "#01\r" }));
    EXPECT_EQ(d.AsyncCount(), 0);
}

TEST_F(DconFixture, ExchangeWithModulesOnTheSerialLine)
{
    test::PtyPair line;
    ASSERT_TRUE(line.IsValid());
    // No UseLink here: the master opens a real port, and this entry maps port 4 to the terminal's
    // slave side.
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("comports.ini"), { "[COM]", "4=" + line.SlaveName() }));
    WriteSettings({ "Enabled=True", "CommPort=4", "Settings=9600,n,8,1", "Period=400", "req1=@0A", "req2=#02" });
    frmDCON d;
    d.Bind(DconWiring { dir.Path(), [] { return true; }, &images, &busImages, &busState });
    d.Load();
    ASSERT_TRUE(d.Loaded()) << d.LastError().toStdString();
    // The modules: the digital one answers in two writes, which the 70 ms
    // quiet wait puts together; the analog one answers with three channels.
    // The second write follows as soon as the master holds the first, and is
    // on the line before the event loop runs again: the loop reads a ready
    // port before it runs a timer that is due.
    QByteArray seen;
    // Steps of the played modules: 0 nothing sent, 1 first half of the digital answer, 2 digital
    // answer complete, 3 analog answer sent. Each step waits for the master, so an answer never
    // precedes its request.
    int answered = 0;
    const bool done = QTest::qWaitFor(
        [&] {
            // Requests may arrive in pieces, so the bytes are gathered and searched as a whole.
            seen += line.ReadAvailable();
            if (answered == 0 && seen.contains("@0A\r")) {
                line.Write(">12");
                answered = 1;
            }
            if (answered == 1 && d.AnswerBytes() == 3) {
                line.Write("34\r");
                line.WaitDelivered(test::EventWaitMs);
                answered = 2;
            }
            if (answered == 2 && seen.contains("#02\r")) {
                line.Write(">+10.500-01.000+00.125\r");
                answered = 3;
            }
            return answered == 3 && busImages.DconValues(1, 2).isValid();
        },
        test::EventWaitMs);
    EXPECT_TRUE(done) << seen.toStdString();
    EXPECT_EQ(images.ModbusRegA(9, 0), 0x1234);
    // One answer is counted although it came in two writes.
    EXPECT_EQ(busState.BusReplyCount[9], 1);
    EXPECT_EQ(busImages.DconValues(1, 0).toDouble(), 10.5);
    EXPECT_EQ(busImages.DconValues(1, 1).toDouble(), -1.0);
    EXPECT_EQ(busImages.DconValues(1, 2).toDouble(), 0.125);
    d.Unload();
}

TEST(AnalogOutputModule, CommandText)
{
    struct Case
    {
        int module, channel;
        float value;
        const char* text;  // empty: refused
    };
    // The text is '#', one digit each for module and channel, a plus sign, then two digits, a
    // point and three decimals. A value or address that does not fit this width is refused, not
    // cut.
    const Case cases[] = {
        { 1, 0, 5.0f, "#010+05.000\r" },
        { 2, 1, 7.0f, "#021+07.000\r" },
        { 2, 1, 12.5f, "#021+12.500\r" },  // the thousandths reach the module
        { 3, 2, 12.345f, "#032+12.345\r" },
        { 0, 0, 0.0f, "#000+00.000\r" },
        { 0, 0, 99.999f, "#000+99.999\r" },
        { 0, 0, 1.0625f, "#000+01.062\r" },  // half a thousandth to even
        { 0, 0, 1.1875f, "#000+01.188\r" },
        { 0, 0, 100.0f, "" },
        { 0, 0, 99.9996f, "" },  // rounds to 100
        { 0, 0, -0.5f, "" },
        { 10, 0, 5.0f, "" },  // would address module 10 as 1
        { 1, -1, 5.0f, "" },
    };
    for (const Case& c : cases) {
        // A refusal carries no value and is turned into an empty array, to match the empty text in
        // the table.
        const std::optional<QByteArray> text = AnalogOutputCommand(c.module, c.channel, c.value);
        EXPECT_EQ(text.value_or(QByteArray()), QByteArray(c.text)) << c.module << " " << c.channel << " " << c.value;
    }
}

TEST(AnalogOutputModule, SendsOnlyWhileLoadedAndInWorkMode)
{
    test::EnsureCoreApp();
    test::TempStation dir;
    bool workMode = true;
    test::RecordingLink link;
    frmICP_CON icp;
    icp.Bind(IcpConWiring { dir.Path(), [&] { return workMode; } });
    icp.UseLink(&link);
    EXPECT_FALSE(icp.SendData(1, 0, 5.0f));
    icp.Load();
    EXPECT_TRUE(icp.SendData(1, 0, 5.0f));
    EXPECT_FALSE(icp.SendData(1, 0, 100.0f));
    workMode = false;
    // The mode was switched after Load, so this shows it is asked for at each send and not
    // remembered from loading.
    EXPECT_FALSE(icp.SendData(2, 1, 12.5f));
    EXPECT_EQ(link.written, (QList<QByteArray> { "#010+05.000\r" }));
}

}  // namespace
}  // namespace granary
