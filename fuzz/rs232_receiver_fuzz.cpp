// The controller line receiver and the answer interpreters on arbitrary bytes.
// Every accepted frame is dispatched into a full set of tables, and must come
// out of a fresh receiver unchanged once re-encoded with its preamble and
// check bytes. The raw input is also dispatched as one frame, as a TCP
// channel would hand it over.
#include "link/controller_frame.h"
#include "link/frame_dispatcher.h"
#include "link/serial_receiver.h"

#include <cstdlib>
#include <memory>

using namespace granary;

namespace {

// Everything the interpreters may change, as it stands before any input.
struct AnswerData
{
    Images images;
    std::vector<EquipRecord> equip = std::vector<EquipRecord>(512);
    std::vector<EquipStateRecord> equipState = std::vector<EquipStateRecord>(512);
    SensorTable sensors;
    NetworkStatus network;
    LinkIndicators indicators;
    SensorDialogExchange sensorDialog;
    PidDialogExchange pidDialog;
    qint16 controllerCount = 40;
    std::array<qint16, 32> controllerList {};
    SiteProfile site;
    qint16 curEquipIndex = 3;
    qint16 rxWatchdog = 0;
    int sent = 0;

    AnswerData()
    {
        sensors.Resize(511);
        controllerList.fill(31);
        for (int e = 0; e < 512; e += 7) {
            equip[static_cast<std::size_t>(e)].PictureType = 23;
            equip[static_cast<std::size_t>(e)].TrolleyCtrl = static_cast<quint8>(e & 3);
        }
    }
};

// Every input starts from a copy of the tables as built, so nothing carries
// over from one input to the next; copying into memory already mapped costs
// a fraction of building megabytes of tables anew.
struct AnswerTables : AnswerData
{
    AnswerTargets targets { images, equip, equipState, sensors, network, indicators, sensorDialog, pidDialog,
        controllerCount, controllerList, site, curEquipIndex, rxWatchdog, [this](QByteArrayView) { ++sent; } };

    void Reset()
    {
        static const AnswerData built;
        static_cast<AnswerData&>(*this) = built;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto tables = std::make_unique<AnswerTables>();
    AnswerTables& t = *tables;
    t.Reset();
    // Let acknowledgements find a pending request now and then.
    if (size > 0) {
        t.sensorDialog.Expect(data[0] & 1 ? SensorRequest::Check : SensorRequest::Write, data[0] >> 3);
        t.sensorDialog.SensorEditEquip = static_cast<qint16>(data[0] * 3 - 20);
        t.sensorDialog.SensorEditSlot = static_cast<qint16>(data[0] % 14);
        t.pidDialog.PidReadParam = static_cast<quint8>(data[0] % 13);
    }

    Crs232Rx rx;
    rx.SetTimeOut(2000);
    QList<QByteArray> frames;
    rx.RxD = [&] {
        const QByteArray frame = rx.Item(1);
        rx.Remove(1);
        frames.append(frame);
        DispatchFrame(frame, t.targets);
    };
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Reads of uneven length, with the receive timer ticking between some of them.
    qsizetype pos = 0;
    while (pos < input.size()) {
        const qsizetype chunk = 1 + static_cast<quint8>(input[pos]) % 37;
        rx.Feed(input.sliced(pos, qMin(chunk, input.size() - pos)));
        pos += chunk;
        if (chunk % 5 == 0)
            rx.TimerExec(100 * (chunk % 30));
    }

    for (const QByteArray& frame : frames) {
        if (frame.size() < FrameHeaderSize || frame.size() != FrameHeaderSize + static_cast<quint8>(frame[1]))
            std::abort();
        Crs232Rx again;
        QList<QByteArray> echoed;
        again.RxD = [&] {
            echoed.append(again.Item(1));
            again.Remove(1);
        };
        again.Feed(QByteArray(FramePreamble) + WithChecksums(frame));
        if (echoed != QList<QByteArray> { frame })
            std::abort();
    }

    DispatchFrame(input.toByteArray(), t.targets);
    return 0;
}
