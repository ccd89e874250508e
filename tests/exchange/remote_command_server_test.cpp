// The remote command server against a real client on loopback: framing of
// the client's bytes, the commands it applies, the route monitor's reports
// and re-applications, the state reports, and who may connect.
#include "exchange/remote_command_server.h"
#include "exchange/remote_report.h"
#include "model/main_window_display.h"
#include "model/tables.h"
#include "support/log_capture.h"
#include "support/loopback_peer.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

namespace granary::test {
namespace {

constexpr int Served = 7;  // the item that serves the point "Силос 5"

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct RemotePlant
{
    RemotePlant()
    {
        EnsureCoreApp();
        tables.EquipCount = 9;
        tables.Equip.assign(10, EquipRecord {});
        tables.EquipState.assign(10, EquipStateRecord {});
        for (EquipRecord& e : tables.Equip)
            e.InUse = 1;
        tables.Equip[0].InUse = 0;
        tables.Equip[8].InUse = 0;
        tables.Sensors.Resize(9);
        // Platform sensor on input 1.2.3, work sensor on 1.2.4.
        tables.Sensors.At(Served, 0)->Addr[0] = ChanRecord { 0, 1, 2, 3 };
        tables.Sensors.At(Served, 1)->Addr[0] = ChanRecord { 0, 1, 2, 4 };
        tables.RouteCount = 3;
        tables.Routes.assign(4, RouteRecord {});
        remote.BarCode = true;
        remote.RouterCommands = { { QStringLiteral("Силос 5"), QStringLiteral("0,1") } };
        remote.Auto = { { QString::number(Served), QStringLiteral("Силос 5"), QStringLiteral("0"), QStringLiteral("1") } };
        display.lblTime = QStringLiteral("12:00:00");
        server.Port = FreePort();
        server.Attach(remote, display);
        server.ExecOnEquip = [this](int e) { switched.push_back(QStringLiteral("on %1").arg(e)); };
        server.EquipOff = [this](int e) { switched.push_back(QStringLiteral("off %1").arg(e)); };
        server.Open();
        // The tables above are the loaded plant.
        server.PlantLoaded();
        // The tests drive the ticks themselves.
        server.TimerRouterMonitor.stop();
        server.TimerCanal.stop();
    }

    bool Connect(QTcpSocket& socket)
    {
        socket.connectToHost(QHostAddress::LocalHost, server.Port);
        return WaitFor([&] { return server.State() == RemoteCommandServer::SocketState::Connected; });
    }
    bool Connect() { return Connect(client); }
    void Write(const QByteArray& bytes)
    {
        client.write(bytes);
        client.flush();
    }
    // Everything the client received so far, as text, once every text the
    // station handed to its socket has arrived.
    QString Received()
    {
        qsizetype sent = 0;
        for (const QString& text : remote.SentTexts)
            sent += ToCp1251(text).size();
        WaitFor([&] {
            if (client.isOpen()) {
                const QByteArray bytes = client.readAll();
                arrived += bytes.size();
                received += bytes;
            }
            return arrived >= sent;
        });
        return FromCp1251(received);
    }
    QString Take()
    {
        const QString text = Received();
        received.clear();
        return text;
    }
    void Register(int route, const QString& text, qint16 status)
    {
        RegisterRemoteRoute(remote, route, text);
        tables.Routes[size_t(route)].Status = status;
    }
    void SetInput(int channel, int value) { tables.Images.InputBits.Set(quint8(value), 0, 1, channel - 1); }

    Tables tables;
    RemoteReport remote;
    MainWindowDisplay display;
    RemoteCommandServer server { tables };
    QTcpSocket client;
    QByteArray received;
    qsizetype arrived = 0;  // bytes, Take() or not
    QStringList switched;
};

TEST(RemoteCommandFramer, CutsTextsAtTheLastBang)
{
    struct Case
    {
        const char* name;
        std::vector<QByteArray> chunks;
        QList<QByteArray> texts;
        QByteArray rest;
        bool dropped;
    };
    const Case cases[] = {
        { "two pieces at once", { "A-->B!C-->D!" }, { "A-->B!C-->D!" }, "", false },
        { "a piece in two parts", { "A--", ">B!" }, { "A-->B!" }, "", false },
        { "a rest waits", { "A!Clo", "se" }, { "A!" }, "Close", false },
        { "4096 bytes wait", { QByteArray(4096, 'x') }, {}, QByteArray(4096, 'x'), false },
        { "4097 bytes dropped", { QByteArray(4000, 'x'), QByteArray(97, 'y') }, {}, "", true },
    };
    for (const Case& c : cases) {
        RemoteCommandFramer framer;
        QList<QByteArray> texts;
        bool dropped = false;
        for (const QByteArray& chunk : c.chunks) {
            const RemoteCommandFramer::Result r = framer.Feed(chunk);
            if (!r.Text.isEmpty())
                texts << r.Text;
            dropped = dropped || r.Dropped;
        }
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(framer.TakeRest(), c.rest) << c.name;
        EXPECT_EQ(dropped, c.dropped) << c.name;
    }
}

TEST(RemoteCommandServer, ParsesTheClientsMessages)
{
    RemotePlant p;
    ASSERT_TRUE(p.Connect());
    p.remote.RouterCommands.push_back({ QStringLiteral("Close"), QStringLiteral("2") });

    // Two pieces in one arrival: both remembered, the label shows the last.
    p.Write(ToCp1251(QStringLiteral("Силос 5-->Силос 1!Close-->x!")));
    ASSERT_TRUE(WaitFor([&] { return p.remote.DeviceValues.size() == 3; }));
    EXPECT_EQ(p.remote.DeviceValues[0], QStringLiteral("Силос 5-->Силос 1"));
    EXPECT_EQ(p.remote.DeviceValues[2], QStringLiteral("Close-->x"));
    EXPECT_TRUE(p.display.BarcodeMsgVisible);
    EXPECT_EQ(p.display.BarcodeMsg, QStringLiteral("Close-->x 12:00:00"));

    // One piece sent in two parts is one message. The second part goes out as
    // soon as the server holds the first, so it arrives before the quiet time
    // can end: the event loop reads a ready socket before it runs a timer that is due.
    const QByteArray head = ToCp1251(QStringLiteral("Силос 5-->Си"));
    p.Write(head);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.server.BufferedBytes() == head.size(); }, EventWaitMs));
    p.Write(ToCp1251(QStringLiteral("лос 2!")));
    ASSERT_TRUE(WaitFor([&] { return p.remote.DeviceValues[1] == QStringLiteral("Силос 5-->Силос 2"); }));

    // "Close!" is the command named "Close", not the end of the link; empty
    // pieces and unknown names change nothing.
    p.Write("!!Close!Unknown-->y!");
    ASSERT_TRUE(WaitFor([&] { return p.remote.DeviceValues[2] == QStringLiteral("Close"); }));
    EXPECT_EQ(p.server.State(), RemoteCommandServer::SocketState::Connected);
    EXPECT_EQ(p.remote.DeviceValues.size(), 3u);

    // A rest without "!" after the quiet time: "Close" ends the link, and the
    // port takes a new client at once.
    p.Write("Close");
    ASSERT_TRUE(WaitFor([&] { return p.server.State() == RemoteCommandServer::SocketState::Listening; }));
    EXPECT_TRUE(p.remote.DeviceValues.empty());
    EXPECT_EQ(p.remote.RemoteCmdFlag1, -1);
    QTcpSocket second;
    EXPECT_TRUE(p.Connect(second));
}

TEST(RemoteCommandServer, WithoutTablesNothingIsApplied)
{
    RemotePlant p;
    p.remote.RouterCommands.clear();
    p.server.ParsCommand(QStringLiteral("Силос 5-->Силос 1!"));
    EXPECT_TRUE(p.remote.DeviceValues.empty());
    EXPECT_FALSE(p.display.BarcodeMsgVisible);
}

TEST(RemoteCommandServer, RequestsSwitchTheServedPointOfARunningRoute)
{
    RemotePlant p;
    ASSERT_TRUE(p.Connect());
    const QString route1 = QStringLiteral("Силос 5-->Силос 1");
    p.Register(0, route1, 4);
    // A request before the running report waits.
    p.server.ParsCommand(route1 + QLatin1Char('!'));
    EXPECT_TRUE(p.switched.isEmpty());

    p.server.TimerRouterMonitor_Timer();  // first report
    EXPECT_EQ(p.Take(), route1 + QLatin1Char('!'));
    p.server.ParsCommand(route1 + QLatin1Char('!'));
    EXPECT_EQ(p.switched, QStringList { QStringLiteral("on 7") });

    // Another end point takes the running point off.
    p.tables.EquipState[Served].RunState = 3;
    p.server.ParsCommand(QStringLiteral("Силос 5-->Силос 3!"));
    EXPECT_EQ(p.switched.last(), QStringLiteral("off 7"));
}

TEST(RemoteCommandServer, RunningRoutesAreRepeatedAndReappliedEachOnItsOwnCounter)
{
    RemotePlant p;
    ASSERT_TRUE(p.Connect());
    p.remote.RouterCommands = { { QStringLiteral("Силос 5"), QStringLiteral("0,1") } };
    const QString route1 = QStringLiteral("Силос 5-->Силос 1");
    const QString route2 = QStringLiteral("Силос 5-->Силос 2");
    p.Register(0, route1, 4);
    p.server.TimerRouterMonitor_Timer();
    EXPECT_EQ(p.Take(), route1 + QLatin1Char('!'));
    p.Register(1, route2, 4);
    // The client asks for route 2: route 1's point must go off, route 2's on.
    p.tables.EquipState[Served].RunState = 3;
    p.remote.DeviceValues[0] = route2;
    p.remote.DeviceValues[1] = route2;

    QStringList reports;
    for (int tick = 1; tick <= 4; ++tick) {
        p.server.TimerRouterMonitor_Timer();
        reports << p.Take();
    }
    // Route 1: first, +4.5 s, +6 s; route 2 from its own first report.
    EXPECT_EQ(reports[0], route2 + QLatin1Char('!'));
    EXPECT_EQ(reports[1], QString());
    EXPECT_EQ(reports[2], route1 + QLatin1Char('!'));
    EXPECT_EQ(reports[3], route1 + QLatin1Char('!') + route2 + QLatin1Char('!'));
    // At 6 s route 1's request was compared again and its point went off.
    EXPECT_EQ(p.switched, QStringList { QStringLiteral("off 7") });
    p.tables.EquipState[Served].RunState = 0;
    p.server.TimerRouterMonitor_Timer();
    EXPECT_EQ(p.Take(), route2 + QLatin1Char('!'));
    EXPECT_EQ(p.switched.last(), QStringLiteral("on 7"));  // route 2 re-applied too
}

TEST(RemoteCommandServer, StoppedRoutesAreReportedOnce)
{
    for (const bool connected : { true, false }) {
        RemotePlant p;
        if (connected) {
            ASSERT_TRUE(p.Connect());
        }
        p.Register(0, QStringLiteral("Силос 5-->Силос 1"), 6);
        p.remote.DeviceValues[0] = QStringLiteral("Силос 5-->Силос 1");
        p.tables.EquipState[Served].RunState = 3;
        size_t sentBeforeOff = 99;
        p.server.EquipOff = [&](int e) {
            p.switched << QStringLiteral("off %1").arg(e);
            sentBeforeOff = p.remote.SentTexts.size();
        };
        p.server.TimerRouterMonitor_Timer();
        // The served point goes off (before the client hears of the stop),
        // also when the client does not hear of it.
        EXPECT_EQ(p.switched, QStringList { QStringLiteral("off 7") }) << connected;
        EXPECT_EQ(sentBeforeOff, 0u);
        EXPECT_EQ(p.Take(), connected ? QStringLiteral("Силос 5-<плановый стоп!") : QString());
        EXPECT_TRUE(p.remote.RouteTexts.empty());
        EXPECT_TRUE(p.remote.DeviceValues.empty());
    }

    RemotePlant p;
    ASSERT_TRUE(p.Connect());
    p.Register(0, QStringLiteral("Силос 5-->Силос 1"), 5);
    p.server.TimerRouterMonitor_Timer();
    EXPECT_EQ(p.Take(), QStringLiteral("Силос 5-->сообщение об аварии!"));
    EXPECT_TRUE(p.remote.RouteTexts.empty());
    EXPECT_TRUE(p.switched.isEmpty());
}

TEST(RemoteCommandServer, RoutesAndIndicesThatNameNothingSwitchNothing)
{
    LogCapture log("granary.exchange.remote");
    for (const char* index : { "0", "8", "99", "x" }) {
        RemotePlant p;
        ASSERT_TRUE(p.Connect());
        p.remote.Auto[0].Index = QString::fromLatin1(index);
        p.Register(0, QStringLiteral("Силос 5-->Силос 1"), 6);
        p.server.TimerRouterMonitor_Timer();
        EXPECT_TRUE(p.switched.isEmpty()) << index;
    }
    EXPECT_EQ(log.Lines().size(), 4);

    // A monitored route no command lists: nothing goes out for it.
    RemotePlant p;
    ASSERT_TRUE(p.Connect());
    p.Register(2, QStringLiteral("Силос 5-->Силос 3"), 4);
    ASSERT_EQ(p.remote.RouteTexts.size(), 1u);
    for (int tick = 0; tick < 5; ++tick)
        p.server.TimerRouterMonitor_Timer();
    EXPECT_EQ(p.Take(), QString());
}

TEST(RemoteCommandServer, StateReportsAndTheReleaseOfAPoint)
{
    RemotePlant p;
    ASSERT_TRUE(p.Connect());
    // No NoriyaCommand row has started the report: the Auto entries do.
    ASSERT_FALSE(p.remote.TimerCanalEnabled);
    p.SetInput(4, 1);
    p.tables.EquipState[Served].RunState = 3;
    p.server.TimerCanal_Timer();
    EXPECT_EQ(p.Take(), QStringLiteral("7,on!Силос 5,on!"));
    p.SetInput(4, 0);
    p.tables.EquipState[Served].RunState = 2;  // neither on nor off
    p.server.TimerCanal_Timer();
    EXPECT_EQ(p.Take(), QStringLiteral("7,off!"));

    // The truck drives onto the platform and off again: one release, and the
    // request for the point's routes is forgotten.
    p.remote.DeviceValues[0] = QStringLiteral("Силос 5-->Силос 1");
    p.remote.DeviceValues[2] = QStringLiteral("other");
    p.SetInput(3, 1);
    p.server.TimerCanal_Timer();
    p.server.TimerCanal_Timer();
    EXPECT_TRUE(p.switched.isEmpty());
    p.SetInput(3, 0);
    p.server.TimerCanal_Timer();
    p.server.TimerCanal_Timer();
    EXPECT_EQ(p.switched, QStringList { QStringLiteral("off 7") });
    EXPECT_EQ(p.remote.DeviceValues.size(), 1u);
    EXPECT_TRUE(p.remote.DeviceValues.count(2));
}

TEST(RemoteCommandServer, TakesOneAllowedClient)
{
    LogCapture log("granary.exchange.remote");
    RemotePlant p;
    ASSERT_TRUE(p.Connect());
    // The port is closed while a client is connected.
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, p.server.Port);
    EXPECT_TRUE(WaitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(p.server.State(), RemoteCommandServer::SocketState::Connected);

    // A message that never ends is dropped, with one line.
    p.Write(QByteArray(RemoteCommandFramer::MaxRest + 1, 'x'));
    ASSERT_TRUE(WaitFor([&] { return log.Lines().size() == 1; }));
    // What follows starts afresh and is taken whole after the quiet time.
    const QByteArray rest = "Силос";
    p.Write(rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.server.BufferedBytes() == rest.size(); }, EventWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.server.BufferedBytes() == 0; }, EventWaitMs));
    EXPECT_TRUE(p.remote.DeviceValues.empty());

    // A client gone: the monitor listens again, the flags start over.
    p.client.abort();
    ASSERT_TRUE(WaitFor([&] { return !p.remote.ClientConnected; }));
    p.remote.RemoteCmdFlag1 = 5;
    p.server.TimerRouterMonitor_Timer();
    EXPECT_EQ(p.server.State(), RemoteCommandServer::SocketState::Listening);
    EXPECT_EQ(p.remote.RemoteCmdFlag1, -1);
    // Listening, it is not re-armed.
    p.remote.RemoteCmdFlag1 = 5;
    p.server.TimerRouterMonitor_Timer();
    EXPECT_EQ(p.remote.RemoteCmdFlag1, 5);

    // Only the allowed peers get in.
    log.Clear();
    RemotePlant q;
    q.server.AllowedPeers = { QHostAddress(QStringLiteral("10.1.2.3")) };
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, q.server.Port);
    EXPECT_TRUE(WaitFor([&] { return refused.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(q.server.State(), RemoteCommandServer::SocketState::Listening);
    EXPECT_EQ(log.Lines().size(), 1);
}

}  // namespace
}  // namespace granary::test
