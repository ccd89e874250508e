#pragma once
// The DCON modules on one serial line ("DCON" of zizazoz_e.ini): a list of
// cyclic requests sent in turn, one per period, with the commands handed in
// between going first. An answer ends when the line has been quiet for 70 ms
// and is decoded against the request sent last: digital I/O into the Modbus
// register images, analog readings into DconValues.
//
// Beside it the analog output module of one site (frmICP_CON), which writes
// the analog-output command of an inverter's set value on its own port.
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

// Two upper-case hex digits of the low byte of the sum of the text's
// character codes ("$012" gives "B7").
QString CalculateChkSummDCON(const QString& text);

struct DconWiring
{
    QString programFolder;
    std::function<bool()> workMode;  // the real network; otherwise no command goes out
    Images* images = nullptr;  // ModbusRegA, ModbusRegC
    FieldBusImages* busImages = nullptr;  // DconValues
    FieldBusState* busState = nullptr;  // the reply counters
};

class frmDCON : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int MaxCyclicRequests = 75;
    static constexpr int EndOfAnswerMs = 70;
    static constexpr int FirstTickMs = 3000;
    static constexpr int FirstTickWithoutRequestsMs = 10000;
    static constexpr int ReplyCountLimit = 1000;
    static constexpr int MaxAnalogFields = 8;
    // No DCON answer is longer; a longer run of bytes is noise.
    static constexpr int MaxAnswerBytes = 1024;

    frmDCON();
    ~frmDCON() override;

    void Bind(DconWiring wiring) { wiring_ = std::move(wiring); }
    void Load() override;
    void Unload();
    // "" when the link is configured and its port open, otherwise the reason.
    QString ReadDconIni();
    void UseLink(ByteLink* link) { link_ = link; }

    // One complete command with its CR (no checksum is added); it goes out
    // before the next cyclic request. Commands handed in while the link is
    // off are never sent.
    void AddAsincData(const QByteArray& command);

    void TransmitTick();
    // Bytes of one receive notification: each restarts the 70 ms wait.
    void ReceiveBytes(const QByteArray& bytes);
    // The wait ran out: what arrived is one answer.
    void EndOfAnswer();
    // Decodes one answer against the request sent last.
    void ReceiveDataDCON(const QByteArray& answer);

    int Period() const { return period_; }
    int TransmitInterval() const { return transmit_.interval(); }
    bool TransmitActive() const { return transmit_.isActive(); }
    const QList<QByteArray>& CyclicRequests() const { return cyclic_; }
    const QList<quint8>& CyclicNumbers() const { return numbers_; }
    qsizetype AsyncCount() const { return async_.size(); }
    // Bytes of the answer whose 70 ms wait has not run out yet.
    qsizetype AnswerBytes() const { return answer_.size(); }
    QString LastError() const { return lastError_; }

private:
    void Write(const QByteArray& bytes);
    void CountAnswer();

    DconWiring wiring_;
    std::unique_ptr<SerialPortLink> port_;
    ByteLink* link_ = nullptr;
    QTimer transmit_;
    QTimer endOfAnswer_;
    QByteArray answer_;
    QList<QByteArray> async_;
    QList<QByteArray> cyclic_;
    QList<quint8> numbers_;
    int cyclicIndex_ = 0;
    int period_ = 1000;
    bool checksumOn_ = false;
    quint8 lastLead_ = 0;
    quint8 lastCommand_ = 0;
    quint8 lastAddress_ = 0;
    quint8 lastRequestNo_ = 0;
    QString lastError_;
};

// The analog-output command "#0" module channel "+" value "CR": the value as
// two digits, a point and three decimals (thousandths, halves to even).
// Nothing for a module or channel outside 0..9 or a value outside 0..99.999.
std::optional<QByteArray> AnalogOutputCommand(int module, int channel, float value);

struct IcpConWiring
{
    QString programFolder;
    std::function<bool()> workMode;
};

class frmICP_CON : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int ComPort = 5;
    static constexpr char SettingsText[] = "9600,n,8,1";

    frmICP_CON();
    ~frmICP_CON() override;

    void Bind(IcpConWiring wiring) { wiring_ = std::move(wiring); }
    // Opens COM 5; a port that cannot be opened is ignored (the window stays
    // loaded and sends nothing).
    void Load() override;
    void Unload();
    void UseLink(ByteLink* link) { link_ = link; }

    // Writes the analog-output command; false when nothing was written
    // (window not loaded, demonstration mode, a value that does not fit).
    bool SendData(int module, int channel, float value);

private:
    IcpConWiring wiring_;
    std::unique_ptr<SerialPortLink> port_;
    ByteLink* link_ = nullptr;
};

}  // namespace granary
