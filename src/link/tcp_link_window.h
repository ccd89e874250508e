#pragma once
// The family of hidden TCP link windows that carry controller frames: one
// outgoing connection, a 100 ms send timer that drains the channel's queue in
// one block per tick while connected, and a reconnect check every 10.1 s of
// timer time. Received bytes are framed by the protocol (length byte, XOR and
// sum) before a channel interprets them. The channels differ in host, port,
// log and interpretation.
#include "link/tcp_client_link.h"
#include "link/tcp_frame_receiver.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

namespace granary {

class Clock;
struct TcpSendQueue;

class TcpLinkWindow : public QObject
{
    Q_OBJECT
public:
    static constexpr int TimerIntervalMs = 100;
    // The check runs once the elapsed time is above this, so on the 101st tick.
    static constexpr qint32 ReconnectCheckMs = 10000;

    // `queue` (owned by the controller link) must outlive the window.
    // `name` names the channel in log lines. `tcpLogEnabled` is the station's
    // switch of the link hex log, read at every send.
    TcpLinkWindow(QString name, TcpSendQueue& queue, const Clock& clock, QString programFolder,
        const QString& projectName, const bool& tcpLogEnabled, QObject* parent = nullptr);
    ~TcpLinkWindow() override;

    // Connects and enables the send timer. A channel with a configuration of
    // its own reads it first and may refuse to load (false).
    virtual bool Load();
    // Closes the connection and stops the timers; queued frames are dropped.
    virtual void Unload();
    bool Loaded() const { return loaded_; }

    // Status hook of the socket events; nothing is shown.
    void ShowText(const QString& text);
    // Connects to the channel's host and port as they stand now.
    void ConnectTCP();
    // Appends one sent block to "<ProjectName>_log.txt" in the program folder.
    void WriteToLog(qint16 index, const QByteArray& block, const QString& caption);

    // One tick of timWinsock: a frame stuck in a quiet stream is resolved, then
    // the reconnect check and the send of all queued frames.
    void timWinsock_Timer();

    TcpClientLink sckTCP;
    QTimer timWinsock;
    qint32 ReconnectElapsed = 0;

protected:
    virtual QString Host() const = 0;
    virtual int Port() const = 0;
    // Whether received frames are interpreted now; otherwise they are dropped.
    virtual bool Interpreting() const = 0;
    // Whether sent blocks go to the link hex log while it is switched on.
    virtual bool LogsRequests() const = 0;
    // One received frame: header and data, its check bytes verified and removed.
    virtual void Interpret(const QByteArray& frame) = 0;

    const QString& Name() const { return name_; }

private:
    void OnConnected();
    void OnDisconnected();
    void OnReadyRead();
    void DropQueued(const char* why);

    QString name_;
    TcpSendQueue& queue_;
    const Clock& clock_;
    QString programFolder_;
    const QString& projectName_;
    const bool& tcpLogEnabled_;
    TcpFrameReceiver receiver_;
    bool loaded_ = false;
    bool logFailed_ = false;
};

}  // namespace granary
