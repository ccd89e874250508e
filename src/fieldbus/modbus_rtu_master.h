#pragma once
// The Modbus RTU master on its serial port ("ModbusRTU" of zizazoz_e.ini).
// One request goes out per tick of the transmit timer, queued requests before
// the cyclic poll; a reply is the bytes that came before the line was quiet
// for 50 ms, and every reply with a good CRC is decoded into the register
// images the scan reads. Nothing waits for a reply: the images, the reply
// flags and counters tell the readers what came.
#include "fieldbus/field_bus_window.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace granary {

class ByteLink;
class SerialPortLink;
struct FieldBusImages;
struct FieldBusState;
struct Images;
struct LinkIndicators;
struct ModbusLinkOptions;
struct ModbusRtuRequests;

// What the master reads and writes outside itself; the station fills it
// before the load.
struct ModbusRtuWiring
{
    QString programFolder;
    std::function<bool()> workMode;  // the real network; otherwise nothing goes out on the line
    ModbusRtuRequests* queue = nullptr;
    Images* images = nullptr;  // ModbusRegA, ModbusRegB, ModbusRegC
    FieldBusImages* busImages = nullptr;  // ModbusRegD and the reply flags (LotLevels)
    FieldBusState* busState = nullptr;  // the reply counters
    ModbusLinkOptions* options = nullptr;  // NetLabels and the coil/input shifts
    qint16* rxWatchdog = nullptr;
    LinkIndicators* indicators = nullptr;
};

// The three start-signal keys, read only with cyclic requests and a device
// above 0; the start signal's own parser decides whether they are valid.
struct ModbusStartPhaseKeys
{
    QString Contr;
    QString Register;
    QString Mask;
};

// The read a reply is decoded against.
struct ModbusReadContext
{
    quint8 Device = 0;
    quint8 Function = 0;
    quint16 Start = 0;
    quint16 Count = 0;
};

class frmModBusRTU : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int RxBufferSize = 1025;
    // A burst above this is not a reply of any request the master sends.
    static constexpr int MaxReplyBytes = 255;
    static constexpr int MaxCyclicRequests = 75;
    static constexpr int EndOfReplyPauseMs = 50;
    static constexpr int FirstTickMs = 100;
    static constexpr int ReplyCountLimit = 1000;

    frmModBusRTU();
    ~frmModBusRTU() override;

    void Bind(ModbusRtuWiring wiring) { wiring_ = std::move(wiring); }
    // Reads the settings and opens the port; a link that is off or badly
    // configured unloads itself without a message (the reason is logged).
    void Load() override;
    void Unload();

    // "" when the link is configured and its port open, otherwise the reason.
    QString ReadModbusRtuIni();
    // Tests and the load use another transport than the serial port.
    void UseLink(ByteLink* link) { link_ = link; }

    // One tick of the transmit timer.
    void TransmitTick();
    // Bytes of one receive notification.
    void ReceiveModbusBytes(const QByteArray& bytes);
    // The line was quiet for the pause: what was collected is one reply.
    void EndOfReply();

    int Period() const { return period_; }
    int TransmitInterval() const { return transmit_.interval(); }
    bool TransmitActive() const { return transmit_.isActive(); }
    const QList<QByteArray>& CyclicRequests() const { return cyclic_; }
    const std::optional<ModbusStartPhaseKeys>& StartPhaseKeys() const { return startPhase_; }
    const ModbusReadContext& ReadContext() const { return context_; }
    QString LastError() const { return lastError_; }

private:
    void Write(const QByteArray& frame);
    void NoteRead(const QByteArray& frame);
    void CountReply(int device);
    void StoreRead(const QByteArray& reply, int n);

    ModbusRtuWiring wiring_;
    std::unique_ptr<SerialPortLink> port_;
    ByteLink* link_ = nullptr;
    QTimer transmit_;
    QTimer pause_;
    QByteArray rx_;
    int period_ = 1000;
    QList<QByteArray> cyclic_;
    int cyclicIndex_ = 0;
    ModbusReadContext context_;
    std::optional<ModbusStartPhaseKeys> startPhase_;
    QString lastError_;
};

}  // namespace granary
