#pragma once
// The weigher server as the weigher poller uses it: a new server object per
// poll, given the weigher computer's host and the weigher's number, connected,
// asked for the weight and the gate and bottom states, disconnected. The
// station's only implementation is an in-process table of weighers: no
// automation server outside the process is reached.
#include "fieldbus/field_bus_window.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace granary {

class DialogService;

inline constexpr int OleWeighers = 5;  // weighers 1..5

// One server object. A call that fails returns false; the poll then counts
// the weigher as unreachable.
class WeigherServer
{
public:
    virtual ~WeigherServer() = default;
    virtual void SetHost(const QString& host) = 0;  // Host
    virtual void SetDevice(qint32 device) = 0;  // Device
    virtual bool Connect() = 0;
    virtual bool isConnected() const = 0;
    virtual bool GetWeightStatus() = 0;
    virtual qint32 errorCode() const = 0;  // 0: the last GetWeightStatus succeeded
    virtual double Weight() const = 0;
    virtual qint16 ZaslonkaStatus() const = 0;  // gate state
    virtual qint16 DnoStatus() const = 0;  // bottom state
    virtual void Disconnect() = 0;
};

// The weighers a weigher computer would report, by number. A server object
// connects when its host is the table's host and its weigher is in the table.
class InProcessWeigherServer
{
public:
    struct Weigher
    {
        double weight = 0;
        qint16 gate = 0;
        qint16 bottom = 0;
        qint32 errorCode = 0;
    };

    // A new server object; none while the server is not available.
    std::unique_ptr<WeigherServer> Create();

    bool available = true;
    QString host;
    std::map<qint32, Weigher> weighers;
    int connects = 0;  // server objects connected so far
    int disconnects = 0;
};

struct OleWeigherWiring
{
    QString programFolder;
    DialogService* dialogs = nullptr;
    std::function<std::unique_ptr<WeigherServer>()> createServer;
    // The weigher tables the weight server's messages also fill.
    std::array<double, OleWeighers>* weights = nullptr;
    std::array<qint16, OleWeighers>* gateStates = nullptr;
    std::array<qint16, OleWeighers>* bottomStates = nullptr;
};

class frmOLE_WGT : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 500;
    // What a weigher that cannot be reached shows.
    static constexpr double UnreachableWeight = 80000;
    static constexpr qint16 UnreachableState = 2;

    frmOLE_WGT();

    void Bind(OleWeigherWiring wiring) { wiring_ = std::move(wiring); }
    // Reads the weigher computer's host ([OLE_WGT] Host of zizazoz_e.ini) and
    // starts polling.
    void Load() override;
    void Unload();

    // One poll: one weigher per call, the next one after an answer.
    void ReadOleWgtSRV();
    void Timer1_Timer() { ReadOleWgtSRV(); }

    int NextWeigher() const { return next_; }
    QString Host() const { return host_; }
    bool TimerActive() const { return timer1_.isActive(); }

private:
    void Unreachable(int n);

    OleWeigherWiring wiring_;
    QTimer timer1_;
    QString host_;
    qint32 next_ = 1;
    // The error shown last: the same error is shown once until a poll succeeds.
    std::optional<qint32> shownError_;
};

}  // namespace granary
