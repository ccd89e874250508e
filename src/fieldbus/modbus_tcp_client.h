#pragma once
// The Modbus TCP client (frmModbusTCP): one TCP connection per controller of
// Protocol 4. Every 200 ms its send tick sends the queued requests, the
// priority queue first, one every 100 ms, then keeps the connections up and
// queues the cyclic polls (coils at step 3, input registers at step 6 of a
// nine-step cycle). Replies are framed by their MBAP length and decoded into
// the input images of the controller whose socket they came on; the PLC's
// heartbeat bit is echoed and a 1000 ms watchdog reports a link whose
// heartbeat stopped to the link-lost window.
#include "fieldbus/field_bus_window.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace granary {

struct ControllerTable;
struct Images;
struct ModbusTcpRequests;
class PlcLinkLost;

// What the client reads and writes outside itself; the station fills it
// before the load.
struct ModbusTcpWiring
{
    ControllerTable* controllers = nullptr;
    ModbusTcpRequests* requests = nullptr;  // the priority queue other parts fill
    Images* images = nullptr;  // InputWords, AnalogInputs
    PlcLinkLost* linkLost = nullptr;
    std::function<bool()> workMode;  // the real network; otherwise the client stays idle
    // The heartbeat echo: the output (node, card, channel, 0 or 255) of the plant.
    std::function<void(int node, int card, int channel, int value)> writeOutput;
    // Inverter read-back: how many inverters the main window lists, and the
    // register value of the inverter whose turn it is (1-based).
    std::function<int()> frequencyCount;
    std::function<void(int inverter, int value)> showFrequency;
};

class frmModbusTCP : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int SendIntervalMs = 200;  // timModbusTCP
    static constexpr int WatchdogIntervalMs = 1000;  // TimerConectPlC
    static constexpr int RequestPauseMs = 100;
    static constexpr int PollSteps = 9;
    static constexpr int CoilPollStep = 3;
    static constexpr int RegisterPollStep = 6;
    static constexpr int RequestValues = 12;
    // A connection still starting after this many send ticks is started again.
    static constexpr int ConnectRestartTicks = 5;
    // The longest Modbus TCP frame (MBAP 7 + PDU 253).
    static constexpr int MaxFrameBytes = 260;

    frmModbusTCP();
    ~frmModbusTCP() override;

    void Bind(ModbusTcpWiring wiring) { wiring_ = std::move(wiring); }
    // Creates one socket per Modbus TCP controller, connects them and starts
    // the timers; without any such controller the window stays unloaded.
    void Load() override;
    void Unload();

    // The pause between requests of one tick; a benchmark sets 0.
    void SetRequestPause(int ms) { pauseMs_ = ms; }

    // One tick of timModbusTCP; the requests of the tick go out one per pause.
    void SendTick();
    // One tick of TimerConectPlC.
    void WatchdogTick();
    // (Re)starts the connection of socket `socket` (1-based) of controller `index`.
    void ConnectController(int index, int socket);
    // Queue the cyclic polls of every connected controller.
    void PollCoils();
    void PollInputRegisters();
    // Bytes arrived on socket `socket`; every complete reply in them is decoded.
    void DataArrival(int socket, const QByteArray& bytes);
    // One reply of controller `index`.
    void DecodeReply(int index, const QByteArray& reply);

    QTimer& timModbusTCP() { return send_; }
    QTimer& TimerConectPlC() { return watchdog_; }
    const QStringList& Polls() const { return polls_; }
    int PollStep() const { return pollStep_; }
    bool TickRunning() const { return draining_; }
    bool SocketConnected(int socket) const;
    // The state of socket `socket` (1-based); unconnected for none.
    QAbstractSocket::SocketState SocketState(int socket) const;
    int SocketCount() const { return int(sockets_.size()); }
    // Replies decoded so far (functions 1 to 4).
    quint64 RepliesDecoded() const { return replies_; }

private:
    struct Socket
    {
        int controller = 0;
        std::unique_ptr<QTcpSocket> tcp;
        QByteArray rx;
        int connectingTicks = 0;  // send ticks the connection has been starting
        int dropped = 0;  // requests dropped in the current outage
    };

    Socket* SocketOf(int socket);
    void FrameReplies(Socket& s);
    void DrainNext();
    void FinishTick();
    bool SendEntry(const QString& entry);
    void DecodeBits(int index, const QByteArray& reply, bool coils);
    void DecodeRegisters(int index, const QByteArray& reply);
    void DecodeFrequency(const QByteArray& reply);
    void CheckHeartbeat(int index);
    void NoteConnected(Socket& s);

    ModbusTcpWiring wiring_;
    std::vector<Socket> sockets_;  // socket n in entry n - 1
    QStringList polls_;
    QTimer send_;
    QTimer watchdog_;
    QTimer pause_;
    int pauseMs_ = RequestPauseMs;
    bool draining_ = false;
    int pollStep_ = 0;
    int frequencyReplyNo_ = 0;
    int frequencyReplyOffset_ = 10;
    quint64 replies_ = 0;
};

}  // namespace granary
