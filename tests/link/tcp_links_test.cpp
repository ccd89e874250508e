// The TCP channels of the controller protocol against a loopback peer that
// stands in for the controller gateway, the mimic-panel board and the second
// branch's gateway.
#include "link/byte_board_branch.h"
#include "link/tcp_controller_links.h"
#include "link_fixture.h"
#include "support/loopback_peer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// A type-4 input answer of `node`: eight input bytes value + 1 .. value + 8.
QByteArray InputAnswer(int node, int value = 0)
{
    QByteArray f = Bytes({ 0, 8, node, 4, 15 });
    for (int i = 1; i <= 8; ++i)
        f.append(static_cast<char>(value + i));
    return WithChecksums(f);
}

// Node n is stored in row n - 1. Different values keep the answers of one test apart: 10 gives
// inputs 11 to 18, 20 gives 21 to 28.
bool InputsOf(const Images& images, int node, int value = 0)
{
    for (int i = 0; i < 8; ++i) {
        if (images.InputWords.At(node - 1, i) != value + i + 1)
            return false;
    }
    return true;
}

// Common ground for the channel tests: TCP mode on, the local machine as host, and no COM port, so
// controller frames have the TCP channel as their one way out.
class TcpChannels : public ::testing::Test, public LinkFixture
{
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        settings.ProjectName = QStringLiteral("plant");
        settings.Site = MatchSiteProfile(settings.ProjectName);
        settings.TcpControlEnabled = true;
        settings.TcpHostName = QStringLiteral("127.0.0.1");
        settings.ControllerComPort = 0;
    }

    // Loads the window and drives its send timer by hand from then on.
    template <typename W> void LoadConnected(W& win, LoopbackPeer& peer, const TcpSendQueue& queue)
    {
        ASSERT_TRUE(peer.IsListening());
        ASSERT_TRUE(win.Load());
        // A tick firing on its own would send frames early or add to the silence and reconnection
        // times that the tests count in ticks.
        win.timWinsock.stop();
        ASSERT_TRUE(peer.WaitForConnections(1));
        // The peer can see the connection before the window has handled it, and the send calls
        // refuse until this flag is set, so both are waited for.
        ASSERT_TRUE(WaitFor([&] { return queue.SocketConnected; }));
    }

    bool tcpLog = false;
};

TEST_F(TcpChannels, ChannelOneSendsATicksFramesAsOneBlockAndFramesTheAnswers)
{
    LoopbackPeer gateway;
    frmWinSoc win(settings, link, clock, folder.path(), tcpLog);
    win.remotePort = gateway.Port();
    LoadConnected(win, gateway, link.Tcp1SendQueue);

    ASSERT_TRUE(link.SendFrame({ 224, 0, 0, 0, 0 }));
    ASSERT_TRUE(link.SendFrame({ 5, 0, 0, 4, 37 }));
    ASSERT_TRUE(link.SendFrame({ 224, 1, 0, 6, 16, 0 }));
    EXPECT_EQ(link.TxQueue.Count(), 0);
    win.timWinsock_Timer();
    // The three frames follow each other with no preamble and no separator: 7 + 7 + 8 = 22 bytes.
    const QByteArray block = QByteArray::fromHex("E000000000E0E0"
                                                 "050000042524"
                                                 "2E"
                                                 "E00100061000F7F7");
    ASSERT_TRUE(gateway.WaitForReceived(block.size()));
    EXPECT_EQ(gateway.Received(), block);
    EXPECT_TRUE(link.Tcp1SendQueue.Items.isEmpty());

    // One answer cut in two, then two answers and a tampered one in one read.
    link.RxWatchdog = 4000;
    QByteArray tampered = InputAnswer(6);
    // Index 7 is the third data byte, 3 before the change; the check bytes stay as they were and
    // no longer match.
    tampered[7] = 0x55;
    const QByteArray first = InputAnswer(3);
    // A send this small reaches the window in one read, and the window takes all of it.
    QSignalSpy reads(&win.sckTCP.Socket(), &QIODevice::readyRead);
    ASSERT_TRUE(gateway.Send(first.first(4)));
    // Without this wait the two parts could arrive as one read, and the cut would not be tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 1; }, EventWaitMs));
    ASSERT_TRUE(gateway.Send(first.mid(4)));
    ASSERT_TRUE(gateway.Send(InputAnswer(4, 10) + tampered + InputAnswer(5, 20)));
    ASSERT_TRUE(WaitFor([&] { return InputsOf(images, 4, 10); }));
    EXPECT_TRUE(InputsOf(images, 3));
    // The answer behind the bad one comes out when the stream stays quiet.
    for (int tick = 0; tick < 21; ++tick)
        win.timWinsock_Timer();
    // 0x55 falls where the receiver reads a length while it looks for the next start, so it waits
    // for 85 data bytes that do not come. The 21 ticks of 100 ms make 2100 ms of silence, enough
    // to release node 5's answer.
    EXPECT_TRUE(InputsOf(images, 5, 20));
    EXPECT_EQ(images.InputWords.At(5, 0), 0) << "a frame whose check bytes do not match is not interpreted";
    EXPECT_EQ(link.RxWatchdog, 0);
    EXPECT_EQ(indicators.lblNetBackColor, VbGreen);
}

TEST_F(TcpChannels, AfterThePeerClosesTheChannelDropsItsQueueAndCallsBackAfterTenSeconds)
{
    LoopbackPeer gateway;
    frmWinSoc win(settings, link, clock, folder.path(), tcpLog);
    win.remotePort = gateway.Port();
    LoadConnected(win, gateway, link.Tcp1SendQueue);

    // No tick follows, so this frame is still in the queue when the connection breaks.
    ASSERT_TRUE(link.SendFrame({ 7, 0, 0, 4, 37 }));
    gateway.CloseClient();
    ASSERT_TRUE(WaitFor([&] { return !link.Tcp1SendQueue.SocketConnected; }));
    EXPECT_TRUE(link.Tcp1SendQueue.Items.isEmpty()) << "frames for a broken connection are not kept";
    EXPECT_FALSE(link.SendFrame({ 7, 0, 0, 4, 37 }));

    // 100 ticks make 10000 ms, which is not above the limit.
    for (int tick = 1; tick <= 100; ++tick)
        win.timWinsock_Timer();
    // A reconnection starts within a tick: the client left unconnected shows
    // that none was started.
    EXPECT_EQ(win.sckTCP.Socket().state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(gateway.Connections(), 1);
    // Tick 101 brings the time to 10100 ms, above the limit.
    win.timWinsock_Timer();
    ASSERT_TRUE(gateway.WaitForConnections(2));
    ASSERT_TRUE(WaitFor([&] { return link.Tcp1SendQueue.SocketConnected; }));

    win.timWinsock_Timer();
    // A frame queued after that tick goes out with the next one; the stream
    // keeps its order, so anything sent before it would arrive first.
    ASSERT_TRUE(link.SendFrame({ 224, 1, 0, 6, 16, 0 }));
    win.timWinsock_Timer();
    const QByteArray marker = QByteArray::fromHex("E00100061000F7F7");
    ASSERT_TRUE(gateway.WaitForReceived(marker.size()));
    EXPECT_EQ(gateway.Received(), marker) << "nothing queued before the break goes out late";
}

TEST_F(TcpChannels, ChannelTwoSendsBoardFramesAndInterpretsOnlyInTcpMode)
{
    // The port goes into a qint16 setting below, so the peer must listen on one no higher than
    // 32767.
    LoopbackPeer board { LoopbackPeer::ShortPort {} };
    settings.TcpControlEnabled = false;
    settings.MnemoCommunType = 1;
    settings.HostNameMnemo = QStringLiteral("localhost");
    settings.RemotePortMnemo = static_cast<qint16>(board.Port());
    // The log is switched on so that the missing file shows channel 2's own behaviour and not the
    // setting.
    tcpLog = true;
    frmWinSoc2 win(settings, link, clock, folder.path(), tcpLog);
    LoadConnected(win, board, link.Tcp2SendQueue);

    ASSERT_TRUE(link.SendFrame2({ 30, 1, 0, 4, 13, 1 }));
    win.timWinsock_Timer();
    ASSERT_TRUE(board.WaitForReceived(8));
    EXPECT_EQ(board.Received(), Framed({ 30, 1, 0, 4, 13, 1 }));
    EXPECT_FALSE(QFile::exists(folder.path() + "/plant_log.txt")) << "channel 2 keeps no log";

    // Read and dropped while controller frames do not go over TCP.
    link.RxWatchdog = 4000;
    // The spy proves that the answer was read; otherwise an input still at 0 could mean it had not
    // arrived yet.
    QSignalSpy reads(&win.sckTCP.Socket(), &QIODevice::readyRead);
    ASSERT_TRUE(board.Send(InputAnswer(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 1; }, EventWaitMs));
    EXPECT_EQ(images.InputWords.At(1, 0), 0);
    EXPECT_EQ(link.RxWatchdog, 4000);

    // The mode is looked at as answers arrive: the same bytes on the same connection now count,
    // with no reload.
    settings.TcpControlEnabled = true;
    ASSERT_TRUE(board.Send(InputAnswer(2)));
    EXPECT_TRUE(WaitFor([&] { return InputsOf(images, 2); }));
}

// zizazoz_e.ini of the station folder with the given TCP_BRANCH_2 section lines.
void WriteBranchSection(const QString& folder, const QStringList& lines)
{
    // QFile does not create missing folders, so DATA must exist before the file is opened.
    ASSERT_TRUE(QDir().mkpath(folder + "/DATA"));
    QFile ini(folder + "/DATA/zizazoz_e.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[GENERAL]\r\nListOfRepairs=False\r\n[TCP_BRANCH_2]\r\n");
    for (const QString& line : lines)
        ini.write(line.toLatin1() + "\r\n");
}

TEST_F(TcpChannels, BranchPollsEveryBoardAndStoresTheBroadcastAnswer)
{
    LoopbackPeer gateway { LoopbackPeer::ShortPort {} };
    WriteBranchSection(folder.path(),
        { "Enabled=True", "HostName=127.0.0.1", QStringLiteral("RemotePort=%1").arg(gateway.Port()), "SubNet=2",
            "NumContrInSystem_3=30" });
    frmWinSoc3 win(settings, link, images, clock, folder.path(), tcpLog);
    LoadConnected(win, gateway, link.Tcp3SendQueue);
    EXPECT_EQ(win.InputBytes2Count, 30);
    EXPECT_TRUE(win.timStatReq.isActive());
    EXPECT_EQ(win.timStatReq.interval(), 800);
    // From here the poll is driven by hand, so exactly one request is on the wire.
    win.timStatReq.stop();

    // The first call queues the broadcast request and the second sends it, so the order matters.
    win.timStatReq_Timer();
    win.timWinsock_Timer();
    ASSERT_TRUE(gateway.WaitForReceived(8));
    EXPECT_EQ(gateway.Received(), QByteArray::fromHex("E00100061000F7F7"));

    // The answer to the broadcast: 248 data bytes, eight per board 0..29.
    QByteArray answer = Bytes({ 0, 248, 1, 6, 16 });
    for (int j = 0; j < 248; ++j)
        answer.append(static_cast<char>(j));
    answer = WithChecksums(answer);
    QSignalSpy reads(&win.sckTCP.Socket(), &QIODevice::readyRead);
    ASSERT_TRUE(gateway.Send(answer.first(100)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 1; }, EventWaitMs));
    ASSERT_TRUE(gateway.Send(answer.mid(100)));
    // Board 29, card 7 takes byte 29 * 8 + 7 = 239, the last one stored, so waiting for it covers
    // the whole answer.
    ASSERT_TRUE(WaitFor([&] { return images.InputBytes2.At(29, 7) == 239; }));
    EXPECT_EQ(images.InputBytes2.At(0, 0), 0);
    EXPECT_EQ(images.InputBytes2.At(12, 3), 99);
    // The answer carries bytes 240 to 247 too, enough for a board 30, and they are left out.
    EXPECT_EQ(images.InputBytes2.At(30, 0), 0);

    // With the timers running the poll goes out on its own, one request each time.
    gateway.ClearReceived();
    win.timStatReq.start();
    win.timWinsock.start();
    ASSERT_TRUE(gateway.WaitForReceived(16));
    EXPECT_EQ(gateway.Received().first(16), QByteArray::fromHex("E00100061000F7F7E00100061000F7F7"));
}

TEST_F(TcpChannels, BranchConfigurationFaults)
{
    const QString file = folder.path() + "/DATA/zizazoz_e.ini";
    // The first text is for a value that is missing or cannot be read, the second for a number
    // that can be read but does not fit.
    const QString f1 = "В файле " + file + "\rв секции [TCP_BRANCH_2] ошибки!!";
    const QString f2 = "В файле " + file + "\rв секции [TCP_BRANCH_2] неправильные параметры (CommSettings)!!";
    struct Case
    {
        const char* name;
        QStringList lines;
        QString fault;
    };
    const QStringList good { "Enabled=True", "HostName=127.0.0.1", "RemotePort=1", "SubNet=1", "NumContrInSystem_3=4" };
    // The index is the line's place in the good list, so the order of that list must stay in step
    // with the cases.
    auto with = [&](int i, const QString& line) {
        QStringList l = good;
        l[i] = line;
        return l;
    };
    // The board count is signed 16-bit: 40000 is refused although it would fit unsigned, the top
    // being 32767.
    const Case cases[] = {
        { "configured", good, QString() },
        { "enabled in lower case", with(0, "Enabled=true"), "Disabled" },
        { "no host", with(1, "HostName="), f1 },
        { "port beyond 16 bits", with(2, "RemotePort=70000"), f2 },
        { "port not a number", with(2, "RemotePort=x"), f1 },
        { "sub-net missing", with(3, "Other=1"), f1 },
        { "board count beyond 16 bits", with(4, "NumContrInSystem_3=40000"), f2 },
    };
    for (const Case& c : cases) {
        WriteBranchSection(folder.path(), c.lines);
        frmWinSoc3 win(settings, link, images, clock, folder.path(), tcpLog);
        EXPECT_EQ(win.ReadIniFile_WinSoc3(), c.fault) << c.name;
        // Load answers for the configuration and not for the connection: the good case names port
        // 1, where the test starts no peer, and still returns true.
        EXPECT_EQ(win.Load(), c.fault.isEmpty()) << c.name;
        EXPECT_EQ(win.timStatReq.isActive(), c.fault.isEmpty()) << c.name;
        EXPECT_EQ(win.Loaded(), c.fault.isEmpty()) << c.name;
    }

    QFile::remove(file);
    frmWinSoc3 win(settings, link, images, clock, folder.path(), tcpLog);
    EXPECT_EQ(win.ReadIniFile_WinSoc3(), "Отсутствует  файл " + file + "  РАБОТА НЕВОЗМОЖНА!");
    EXPECT_FALSE(win.Load());
    EXPECT_EQ(win.InputBytes2Count, 0);
}

TEST_F(TcpChannels, BranchAnswersFillTheirBoards)
{
    frmWinSoc3 win(settings, link, images, clock, folder.path(), tcpLog);
    // The check bytes are left out because the framing step removes them before the interpreter.
    // Data starts at 100, so the values checked below differ from a cleared card.
    auto answer = [](int node, int command, int dataBytes) {
        QByteArray f = Bytes({ 0, dataBytes, node, 6, command });
        for (int j = 0; j < dataBytes; ++j)
            f.append(static_cast<char>(100 + j));
        return f;
    };
    struct Case
    {
        const char* name;
        QByteArray frame;
        QList<std::array<int, 3>> stored;  // board, card, value
        QList<int> untouchedBoards;
    };
    // A node answer fills board node - 1 from eight bytes. A group answer holds four boards of 16
    // bytes, of which eight are kept: from node 5, board 7 card 7 is byte 3 * 16 + 7 = 55, value
    // 155. The broadcast answer packs eight bytes per board, so board 29 card 7 is byte 239, and
    // 339 wraps to 83. An answer that is too short is dropped whole.
    const Case cases[] = {
        { "node answer from node 31", answer(31, 2, 8), { { 30, 0, 100 }, { 30, 7, 107 } }, {} },
        { "node answer from node 32", answer(32, 2, 8), {}, { 31 } },
        { "node answer without its eight bytes", answer(3, 2, 7), {}, { 2 } },
        { "group answer from node 5", answer(5, 3, 64), { { 4, 0, 100 }, { 4, 7, 107 }, { 5, 0, 116 }, { 7, 7, 155 } },
            { 8 } },
        { "group answer too short", answer(5, 3, 63), {}, { 4 } },
        { "broadcast answer one byte short", answer(1, 16, 247), {}, { 0, 29 } },
        { "broadcast answer", answer(1, 16, 248), { { 0, 0, 100 }, { 29, 7, 100 + 239 - 256 } }, { 30 } },
    };
    for (const Case& c : cases) {
        images.InputBytes2.Fill(0);
        win.TCP_CadrInterprBLM64(c.frame);
        for (const auto& [board, card, value] : c.stored)
            EXPECT_EQ(images.InputBytes2.At(board, card), quint8(value)) << c.name << " board " << board;
        for (int board : c.untouchedBoards) {
            for (int card = 0; card < 16; ++card)
                EXPECT_EQ(images.InputBytes2.At(board, card), 0) << c.name << " board " << board;
        }
    }
    // Cards 9..16 of a board are not filled.
    images.InputBytes2.Fill(0);
    win.TCP_CadrInterprBLM64(answer(5, 3, 64));
    // Byte 8 of the group answer, value 108, falls on this card and is skipped.
    EXPECT_EQ(images.InputBytes2.At(4, 8), 0);
}

TEST_F(TcpChannels, LinkLogSeparatesPollCycles)
{
    tcpLog = true;
    frmWinSoc win(settings, link, clock, folder.path(), tcpLog);
    clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // A frame starting with E0 opens a poll cycle and is set off by three blank lines; the later
    // entry has none.
    win.WriteToLog(0, QByteArray::fromHex("E000000000E0E0"), "ЗАПРОС К СЕРВЕРУ");
    // One byte leaves no entry at all, caption included: the log below has two entries for three
    // calls.
    win.WriteToLog(0, QByteArray::fromHex("05"), "ЗАПРОС К СЕРВЕРУ");
    win.WriteToLog(0, QByteArray::fromHex("050000042524"), "ЗАПРОС К СЕРВЕРУ");
    QFile log(folder.path() + "/plant_log.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is written in Windows-1251, one byte per letter, so the caption is given as bytes
    // and not as source text.
    const QByteArray caption = "-------\xC7\xC0\xCF\xD0\xCE\xD1 \xCA \xD1\xC5\xD0\xC2\xC5\xD0\xD3 -----------\r\n";
    EXPECT_EQ(log.readAll(),
        "   \r\n   \r\n   \r\n" + caption + "07:08:09\r\nE0 00 00 00 00     E0 E0 \r\n" + caption
            + "07:08:09\r\n05 00 00 04 25     24 \r\n");
}

}  // namespace
}  // namespace granary::test
