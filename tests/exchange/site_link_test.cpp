// The site links: the start-up window's TCP client to the weight and intake
// servers, the two-socket failure-board link, and their loading by the
// start-up, against loopback peers.
#include "exchange/truck_intake.h"
#include "exchange/weight_display.h"
#include "link/display_board_link.h"
#include "exchange/site_link_dorv2.h"
#include "exchange/site_tcp_client.h"
#include "startup/station_links.h"
#include "link/link_fixture.h"
#include "startup/station.h"
#include "support/loopback_peer.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Connects the site links to peers on this computer and follows the data both ways: text from a
// peer ends up in the intake or board state, while queries, packets and display frames are checked
// at the peer or in the controller's transmit queue. Project, site profile, host name and ports
// are set before connecting or loading, which act on them. Socket events need the event loop, so
// the tests wait for a condition before they check. The line classifier and the weight frame are
// tested without sockets.
QByteArray NoDataDisplay()
{
    QByteArray f = Bytes({ 24, 15, 0, 4, 60 });
    // 0x10, 0x27 is 10000 low byte first, in tens the 100000 that stands for no data. Five weights
    // of two bytes and five status bytes follow the header, and each status 34 is 2 * 16 + 2.
    for (int i = 0; i < 5; ++i)
        f += Bytes({ 0x10, 0x27 });  // 10000 tens
    for (int i = 0; i < 5; ++i)
        f += Bytes({ 34 });
    return WithChecksums(f);
}

// A port nobody listens on right now.
quint16 FreePort()
{
    // Port 0 lets the system choose a number. The probe closes on return, so the number can then
    // be listened on, or be left without a listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class SiteLinks : public ::testing::Test, public LinkFixture
{
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        settings.ControllerComPort = 0;
    }

    // The clients made in the tests work on these two objects directly, so a test sees their
    // changes here and can set values between calls.
    ScaleWeightTable scales;
    TruckIntake intake;
};

TEST_F(SiteLinks, WeightServerLinkGoesToThisComputerAndResetsWhenAQueryFindsItDown)
{
    LoopbackPeer server;
    settings.ProjectName = QStringLiteral("gurtelev");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    // The host name matches this computer's name apart from letter case, which is enough for the
    // link to go to LocalHost.
    settings.TcpHostName = QStringLiteral("PLANT-PC");
    SiteTcpClient client(settings, link, scales, intake, clock);
    client.LocalHostName = QStringLiteral("plant-pc");
    client.weightServerPort = server.Port();

    client.TCP_Connect();
    EXPECT_EQ(settings.TcpHostName, "LocalHost");
    EXPECT_EQ(client.RemoteHost(), "LocalHost");
    // Connecting queues three frames that differ in their sixth byte, 1 to 3. Items of the queue
    // are counted from 1.
    ASSERT_EQ(link.TxQueue.Count(), 3);
    EXPECT_EQ(link.TxQueue.Item(1), Framed({ 24, 3, 0, 4, 56, 1, 1, 8 }));
    EXPECT_EQ(link.TxQueue.Item(3), Framed({ 24, 3, 0, 4, 56, 3, 1, 8 }));
    ASSERT_TRUE(server.WaitForConnections(1));

    // Set up already: only the scales go back to "no data".
    scales.ScaleWeights[2] = 5;
    client.TCP_Connect();
    EXPECT_EQ(scales.ScaleWeights[2], 100000);
    EXPECT_EQ(link.TxQueue.Count(), 3);

    // The peer may have accepted before the client has handled its own connected event, and a
    // query sent before that would be refused.
    ASSERT_TRUE(WaitFor([&] { return client.sckTCP.IsConnected(); }));
    EXPECT_TRUE(client.TCP_QueryData(QStringLiteral("query\r")));
    ASSERT_TRUE(server.WaitForReceived(6));
    EXPECT_EQ(server.Received(), "query\r");
    EXPECT_EQ(client.labScalBackColor, VbGreen);
    EXPECT_EQ(server.Connections(), 1);

    server.CloseClient();
    ASSERT_TRUE(WaitFor([&] { return !client.sckTCP.IsConnected(); }));
    // The failed query is what resets the link: the dropped connection by itself is not checked
    // for any effect. The label turns red, the remote host is emptied and one no-data frame joins
    // the three already queued.
    EXPECT_FALSE(client.TCP_QueryData(QStringLiteral("query\r")));
    EXPECT_EQ(client.labScalBackColor, VbRed);
    EXPECT_TRUE(client.RemoteHost().isEmpty());
    ASSERT_EQ(link.TxQueue.Count(), 4);
    EXPECT_EQ(link.TxQueue.Item(4), NoDataDisplay());
}

TEST_F(SiteLinks, IntakeLinkFramesAnswerLinesAndReportsAQueryItCannotSend)
{
    LoopbackPeer server;
    settings.ProjectName = QStringLiteral("doridazuru");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    settings.TcpHostName = QStringLiteral("Intake.Example");
    SiteTcpClient client(settings, link, scales, intake, clock);
    client.intakeServerPort = server.Port();

    client.TCP_Connect();
    // For this project the setting is only put in small letters, and the client goes to LocalHost
    // all the same.
    EXPECT_EQ(settings.TcpHostName, "intake.example");
    EXPECT_EQ(client.RemoteHost(), "LocalHost");
    ASSERT_TRUE(server.WaitForConnections(1));

    // Each send is one read of the client, which takes all there is.
    QSignalSpy reads(&client.sckTCP.Socket(), &QIODevice::readyRead);

    // Wagon answers count only while the wagon window awaits one.
    ASSERT_TRUE(server.Send(ToCp1251(QStringLiteral("запрос;срв 01 12345674;a;b;да\r\n"))));
    // The answer is expected to change nothing, so there is no result to wait for; the count of
    // reads shows that the line has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 1; }, EventWaitMs));
    EXPECT_EQ(intake.WagonReply, 0);
    intake.SentWagon = QStringLiteral("12345678");
    const QByteArray allowed = ToCp1251(QStringLiteral("ЗАПРОС;СРВ 12345678;a;b;ДА\r\n"));
    // In cp1251 each letter is one byte, so 20 bytes end just behind the wagon number and its
    // semicolon. The client must keep this part until the line end comes with the next read.
    ASSERT_TRUE(server.Send(allowed.first(20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 2; }, EventWaitMs));
    EXPECT_EQ(intake.WagonReply, 0);
    ASSERT_TRUE(server.Send(allowed.mid(20)));
    ASSERT_TRUE(WaitFor([&] { return intake.WagonReply == 3; }));

    intake.SentWagon = QStringLiteral("12345678");
    // Both lines come in one read. The first is no server message and must not stop the second
    // from being taken; the refusal gives -3.
    ASSERT_TRUE(server.Send(ToCp1251(QStringLiteral("шум\r\nподтверждение;срв 1;a;b;c;нет\r\n"))));
    ASSERT_TRUE(WaitFor([&] { return intake.WagonReply == -3; }));

    // Asked before the connection stands: not sent, link reset, the caller told.
    SiteTcpClient early(settings, link, scales, intake, clock);
    early.intakeServerPort = server.Port();
    // Connecting only starts here. No event loop runs before the query, so the socket cannot be
    // connected yet.
    early.TCP_Connect();
    EXPECT_FALSE(early.TCP_QueryData(QStringLiteral("ВАГОН\r\n")));
    EXPECT_TRUE(early.RemoteHost().isEmpty());

    // An empty host name means no link, so connecting leaves the remote host empty.
    settings.TcpHostName.clear();
    SiteTcpClient off(settings, link, scales, intake, clock);
    off.TCP_Connect();
    EXPECT_TRUE(off.RemoteHost().isEmpty());
}

TEST(TruckIntake, ServerLinesAreClassified)
{
    struct Case
    {
        const char* line;
        qint16 code;
    };
    // The number tells the kind: 1 a truck request, 2 a truck confirmation, 3 a wagon line of
    // either sort. The sign is the answer, yes or no in either letter case, and -11 means not
    // understood. The answer is the fifth field of a request and the sixth of a confirmation, so a
    // confirmation with its answer in fifth place gives -11. A truck request also needs the text
    // behind its answer.
    const Case cases[] = {
        { "ЗАПРОС;АВТО 01 0103120110359;СИЛОС 312;0;ДА;машина 5", 1 },
        { "ЗАПРОС;АВТО 01 0103120110359;СИЛОС 312;0;нет;машина 5", -1 },
        { "ЗАПРОС;АВТО 01 0103120110359;СИЛОС 312;0;ДА", -11 },
        { "подтверждение;авто 01 1;x;y;z;да;выезд", 2 },
        { "подтверждение;авто 01 1;x;y;z;нет", -2 },
        { "подтверждение;авто 01 1;x;y;да", -11 },
        { "запрос;срв 1;x;y;да", 3 },
        { "запрос;срв 1;x;y;нет", -3 },
        { "подтверждение;срв 1;x;y;z;да", 3 },
        { "запрос;поезд 1;x;y;да", -11 },
        { "ответ;авто;x;y;да", -11 },
        { "запрос;авто;x", -11 },
        { "", -11 },
    };
    for (const Case& c : cases) {
        TruckIntake intake;
        QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(RxServerMsg(intake, line), c.code) << c.line;
    }
    // The text behind the answer is kept for display, apart from the returned code.
    TruckIntake intake;
    QString line = QStringLiteral("ЗАПРОС;АВТО 01 0103120110359;СИЛОС 312;0;ДА;машина 5");
    RxServerMsg(intake, line);
    EXPECT_EQ(intake.LastServerText, "машина 5");
}

TEST(WeightDisplay, FrameCarriesTensAndStatusBytes)
{
    ScaleWeightTable scales;
    // Weights are sent in tens as 16-bit numbers, low byte first. 400000 would be 40000 and is
    // held at 32767, -400000 at -32768; -15 becomes -2 and 12345.6 becomes 1234, which is 210 + 4
    // * 256.
    scales.ScaleWeights = { 400000, -400000, 0, -15, 12345.6 };
    scales.ScaleStatusHigh[4] = 1;
    scales.ScaleStatusLow[4] = 0;
    scales.ScaleStatusHigh[0] = 2;
    scales.ScaleStatusLow[0] = 1;
    const QByteArray f = WeightDisplayFrame(scales);
    // 5 header bytes, 5 weights of 2 bytes and 5 status bytes; the checksums are not part of this
    // frame.
    ASSERT_EQ(f.size(), 20);
    EXPECT_EQ(f.first(5), Bytes({ 24, 15, 0, 4, 60 }));
    EXPECT_EQ(f.mid(5, 2), Bytes({ 0xFF, 0x7F })) << "too heavy for the field: the largest value";
    EXPECT_EQ(f.mid(7, 2), Bytes({ 0x00, 0x80 }));
    EXPECT_EQ(f.mid(11, 2), Bytes({ 0xFE, 0xFF })) << "tens rounded down";
    EXPECT_EQ(f.mid(13, 2), Bytes({ 210, 4 }));
    // A status byte is high * 16 + low: scale 0 gives 2 * 16 + 1 = 33, and scale 4 gives 1 * 16 +
    // 0 = 16.
    EXPECT_EQ(f[15], 33);
    EXPECT_EQ(f[19], 16);
}

class BoardLink : public SiteLinks
{
protected:
    // The meeting point of window and program: the window sets the connection flag and puts
    // received text here, and the reader lowers DisplayTextReceived before it waits for the next
    // text.
    DisplayBoardLink board;
};

TEST_F(BoardLink, Dorv2TakesOneLocalStationAndShowsItsTextTrimmed)
{
    LoopbackPeer displayServer;
    settings.ProjectName = QStringLiteral("dorv2");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    settings.TcpHostName = QStringLiteral("plc");
    frmWinSocDorv2 win(settings, board);
    // The window has two links here: it calls the display server itself and listens on the other
    // port for a station. Both numbers have to be set before Load, which opens them.
    win.displayServerPort = displayServer.Port();
    win.stationLinkPort = FreePort();
    win.Load();
    EXPECT_EQ(settings.TcpHostName, "LocalHost");
    ASSERT_TRUE(win.stationListener.isListening());
    // Listening on the loopback address alone means that only programs on this computer can
    // connect.
    EXPECT_EQ(win.stationListener.serverAddress(), QHostAddress(QHostAddress::LocalHost));
    ASSERT_TRUE(displayServer.WaitForConnections(1));

    QTcpSocket station3;
    station3.connectToHost(QHostAddress::LocalHost, quint16(win.stationLinkPort));
    ASSERT_TRUE(WaitFor([&] { return board.SocketConnected; }));
    station3.write(ToCp1251(QStringLiteral("  АВАРИЯ НОРИИ 1  ")));
    ASSERT_TRUE(WaitFor([&] { return board.DisplayTextReceived; }));
    EXPECT_EQ(board.DisplayTextIn, "АВАРИЯ НОРИИ 1");

    // Lowered so that a text wrongly taken from the second caller would show below.
    board.DisplayTextReceived = false;
    QTcpSocket intruder;
    intruder.connectToHost(QHostAddress::LocalHost, quint16(win.stationLinkPort));
    ASSERT_TRUE(WaitFor([&] { return intruder.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(station3.state(), QAbstractSocket::ConnectedState) << "the first station keeps the link";
    EXPECT_FALSE(board.DisplayTextReceived);

    // Packets go out to the display server, not to the station that sent the text.
    EXPECT_TRUE(win.SendBoardPacket(QByteArray("\x02\x10", 2)));
    ASSERT_TRUE(displayServer.WaitForReceived(2));
    EXPECT_EQ(displayServer.Received(), QByteArray("\x02\x10", 2));

    // After the station leaves, the next one is taken.
    station3.disconnectFromHost();
    // The next station has to wait for this flag: while the first one still counts as connected, a
    // new caller is turned away like the second one above.
    ASSERT_TRUE(WaitFor([&] { return !board.SocketConnected; }));
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, quint16(win.stationLinkPort));
    EXPECT_TRUE(WaitFor([&] { return board.SocketConnected; }));
}

TEST_F(BoardLink, Dorv3PassesItsTextAndReconnectsAtTheCheck)
{
    LoopbackPeer station2;
    settings.ProjectName = QStringLiteral("dorv3");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    frmWinSocDorv2 win(settings, board);
    // Nobody answers on the display port, which shows that the station link works without it.
    win.displayServerPort = FreePort();
    win.stationLinkPort = station2.Port();
    win.Load();
    // With both timers stopped, only the calls below count as ticks, so the moment of the
    // reconnection is exact. The window does not listen for this project; it calls the other
    // station.
    win.timWinsock.stop();
    win.timWinsock_.stop();
    EXPECT_FALSE(win.stationListener.isListening());
    ASSERT_TRUE(station2.WaitForConnections(1));
    ASSERT_TRUE(WaitFor([&] { return board.SocketConnected; }));
    // The window fills in this function; calling it while empty would not send anything, so it is
    // checked first.
    ASSERT_TRUE(board.sendSocketText);
    board.sendSocketText(QStringLiteral("ТЕКСТ"));
    // Five letters arrive as five bytes because the text is sent in cp1251; in UTF-8 it would be
    // ten.
    ASSERT_TRUE(station2.WaitForReceived(5));
    EXPECT_EQ(station2.Received(), ToCp1251(QStringLiteral("ТЕКСТ")));

    station2.CloseClient();
    ASSERT_TRUE(WaitFor([&] { return !board.SocketConnected; }));
    // 105 ticks of 95 ms stay below 10000 ms.
    for (int tick = 1; tick <= 105; ++tick)
        win.timWinsock__Timer();
    // A reconnection starts within a tick: the client left unconnected shows
    // that none was started.
    EXPECT_EQ(win.sckTCP_ModB_.Socket().state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(station2.Connections(), 1);
    // Tick 106 brings the sum to 106 * 95 = 10070 ms, past the 10000 ms limit, and the window
    // connects again.
    win.timWinsock__Timer();
    EXPECT_TRUE(station2.WaitForConnections(2));
}

TEST(StationLinks, StartUpLoadsWhatTheProjectAsksFor)
{
    EnsureCoreApp();
    TempStation folder;
    ScriptedDialogService dialogs;
    SettableClock clock;
    RecordingProgramEnd end;
    Station station(folder.Path(), dialogs, clock, end);
    // The branch settings come from this file, which must be in place before the links are loaded;
    // the 12 is looked for below as the controller count.
    ASSERT_TRUE(folder.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"),
        { "[TCP_BRANCH_2]", "Enabled=True", "HostName=127.0.0.1", "RemotePort=1", "SubNet=0",
            "NumContrInSystem_3=12" }));
    station.settings.ProjectName = QStringLiteral("plant");
    station.settings.Site = MatchSiteProfile(station.settings.ProjectName);
    station.settings.TcpHostName = QStringLiteral("plc");
    // This request is what loads the third window. The project name asks for neither of the other
    // two, so they must stay unloaded.
    station.settings.requests.loadWinSoc3 = true;

    LoadLinkWindows(station);
    EXPECT_TRUE(station.links.WinSoc3.Loaded());
    EXPECT_EQ(station.runtime.branch2ControllerCount, 12);
    EXPECT_FALSE(station.links.WinSoc.Loaded());
    EXPECT_FALSE(station.links.WinSocDorv2.Loaded());
    // The other tests show the site links rewriting this name when they connect; here it stays as
    // set because none was loaded.
    EXPECT_EQ(station.settings.TcpHostName, "plc");
    EXPECT_FALSE(station.links.Com2.TimerCommut.isActive());

    UnloadLinkWindows(station);
    EXPECT_FALSE(station.links.WinSoc3.Loaded());
    // Unloading must stop the timer as well, or it would go on firing for a window that is no
    // longer loaded.
    EXPECT_FALSE(station.links.WinSoc3.timStatReq.isActive());
}

}  // namespace
}  // namespace granary::test
