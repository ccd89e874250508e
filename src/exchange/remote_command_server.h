#pragma once
// The remote command server (Winsock1 of the main window): one client at a
// time on TCP port 2200 announces per route start point which route it wants
// served; while a route whose text equals the request runs, the equipment
// that serves the point is switched on, and off when they differ. The route
// monitor (1500 ms) reports the monitored routes to the client and re-applies
// the requests; the state report (500 ms) sends the served equipment's and its
// sensors' states and releases a point when its platform sensor is back at rest.
#include "exchange/remote_report.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

namespace granary {

struct MainWindowDisplay;
struct Tables;

// Cuts the client's bytes into texts: everything up to the last "!" of the
// buffer is one text at once; a rest without "!" waits for the quiet time
// (the server's timer) and is then taken whole. A rest growing past MaxRest
// bytes is dropped.
class RemoteCommandFramer
{
public:
    static constexpr qsizetype MaxRest = 4096;

    struct Result
    {
        QByteArray Text;  // empty when no "!" arrived
        bool Dropped = false;
    };
    Result Feed(QByteArrayView bytes);
    QByteArray TakeRest();
    qsizetype Buffered() const { return rest_.size(); }
    void Clear() { rest_.clear(); }

private:
    QByteArray rest_;
};

class RemoteCommandServer : public QObject
{
public:
    static constexpr quint16 DefaultPort = 2200;
    static constexpr int RouterMonitorIntervalMs = 1500;
    static constexpr int CanalIntervalMs = 500;
    static constexpr int RepeatIntervalMs = 6000;
    static constexpr int QuietMs = 50;

    // The socket's states as the client sees them.
    enum class SocketState { Closed, Listening, Connected, Closing };

    explicit RemoteCommandServer(Tables& tables);
    ~RemoteCommandServer() override;

    // The tables the server works on; installs its hooks in `remote`.
    void Attach(RemoteReport& remote, MainWindowDisplay& display);
    // The main window's load: arms the flags and listens. Both reports and
    // the client's texts read the plant, so the timers start, and the
    // client's texts are taken, only once the plant is loaded as well: a
    // window shown during the start-up lets timers due by then run.
    void Open();
    // The start-up, once the plant is loaded: starts the timers of an open
    // server and takes what its client sent while the plant loaded.
    void PlantLoaded();
    void Close();

    // controllers.ini [RemoteServer]: the address the server listens on and
    // the client addresses it accepts. Tests set Port to a free port.
    QHostAddress BindAddress = QHostAddress(QHostAddress::LocalHost);
    QList<QHostAddress> AllowedPeers { QHostAddress(QHostAddress::LocalHost) };
    quint16 Port = DefaultPort;

    // Installed by the station: the operator's single-machine commands.
    std::function<void(int equip)> ExecOnEquip;
    std::function<void(int equip)> EquipOff;

    SocketState State() const;
    quint16 ListeningPort() const { return server_.serverPort(); }
    // Bytes of the client that wait for a "!" or for the quiet time.
    qsizetype BufferedBytes() const { return framer_.Buffered(); }
    // Listens again unless listening or connected; true when it did.
    bool Relisten();
    // One text of the client: "Close" drops the link, anything else is split
    // into messages at "!".
    void ParsCommand(const QString& text);
    void ExecRemoteCommand(const QString& name, const QString& message);

    void TimerRouterMonitor_Timer();
    void TimerCanal_Timer();

    QTimer TimerRouterMonitor;
    QTimer TimerCanal;

private:
    void Accept();
    void StartTimers();
    void ReadClient();
    void QuietElapsed();
    void DropClient();
    void CloseAndListen();
    void Send(const QString& text);
    void SendSensorStates();
    void SendEquipStates();
    // The equipment index an Index text names, when it is an item of the
    // plant; otherwise nothing (logged once per text).
    std::optional<int> ServedEquip(const QString& index);
    int RunState(int equip) const;
    int SensorInput(int equip, int slot) const;

    Tables& tables_;
    RemoteReport* remote_ = nullptr;
    MainWindowDisplay* display_ = nullptr;
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    RemoteCommandFramer framer_;
    QTimer quiet_;
    // Per Index of an Auto entry: its platform sensor left its rest value.
    std::map<QString, bool> monitoredDevices_;
    bool reportAfterReconnect_ = false;
    bool open_ = false;
    bool plantLoaded_ = false;
    QSet<QString> badIndexLogged_;
    bool listenFailureLogged_ = false;
};

}  // namespace granary
