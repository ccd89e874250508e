#pragma once
// The controller link of the station: the send entry points of the
// controllers' frame protocol, the transmit queue and the receiver of the
// serial line with its port, and the send queues of the three TCP channels.
// The start-up sequence opens the port; the main cycle calls the tick entry
// points (or StartTimers() runs them on timers of their own).
#include "link/answer_targets.h"
#include "link/frame_dispatcher.h"
#include "link/serial_port.h"
#include "link/serial_receiver.h"
#include "link/serial_transmitter.h"

#include <QObject>
#include <QTimer>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

namespace granary {

class Clock;
struct Settings;
struct Tables;

// Frames queued for one TCP channel; the channel's link sends them and keeps
// SocketConnected up to date.
struct TcpSendQueue
{
    static constexpr int MaxItems = 1000;
    QList<QByteArray> Items;
    bool SocketConnected = false;
    bool Dropping = false;
    void Add(const QByteArray& frame);
};

class ControllerLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int TxIntervalMs = 60;
    static constexpr int RxIntervalMs = 100;
    static constexpr qint16 RxTimeOutMs = 2000;

    // The answers write into `tables`; `curEquipIndex` is the element the
    // operator picked last on the mimic.
    ControllerLink(const Settings& settings, Tables& tables, const qint16& curEquipIndex, const Clock& clock,
        QString programFolder, QObject* parent = nullptr);
    ~ControllerLink() override;

    // Send entry points. A frame is bytes 0 .. 4 + N of a controller frame
    // without its check bytes; every element must be 0..255, else nothing is
    // queued. True when the frame was queued.
    bool SendFrame(std::initializer_list<int> frame) { return SendFrame(std::span<const int>(frame)); }
    bool SendFrame(std::span<const int> frame);
    bool SendBytes(int last, QByteArrayView bytes);
    // The hardware mimic-panel board's channel, only with its own TCP link.
    bool SendFrame2(std::initializer_list<int> frame) { return SendFrame2(std::span<const int>(frame)); }
    bool SendFrame2(std::span<const int> frame);
    bool SendBytes2(int last, QByteArrayView bytes);
    // The second controller branch.
    bool SendFrame3(std::initializer_list<int> frame) { return SendFrame3(std::span<const int>(frame)); }
    bool SendFrame3(std::span<const int> frame);
    void SetTxTimeout(qint16 ms) { TxQueue.SetTimeOut(ms); }

    // Opens "COM comNumber" with a settings text such as "9600,n,8,1".
    bool OpenPort(int comNumber, const QString& settingsText = QString::fromLatin1(DefaultSerialSettingsText));
    void ClosePort();
    bool PortOpen() const;
    // A transport other than the serial port (tests); the link does not own it.
    void UsePort(ByteLink* port);

    // Tick entry points of the transmit (60 ms) and receive (100 ms) timers,
    // and the port's receive notification.
    void TxTimerTick();
    void RxTimerTick(int intervalMs = RxIntervalMs);
    void OnComm();
    // Runs the two tick entry points on timers of the link.
    void StartTimers();
    void StopTimers();

    // Dispatches one frame of header and data (the TCP channels hand theirs here).
    void Dispatch(const QByteArray& frame) { DispatchFrame(frame, targets_); }
    // What the answers write; the second branch's own interpreter shares it.
    AnswerTargets& Targets() { return targets_; }

    Crs232Tx TxQueue;
    Crs232Rx RS232_Rx;
    TcpSendQueue Tcp1SendQueue;
    TcpSendQueue Tcp2SendQueue;
    TcpSendQueue Tcp3SendQueue;
    NetworkStatus Network;
    // What the main window and the sensor and regulator dialogs show of the link.
    LinkIndicators Indicators;
    SensorDialogExchange SensorDialog;
    PidDialogExchange PidDialog;
    // Milliseconds since the last received controller frame; every frame sets
    // it to 0 and the main cycle counts it up.
    qint16 RxWatchdog = 0;

private:
    std::optional<QByteArray> Checked(std::span<const int> frame) const;
    std::optional<QByteArray> Checked(int last, QByteArrayView bytes) const;
    bool Route(const std::optional<QByteArray>& frame);
    bool Route2(const std::optional<QByteArray>& frame);
    bool Route3(const std::optional<QByteArray>& frame);
    void OnRxD();

    const Settings& settings_;
    const Clock& clock_;
    QString programFolder_;
    AnswerTargets targets_;
    std::unique_ptr<SerialPortLink> serial_;
    ByteLink* port_ = nullptr;
    QTimer txTimer_;
    QTimer rxTimer_;
};

}  // namespace granary
