// The Modbus TCP client against two libmodbus servers on 127.0.0.1, one per
// controller, as a station with two Modbus TCP PLCs has them: the send tick's
// order, the poll schedule, the decoding into the input images, the heartbeat
// echo and the watchdog with its link-lost window.
#include "fieldbus/modbus_tcp_client.h"
#include "fieldbus/modbus_tcp_requests.h"
#include "fieldbus/plc_link_lost.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "startup/controllers_ini.h"
#include "support/loopback_peer.h"
#include "support/modbus_tcp_server.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace granary {
namespace {

using test::ModbusTcpServer;
using test::WaitFor;

// Two PLCs: 40 coils (a card of 32 outputs and one of 8) and 8 analog inputs
// each; the first has its heartbeat on card 1, channel 1, echoed on output
// 1/2/1 of the station.
QByteArray ControllersIni(quint16 port1, quint16 port2)
{
    QStringList lines { "[COMMON]", "NumControllers=2", "MaxNumSlots=3", "MaxNumChannInSlot=32", "LitlEndian=True",
        "OPC_Enable=False", "Time_Read_Moto=0", "Time_Connect_PLC=3000" };
    for (int c = 1; c <= 2; ++c) {
        lines << QStringLiteral("[Controller_%1]").arg(c) << "Exist=True" << "Communication=1" << "Protocol=4"
              << "IP_addr=127.0.0.1" << QStringLiteral("Port=%1").arg(c == 1 ? port1 : port2);
        if (c == 1)
            lines << "ConnecToPlc=True" << "ContolPlc=1" << "CardPlc=1" << "ChanPlc=1" << "ContolScada=1"
                  << "CardScada=2" << "ChanScada=1" << "AddrContr=1";
        else
            lines << "ConnecToPlc=False";
        lines << "NumSlots=3" << "St_1=DO_32" << "St_2=DO_8" << "St_3=AI_8";
    }
    return lines.join(QStringLiteral("\r\n")).toLatin1();
}

struct Echo
{
    int node, card, channel, value;
};

class ModbusTcpLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::EnsureCoreApp();
        ASSERT_TRUE(plc1.IsListening() && plc2.IsListening());
        ASSERT_TRUE(ReadControllersIniBytes(ControllersIni(plc1.Port(), plc2.Port()), "controllers.ini", table).isEmpty());
        ModbusTcpWiring w;
        w.controllers = &table;
        w.requests = &requests;
        w.images = images.get();
        w.linkLost = &lost;
        w.workMode = [this] { return workMode; };
        w.writeOutput = [this](int n, int c, int ch, int v) { echoes.push_back({ n, c, ch, v }); };
        w.frequencyCount = [this] { return frequencyCount; };
        w.showFrequency = [this](int n, int v) { shown.push_back({ n, v }); };
        lost.show = [this](const QString& label) { labels << label; };
        client.Bind(std::move(w));
    }

    // Loads the client with its timers held, so each test ticks it itself.
    void Load()
    {
        client.Load();
        ASSERT_TRUE(client.Loaded());
        client.timModbusTCP().stop();
        client.TimerConectPlC().stop();
        client.SendTick();  // the first tick connects
        ASSERT_TRUE(WaitFor([&] { return client.SocketConnected(1) && client.SocketConnected(2); }));
    }
    // One whole send tick: its requests go out one pause apart.
    void Tick()
    {
        client.SendTick();
        ASSERT_TRUE(WaitFor([&] { return !client.TickRunning(); }));
    }
    void TickUntilReplies(quint64 replies)
    {
        TickUntil([&] { return client.RepliesDecoded() >= replies; });
    }
    template <typename F> void TickUntil(F done)
    {
        for (int k = 0; k < 40 && !done(); ++k) {
            Tick();
            WaitFor(done, 40);
        }
        ASSERT_TRUE(done());
    }
    static int Function(const QByteArray& request) { return quint8(request[7]); }

    ModbusTcpServer plc1;
    ModbusTcpServer plc2;
    ControllerTable table;
    std::unique_ptr<Images> images = std::make_unique<Images>();
    ModbusTcpRequests requests;
    PlcLinkLost lost;
    frmModbusTCP client;
    bool workMode = true;
    int frequencyCount = 0;
    std::vector<Echo> echoes;
    std::vector<std::pair<int, int>> shown;
    QStringList labels;
};

TEST_F(ModbusTcpLink, PriorityRequestsGoBeforePollsAndEmptyQueuesOnlyReconnectAndStep)
{
    Load();
    // The load's tick was step 0; steps 1..3 send nothing, step 3 queues the coil polls.
    for (int k = 0; k < 3; ++k)
        Tick();
    EXPECT_EQ(client.Polls(), QStringList({ "0,2,0,0,0,6,1,1,0,0,0,40", "1,2,0,0,0,6,1,1,0,0,0,40" }));
    EXPECT_EQ(plc1.RequestCount() + plc2.RequestCount(), 0);
    EXPECT_EQ(client.PollStep(), 4);

    // Queued after the polls, sent before them.
    requests.Items << QStringLiteral("0,0,0,0,0,6,1,5,0,17,255,0");
    Tick();
    ASSERT_TRUE(WaitFor([&] { return plc1.RequestCount() == 2 && plc2.RequestCount() == 1; }));
    const QList<QByteArray> sent = plc1.Requests();
    EXPECT_EQ(Function(sent[0]), 5);
    EXPECT_EQ(Function(sent[1]), 1);
    EXPECT_TRUE(WaitFor([&] { return plc1.Coil(17); }));

    // Nine ticks a cycle: the registers are queued at step 6, the coils again at 3.
    Tick();  // step 5
    Tick();  // step 6 queues the register polls
    EXPECT_EQ(client.Polls(), QStringList({ "0,2,0,0,0,6,1,4,0,0,0,8", "1,2,0,0,0,6,1,4,0,0,0,8" }));
    for (int k = 0; k < 6; ++k)
        Tick();
    EXPECT_EQ(client.PollStep(), 4);
    EXPECT_EQ(client.Polls().size(), 2);
}

TEST_F(ModbusTcpLink, RepliesLandInTheImagesByTheMaps)
{
    // Coils 0..39 of the second PLC: 0x01, 0x80 in the first card's word,
    // 0xA5 in the one byte of its second card; registers signed, big-endian.
    plc2.SetCoil(0, true);
    plc2.SetCoil(15, true);
    plc2.SetCoil(32, true);
    plc2.SetCoil(34, true);
    plc2.SetCoil(37, true);
    plc2.SetCoil(39, true);
    plc2.SetInputRegister(0, 500);
    plc2.SetInputRegister(7, 0xFFFE);
    Load();
    TickUntilReplies(4);  // coils and registers of both
    EXPECT_EQ(images->InputWords.At(1, 0), 0x8001);
    EXPECT_EQ(images->InputWords.At(1, 1), 0xA5);
    EXPECT_EQ(images->AnalogInputs.At(1, 2, 0), 500);
    EXPECT_EQ(images->AnalogInputs.At(1, 2, 7), -2);
    // Nothing of the second PLC went into the first controller's images.
    EXPECT_EQ(images->InputWords.At(0, 0), 0);
    EXPECT_EQ(images->AnalogInputs.At(0, 2, 0), 0);
}

TEST_F(ModbusTcpLink, ToggledHeartbeatIsEchoedAndStoppedHeartbeatOpensTheWindowOnce)
{
    Load();
    // Each coil reply carries the heartbeat; a toggle between replies keeps the link.
    for (size_t k = 0; k < 4; ++k) {
        plc1.SetCoil(0, k % 2 == 0);
        TickUntil([&] { return echoes.size() > k; });
        client.WatchdogTick();
    }
    EXPECT_EQ(echoes[0].node, 1);
    EXPECT_EQ(echoes[0].card, 2);
    EXPECT_EQ(echoes[0].channel, 1);
    EXPECT_EQ(echoes[0].value, 255);
    EXPECT_EQ(echoes[1].value, 0);
    EXPECT_TRUE(labels.isEmpty());
    EXPECT_EQ(lost.FailedPlc(), PlcLinkLost::NoneFailed);

    // Stopped: the window at the first watchdog tick that reaches 3000 ms.
    client.WatchdogTick();
    EXPECT_TRUE(labels.isEmpty());
    client.WatchdogTick();
    EXPECT_EQ(labels, QStringList { "Утеряна связь с PLC_1" });
    EXPECT_EQ(lost.FailedPlc(), 0);
    // The second controller has no heartbeat and is never counted.
    EXPECT_EQ(table[1].WatchdogMs, 0);
    client.WatchdogTick();
    client.WatchdogTick();
    EXPECT_EQ(labels.size(), 1);  // never twice
    EXPECT_EQ(lost.FailedPlc(), 0);

    // The heartbeat comes back: the window's next check closes it.
    lost.Timer1_Timer();
    EXPECT_TRUE(lost.IsOpen());
    plc1.SetCoil(0, !plc1.Coil(0));
    const size_t seen = echoes.size();
    TickUntil([&] { return echoes.size() > seen; });
    lost.Timer1_Timer();
    EXPECT_FALSE(lost.IsOpen());
    EXPECT_EQ(lost.FailedPlc(), PlcLinkLost::NoneFailed);
}

TEST_F(ModbusTcpLink, TwoStoppedHeartbeatsShowTheTextForSeveralAndCloseWhenBothAreBack)
{
    table[1].ConnecToPlc = true;
    table[1].CardPlc = 1;
    table[1].ChanPlc = 2;
    table[1].ContolScada = 2;
    table[1].CardScada = 2;
    table[1].ChanScada = 1;
    Load();
    for (int k = 0; k < 3; ++k)
        client.WatchdogTick();
    EXPECT_EQ(lost.FailedPlc(), PlcLinkLost::SeveralFailed);
    EXPECT_EQ(labels.last(), QStringLiteral("Утеряна связь с PLC_1 і PLC_2"));
    plc1.SetCoil(0, true);
    TickUntil([&] { return echoes.size() >= 2; });
    lost.Timer1_Timer();
    EXPECT_TRUE(lost.IsOpen());  // the second is still away
    plc2.SetCoil(1, true);
    TickUntil([&] { return echoes.size() >= 4; });
    lost.Timer1_Timer();
    EXPECT_FALSE(lost.IsOpen());
}

TEST_F(ModbusTcpLink, StuckHeartbeatAboveChannelEightOpensTheWindow)
{
    // A set bit on channel 17 used to read 0 first and then 1 in every reply,
    // which counted as a change each time.
    table[0].ChanPlc = 17;
    plc1.SetCoil(16, true);
    Load();
    for (size_t k = 0; k < 4; ++k) {
        TickUntil([&] { return echoes.size() > k; });
        client.WatchdogTick();
    }
    EXPECT_EQ(labels, QStringList { "Утеряна связь с PLC_1" });
    // One echo per reply, always the bit's value.
    for (const Echo& e : echoes)
        EXPECT_EQ(e.value, 255);
}

TEST_F(ModbusTcpLink, RepliesAreFramedByTheirLengthAndBoundToTheirSocket)
{
    Load();
    // A register reply of the first controller: 2 registers, 0x0102 and 0x0304.
    const QByteArray reply = QByteArray::fromHex("0002000000070104040102" "0304");
    // Split over two receive events.
    client.DataArrival(1, reply.left(5));
    EXPECT_EQ(images->AnalogInputs.At(0, 2, 0), 0);
    client.DataArrival(1, reply.mid(5));
    EXPECT_EQ(images->AnalogInputs.At(0, 2, 0), 0x0102);
    EXPECT_EQ(images->AnalogInputs.At(0, 2, 1), 0x0304);
    // Two replies in one event.
    QByteArray two = QByteArray::fromHex("00020000000501040200" "07") + QByteArray::fromHex("00020000000501040200" "09");
    client.DataArrival(1, two);
    EXPECT_EQ(images->AnalogInputs.At(0, 2, 0), 9);
    // The other controller's transaction on this socket changes nothing.
    client.DataArrival(1, QByteArray::fromHex("01020000000501040277" "77"));
    EXPECT_EQ(images->AnalogInputs.At(0, 2, 0), 9);
    EXPECT_EQ(images->AnalogInputs.At(1, 2, 0), 0);
    // Too short to carry data, a length the protocol cannot have.
    const quint64 before = client.RepliesDecoded();
    client.DataArrival(1, QByteArray::fromHex("0002000000020104"));
    client.DataArrival(1, QByteArray::fromHex("00020000ffff01040200"));
    EXPECT_EQ(client.RepliesDecoded(), before);
    // A queue entry of fewer than twelve values is dropped; the next one goes.
    requests.Items << QStringLiteral("0,0,0,0,0,6,1,5,0,17") << QStringLiteral("0,0,0,0,0,6,1,5,0,18,255,0");
    Tick();
    EXPECT_TRUE(WaitFor([&] { return plc1.Coil(18); }));
    EXPECT_FALSE(plc1.Coil(17));
}

TEST_F(ModbusTcpLink, RequestsForALostControllerAreDroppedAndTheRestartedServerReconnected)
{
    Load();
    const quint16 port = plc1.Port();
    plc1.Stop();
    ASSERT_TRUE(WaitFor([&] { return !client.SocketConnected(1); }));
    requests.Items << QStringLiteral("0,0,0,0,0,6,1,5,0,3,255,0");
    Tick();
    EXPECT_TRUE(requests.Items.isEmpty());  // dropped, not kept
    ModbusTcpServer again(port);
    ASSERT_TRUE(again.IsListening());
    ASSERT_TRUE(WaitFor([&] {
        client.SendTick();
        return client.SocketConnected(1);
    }, 5000));
    requests.Items << QStringLiteral("0,0,0,0,0,6,1,5,0,4,255,0");
    Tick();
    EXPECT_TRUE(WaitFor([&] { return again.Coil(4); }));
    EXPECT_FALSE(again.Coil(3));
}

TEST_F(ModbusTcpLink, FrequencyRepliesShowWholeRegistersInverterByInverter)
{
    plc1.SetHoldingRegister(10, 500);
    plc1.SetHoldingRegister(11, 255);
    plc1.SetHoldingRegister(12, 1);
    Load();
    // No inverter listed: the replies change nothing.
    requests.Items << QStringLiteral("0,0,0,0,0,6,1,3,0,10,0,3");
    TickUntilReplies(1);
    EXPECT_TRUE(shown.empty());
    frequencyCount = 3;
    for (size_t k = 0; k < 4; ++k) {
        requests.Items << QStringLiteral("0,0,0,0,0,6,1,3,0,10,0,3");
        TickUntil([&] { return shown.size() > k; });
    }
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>> { { 1, 500 }, { 2, 255 }, { 3, 1 }, { 1, 500 } }));
}

TEST_F(ModbusTcpLink, DemonstrationModeStaysOffTheNetwork)
{
    workMode = false;
    client.Load();
    client.timModbusTCP().stop();
    client.TimerConectPlC().stop();
    requests.Items << QStringLiteral("0,0,0,0,0,6,1,5,0,17,255,0");
    for (int k = 0; k < 10; ++k) {
        client.SendTick();
        client.WatchdogTick();
    }
    // A connection starts within the load or a tick: sockets left unconnected
    // show that none was started.
    for (int socket = 1; socket <= client.SocketCount(); ++socket)
        EXPECT_EQ(client.SocketState(socket), QAbstractSocket::UnconnectedState) << socket;
    EXPECT_EQ(plc1.Connections() + plc2.Connections(), 0);
    EXPECT_EQ(requests.Items.size(), 1);
    EXPECT_TRUE(labels.isEmpty());
}

}  // namespace
}  // namespace granary
