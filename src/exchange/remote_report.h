#pragma once
// The tables of the remote command link: RouterCommand.xml ties the client's
// command names to routes, to the equipment that serves each start point and
// to the analog values reported; the routes the operator started for the
// client are monitored here, and the client's last request per route is
// remembered. The server socket (RemoteCommandServer) installs its hooks; the
// scan's analog report and the route dialogs reach the link only through them.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace granary {

struct RouterCommandRow
{
    QString Name;  // element name (attribute "Name")
    QString Address;  // address text sent to the client (attribute "Addres")
};

// /Project/RouterCommand/Command: a start-point name and the route indices
// (route n written as n - 1, comma-separated) that the name commands.
struct RouteCommandRow
{
    QString Name;
    QString ListRouter;
};

// /Project/Auto/Command: the equipment index (as the file writes it) that
// serves the point NameAuto, and the rest and working values of its platform
// (slot 0) and work (slot 1) sensors.
struct AutoCommandRow
{
    QString Index;
    QString NameAuto;
    QString SensorPlat;
    QString SensorStateWork;
};

// A route the client is told about: its text as the start confirmation shows
// it, the last status reported (0 registered, 4 reported running) and its
// own repeat counter of the running report and mark that the link was down
// while it ran (each running route is reported again after a reconnection).
struct MonitoredRoute
{
    int Route = 0;
    QString Text;
    qint16 State = 0;
    int RepeatMs = 0;
    bool ReportAfterReconnect = false;
};

struct RemoteReport
{
    static constexpr size_t SentLimit = 1000;

    // controllers.ini [COMMON] "BarCode" read as True: routes are registered
    // for the client, the route dialogs' stops become planned stops (status 6)
    // and analog values go out. A missing or unreadable key leaves it false
    // (the main window's load still reads the command tables then).
    bool BarCode = false;
    std::vector<RouteCommandRow> RouterCommands;
    // Rows of RouterCommand.xml, path /Project/NoriyaCommand/Command.
    std::vector<RouterCommandRow> RouterCommands2;
    // In file order; NameAuto and Index are each unique (a repeat ends the reading).
    std::vector<AutoCommandRow> Auto;
    // Monitored routes in the order they were registered.
    std::vector<MonitoredRoute> RouteTexts;
    // Route index -> the client's last message naming a command of that route.
    std::map<int, QString> DeviceValues;
    // Last value sent for row 0 and row 1; -1 makes the next value go out
    // (set at the window's load, by TryConnect and by the command parser).
    double RemoteCmdFlag1 = -1;
    double RemoteCmdFlag2 = -1;
    // The server socket Winsock1 has a client (its state 7).
    bool ClientConnected = false;
    // The 500 ms state-report timer of the main window.
    bool TimerCanalEnabled = false;
    // Texts handed to the socket, the newest SentLimit.
    std::deque<QString> SentTexts;
    // How often the server socket was asked to listen again.
    int TryConnectCount = 0;

    // Installed by the server: listens again unless the socket listens or
    // has a client, true when it did; writes one message to the client.
    std::function<bool()> Relisten;
    std::function<void(const QString& text)> Send;

    MonitoredRoute* FindRoute(int route);
    // AutoIndex(name): the Index text of the Auto entry named `name`.
    std::optional<QString> AutoIndex(const QString& name) const;
};

// Reopens the server socket unless it listens or a client is connected; only
// then both flags go back to -1 and the remembered requests are forgotten.
void TryConnect(RemoteReport& remote);
// Sends `text` to the connected client.
void SendData(RemoteReport& remote, const QString& text);

// The route list of the last command whose trimmed Name equals `name`
// (split at ","); empty when no command has that name.
QStringList SplitRouteList(const RemoteReport& remote, const QString& name);
// The trimmed Name of the last command whose route list holds `route`; empty
// when none does.
QString FindCommandName(const RemoteReport& remote, int route);
// After a confirmed start of `route` (index from 0) with the text the
// confirmation showed: the route is monitored when the text holds a command's
// Name and it is not monitored yet.
void RegisterRemoteRoute(RemoteReport& remote, int route, const QString& text);
// The route toolbar stopped `route` before it ran.
void UnregisterRemoteRoute(RemoteReport& remote, int route);

}  // namespace granary
