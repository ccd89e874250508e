// The weighing terminals of the second type: the settings that let the window
// run, the version-3 poll and answer frames, the version-5 login and weight
// lines with their log, and both versions against terminals played on the far
// end of a pseudo-terminal. The keys here are test keys of our own.
#include "support/recording_link.h"
#include "fieldbus/weighing_terminals.h"

#include "fieldbus/field_bus_images.h"
#include "link/byte_link.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/pty_pair.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

using test::RecordingLink;

// Drives the terminal window without hardware: ini files are written to a temporary station, the
// window is loaded from them, and its timer and receive handlers are called by hand. Requests are
// read back from a recording link, and results from the images, where terminal N sits at index N -
// 1. Answer3, Answer5 and Response play the terminal's side of the two protocols, so the expected
// bytes do not come from the window. The last test replaces the recorder with a pseudo-terminal
// and lets the event loop run the window.
const QByteArray TestHeader3 = QByteArrayLiteral("WTst");
constexpr quint32 TestKeys[3] = { 0x01020304u, 0xA0B0C0D0u, 0x00FF00FFu };

// A version-3 answer: header, address, L, data, check sum low byte first.
QByteArray Answer3(quint8 address, const QByteArray& data, bool swapCheck = false)
{
    // L is the data size plus three and is itself summed, while header and address are not. For
    // data 10 27 00 00 00, L is 8, the sum is 8 + 16 + 39 = 63 and the check is 65535 - 63 =
    // 0xFFC0, sent as C0 FF.
    const int length = int(data.size()) + 3;
    int sum = length;
    for (const char b : data)
        sum += quint8(b);
    const int c = 65535 - sum;
    QByteArray frame = TestHeader3 + char(address) + char(length) + data;
    const char low = char(c & 0xFF);
    const char high = char((c >> 8) & 0xFF);
    frame.append(swapCheck ? high : low);
    frame.append(swapCheck ? low : high);
    return frame;
}

// A version-5 answer line: "$A," fields "*" XOR of everything after "$".
QByteArray Answer5(const QString& fields)
{
    // The XOR covers the leading "A," as well, but neither the "$" nor the "*". It is written in
    // upper-case hex without padding, so a value below 16 takes one digit.
    const QByteArray body = "A," + ToCp1251(fields);
    quint8 x = 0;
    for (const char b : body)
        x ^= quint8(b);
    return '$' + body + '*' + QByteArray::number(x, 16).toUpper() + "\r\n";
}

// The login response expected from the window, worked out independently of it. The three keys XOR
// to 0xA14DC32B, so the challenge 3000000000 (0xB2D05E00) must be answered with 0x139D9D2B, sent
// in decimal.
quint32 Response(quint32 challenge)
{
    return challenge ^ TestKeys[0] ^ TestKeys[1] ^ TestKeys[2];
}

// The numeric keys go into the ini in decimal, so 0x01020304 is written as 16909060. The list
// opens its own section and can therefore be appended after the node settings.
QStringList Keys()
{
    return { "[KEYS]", "AnswerHeader3=" + FromCp1251(TestHeader3), QString("ResponseKey1=%1").arg(TestKeys[0]),
        QString("ResponseKey2=%1").arg(TestKeys[1]), QString("ResponseKey3=%1").arg(TestKeys[2]) };
}

// Members are destroyed in reverse order, so the window goes before the images and the recorder
// whose addresses it was given. Keep it declared after them.
struct AswikFixture : ::testing::Test
{
    AswikFixture() { test::EnsureCoreApp(); }

    test::TempStation dir;
    FieldBusImages images;
    RecordingLink link;
    frmASWIK window;

    // Node lines must come straight after [NODE_CONFIG], since they carry no section header of
    // their own; extra brings its own header. A failed ASSERT here leaves just this helper, and
    // the calling test runs on.
    void WriteIni(const QStringList& nodes, const QStringList& extra = Keys(), const QString& type = "CommPort")
    {
        QStringList lines { "[COMMON]", "TypeCommunication=" + type, "[COMMPORT ]", "CommPort=2",
            "CommSets=9600,n,8,1", "[NODE_CONFIG]" };
        ASSERT_TRUE(dir.WriteLines("DATA/elev_ASWIK.ini", lines + nodes + extra));
    }

    // Takes the node count from the address list, so addresses and types must have equally many
    // entries for the load to succeed. The recorder is attached before Load, so requests go to it
    // and not to a port. A periodicity of 0 gives the tests a turn on the first tick.
    void LoadOnRecorder(const QString& addresses, const QString& types, int periodicity,
        const QStringList& keys = Keys())
    {
        const int count = int(addresses.split(';').size());
        WriteIni({ QString("SSNumNodes=%1").arg(count), "SSAddrNode=" + addresses, "SSTypeNode=" + types,
                     QString("SSPeriodicity=%1").arg(periodicity) },
            keys);
        window.Bind(AswikWiring { dir.Path(), "elev", &images });
        window.UseLink(&link);
        window.Load();
        ASSERT_TRUE(window.Loaded()) << window.LastError().toStdString();
    }

    // The log is Windows-1251 with CRLF line ends; a closing CRLF yields an empty last element in
    // the list.
    QStringList LogLines() { return FromCp1251(dir.ReadBytes("АСВИК.txt")).split("\r\n"); }
};

TEST_F(AswikFixture, SettingsDecideWhetherTheWindowRuns)
{
    struct Case
    {
        const char* name;
        QString type;
        QStringList nodes;
        bool loaded;
    };
    // The valid set that the rejected rows depart from, mostly in one setting at a time, so that a
    // failure points to the rule that broke.
    const QStringList good { "SSNumNodes=2", "SSAddrNode=1;2", "SSTypeNode=3;5", "SSPeriodicity=1000" };
    const Case cases[] = {
        { "good line", "CommPort", good, true },
        { "terminal server: loaded, polls nothing", "SocetServer", good, true },
        { "unknown transport", "Tcp", good, false },
        { "transport in lower case", "commport", good, false },
        { "address not a number", "CommPort", { "SSNumNodes=2", "SSAddrNode=1;x", "SSTypeNode=3;5", "SSPeriodicity=1" },
            false },
        { "address 0", "CommPort", { "SSNumNodes=1", "SSAddrNode=0", "SSTypeNode=3", "SSPeriodicity=1" }, false },
        { "address 33", "CommPort", { "SSNumNodes=1", "SSAddrNode=33", "SSTypeNode=3", "SSPeriodicity=1" }, false },
        { "fewer types than addresses", "CommPort",
            { "SSNumNodes=2", "SSAddrNode=1;2", "SSTypeNode=3", "SSPeriodicity=1" }, false },
        { "more nodes than addresses", "CommPort",
            { "SSNumNodes=3", "SSAddrNode=1;2", "SSTypeNode=3;3", "SSPeriodicity=1" }, false },
        { "version 4", "CommPort", { "SSNumNodes=2", "SSAddrNode=1;2", "SSTypeNode=3;4", "SSPeriodicity=1" },
            false },
        { "periodicity missing", "CommPort", { "SSNumNodes=1", "SSAddrNode=1", "SSTypeNode=3" }, false },
    };
    for (const Case& c : cases) {
        WriteIni(c.nodes, Keys(), c.type);
        frmASWIK w;
        RecordingLink transport;
        w.Bind(AswikWiring { dir.Path(), "elev", &images });
        w.UseLink(&transport);
        w.Load();
        EXPECT_EQ(w.Loaded(), c.loaded) << c.name;
        // With a periodicity of 1000 the first request comes on the sixth tick, so twenty ticks
        // are enough to tell a polling window from an idle one.
        for (int k = 0; k < 20; ++k)
            w.tmrAswikAsc_Timer();
        // Loading and polling are separate outcomes: the terminal server row loads but must write
        // nothing, and a rejected row must stay silent even though its timer is ticked.
        const bool polls = c.loaded && c.type == "CommPort";
        EXPECT_EQ(!transport.written.isEmpty(), polls) << c.name;
    }
    frmASWIK none;
    // A directory without an ini file must leave the window unloaded.
    none.Bind(AswikWiring { dir.Path() + "/nowhere", "elev", &images });
    none.Load();
    EXPECT_FALSE(none.Loaded());
}

TEST_F(AswikFixture, Version3PollsOneTerminalPerPeriodInAddressOrder)
{
    // The addresses are listed as 7;3 on purpose: the rotation follows the order of the setting,
    // not the numeric order, so terminal 7 is asked first.
    LoadOnRecorder("7;3", "3;3", 1000);
    EXPECT_EQ(window.PollInterval(), 200);
    QList<int> pollTicks;
    for (int tick = 1; tick <= 36; ++tick) {
        // A tick polled if the recorder grew during it, which gives the tick numbers without
        // looking into the window's own counters.
        const qsizetype before = link.written.size();
        window.tmrAswikAsc_Timer();
        if (link.written.size() > before)
            pollTicks.append(tick);
    }
    // A periodicity of 1000 ms is a poll every sixth 200 ms tick: 1200 ms.
    EXPECT_EQ(pollTicks, QList<int>({ 6, 12, 18, 24, 30, 36 }));
    ASSERT_EQ(link.written.size(), 6);
    // The request is the four bytes "vurp", the address and a zero byte.
    EXPECT_EQ(link.written[0], QByteArray::fromHex("767572700700"));
    EXPECT_EQ(link.written[1], QByteArray::fromHex("767572700300"));
    EXPECT_EQ(link.written[2], QByteArray::fromHex("767572700700"));
    // Six unanswered polls shared by two terminals make three for each, counted at index 6 for
    // address 7 and index 2 for address 3.
    EXPECT_EQ(images.AswikNoReply(6), 3);
    EXPECT_EQ(images.AswikNoReply(2), 3);
}

TEST_F(AswikFixture, Version3AnswerOfThePolledTerminalSetsItsWeight)
{
    // The weight is a signed 32-bit number, low byte first: 10 27 00 00 is 0x2710, or 10000, and
    // four FF bytes are -1. The fifth byte brings the data to the size that gives L = 8.
    const QByteArray w10000 = QByteArray::fromHex("1027000000");
    const QByteArray wMinus1 = QByteArray::fromHex("FFFFFFFF00");
    struct Case
    {
        // The row has two expected weights because the result can depend on how the bytes are
        // split into events. The answered flag describes delivery in one event.
        const char* name;
        QByteArray bytes;
        double weight;  // of terminal 5 afterwards; it held 1 before
        bool answered;
        double weightPerByte;  // when every byte comes in an event of its own
    };
    const Case cases[] = {
        { "10 27 00 00", Answer3(5, w10000), 10000, true, 10000 },
        { "FF FF FF FF", Answer3(5, wMinus1), -1, true, -1 },
        // A broken frame spoils the rest of its receive event, not the next event.
        { "check bytes swapped", Answer3(5, w10000, true) + Answer3(5, wMinus1), 1, false, -1 },
        { "L = 7 passes its check and changes no weight", Answer3(5, QByteArray::fromHex("10270000")), 1, true,
            1 },
        { "another address", Answer3(6, w10000), 1, false, 1 },
        { "L = 2", TestHeader3 + QByteArray::fromHex("0502FDFF"), 1, false, 1 },
        { "L = 9", TestHeader3 + QByteArray::fromHex("0509") + QByteArray(8, '\0'), 1, false, 1 },
        { "noise, then the answer", QByteArray::fromHex("00FF11") + Answer3(5, w10000), 10000, true, 10000 },
    };
    LoadOnRecorder("5", "3", 0);
    for (const Case& c : cases) {
        images.AswikWeight(4) = 1;
        // State and counter are cleared once per row, before the poll, so what a previous row
        // accepted cannot make this one pass.
        images.AswikState.Set(false, 4);
        images.AswikNoReply(4) = 0;
        window.tmrAswikAsc_Timer();
        ASSERT_EQ(link.written.last(), QByteArray::fromHex("767572700500")) << c.name;
        ASSERT_EQ(images.AswikNoReply(4), 1) << c.name;
        // Byte by byte, as the port raises its event per byte, and whole.
        for (const bool perByte : { true, false }) {
            images.AswikWeight(4) = 1;
            // Put back to 1 so that an accepted answer shows as a drop to 0 in this pass too.
            images.AswikNoReply(4) = 1;
            if (perByte) {
                for (const char b : c.bytes)
                    window.MSCommAswik_OnComm(QByteArray(1, b));
            } else {
                window.MSCommAswik_OnComm(c.bytes);
            }
            EXPECT_EQ(images.AswikWeight(4), perByte ? c.weightPerByte : c.weight)
                << c.name << (perByte ? " (per byte)" : "");
            // Skipped for single bytes because the swapped-check row differs there: its second,
            // good frame arrives in later events and does count as an answer.
            if (!perByte) {
                EXPECT_EQ(images.AswikNoReply(4), c.answered ? 0 : 1) << c.name;
            }
            // Index 5 belongs to address 6. It must stay 0 even in the row where terminal 6
            // answers, since an answer from a terminal that was not polled is dropped rather than
            // stored under its own address.
            EXPECT_EQ(images.AswikWeight(5), 0) << c.name;
        }
        // A weight of 1 is the preset value and marks a row that accepts no weight, so there is no
        // new state or text to check.
        if (c.weight != 1) {
            EXPECT_TRUE(images.AswikState.At(4)) << c.name;
            EXPECT_EQ(images.AswikText(4), QString::number(c.weight)) << c.name;
        }
    }
}

TEST_F(AswikFixture, SilentTerminalCountsUpToAThousandAndWithoutKeysIsNeverAsked)
{
    // The empty [KEYS] section still lets the window load. Turns pass and the counters climb to
    // their cap of 1000, but no request is written for either version.
    LoadOnRecorder("4;9", "3;5", 0, { "[KEYS]" });
    for (int k = 0; k < 4000; ++k)
        window.tmrAswikAsc_Timer();
    EXPECT_EQ(images.AswikNoReply(3), 1000);
    EXPECT_EQ(images.AswikNoReply(8), 1000);
    EXPECT_TRUE(link.written.isEmpty());

    frmASWIK keyed;
    RecordingLink transport;
    WriteIni({ "SSNumNodes=1", "SSAddrNode=4", "SSTypeNode=3", "SSPeriodicity=0" });
    keyed.Bind(AswikWiring { dir.Path(), "elev", &images });
    keyed.UseLink(&transport);
    keyed.Load();
    // The second window shares the images, where this counter already stands at 1000, so it has to
    // start again from 0.
    images.AswikNoReply(3) = 0;
    for (int k = 0; k < 1200; ++k)
        keyed.tmrAswikAsc_Timer();
    EXPECT_EQ(images.AswikNoReply(3), 1000);
    // The cap stops the count and not the polling: 1200 ticks still write 1200 requests.
    EXPECT_EQ(transport.written.size(), 1200);
}

TEST_F(AswikFixture, Version5LogsInPerTerminalThenReadsTheWeight)
{
    LoadOnRecorder("1;2", "5;5", 0);
    window.tmrAswikAsc_Timer();
    ASSERT_EQ(link.written.size(), 1);
    // A terminal that has not granted access is asked with an empty last field. The commas cancel
    // in the XOR, leaving 'Q' ^ '1' = 0x51 ^ 0x31 = 0x60.
    EXPECT_EQ(link.written[0], QByteArray("$Q,1,*60\r\n"));
    EXPECT_EQ(images.AswikNoReply(0), 1);
    const QStringList start = LogLines();
    ASSERT_GE(start.size(), 3);
    EXPECT_EQ(start[0], QString(30, '#'));
    EXPECT_EQ(start[1], "ЗАПРОС:  $Q,1,*60");
    EXPECT_EQ(start[2], "");

    // A challenge above the signed range is answered like any other.
    const quint32 challenge = 3000000000u;
    window.MSCommAswik_OnComm(Answer5(QString("1,PAROLE,%1").arg(challenge)));
    // A challenge counts as a sign of life and clears the counter. The response sent afterwards is
    // a new request and raises it to 1 again.
    EXPECT_EQ(images.AswikNoReply(0), 0);
    ASSERT_TRUE(window.SendPending());
    EXPECT_EQ(window.SendDelay(), 100);
    EXPECT_EQ(link.written.size(), 1);  // nothing before the delay
    // The delay is not waited for; calling the timer handler sends the pending line at once.
    window.TimerSendMsg_Timer();
    EXPECT_FALSE(window.SendPending());
    ASSERT_EQ(link.written.size(), 2);
    const QString response = QString::number(Response(challenge));
    EXPECT_EQ(link.written[1], frmASWIK::MakeAswik5Line("Q,1,COUNTERPAROLE," + response + ",15"));
    EXPECT_EQ(images.AswikNoReply(0), 1);
    // The log keeps the challenge but never the response.
    const QString log = FromCp1251(dir.ReadBytes("АСВИК.txt"));
    EXPECT_FALSE(log.contains(response));
    EXPECT_TRUE(log.contains("ЗАПРОС:  $Q,1,COUNTERPAROLE,*,15*"));
    // chopped(2) removes the CRLF, because the text compared is one log entry without its line
    // end.
    EXPECT_TRUE(log.contains(QString("ОТВЕТ:  ") + FromCp1251(Answer5(QString("1,PAROLE,%1").arg(challenge)).chopped(2))));

    window.MSCommAswik_OnComm(Answer5("1,ACCESS,1"));
    ASSERT_TRUE(window.SendPending());
    window.TimerSendMsg_Timer();
    EXPECT_EQ(link.written.last(), frmASWIK::MakeAswik5Line("Q,1,WEIGHT"));
    window.MSCommAswik_OnComm(Answer5("1,WEIGHT,12.5,kg"));
    EXPECT_EQ(images.AswikWeight(0), 12.5);
    EXPECT_TRUE(images.AswikState.At(0));
    // The line carries a decimal point, but the text for display uses a comma.
    EXPECT_EQ(images.AswikText(0), "12,5");

    // The weight moved the rotation on: terminal 2 has its own login.
    window.tmrAswikAsc_Timer();
    EXPECT_EQ(link.written.last(), frmASWIK::MakeAswik5Line("Q,2,"));
    window.MSCommAswik_OnComm(Answer5("2,ACCESS,0"));
    // A refusal must not trigger an immediate new login; the terminal waits for its next turn.
    EXPECT_FALSE(window.SendPending());
    window.tmrAswikAsc_Timer();  // the period between: on to terminal 1
    window.tmrAswikAsc_Timer();
    // The grant given to terminal 1 outlives the turn of terminal 2, so its weight is asked for
    // without a second login, while terminal 2 is still asked with the empty field.
    EXPECT_EQ(link.written.last(), frmASWIK::MakeAswik5Line("Q,1,WEIGHT"));
    window.tmrAswikAsc_Timer();
    window.tmrAswikAsc_Timer();
    EXPECT_EQ(link.written.last(), frmASWIK::MakeAswik5Line("Q,2,"));

    // A weight that ends its line carries the check after it.
    window.MSCommAswik_OnComm(Answer5("2,WEIGHT,7.25"));
    EXPECT_EQ(images.AswikWeight(1), 7.25);
    // A withdrawn grant asks without WEIGHT again.
    window.MSCommAswik_OnComm(Answer5("1,ACCESS,0"));
    window.tmrAswikAsc_Timer();
    EXPECT_EQ(link.written.last(), frmASWIK::MakeAswik5Line("Q,1,"));
}

TEST_F(AswikFixture, Version5LinesAreCheckedBeforeTheyCount)
{
    // The XOR of this body is 0x04: repeated characters cancel, and what is left of "Q" and the
    // word gives 0, so the digits 1 and 5 decide it, 0x31 ^ 0x35 = 4. The sender must not pad it
    // to 04.
    EXPECT_EQ(frmASWIK::MakeAswik5Line("Q,1,COUNTERPAROLE,1,15"), QByteArray("$Q,1,COUNTERPAROLE,1,15*4\r\n"))
        << "one digit below 16";
    struct Case
    {
        const char* name;
        QByteArray line;
        bool accepted;
    };
    const Case cases[] = {
        { "good", Answer5("3,WEIGHT,2.5").chopped(2), true },
        { "wrong digit", "$A,3,WEIGHT,2.5*00", false },
        { "no star", "$A,3,WEIGHT,2.5", false },
        { "check cut short", Answer5("3,WEIGHT,2.5").chopped(3), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmASWIK::CheckAswik5Checksum(c.line, int(c.line.size())), c.accepted) << c.name;
    const QByteArray oneDigit = Answer5("1,WEIGHT,11,t");
    // Star, one digit, CR and LF make four characters, which proves that the sample really has a
    // one-digit check before a zero is put in front of it.
    ASSERT_EQ(oneDigit.indexOf('*') + 4, oneDigit.size()) << oneDigit.constData();
    QByteArray leadingZero = oneDigit;
    leadingZero.insert(leadingZero.indexOf('*') + 1, '0');
    EXPECT_FALSE(frmASWIK::CheckAswik5Checksum(leadingZero.chopped(2), int(leadingZero.size()) - 2));

    LoadOnRecorder("3", "5", 0);
    window.tmrAswikAsc_Timer();
    struct Answer
    {
        const char* name;
        QByteArray bytes;
    };
    const Answer dropped[] = {
        { "bad check", "$A,3,WEIGHT,2.5*00\r\n" },
        { "address 33", Answer5("33,WEIGHT,2.5") },
        { "weight not a number", Answer5("3,WEIGHT,x") },
        { "CR without LF", Answer5("3,WEIGHT,2.5").replace("\r\n", "\rX") },
        { "line too long", Answer5("3,WEIGHT,2.5," + QString(600, 'z')) },
    };
    // The answers go to one window in sequence, so each must also leave the receiver able to go
    // on. The good line after the loop proves that nothing left over spoils it.
    for (const Answer& a : dropped) {
        window.MSCommAswik_OnComm(a.bytes);
        EXPECT_EQ(images.AswikWeight(2), 0) << a.name;
        EXPECT_FALSE(images.AswikState.At(2)) << a.name;
    }
    window.MSCommAswik_OnComm(Answer5("3,WEIGHT,2.5"));
    EXPECT_EQ(images.AswikWeight(2), 2.5);
    images.AswikWeight(0) = 0;
    // Terminal 1 is not in this configuration, yet its weight is stored: a version-5 answer is
    // filed by the address in its line, unlike a version-3 answer, which must come from the polled
    // terminal.
    window.MSCommAswik_OnComm(oneDigit);
    EXPECT_EQ(images.AswikWeight(0), 11);
}

TEST_F(AswikFixture, LogStartsAfreshAtLoadAndPastAMegabyte)
{
    ASSERT_TRUE(dir.WriteBytes("АСВИК.txt", "old traffic\r\n"));
    LoadOnRecorder("1", "5", 0);
    EXPECT_EQ(FromCp1251(dir.ReadBytes("АСВИК.txt")), QString(30, '#') + "\r\n");
    QFile log(dir.FilePath("АСВИК.txt"));
    ASSERT_TRUE(log.open(QIODevice::Append));
    // Load has already written 32 bytes, so adding the limit takes the file past it. It is closed
    // before the tick so that the window finds the full size on disk.
    log.write(QByteArray(frmASWIK::LogLimitBytes, 'x'));
    log.close();
    window.tmrAswikAsc_Timer();
    EXPECT_EQ(FromCp1251(dir.ReadBytes("АСВИК.txt")), QString(30, '#') + "\r\nЗАПРОС:  $Q,1,*60\r\n\r\n");
}

// Terminals on a real serial line: a version-5 terminal that challenges and
// checks the response before it grants, and a version-3 terminal.
TEST_F(AswikFixture, TerminalsOnASerialLineLogInAndReportTheirWeights)
{
    test::PtyPair line;
    ASSERT_TRUE(line.IsValid());
    ASSERT_TRUE(dir.WriteLines("comports.ini", { "[COM]", "2=" + line.SlaveName() }));
    WriteIni({ "SSNumNodes=2", "SSAddrNode=1;2", "SSTypeNode=5;3", "SSPeriodicity=200" });
    // No link is handed over here, so Load opens CommPort=2 itself, and comports.ini maps that
    // number to the slave end of the pseudo-terminal.
    window.Bind(AswikWiring { dir.Path(), "elev", &images });
    window.Load();
    ASSERT_TRUE(window.Loaded());
    ASSERT_TRUE(window.PortOk());

    const quint32 challenge = 2147483648u;
    QByteArray input;
    bool granted = false;
    QStringList seen;
    // Plays both terminals on one line. Bytes are collected across calls, because a request may
    // arrive in pieces; complete requests are taken from the front until just an unfinished one
    // remains.
    const auto terminals = [&] {
        input += line.ReadAvailable();
        for (;;) {
            if (input.startsWith("vurp")) {
                if (input.size() < 6)
                    return;
                // A poll for another address is consumed without an answer. The data D2 04 00 00
                // reads as 0x04D2, or 1234.
                if (input[4] == 2)
                    line.Write(Answer3(2, QByteArray::fromHex("D204000000")));  // 1234
                input.remove(0, 6);
                continue;
            }
            const qsizetype end = input.indexOf("\r\n");
            if (!input.startsWith('$') || end < 0) {
                // Bytes that can start neither kind of request are dropped one at a time to find
                // the next start; a beginning "$" or "v" is kept until the rest arrives.
                if (!input.isEmpty() && !input.startsWith('$') && !input.startsWith('v'))
                    input.remove(0, 1);
                else
                    return;
                continue;
            }
            const QString request = QString::fromLatin1(input.left(end));
            input.remove(0, end + 2);
            seen.append(request);
            if (request == QString::fromLatin1(frmASWIK::MakeAswik5Line("Q,1,").chopped(2))) {
                line.Write(Answer5(QString("1,PAROLE,%1").arg(challenge)));
            } else if (request.startsWith("$Q,1,COUNTERPAROLE,")) {
                // The whole line is compared, check digits included, so access is granted only for
                // the exact response: 0x80000000 ^ 0xA14DC32B = 0x214DC32B.
                granted = request
                    == QString::fromLatin1(frmASWIK::MakeAswik5Line(
                        QString("Q,1,COUNTERPAROLE,%1,15").arg(Response(challenge))).chopped(2));
                line.Write(Answer5(granted ? "1,ACCESS,1" : "1,ACCESS,0"));
            } else if (request == QString::fromLatin1(frmASWIK::MakeAswik5Line("Q,1,WEIGHT").chopped(2))) {
                line.Write(Answer5(granted ? "1,WEIGHT,250.5,kg" : "1,ACCESS,0"));
            }
        }
    };
    // qWaitFor processes events between calls of the condition, so the window's timers and port
    // run in the same thread as the played terminals and need no locking.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            terminals();
            return images.AswikWeight(0) == 250.5 && images.AswikWeight(1) == 1234;
        },
        test::EventWaitMs))
        << qPrintable(seen.join(" | "));
    EXPECT_TRUE(granted);
    EXPECT_EQ(images.AswikText(0), "250,5");
    EXPECT_EQ(images.AswikText(1), "1234");
    // The port is closed while the pseudo-terminal still exists; line is a local and is destroyed
    // before the fixture's window.
    window.Unload();
}

}  // namespace
}  // namespace granary
