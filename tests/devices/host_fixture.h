#pragma once
// A device exchange host on a plant of its own: test devices in the
// collection, the settings file in a temporary folder, recording logs, and
// the events held back where the host would let them run, so that the test
// decides when the socket's events arrive.
#include "commands/command_layer.h"
#include "devices/device_collection.h"
#include "devices/device_commands.h"
#include "devices/start_devices.h"
#include "plant/plant_context.h"
#include "support/loopback_peer.h"
#include "support/plant_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <map>
#include <set>
#include <vector>

namespace granary::test {

// A regulator (kind 130) or humidifier (131) that takes the answers to the
// packets it awaits and records every offer and command.
class TestDevice : public ProcessDevice, public StreamRegulatorControl, public HumidifierControl
{
public:
    explicit TestDevice(int kind = 130) : kind_(kind) {}
    bool IsActiveMode() const override { return false; }
    int IndexPic() const override { return kind_; }
    quint8 CurrentMode() const override { return mode; }
    bool ProcessAnswer(qint32 numPacket, qint32 error, const QByteArray& data) override
    {
        offers.push_back({ numPacket, error, data });
        const auto it = awaited.find(numPacket);
        if (it == awaited.end())
            return false;
        awaited.erase(it);
        taken.push_back({ numPacket, error, data });
        return true;
    }
    bool SendRequest(bool, qint32&) override
    {
        ++sendRequests;
        return requestsDue > 0;
    }
    bool RequestLoop(bool, qint32& packetNo) override
    {
        if (requestsDue == 0)
            return false;
        --requestsDue;
        ++packetNo;
        return true;
    }
    void OpenStream() override { calls << QStringLiteral("OpenStream"); }
    void CloseStream() override { calls << QStringLiteral("CloseStream"); }
    void StartHumidifiyng() override { calls << QStringLiteral("StartHumidifiyng"); }
    void StopHumidifiyng() override { calls << QStringLiteral("StopHumidifiyng"); }
    bool IsWriteLog() const override { return true; }
    void WriteLogFile() override { ++logWrites; }

    struct Offer
    {
        qint32 packet;
        qint32 error;
        QByteArray data;
    };
    std::set<qint32> awaited;
    std::vector<Offer> offers;
    std::vector<Offer> taken;
    QStringList calls;
    quint8 mode = 255;
    int requestsDue = 0;
    int sendRequests = 0;
    int logWrites = 0;

private:
    int kind_;
};

// Lines as CLogFile writes them: a blank line before or after on request,
// never two in a row.
class RecordingLog : public DeviceLog
{
public:
    explicit RecordingLog(QStringList& lines) : lines_(lines) {}
    void WriteLn(const QString& line, bool before, bool after) override
    {
        if (before && !(lines_.isEmpty() == false && lines_.last().isEmpty()))
            lines_ << QString();
        lines_ << line;
        if (after)
            lines_ << QString();
    }

private:
    QStringList& lines_;
};

class HostFixture
{
public:
    HostFixture() : plant(200), ctx(plant.Context())
    {
        EnsureCoreApp();
        plant.clock.SetTick(1000);
        host.DevicesIni.ProjectName(dir.path() + QStringLiteral("/test"));
        host.Settings.DevicesExchangeLoopLogFlag = true;
        host.Yield = [] {};
        WriteIni({});
    }
    ~HostFixture()
    {
        if (host.DevicesHostLoaded)
            host.Form_Unload();
        plant.commands.DevicePort.Close();
    }

    TestDevice& AddDevice(int index, int kind = 130)
    {
        plant.AddItem(index, kind, static_cast<quint8>(kind));
        auto device = std::make_unique<TestDevice>(kind);
        TestDevice& added = *device;
        plant.devices.Items[index] = std::move(device);
        return added;
    }
    // The server link goes to the loopback address unless the text names
    // another host (a name would be looked up on a thread of its own).
    void WriteIni(const QByteArray& text)
    {
        QFile file(host.DevicesIni.name());
        file.open(QIODevice::WriteOnly);
        if (!text.contains("SocketHostName"))
            file.write("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=1\r\n");
        file.write(text);
    }
    DeviceHostServices Services()
    {
        DeviceHostServices s;
        s.commandPort = &plant.commands.DevicePort;
        s.workMode = &plant.commands.Devices;
        s.openLog = [this](const QString&, const QString& name) -> std::unique_ptr<DeviceLog> {
            return std::make_unique<RecordingLog>(logs[name]);
        };
        s.openLogDB = [this](const QString& path, const QString& params) {
            logDbOpened << path << params;
            return true;
        };
        s.closeLogDB = [this] { logDbOpened << QStringLiteral("closed"); };
        return s;
    }
    // Loads the host in work mode (the socket connects) or in demonstration.
    void Load(bool workMode)
    {
        plant.settings.WorkModeValue = workMode ? 1 : 0;
        plant.settings.WorkMode = workMode;
        host.Form_Load(ctx, Services());
        // Counted as the socket hands the bytes to the system; every write
        // is counted, also one made while an earlier count is reported.
        if (QTcpSocket* socket = host.DevicesSocket())
            QObject::connect(socket, &QIODevice::channelBytesWritten, socket,
                [this](int, qint64 bytes) { sentBytes += bytes; });
    }
    QStringList& Exchange() { return logs[QStringLiteral("VarnixClient.log")]; }
    bool Connected() const
    {
        return host.DevicesSocket() && host.DevicesSocket()->state() == QAbstractSocket::ConnectedState;
    }

    QTemporaryDir dir;
    PlantFixture plant;
    PlantContext ctx;
    frmStartDevices host;
    std::map<QString, QStringList> logs;
    QStringList logDbOpened;
    // Bytes the host's server socket has sent since the fixture began.
    qint64 sentBytes = 0;
};

}  // namespace granary::test
