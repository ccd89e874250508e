// The device exchange host: answers of the plant-data server, the reconnection
// and its exchange log, the long timers, the simulated answers and the log
// window.
#include "host_fixture.h"
#include "device_answer.h"

#include "util/vb_color.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

class DeviceHost : public ::testing::Test, public HostFixture
{
protected:
    // Work mode against the loopback server; the first attempt connects.
    // `extra` adds settings file lines.
    void LoadConnected(const QByteArray& extra = {})
    {
        WriteIni("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=" + QByteArray::number(peer.Port()) + "\r\n"
            + extra);
        Load(true);
        ASSERT_TRUE(WaitFor([this] { return Connected() && peer.HasClient(); }));
    }
    // Offers seen by device `d` as packet numbers.
    static std::vector<qint32> Packets(const std::vector<TestDevice::Offer>& offers)
    {
        std::vector<qint32> packets;
        for (const auto& o : offers)
            packets.push_back(o.packet);
        return packets;
    }

    LoopbackPeer peer;
};

TEST_F(DeviceHost, AnswersGoToTheDeviceThatAwaitsThemInOrder)
{
    TestDevice& first = AddDevice(3);
    TestDevice& second = AddDevice(5);
    second.awaited = { 11, 12, 13 };
    LoadConnected();
    // Two frames in one block, the second with no payload; then an answer
    // nobody awaits, offered to both and dropped.
    peer.Send(Answer(11, "ab") + Answer(12, {}));
    ASSERT_TRUE(WaitFor([&] { return second.taken.size() == 2; }));
    EXPECT_EQ(second.taken[0].data, QByteArray("ab"));
    EXPECT_TRUE(second.taken[1].data.isEmpty());
    EXPECT_EQ(Packets(first.offers), (std::vector<qint32> { 11, 12 }));
    peer.Send(Answer(99, "x"));
    ASSERT_TRUE(WaitFor([&] { return second.offers.size() == 3; }));
    EXPECT_EQ(first.offers.back().packet, 99);
    // A frame cut over two blocks is dispatched once, whole. A send this small
    // reaches the host in one read, and the host takes all of it.
    const QByteArray cut = Answer(13, "hello");
    QSignalSpy reads(host.DevicesSocket(), &QIODevice::readyRead);
    peer.Send(cut.left(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 1; }, EventWaitMs));
    EXPECT_EQ(second.taken.size(), 2u);
    peer.Send(cut.mid(7));
    ASSERT_TRUE(WaitFor([&] { return second.taken.size() == 3; }));
    EXPECT_EQ(second.taken[2].data, QByteArray("hello"));
    EXPECT_EQ(second.offers.size(), 4u);
}

TEST_F(DeviceHost, TheServersStatusIsLoggedWhereARunOfFailuresBeginsAndNotPassedOn)
{
    TestDevice& device = AddDevice(3);
    device.awaited = { 1, 2, 3, 4 };
    LoadConnected();
    peer.Send(Answer(1, {}, 5) + Answer(2, {}, 5) + Answer(3, {}) + Answer(4, {}, -7));
    ASSERT_TRUE(WaitFor([&] { return device.taken.size() == 4; }));
    for (const auto& t : device.taken)
        EXPECT_EQ(t.error, 0);
    EXPECT_EQ(Exchange().filter(QStringLiteral("Ответ Varnix с кодом ошибки")),
        (QStringList { QStringLiteral("Ответ Varnix с кодом ошибки 5 (пакет 1)"),
            QStringLiteral("Ответ Varnix с кодом ошибки -7 (пакет 4)") }));
}

TEST_F(DeviceHost, WithoutDevicesReceivedBytesAreDropped)
{
    // The command port loads the host without devices. Its client connects to
    // an address too, as the fixture's links do: a name would be looked up on
    // a thread of its own, which may still run when the test program ends.
    host.Settings.SocketFlag = true;
    LoadConnected("[CommandPort]\r\nRemoteHost=127.0.0.1\r\n");
    // The five bytes are read and dropped before a device is there; were they
    // held, the next answer would be read as the rest of their frame.
    QSignalSpy reads(host.DevicesSocket(), &QIODevice::readyRead);
    peer.Send(Answer(1, "abc").left(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 1; }, EventWaitMs));
    TestDevice& device = AddDevice(3);
    device.awaited = { 2 };
    peer.Send(Answer(2, "z"));
    ASSERT_TRUE(WaitFor([&] { return device.taken.size() == 1; }));
    EXPECT_EQ(device.offers.size(), 1u);
}

TEST_F(DeviceHost, AReconnectionIsLoggedWithItsTimes)
{
    AddDevice(3);
    const struct
    {
        int ms;
        const char* shown;
    } cases[] = { { 30, "30" }, { 0, "" } };
    for (const auto& c : cases) {
        Exchange().clear();
        WriteIni("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=" + QByteArray::number(peer.Port()) + "\r\n");
        Load(true);
        plant.clock.Advance(c.ms);
        ASSERT_TRUE(WaitFor([this] { return Connected(); }));
        ASSERT_TRUE(WaitFor([this] { return host.ReconnectStartTick == 0; }));
        EXPECT_EQ(host.ReconnectAttempt, 0);
        const QString ms = QString::fromLatin1(c.shown);
        EXPECT_EQ(Exchange(),
            (QStringList { QString(), QStringLiteral("************Начало работы************"), QString(),
                QStringLiteral("Пересоединение клиента Varnix (#1) - начало .."),
                QStringLiteral("-Открытие нового соединения с Varnix - начало .."),
                QStringLiteral("-Открытие нового соединения с Varnix - конец: успешно. Выполнено за: ") + ms
                    + QStringLiteral(" мс"),
                QStringLiteral("Пересоединение клиента Varnix (#1) - конец: успешно. Выполнено за: ") + ms
                    + QStringLiteral(" мс"),
                QString() }))
            << c.ms;
        // The peer closing the link is one line; the unload ends the log.
        peer.CloseClient();
        ASSERT_TRUE(WaitFor([this] { return Exchange().contains(QStringLiteral("Обрыв соединения с Varnix!")); }));
        host.Form_Unload();
        EXPECT_EQ(Exchange().mid(Exchange().size() - 2),
            (QStringList { QStringLiteral("************Конец работы*************"), QString() }));
    }
}

TEST_F(DeviceHost, FailedAttemptsCountUpUntilOneSucceeds)
{
    AddDevice(3);
    peer.StopListening();
    WriteIni("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=" + QByteArray::number(peer.Port()) + "\r\n");
    Load(true);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (attempt > 1) {
            EXPECT_FALSE(IsDevicesSocketConnected(host));  // the next attempt
        }
        ASSERT_TRUE(WaitFor([this] { return host.DevicesSocket()->state() == QAbstractSocket::UnconnectedState; }));
        plant.clock.Advance(2000);
        host.DevicesSocketAfterConnect();  // the time-out timer's tick
        EXPECT_FALSE(host.ReconnectTimeoutTimer.isActive());
    }
    ASSERT_TRUE(peer.Listen());
    IsDevicesSocketConnected(host);
    ASSERT_TRUE(WaitFor([this] { return Connected() && host.ReconnectStartTick == 0; }));
    const QStringList ends = Exchange().filter(QStringLiteral(") - конец"));
    EXPECT_EQ(ends,
        (QStringList { QStringLiteral("Пересоединение клиента Varnix (#1) - конец: неуспешно. Общее время: 2000 мс"),
            QStringLiteral("Пересоединение клиента Varnix (#2) - конец: неуспешно. Общее время: 2000 мс"),
            QStringLiteral("Пересоединение клиента Varnix (#3) - конец: успешно. Выполнено за:  мс") }));
    EXPECT_EQ(Exchange().filter(QStringLiteral(") - начало")).size(), 3);
}

TEST_F(DeviceHost, ASocketStillConnectingIsClosedFirstAndTheCloseIsTimed)
{
    AddDevice(3);
    WriteIni("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=" + QByteArray::number(peer.Port()) + "\r\n");
    Load(true);  // connecting; no event has run
    ASSERT_NE(host.DevicesSocket()->state(), QAbstractSocket::UnconnectedState);
    ASSERT_NE(host.DevicesSocket()->state(), QAbstractSocket::ConnectedState);
    host.DevicesSocketAfterConnect();  // the time-out
    IsDevicesSocketConnected(host);  // attempt 2 closes
    IsDevicesSocketConnected(host);  // and then opens
    EXPECT_TRUE(Exchange().contains(QStringLiteral("-Закрытие текущего соединения с Varnix - начало ..")));
    EXPECT_TRUE(Exchange().contains(
        QStringLiteral("-Закрытие текущего соединения с Varnix - конец: успешно. Выполнено за:  0 мс")));
    EXPECT_EQ(Exchange().filter(QStringLiteral("-Открытие нового соединения с Varnix - начало ..")).size(), 2);
}

TEST_F(DeviceHost, InDemonstrationTheSocketStaysClosed)
{
    AddDevice(3);
    WriteIni("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=" + QByteArray::number(peer.Port()) + "\r\n");
    Load(false);
    // A connection starts within the load, so a socket left unconnected by it
    // shows that none was started.
    EXPECT_EQ(host.DevicesSocket()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(peer.Connections(), 0);
    EXPECT_TRUE(host.lblExchange.Visible);
    EXPECT_EQ(host.lblExchange.Caption, QStringLiteral("обмен"));
    EXPECT_EQ(host.lblExchange.BackColor, VbBlack);
    EXPECT_TRUE(host.DevicesHostLoaded);
}

TEST_F(DeviceHost, LongTimersRunTheirPeriodInStepsOfAMinute)
{
    TestDevice& device = AddDevice(3);
    host.Settings.DeviceLogOn = true;
    host.Settings.WriteLogInterval = 150000;
    Load(false);
    std::vector<int> waits { host.WriteLogTimer.interval() };
    std::vector<int> jobs;
    for (int tick = 0; tick < 3; ++tick) {
        host.WriteLogTimer_Timer();
        waits.push_back(host.WriteLogTimer.interval());
        jobs.push_back(device.logWrites);
    }
    EXPECT_EQ(waits, (std::vector<int> { 60000, 60000, 30000, 60000 }));
    EXPECT_EQ(jobs, (std::vector<int> { 0, 0, 1 }));
}

TEST_F(DeviceHost, ALongTimerOfZeroSecondsRunsEverySecond)
{
    AddDevice(3);
    host.Settings.DeviceLogOn = true;
    host.Settings.WriteLogInterval = 0;
    Load(false);
    EXPECT_EQ(host.WriteLogTimer.interval(), 1000);
    EXPECT_TRUE(host.WriteLogTimer.isActive());
    EXPECT_EQ(host.txtLog().count(QStringLiteral("WriteLogInterval")), 1);
}

TEST_F(DeviceHost, SimulatedAnswersComeAfterTheirScaledDelay)
{
    TestDevice& device = AddDevice(3);
    device.awaited = { 1, 2 };
    plant.settings.SpeedFactor = 5;
    Load(false);
    host.SimulateRequest(1, 500, "a");
    EXPECT_EQ(host.SimulationTimer.interval(), 100);
    host.SimulateRequest(2, 0, "b");
    EXPECT_EQ(host.SimulationTimer.interval(), 100);
    host.SimulationTimer_Timer();
    ASSERT_EQ(device.taken.size(), 1u);
    EXPECT_EQ(device.taken[0].data, QByteArray("a"));
    EXPECT_EQ(host.SimulationTimer.interval(), 1);
    host.SimulationTimer_Timer();
    ASSERT_EQ(device.taken.size(), 2u);
    EXPECT_EQ(host.SimulationTimer.interval(), 0);
    EXPECT_TRUE(host.SimulatedAnswers.empty());
    // A delay that rounds to nothing still comes, after 1 ms.
    host.SimulateRequest(3, 2, "c");
    EXPECT_EQ(host.SimulationTimer.interval(), 1);
}

TEST_F(DeviceHost, InWorkModeNothingIsSimulated)
{
    AddDevice(3);
    Load(true);
    host.SimulateRequest(1, 500, "a");
    EXPECT_TRUE(host.SimulatedAnswers.empty());
    EXPECT_EQ(host.SimulationTimer.interval(), 0);
}

TEST_F(DeviceHost, TheLogWindowDropsItsOldestLinesPastItsLimit)
{
    QString text;
    while (text.size() < 31990)
        text += QStringLiteral("line %1\r\n").arg(text.size(), 5, 10, QLatin1Char('0'));
    text = text.right(31988);
    host.ShowText(text.left(31988));  // with its CR LF: 31990
    ASSERT_EQ(host.txtLog().size(), 31990);
    const QString line(20, QLatin1Char('x'));
    host.ShowText(line);
    EXPECT_TRUE(host.txtLog().endsWith(line + QStringLiteral("\r\n")));
    EXPECT_LE(host.txtLog().size(), frmStartDevices::LogWindowLimit);
    // What stays starts after the first line end of the kept part.
    const QString kept = QString(text + QStringLiteral("\r\n")).right(32000 - 22);
    EXPECT_EQ(host.txtLog(), kept.mid(kept.indexOf(QStringLiteral("\r\n")) + 2) + line + QStringLiteral("\r\n"));
}

TEST_F(DeviceHost, APassServesEachDeviceInTurnAndWaitsOutTheMinimum)
{
    TestDevice& a = AddDevice(3);
    TestDevice& b = AddDevice(5);
    TestDevice& c = AddDevice(7);
    Load(false);
    DevicesRequestLoopTick(host);  // nothing due: the pass ends at once
    EXPECT_EQ(a.sendRequests + b.sendRequests + c.sendRequests, 3);
    EXPECT_EQ(host.DevicesTimer.interval(), 1000);
    EXPECT_EQ(host.PollDevice, nullptr);

    b.requestsDue = 2;
    DevicesRequestLoopTick(host);
    EXPECT_EQ(host.PollDevice, &b);
    EXPECT_EQ(host.DevicesTimer.interval(), 200);
    EXPECT_EQ(host.lblExchange.ForeColor, VbWhite);
    plant.clock.Advance(200);
    DevicesRequestLoopTick(host);
    plant.clock.Advance(400);
    DevicesRequestLoopTick(host);  // b has no more: c is asked, the pass ends
    EXPECT_EQ(host.PollDevice, nullptr);
    EXPECT_EQ(host.DevicesTimer.interval(), 4400);
    EXPECT_EQ(host.lblExchange.ForeColor, VbBlack);
    EXPECT_EQ(host.DevicePacketCounter, 2);
    EXPECT_TRUE(host.DevicesTimer.isActive());
}

TEST_F(DeviceHost, TheLogDatabaseOpensWithItsParametersAndClosesAtUnload)
{
    AddDevice(3);
    host.Settings.LogDBOpenAtStart = true;
    host.Settings.LogDBPath = QStringLiteral("log.db");
    host.Settings.LogDBParams = QStringLiteral("user_name=u\r\npassword=secret");
    Load(false);
    EXPECT_TRUE(host.LogDBActive);
    UnloadDevices(ctx, host);
    EXPECT_EQ(logDbOpened, (QStringList { QStringLiteral("log.db"), host.Settings.LogDBParams, QStringLiteral("closed") }));
    EXPECT_FALSE(host.DevicesHostLoaded);
    EXPECT_TRUE(plant.devices.Items.empty());
    // The password reaches the database only: no log and no log line holds it.
    for (const auto& [name, lines] : logs)
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("secret"))) << name.toStdString();
    EXPECT_FALSE(host.txtLog().contains(QStringLiteral("secret")));
}

TEST_F(DeviceHost, TheHostLoadsOnlyForDevicesOrTheCommandPort)
{
    ShowStartDevicesForm(ctx, host, Services());
    EXPECT_FALSE(host.DevicesHostLoaded);
    host.Settings.SocketFlag = true;
    ShowStartDevicesForm(ctx, host, Services());
    EXPECT_TRUE(host.DevicesHostLoaded);
}

}  // namespace
}  // namespace granary::test
