// The device command port: commands of other programs over TCP, the
// connections it takes and refuses, and the commands this station sends as a
// client.
#include "host_fixture.h"

#include "devices/device_frames.h"
#include "support/log_capture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Regulator = 169;
constexpr int Humidifier = 40;
constexpr int Conveyor = 20;

// A plant with two devices that record the calls made to them, and the command port reached
// through it. Each test writes its own ini section and loads the host, so the same port can be
// tried as server, as client or never opened.
class CommandPort : public ::testing::Test, public HostFixture
{
protected:
    CommandPort()
    {
        regulator = &AddDevice(Regulator, 130);
        humidifier = &AddDevice(Humidifier, 131);
        // Conveyor is added as a plant item without a TestDevice, so a command can name a number
        // the plant knows and still get no reply, as STOP 20 does below.
        plant.AddItem(Conveyor, 1, 1);
    }
    // The port as a server on a free port of the loopback address.
    void LoadServer(const QByteArray& extra = {})
    {
        // Port 0 lets the system pick a free port, whose number is then read from ListeningPort().
        // `extra` comes last and so still belongs to the [CommandPort] section.
        WriteIni("[CommandPort]\r\nSocketFlag=True\r\nSocketAsServerFlag=True\r\nPort=0\r\n" + extra);
        host.Settings.SocketFlag = true;
        Load(false);
        ASSERT_TRUE(Port().IsServer());
        ASSERT_NE(Port().ListeningPort(), 0);
    }
    DeviceCommandPort& Port() { return plant.commands.DevicePort; }
    // Returns when the client's side is connected, which can be before the port has taken the
    // connection. Tests that look at an element therefore wait for ElementConnected() too. The
    // caller owns the socket, and destroying it ends the connection.
    std::unique_ptr<QTcpSocket> Client()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, Port().ListeningPort());
        EXPECT_TRUE(WaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }
    static QByteArray Command(const QString& text) { return MakeCommandPortMessage(1, text); }
    // Collects data until at least `size` bytes are there. If the wait runs out, the part received
    // so far is returned and the caller's comparison fails showing it.
    static QByteArray Reply(QTcpSocket& socket, qsizetype size)
    {
        QByteArray got;
        WaitFor([&] {
            got += socket.readAll();
            return got.size() >= size;
        });
        return got;
    }
    QStringList LogLines() const { return host.txtLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

    TestDevice* regulator = nullptr;
    TestDevice* humidifier = nullptr;
};

TEST_F(CommandPort, StartOverTcpOpensTheRegulatorsStreamAndRepliesOk)
{
    LoadServer();
    EXPECT_TRUE(LogLines().contains(QStringLiteral("[0] Listen")));
    auto client = Client();
    // Written out as bytes rather than built with MakeCommandPortMessage, so the format on the
    // wire is checked independently of that function.
    client->write(QByteArray::fromHex("01530054004100520054002000310036003900"));
    EXPECT_EQ(Reply(*client, 3).toHex(' '), QByteArray("4f 6b 2e"));
    EXPECT_EQ(regulator->calls, QStringList { QStringLiteral("OpenStream") });
    EXPECT_TRUE(LogLines().contains(QStringLiteral("[1] DataArrival: 19bytes.")));
    EXPECT_TRUE(LogLines().contains(QStringLiteral("[1] Start device:169")));
}

TEST_F(CommandPort, EachCommandActsAndRepliesAsItsTableSays)
{
    LoadServer();
    // Seen again in the reply to GETCURRENTMODE: the device number followed by the mode, 169 and
    // 3, gives "1693".
    regulator->mode = 3;
    // The rows show that case does not matter and that a second space makes an empty parameter,
    // logged as "/169". Commands with an unusable device number are logged but not answered, and a
    // message whose first byte is 2 instead of 1 is not even logged.
    const struct
    {
        QByteArray message;
        const char* reply;
        const char* logged;  // nullptr: no line
    } cases[] = {
        { Command(QStringLiteral("start 169")), "Ok.", "[1] Start device:169" },
        { Command(QStringLiteral("STOP 169")), "Ok.", "[1] Stop device:169" },
        { Command(QStringLiteral("START 40")), "Ok.", "[1] Start device:40" },
        { Command(QStringLiteral("Stop 40")), "Ok.", "[1] Stop device:40" },
        { Command(QStringLiteral("GETCURRENTMODE 169")), "1693", "[1] Get current mode:169" },
        { Command(QStringLiteral("GETCURRENTMODE  169")), "", "[1] Get current mode:/169" },
        { Command(QStringLiteral("LEVELS 1 2 3")), "", "[1] Level values:1/2/3" },
        { Command(QStringLiteral("FOO a b")), "", "[1] Unknown command:FOO/a/b" },
        { Command(QStringLiteral("STOP 20")), "", "[1] Stop device:20" },
        { Command(QStringLiteral("START 70000")), "", "[1] Start device:70000" },
        { Command(QStringLiteral("START -1")), "", "[1] Start device:-1" },
        { Command(QStringLiteral("START")), "", "[1] Start device:" },
        { QByteArray("\x02") + Command(QStringLiteral("START 169")).mid(1), "", nullptr },
    };
    for (const auto& c : cases) {
        const qsizetype before = LogLines().size();
        // Runs the command directly, without a socket. The 1 is the element number, which returns
        // as the "[1]" in front of each log line.
        EXPECT_EQ(Port().ExecPortCommand(1, c.message), QString::fromLatin1(c.reply)) << c.message.toHex().constData();
        // The log grows from row to row, so only the lines after the earlier count belong to this
        // command.
        const QStringList added = LogLines().mid(before);
        EXPECT_EQ(added, c.logged ? QStringList { QString::fromUtf8(c.logged) } : QStringList())
            << c.message.toHex().constData();
    }
    // Calls are compared over the whole table: reading the mode and the message with the wrong
    // first byte must not have added one.
    EXPECT_EQ(regulator->calls, (QStringList { QStringLiteral("OpenStream"), QStringLiteral("CloseStream") }));
    EXPECT_EQ(humidifier->calls, (QStringList { QStringLiteral("StartHumidifiyng"), QStringLiteral("StopHumidifiyng") }));
}

TEST_F(CommandPort, ACommandCutByTcpIsStillOneMessage)
{
    LoadServer();
    auto client = Client();
    const QByteArray message = Command(QStringLiteral("START 169"));
    // ReceivedBytes(1) below refers to element 1, so the port must have taken the connection
    // before anything is written.
    ASSERT_TRUE(WaitFor([&] { return Port().ElementConnected(1); }));
    client->write(message.left(7));
    client->flush();
    // The rest goes out as soon as the port has read the first part, so it
    // arrives before the quiet time can end: the event loop reads a ready
    // socket before it runs a timer that is due.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Port().ReceivedBytes(1) == 7; }, EventWaitMs));
    client->write(message.mid(7));
    client->flush();
    // The reply answers the message taken with the last byte in it: a part
    // taken on its own would have been taken, logged and answered before.
    EXPECT_EQ(Reply(*client, 3), QByteArray("Ok."));
    EXPECT_EQ(regulator->calls, QStringList { QStringLiteral("OpenStream") });
    // One line with 19 bytes, and not one with 7 and another with 12, shows that the two parts
    // were joined before the message was taken.
    EXPECT_EQ(LogLines().filter(QStringLiteral("DataArrival")), QStringList { QStringLiteral("[1] DataArrival: 19bytes.") });
}

TEST_F(CommandPort, ASecondClientGetsElementTwoAndAFreedElementIsReused)
{
    LoadServer();
    auto first = Client();
    auto second = Client();
    // Accepted connections are numbered from 1. Element 0 is the port's own: it logs "[0] Listen"
    // as a server and holds the connection as a client.
    ASSERT_TRUE(WaitFor([&] { return Port().ElementConnected(1) && Port().ElementConnected(2); }));
    EXPECT_EQ(Port().CommandPortSocketCount(), 2);
    second->write(Command(QStringLiteral("START 169")));
    EXPECT_EQ(Reply(*second, 3), QByteArray("Ok."));
    EXPECT_TRUE(LogLines().contains(QStringLiteral("[2] Start device:169")));
    first->disconnectFromHost();
    // The third client may connect only after the port has noticed the close, otherwise element 1
    // would still be in use.
    ASSERT_TRUE(WaitFor([&] { return !Port().ElementConnected(1); }));
    EXPECT_TRUE(LogLines().contains(QStringLiteral("[1] Close")));
    auto third = Client();
    ASSERT_TRUE(WaitFor([&] { return Port().ElementConnected(1); }));
    EXPECT_EQ(Port().CommandPortSocketCount(), 2);
}

TEST_F(CommandPort, PeersNotAllowedAndConnectionsBeyondTheLimitAreRefused)
{
    // Two clients connect in each case, so 2 - accepted refusals are expected: both for a peer not
    // on the list, one for a limit of one connection.
    const struct
    {
        QByteArray settings;
        int accepted;
    } cases[] = { { "AllowedPeers=10.0.0.1\r\n", 0 }, { "MaxConnections=1\r\n", 1 } };
    for (const auto& c : cases) {
        // Both cases log to the same host, so refusals are counted from here and not from the
        // start of the log.
        const qsizetype refusedBefore = LogLines().filter(QStringLiteral("Refusing")).size();
        LoadServer(c.settings);
        QTcpSocket first;
        QTcpSocket second;
        first.connectToHost(QHostAddress::LocalHost, Port().ListeningPort());
        // The first client must hold the only place before the second one tries, or it would be
        // open which of them is refused.
        if (c.accepted == 1) {
            ASSERT_TRUE(WaitFor([&] { return Port().ElementConnected(1); }));
        }
        second.connectToHost(QHostAddress::LocalHost, Port().ListeningPort());
        ASSERT_TRUE(WaitFor([&] { return LogLines().filter(QStringLiteral("Refusing")).size() - refusedBefore == 2 - c.accepted; }))
            << c.settings.constData();
        // A refused client can connect for a moment, since TCP completes the connection before the
        // port looks at it. The refusal reaches the client as a close.
        EXPECT_TRUE(WaitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(Port().ElementConnected(1), c.accepted == 1);
        EXPECT_FALSE(Port().ElementConnected(2));
        // Closes the port, so that the next case loads with its own settings.
        host.Form_Unload();
    }
}

TEST_F(CommandPort, TheServerListensOnTheLoopbackAddressUnlessToldOtherwise)
{
    LoadServer();
    EXPECT_TRUE(QFile(host.DevicesIni.name()).open(QIODevice::ReadOnly));
    QFile file(host.DevicesIni.name());
    file.open(QIODevice::ReadOnly);
    // LoadServer() wrote none of these three keys, so finding them in the file shows that loading
    // adds the defaults to the ini.
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("BindAddress=127.0.0.1\r\n"));
    EXPECT_TRUE(written.contains("AllowedPeers=127.0.0.1\r\n"));
    EXPECT_TRUE(written.contains("MaxConnections=8\r\n"));
}

// A port another program holds: one log line for the whole wait, and the
// station listens once the port is free.
TEST_F(CommandPort, ATakenPortIsLoggedOnceAndListenedOnWhenFree)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    const quint16 taken = other.serverPort();
    LogCapture log("granary.devices");
    // Reads the captured "granary.devices" category, which is separate from the host's own log
    // that LogLines() returns.
    const auto portLines = [&] { return log.Lines().filter(QStringLiteral("device command port")); };
    WriteIni("[CommandPort]\r\nSocketFlag=True\r\nSocketAsServerFlag=True\r\nPort=" + QByteArray::number(taken)
        + "\r\n");
    host.Settings.SocketFlag = true;
    Load(false);
    ASSERT_TRUE(Port().IsServer());
    // The port keeps its role as server while it waits, and ListeningPort() stays 0 until
    // listening succeeds.
    EXPECT_EQ(Port().ListeningPort(), 0);
    ASSERT_EQ(portLines().size(), 1);
    EXPECT_TRUE(portLines()[0].contains(QString::number(taken))) << qPrintable(portLines()[0]);

    // A try while the port is still taken adds nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Port().ListenTries() >= 2; }, EventWaitMs));
    EXPECT_EQ(Port().ListeningPort(), 0);
    other.close();
    ASSERT_TRUE(WaitFor([&] { return Port().ListeningPort() == taken; }));
    EXPECT_EQ(portLines().size(), 1);
    // The host's log gets its "[0] Listen" line once, for the try that succeeded, and none for the
    // failed tries before it.
    EXPECT_EQ(LogLines().filter(QStringLiteral("[0] Listen")), QStringList { QStringLiteral("[0] Listen") });
    auto client = Client();
    client->write(Command(QStringLiteral("START 169")));
    EXPECT_EQ(Reply(*client, 3), QByteArray("Ok."));
}

TEST_F(CommandPort, AsAClientTheTestButtonsSendStartAndStop)
{
    LoopbackPeer server;
    // Without SocketAsServerFlag the port becomes a client and connects to RemoteHost, here the
    // loopback peer playing the other station.
    WriteIni("[CommandPort]\r\nSocketFlag=True\r\nRemoteHost=127.0.0.1\r\nPort=" + QByteArray::number(server.Port())
        + "\r\n");
    host.Settings.SocketFlag = true;
    // Loaded with true, the client connects. The demonstration test further down loads with false
    // and expects no connection.
    Load(true);
    ASSERT_TRUE(Port().IsClient());
    ASSERT_TRUE(server.WaitForConnections(1));
    ASSERT_TRUE(WaitFor([&] { return Port().ElementConnected(0); }));
    // The start goes through the host's button and the stop through the function, so both ways of
    // sending are covered.
    host.cmdSendTestStart_Click();
    EXPECT_TRUE(SendStopCommand(Port(), 169));
    // Both messages follow each other with nothing between them, in the order they were sent.
    // fromHex() skips characters that are not hex digits, so the space near the end adds nothing.
    const QByteArray expected = QByteArray::fromHex("0153007400610072007400200031003600390001530074006f00700020003100360039 00");
    ASSERT_TRUE(server.WaitForReceived(expected.size()));
    EXPECT_EQ(server.Received().toHex(' '), expected.toHex(' '));
    // The other station's reply is read and dropped.
    server.Send("Ok.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Port().ReceivedBytes(0) == 3; }, EventWaitMs));
    // Checked only after the three bytes were read, since an empty list before that would prove
    // nothing. A reply must not be carried out as a command.
    EXPECT_TRUE(regulator->calls.isEmpty());
}

TEST_F(CommandPort, ACommandThatGoesNowhereReturnsFalseWithALogLine)
{
    // Installed before the call, so that the line about the failed command is captured.
    LogCapture log("granary.devices");
    // The port switched off: never opened.
    EXPECT_FALSE(SendStopCommand(Port(), 169));
    EXPECT_EQ(log.Lines().size(), 1);
    // value(0) gives an empty string when there is no line, so the check fails cleanly where an
    // index would go out of range.
    EXPECT_TRUE(log.Lines().value(0).contains(QStringLiteral("Stop 169")));
}

TEST_F(CommandPort, AServerPortSendsNothingAndAClientInDemonstrationDoesNotConnect)
{
    LoadServer();
    // Starts after the load, so lines logged while the server opened are not counted.
    LogCapture log("granary.devices");
    EXPECT_FALSE(SendStartCommand(Port(), 169));
    EXPECT_EQ(log.Lines().size(), 1);
    // The same host is loaded again as a client, so the server has to be closed first.
    host.Form_Unload();
    LoopbackPeer server;
    WriteIni("[CommandPort]\r\nSocketFlag=True\r\nRemoteHost=127.0.0.1\r\nPort=" + QByteArray::number(server.Port())
        + "\r\n");
    Load(false);
    // A connection starts within the load, so a socket left unconnected by it
    // shows that none was started.
    EXPECT_EQ(Port().ElementState(0), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_FALSE(SendStartCommand(Port(), 169));  // nothing to send on
}

}  // namespace
}  // namespace granary::test
