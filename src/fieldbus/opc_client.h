#pragma once
// The OPC client (frmOPCClientInside), used when controllers.ini sets
// OPC_Enable: every OPC_CallPeriod ms its scheduler writes one queued output
// bit or marker byte, or reads one of the three blocks (output read-back,
// discrete inputs, analog inputs) into the input images; every 3 s it checks
// the PLC's heartbeat tag, echoes a change and opens the link-lost window
// when the tag stops changing. Items are added, read and removed one at a
// time; the wait between adding and reading (OPC_Time_Delay) runs on a
// timer, and no scheduler tick starts while such an exchange is under way.
#include "fieldbus/field_bus_window.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <array>
#include <deque>
#include <functional>

namespace granary {

struct ControllerTable;
struct Images;
class OpcServer;
class PlcLinkLost;

struct OpcClientWiring
{
    ControllerTable* controllers = nullptr;  // settings, maps, OpcBitWrites, OpcMarkerWrites
    Images* images = nullptr;  // InputWords, AnalogInputs
    OpcServer* server = nullptr;
    PlcLinkLost* linkLost = nullptr;
    std::function<bool()> workMode;
    // The first scan cycle after start-up has not finished yet.
    std::function<bool()> firstScanCycle;
};

class frmOPCClientInside : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int HeartbeatPeriodMs = 3000;
    static constexpr int FirstStep = -10;
    static constexpr int LastStep = 15;
    static constexpr int AnalogNamedDelayMs = 400;
    static constexpr int DefaultGroupUpdateRate = 200;
    static inline const QString GroupName = QStringLiteral("I7000");

    enum ReadKind { NoRead = 0, ReadDi = 1, ReadDo = 2, ReadAi = 3 };

    frmOPCClientInside();
    ~frmOPCClientInside() override;

    void Bind(OpcClientWiring wiring) { wiring_ = std::move(wiring); }
    void Load() override;
    void Unload();

    void OPCConnect();
    void OPCDisconnect();
    // One tick of timRequest.
    void timRequest_Timer();
    // The heartbeat check (also run by the link-lost window).
    void OPCReadWriteCheckConect(const QString& readTag, const QString& echoTag);
    void OPCWrite(int byte, int bit, int value);
    void OPCWriteM(int byte, int value);
    // Form1's write of an operator value to an inverter tag.
    void OPCWriteValue(const QString& tag, qint16 value);

    // Item names as the server knows them.
    QString BitItem(int byte, int bit) const;
    QString MarkerItem(int byte) const;

    QTimer& timRequest() { return request_; }
    int ReadStep() const { return step_; }
    bool Busy() const { return !steps_.empty() || wait_.isActive(); }
    qint32 OpcHeartbeatMs() const { return heartbeatMs_; }
    int OpcLastHeartbeat() const { return lastHeartbeat_; }
    qint32 OpcNoChangeMs() const { return noChangeMs_; }
    bool OpcLinkOk() const { return linkOk_; }

private:
    struct Step
    {
        int waitMs = 0;  // before the step runs
        std::function<void()> run;
    };

    bool Ready() const;
    void Then(int waitMs, std::function<void()> run);
    void RunSteps();
    void ReadDigital(const QString& block, int count, ReadKind kind);
    void ReadAnalog(const QString& block, int count);
    void ReadItem(const QString& name, int extraWaitMs, std::function<void(const QVariant&)> store);
    void StoreDigital(ReadKind kind, int i, const QVariant& value);
    void StoreAnalog(int i, const QVariant& value);
    void HeartbeatValue(const QString& echoTag, const QVariant& value);
    void CheckNoChange();
    // Rebuilds the group when a failed exchange left items in it.
    void FreshGroup();
    QString Prefix() const;

    OpcClientWiring wiring_;
    QTimer request_;
    QTimer wait_;
    std::deque<Step> steps_;
    int step_ = FirstStep;
    bool toggle_ = false;
    ReadKind readKind_ = NoRead;
    std::array<quint8, 513> lastBytes_ {};
    std::array<qint16, 256> lastWords_ {};
    qint32 heartbeatMs_ = 0;
    int lastHeartbeat_ = -1;
    qint32 noChangeMs_ = 0;
    bool linkOk_ = false;
};

}  // namespace granary
