// The device registry and the device pass: which regulators feed which
// humidifier, the streams handed on at the start of a pass, the pacing of
// the pass and the device clock.
#include "host_fixture.h"

#include "devices/create_device.h"
#include "devices/humidifier.h"
#include "devices/place_device.h"
#include "devices/urz_device.h"
#include "support/event_wait.h"
#include "support/log_capture.h"

#include <QAbstractSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace granary::test {
namespace {

// A humidifier that reports the mode a test gives it.
class ModeHumidifier : public Humidifier
{
public:
    using Humidifier::Humidifier;
    quint8 CurrentMode() const override { return mode; }
    quint8 mode = 6;
};

// A device that fails inside the pass.
class FailingDevice : public TestDevice
{
public:
    bool SendRequest(bool, qint32&) override { throw std::runtime_error("broken"); }
};

// A device that stays in its request loop after its last request.
class LingeringDevice : public TestDevice
{
public:
    bool isRequestLoopOn() const override { return lingering; }
    bool lingering = true;
};

class DeviceRegistry : public ::testing::Test, public HostFixture
{
protected:
    // Regulator `index` feeding humidifier `humidifier` (0: none).
    URZDevice& AddRegulator(int index, int humidifier)
    {
        EquipRecord& eq = plant.AddItem(index, 130, 130);
        eq.Name = QStringLiteral("УРЗ %1").arg(index);
        eq.PosCode = static_cast<qint16>(humidifier);
        return *static_cast<URZDevice*>(CreateDevice(130, host, ctx, index, 0, 0));
    }
    ModeHumidifier& AddHumidifier(int index)
    {
        EquipRecord& eq = plant.AddItem(index, 131, 131);
        eq.Name = QStringLiteral("Увлажнитель %1").arg(index);
        eq.PictureFile = QStringLiteral("% т/ч л/ч");
        eq.AuxParams[0] = 6;
        return PlaceDevice<ModeHumidifier>(host, ctx, index, 0, 0);
    }
    // The pass's log lines.
    QStringList& PassLog() { return logs[QStringLiteral("DevicesExecute.log")]; }
};

TEST_F(DeviceRegistry, RegulatorsLinkToTheirHumidifiersInDeviceOrder)
{
    AddRegulator(3, 40);
    AddRegulator(5, 12);
    AddRegulator(7, 12);
    AddRegulator(9, 0);
    const size_t count = plant.devices.Items.size();
    EXPECT_EQ(CreateDevice(71, host, ctx, 11, 0, 0), nullptr);
    EXPECT_EQ(plant.devices.Items.size(), count);
    Load(false);

    EXPECT_EQ(plant.devices.HumidifierList, (std::vector<int> { 40, 12 }));
    EXPECT_EQ(FindHumidifierPos(plant.devices, 12), 2);
    ASSERT_NE(GetDeviceCollection(plant.devices, 12), nullptr);
    EXPECT_EQ(*GetDeviceCollection(plant.devices, 12), (std::vector<int> { 5, 7 }));
    EXPECT_EQ(GetDeviceCollection(plant.devices, 7), nullptr);
    EXPECT_EQ(GetDeviceCollection(plant.devices, 9), nullptr);

    UnloadDevices(ctx, host);
    EXPECT_TRUE(plant.devices.HumidifierList.empty());
    EXPECT_EQ(GetDeviceCollection(plant.devices, 12), nullptr);
}

TEST_F(DeviceRegistry, TheHumidifierGetsItsRegulatorsStreamsInTheGrainStreamModes)
{
    const struct
    {
        const char* name;
        quint8 mode;
        bool repair;
        bool valid;  // the grain stream the humidifier holds is valid
    } cases[] = {
        // Regulators in repair do not spoil the sum.
        { "mode 6, both in repair", 6, true, true },
        // Never answered: not fresh.
        { "mode 6, not fresh", 6, false, false },
        { "mode 3, both in repair", 3, true, true },
        // Other modes read their own grain stream: not fed.
        { "mode 2", 2, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plant.devices.Items.clear();
        ModeHumidifier& humidifier = AddHumidifier(20);
        humidifier.mode = c.mode;
        AddRegulator(3, 20);
        AddRegulator(5, 20);
        plant.tables.Equip[3].RepairMark = c.repair ? -1 : 0;
        plant.tables.Equip[5].RepairMark = c.repair ? -1 : 0;
        Load(false);
        DevicesRequestLoopTick(host);
        EXPECT_EQ(humidifier.GrainStreamQual(), c.valid);
        host.Form_Unload();
    }
}

TEST_F(DeviceRegistry, APassEndsWithItsDurationLoggedAndTheRestOfTheMinimumWaited)
{
    const struct
    {
        qint64 passMs;
        int wait;
    } cases[] = { { 600, 4400 }, { 6000, 1000 } };
    for (const auto& c : cases) {
        plant.devices.Items.clear();
        AddDevice(3);
        TestDevice& b = AddDevice(5);
        AddDevice(7);
        Load(false);
        PassLog().clear();
        b.requestsDue = 1;
        DevicesRequestLoopTick(host);
        ASSERT_EQ(host.PollDevice, &b);
        plant.clock.Advance(c.passMs);
        DevicesRequestLoopTick(host);
        EXPECT_EQ(host.PollDevice, nullptr);
        EXPECT_EQ(host.DevicesTimer.interval(), c.wait);
        EXPECT_TRUE(
            PassLog().contains(QStringLiteral("Время полного прохода цикла опроса устройств:%1 мс").arg(c.passMs)))
            << PassLog().join(QLatin1Char('|')).toStdString();
        host.Form_Unload();
    }
}

TEST_F(DeviceRegistry, AFailingDeviceEndsThePassAndTheTimerRunsOn)
{
    AddDevice(3);
    plant.devices.Items[5] = std::make_unique<FailingDevice>();
    plant.AddItem(5, 130, 130);
    Load(false);
    LogCapture log("granary.devices");
    DevicesRequestLoopTick(host);
    EXPECT_TRUE(host.DevicesTimer.isActive());
    EXPECT_EQ(host.DevicesTimer.interval(), 1000);
    EXPECT_EQ(host.PollDevice, nullptr);
    EXPECT_EQ(log.Lines().size(), 1);
}

TEST_F(DeviceRegistry, TheLastDeviceStillInItsLoopKeepsThePassOnItself)
{
    AddDevice(3);
    auto lingering = std::make_unique<LingeringDevice>();
    LingeringDevice& last = *lingering;
    plant.AddItem(5, 130, 130);
    plant.devices.Items[5] = std::move(lingering);
    last.requestsDue = 1;
    Load(false);
    DevicesRequestLoopTick(host);
    ASSERT_EQ(host.PollDevice, &last);
    plant.clock.Advance(200);
    // No further request: the pass is logged as ended, but the device is
    // still in its loop and the next tick asks it again.
    DevicesRequestLoopTick(host);
    EXPECT_EQ(host.PollDevice, &last);
    EXPECT_EQ(host.DevicesTimer.interval(), 4800);
    last.lingering = false;
    const int asked = last.sendRequests;
    DevicesRequestLoopTick(host);
    EXPECT_EQ(host.PollDevice, nullptr);
    EXPECT_EQ(last.sendRequests, asked);  // no new pass began in that tick
}

TEST_F(DeviceRegistry, TheSimulatedClockGoesOnAtTheNewSpeedAndAcrossTheWrap)
{
    AddDevice(3);
    plant.settings.SpeedFactor = 1;
    Load(false);
    plant.clock.Advance(40000);
    EXPECT_EQ(GetTimeMs(host), 40000);
    plant.settings.SpeedFactor = 10;
    DevicesRequestLoopTick(host);
    EXPECT_EQ(GetTimeMs(host), 40000);
    plant.clock.Advance(100);
    EXPECT_EQ(GetTimeMs(host), 41000);
    EXPECT_EQ(host.DevicesTimer.interval(), 1000);  // the pass's own interval replaces 100

    // Near the end of the 32-bit range the clock wraps, and a difference of
    // two readings stays right.
    host.DeviceSimTimeBase = 2147483000;
    host.DeviceClockStartTick = TickCount32(plant.clock);
    const qint32 before = GetTimeMs(host);
    plant.clock.Advance(100);
    EXPECT_EQ(TimeSinceMs(before, GetTimeMs(host)), 1000.0);
}

TEST_F(DeviceRegistry, AMissingServerHostIsLocalhostAndAMissingPortIsWrittenAsZero)
{
    WriteIni("[Common]\r\nSocketHostName=\r\n");
    Load(true);
    ASSERT_NE(host.DevicesSocket(), nullptr);
    EXPECT_EQ(host.DevicesSocket()->peerName(), QStringLiteral("localhost"));
    QFile file(host.DevicesIni.name());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("SocketPort=0\r\n"));
    // The name is looked up on a thread of its own: let the lookup end and
    // stop the socket before it goes, so that no pooled lookup is still
    // running when the program exits.
    QAbstractSocket* socket = host.DevicesSocket();
    EXPECT_TRUE(QTest::qWaitFor([socket] { return socket->state() != QAbstractSocket::HostLookupState; }, EventWaitMs));
    socket->abort();
}

}  // namespace
}  // namespace granary::test
