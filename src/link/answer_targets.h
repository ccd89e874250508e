#pragma once
// What the controllers' answers write: the process images, the run state of
// trippers and coolers, the sensor table, the network status, and the values
// the main window and the sensor and regulator dialogs show. The interpreters
// get all of it through one record of references.
#include "model/sensor_table.h"
#include "model/equip_record.h"
#include "model/equip_state.h"
#include "model/images.h"
#include "model/link_indicators.h"
#include "model/pid_exchange.h"
#include "model/sensor_exchange.h"
#include "model/site_profile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace granary {

inline constexpr int NetworkNodes = 32;
inline constexpr quint8 NodeAnswers = 0x80;
inline constexpr qint16 MissCountCap = 1024;

// The network status of the last status answer and how long each node has
// been missing from it.
struct NetworkStatus
{
    std::array<quint8, NetworkNodes> NodeStatus {};
    quint8 NetSummary = 0;  // 128 once a complete status answer arrived
    std::array<qint16, NetworkNodes> CaptionMisses {};
    std::array<qint16, NetworkNodes> ColourMisses {};
};

struct AnswerTargets
{
    Images& images;
    std::vector<EquipRecord>& equip;
    std::vector<EquipStateRecord>& equipState;
    SensorTable& sensors;
    NetworkStatus& network;
    LinkIndicators& indicators;
    SensorDialogExchange& sensorDialog;
    PidDialogExchange& pidDialog;
    // Controllers of the network (caption list) and their numbers (labels).
    const qint16& controllerCount;
    const std::array<qint16, 32>& controllerList;
    const SiteProfile& site;
    // The equipment item the operator picked last on the mimic.
    const qint16& curEquipIndex;
    // Milliseconds since the last controller frame; the main cycle counts it up.
    qint16& rxWatchdog;
    // Queues a frame (without check bytes) to the controllers.
    std::function<void(QByteArrayView frame)> sendFrame;
};

// Byte access to one received frame (header and data, no check bytes). Every
// reader tests Has() for the last byte it reads: a frame is never read past its end.
class FrameView
{
public:
    explicit FrameView(const QByteArray& frame)
        : f_(frame)
    {
    }
    int Upper() const { return static_cast<int>(f_.size()) - 1; }
    bool Has(int index) const { return index >= 0 && index <= Upper(); }
    quint8 d(int i) const { return static_cast<quint8>(f_[i]); }
    int N() const { return d(1); }
    int Node() const { return d(2); }
    int Cmd() const { return d(4); }
    qint16 I16(int i) const { return static_cast<qint16>(U16(i)); }
    quint16 U16(int i) const { return static_cast<quint16>(d(i) | d(i + 1) << 8); }
    qint32 I32(int i) const { return static_cast<qint32>(quint32(U16(i)) | quint32(U16(i + 2)) << 16); }
    float F32(int i) const
    {
        const quint32 bits = static_cast<quint32>(I32(i));
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const QByteArray& f_;
};

}  // namespace granary
