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
#include "devices/device_requests.h"
#include "util/cp1251.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <vector>

namespace granary::test {

class DeviceBench : public HostFixture
{
public:
    // The answer frame to a request frame; set by the bench's models.
    std::function<QByteArray(const RequestFrame&)> reply;

    // The frames sent since the last call; the models answer them unless the
    // bench is silent, and the answers are awaited until the requests complete.
    std::vector<RequestFrame> Serve()
    {
        std::vector<RequestFrame> all;
        for (int round = 0; round < 10; ++round) {
            const qint64 want = host.DevicePacketCounter - drawn_;
            WaitFor([&] { return Complete() >= want; }, 1000);
            const std::vector<RequestFrame> frames = TakeFrames(pending_);
            drawn_ = host.DevicePacketCounter;
            if (frames.empty())
                break;
            all.insert(all.end(), frames.begin(), frames.end());
            if (silent)
                break;
            for (const RequestFrame& f : frames)
                peer.Send(reply(f));
            // An answer that completes nothing lets this wait run out.
            WaitFor([&] { return AllTaken(frames); }, 300);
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
    // Complete frames received and not yet taken.
    qint64 Complete()
    {
        pending_ += peer.Received().mid(consumed_);
        consumed_ = peer.Received().size();
        QByteArray copy = pending_;
        return static_cast<qint64>(TakeFrames(copy).size());
    }
    bool AllTaken(const std::vector<RequestFrame>& frames)
    {
        for (const auto& [index, device] : plant.devices.Items) {
            const auto* cycle = dynamic_cast<const RequestCycleDevice*>(device.get());
            if (!cycle)
                continue;
            for (const RequestFrame& f : frames)
                for (const DeviceRequest& r : cycle->Requests())
                    if (r.PacketNo == f.packet)
                        return false;
        }
        return true;
    }

    QByteArray pending_;
    qsizetype consumed_ = 0;
    // Packet numbers drawn so far; a row with nothing to ask in its mode
    // draws one without sending a frame, so the wait counts numbers, not frames.
    qint64 drawn_ = 0;
};

}  // namespace granary::test
