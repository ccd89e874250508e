#pragma once
// The station's second serial port (MSComm2 of the start-up window): an
// instrument of the plant. Projects that name a protocol for it get the
// receiver Crs232Rx_2; the "DALSK" scale terminal is asked for its weight
// every 2500 ms and answers in lines the site module reads. The same group of
// start-up handlers runs the 3 s exchange with the other stations of one plant.
#include "link/byte_link.h"
#include "link/hex_ascii_frame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace granary {

class SerialPortLink;
class StationSharing;
struct DalskScale;
struct Settings;

// A counter answer (function 4) of the ModbusBelmarot device: decoded and checked, not used further.
struct BelmarotReading
{
    double counter = 0;  // data bytes 2..5, unsigned, low byte first
    quint16 value = 0;  // bytes 7 and 8, low byte first
};

class Crs232Rx_2
{
public:
    enum ProtocolType : qint16 { NotSet = 0, BLM64 = 1, ModbusBelmarot = 2, Mika = 3 };
    // Longest input accepted by TransferToASCII: its digit count has to fit the CRC's byte count.
    static constexpr int MaxEncodedBytes = 127;

    // "BLM64", "ModbusBelmarot" or "Mika", exactly; any other name leaves the type as it is.
    void SetProtocol(const QString& name);
    QString Protocol() const;
    void Clear() { frames_.clear(); }

    // Hands the port's bytes to the receiver of the protocol. Without a
    // working receiver the bytes are read and dropped, so nothing piles up in the port.
    void Recieve(ByteLink& port);
    void Recieve_BLM64(ByteLink& port) { port.ReadAll(); }
    void Recieve_Mika(ByteLink& port) { port.ReadAll(); }
    void Recieve_ModbusBelmarot(ByteLink& port);
    // Frames of the hex ASCII protocol may span several receive notifications.
    void Feed(QByteArrayView bytes);
    // Bytes fed so far.
    qint64 BytesTaken() const { return taken_; }

    std::optional<BelmarotReading> ParseModBus(const QByteArray& frame) const;
    // Sends bytes[0 .. count - 1] as a hex ASCII frame; `receipt` is not used.
    QByteArray FormFrame_ModB(qint16 receipt, qint16 count, QByteArrayView bytes);
    // ":" digits CRC CR LF for every byte but the last; written to the port and
    // returned. Empty (nothing written) beyond MaxEncodedBytes.
    QByteArray TransferToASCII(QByteArrayView bytes);
    // Two hex digits per byte; a pair that is not hex gives 0, an odd last digit is ignored.
    static QByteArray TransferFromASCII(QByteArrayView text);

    qint16 Com2ProtocolType = NotSet;
    // Where TransferToASCII writes; the station's second port once it is open.
    ByteLink* Port = nullptr;
    // Raised after every accepted frame.
    std::function<void()> FrameAccepted;

private:
    HexCrc8FrameReceiver receiver_;
    QList<QByteArray> frames_;  // only Clear() touches it
    qint64 taken_ = 0;
};

class SecondPort : public QObject
{
    Q_OBJECT
public:
    static constexpr int TimerComm2Ms = 2500;
    static constexpr int TimerCommutMs = 3000;

    SecondPort(const Settings& settings, StationSharing& sharing, DalskScale& scale, QString programFolder,
        QObject* parent = nullptr);
    ~SecondPort() override;

    // The control.ini request: the receiver of the configured protocol on the
    // configured port with the configured settings.
    bool OpenCom2();
    // The "DALSK" scale terminal: its port and the weight request every 2500 ms.
    bool OpenScalePort();
    void Close();
    bool IsOpen() const;
    // A transport other than the serial port (tests); not owned.
    void UsePort(ByteLink* port);

    // Receive notification of the port.
    void MSComm2_OnComm();
    // Weight request of the scale terminal.
    void TimerComm2_Timer();
    // Exchange with the other stations of the plant.
    void TimerCommut_Timer();

    std::unique_ptr<Crs232Rx_2> RS232_Rx2;
    QTimer TimerComm2;
    QTimer TimerCommut;

private:
    bool Open(int comNumber, const QString& settingsText);

    const Settings& settings_;
    StationSharing& sharing_;
    DalskScale& scale_;
    QString programFolder_;
    std::unique_ptr<SerialPortLink> serial_;
    ByteLink* port_ = nullptr;
};

}  // namespace granary
