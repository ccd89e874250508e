#pragma once
// The inverter telegram master on its own serial port ("DANFUSS" of
// zizazoz_e.ini): fixed-layout telegrams closed by an XOR check byte, queued
// telegrams before the cyclic ones, one per tick. Of the replies it keeps the
// two parameter values the inverter dialog shows (parameters 518 and 520).
#include "fieldbus/field_bus_window.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace granary {

class ByteLink;
class SerialPortLink;
struct Images;

// Telegrams waiting for the master's next tick (the speed references of the
// inverter elements' set-value buttons).
struct InverterTelegramRequests
{
    QList<QByteArray> Items;
};

// Exclusive OR of buffPut[0] .. buffPut[numByte], for any length; bytes past
// the data are not read.
quint8 Calculate_BCC(int numByte, QByteArrayView buffPut);

// Speed reference of inverter `addr`: the 16-byte telegram that reads
// parameter 518 and carries control word 0x047F with the reference
// (fVal - minF) / (maxF - minF) x 16384 (0x4000 is 100 %), halves to even.
// Arguments outside a byte, or maxF equal to minF, queue nothing.
bool FormFreq(InverterTelegramRequests& queue, int addr, int fVal, int minF, int maxF);

struct InverterTelegramWiring
{
    QString programFolder;
    std::function<bool()> workMode;  // the real network; otherwise nothing goes out on the line
    InverterTelegramRequests* queue = nullptr;
    Images* images = nullptr;  // ModbusRegB
};

class frmDanfuss : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int MaxReplyBytes = 255;  // a longer burst is no telegram of this link
    static constexpr int MaxCyclicRequests = 75;
    // The settings reader cuts values to 259 characters; a telegram text
    // ("02 0E ...") is never that long whole, so one of that length was cut.
    static constexpr int CutSettingLength = 259;
    static constexpr int EndOfReplyPauseMs = 25;
    static constexpr int FirstTickMs = 100;
    static constexpr int Parameter518Register = 102;
    static constexpr int Parameter520Register = 103;

    frmDanfuss();
    ~frmDanfuss() override;

    void Bind(InverterTelegramWiring wiring) { wiring_ = std::move(wiring); }
    // Reads the settings and opens the port; a link that is off or badly
    // configured unloads itself without a message (the reason is logged).
    void Load() override;
    void Unload();
    // "" when the link is configured and its port open, otherwise the reason.
    QString ReadDanfossIni();
    void UseLink(ByteLink* link) { link_ = link; }

    void TransmitTick();
    void ReceiveDanfossBytes(const QByteArray& bytes);
    // The line was quiet for the pause: what was collected is one reply.
    void EndOfReply();

    int Period() const { return period_; }
    int TransmitInterval() const { return transmit_.interval(); }
    bool TransmitActive() const { return transmit_.isActive(); }
    const QList<QByteArray>& CyclicRequests() const { return cyclic_; }
    QString LastError() const { return lastError_; }

private:
    void Write(const QByteArray& telegram);

    InverterTelegramWiring wiring_;
    std::unique_ptr<SerialPortLink> port_;
    ByteLink* link_ = nullptr;
    QTimer transmit_;
    QTimer pause_;
    QByteArray rx_;
    int period_ = 1000;
    QList<QByteArray> cyclic_;
    int cyclicIndex_ = 0;
    QString lastError_;
};

}  // namespace granary
