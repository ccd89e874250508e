#pragma once
// A device exchange host whose plant-data server is a loopback peer: the
// frames the devices send are taken apart, answered by the bench's models
// (unless the bench is silent), and the answers awaited until the requests
// they belong to complete. Passes of the host's request loop run one tick
// after the other, as the host's timer would run them.
#include "device_answer.h"
#include "host_fixture.h"
#include "regulator_model.h"

#include "alarms/daily_log.h"
#include "alarms/failure_messages.h"
#include "devices/device_frames.h"
#include "devices/device_requests.h"
#include "devices/device_settings.h"
#include "util/cp1251.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace granary::test {

// A command's progress as the device reports it (state, code, number),
// and the caption and colour the control window shows for it.
struct CommandStateCase
{
    quint8 state;
    quint8 command;
    quint8 number;
    const char* caption;
    qint32 colour;
};

class DeviceBench : public HostFixture
{
public:
    // The answer frame to a request frame; set by the bench's models.
    std::function<QByteArray(const RequestFrame&)> reply;

    // The device settings: the [Common] keys of the loopback server and
    // the sections in `ini`; the logs and scales in the bench's folder.
    void LoadSettings(const QString& ini)
    {
        WriteIni(ToCp1251(QStringLiteral("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=%1\r\n%2")
                              .arg(peer.Port())
                              .arg(ini)));
        LoadDevicesSettings(host.DevicesIni, dir.path() + QStringLiteral("/test"), host.Settings,
            plant.settings.devicesCommon);
        plant.settings.LogPath = dir.path() + QStringLiteral("/log");
        plant.settings.ScaleBasePath = dir.path() + QStringLiteral("/scales");
        plant.settings.BellPresent = true;
    }
    // The settings section that makes the device command port a server.
    static QString CommandPortServer()
    {
        return QStringLiteral("[CommandPort]\r\nSocketFlag=True\r\nSocketAsServerFlag=True\r\nPort=0\r\n");
    }
    // What the command port answers a peer's message `text`.
    QString PortCommand(const char* text)
    {
        return plant.commands.DevicePort.ExecPortCommand(1, MakeCommandPortMessage(1, QString::fromLatin1(text)));
    }
    // Loads the host in work mode; the server link connects.
    void Connect()
    {
        Load(true);
        EXPECT_TRUE(WaitFor([this] { return Connected() && peer.HasClient(); }));
    }

    // The frames sent since the last call; the models answer them unless the
    // bench is silent, and each answer is awaited until the host has read it
    // and offered it to the devices.
    std::vector<RequestFrame> Serve()
    {
        std::vector<RequestFrame> all;
        for (int round = 0; round < 10; ++round) {
            EXPECT_TRUE(WaitFor([this] { return RequestsRead(); })) << "the peer did not read the host's requests";
            pending_ += peer.Received().mid(consumed_);
            consumed_ = peer.Received().size();
            const std::vector<RequestFrame> frames = TakeFrames(pending_);
            if (frames.empty())
                break;
            all.insert(all.end(), frames.begin(), frames.end());
            if (silent)
                break;
            const qint64 read = host.ReceivedBytes();
            qint64 answered = 0;
            for (const RequestFrame& f : frames) {
                const QByteArray answer = reply(f);
                if (peer.Send(answer))
                    answered += answer.size();
            }
            EXPECT_TRUE(WaitFor([&] { return host.ReceivedBytes() >= read + answered || !Connected(); }))
                << "the host did not read the answers";
        }
        return all;
    }
    // One pass of the host's request loop, served by the models.
    std::vector<RequestFrame> Pass()
    {
        DevicesRequestLoopTick(host);
        std::vector<RequestFrame> frames = Serve();
        while (host.PollDevice) {
            DevicesRequestLoopTick(host);
            const std::vector<RequestFrame> more = Serve();
            frames.insert(frames.end(), more.begin(), more.end());
        }
        return frames;
    }
    // Each case in one pass of the open control window: its caption and
    // colour, and the command list locked only while the command runs.
    template <class Device>
    void ExpectCommandStates(const Device& d, CommandedModel& model, std::initializer_list<CommandStateCase> cases)
    {
        for (const CommandStateCase& c : cases) {
            model.execState = c.state;
            model.lastCode = c.command;
            model.lastNumber = c.number;
            Pass();  // the window asks the command state in every pass
            const auto& shown = d.Display();
            const std::string name = std::to_string(c.state) + " " + std::to_string(c.command);
            EXPECT_EQ(shown.CommandStateLabel.Caption, QString::fromUtf8(c.caption)) << name;
            EXPECT_EQ(shown.CommandStateLabel.ForeColor, c.colour) << name;
            EXPECT_EQ(shown.LockedSlots.count(Device::CommandSlot), c.state == 0 ? 1u : 0u) << name;
        }
    }
    static std::vector<QByteArray> Texts(const std::vector<RequestFrame>& frames)
    {
        std::vector<QByteArray> texts;
        for (const RequestFrame& f : frames)
            texts.push_back(f.Text());
        return texts;
    }
    static bool Has(const std::vector<RequestFrame>& frames, const QByteArray& text)
    {
        const std::vector<QByteArray> texts = Texts(frames);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The packet of the first frame with `command`; 0 when none.
    static quint16 PacketOf(const std::vector<RequestFrame>& frames, quint16 command)
    {
        for (const RequestFrame& f : frames)
            if (f.command == command)
                return f.packet;
        return 0;
    }
    QString DailyLog() const
    {
        QFile file(plant.settings.LogPath + QLatin1Char('/') + DailyLogName(plant.clock.Now().date()));
        return file.open(QIODevice::ReadOnly) ? FromCp1251(file.readAll()) : QString();
    }
    // How often the daily log holds `text`.
    int LogCount(const QString& text) const { return static_cast<int>(DailyLog().count(text)); }
    // How often the message journal holds `text`.
    int JournalCount(const QString& text) const
    {
        return static_cast<int>(plant.journal.RecentAlarms.filter(text).size());
    }

    LoopbackPeer peer;
    bool silent = false;

private:
    // Every byte the host's server socket has sent has reached the peer, or
    // the link is gone.
    bool RequestsRead()
    {
        const QTcpSocket* socket = host.DevicesSocket();
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return true;
        return socket->bytesToWrite() == 0 && peer.Received().size() >= sentBytes;
    }

    QByteArray pending_;
    qsizetype consumed_ = 0;
};

}  // namespace granary::test
