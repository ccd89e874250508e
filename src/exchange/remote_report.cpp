/*
 * Searches and edits the RemoteReport tables and passes texts and reopen requests to the hooks
 * installed in them. A route enters RouteTexts through RegisterRemoteRoute and leaves through
 * UnregisterRemoteRoute. FindRoute hands out a pointer into that vector, so it must not be kept
 * across either call.
 */
#include "exchange/remote_report.h"

#include <algorithm>

namespace granary {

MonitoredRoute* RemoteReport::FindRoute(int route)
{
    auto it = std::find_if(RouteTexts.begin(), RouteTexts.end(), [route](const MonitoredRoute& m) { return m.Route == route; });
    return it == RouteTexts.end() ? nullptr : &*it;
}

std::optional<QString> RemoteReport::AutoIndex(const QString& name) const
{
    for (const AutoCommandRow& row : Auto) {
        if (row.NameAuto == name)
            return row.Index;
    }
    return std::nullopt;
}

void TryConnect(RemoteReport& remote)
{
    // With a hook its answer decides, without one ClientConnected does. An early return leaves the
    // flags, the remembered requests and the count untouched.
    if (remote.Relisten) {
        if (!remote.Relisten())
            return;
    } else if (remote.ClientConnected) {
        return;
    }
    ++remote.TryConnectCount;
    remote.RemoteCmdFlag1 = -1;
    remote.RemoteCmdFlag2 = -1;
    remote.DeviceValues.clear();
}

void SendData(RemoteReport& remote, const QString& text)
{
    if (remote.SentTexts.size() >= RemoteReport::SentLimit)
        remote.SentTexts.pop_front();
    remote.SentTexts.push_back(text);
    if (remote.Send)
        remote.Send(text);
}

QStringList SplitRouteList(const RemoteReport& remote, const QString& name)
{
    for (auto it = remote.RouterCommands.rbegin(); it != remote.RouterCommands.rend(); ++it) {
        if (it->Name.trimmed() == name)
            return it->ListRouter.split(QLatin1Char(','));
    }
    return {};
}

QString FindCommandName(const RemoteReport& remote, int route)
{
    QString found;
    for (const RouteCommandRow& row : remote.RouterCommands) {
        for (const QString& item : row.ListRouter.split(QLatin1Char(','))) {
            bool ok = false;
            // toInt gives 0 for text that is no number, so without ok a piece such as "x" would
            // match route 0.
            if (item.trimmed().toInt(&ok) == route && ok) {
                found = row.Name.trimmed();
                // Leaves this row only; a later row that matches still overwrites found.
                break;
            }
        }
    }
    return found;
}

void RegisterRemoteRoute(RemoteReport& remote, int route, const QString& text)
{
    if (!remote.BarCode || remote.FindRoute(route))
        return;
    for (const RouteCommandRow& row : remote.RouterCommands) {
        // Every text contains the empty string, so a row without a Name would register any route.
        if (!row.Name.isEmpty() && text.contains(row.Name)) {
            remote.RouteTexts.push_back({ route, text, 0, 0, false });
            return;
        }
    }
}

void UnregisterRemoteRoute(RemoteReport& remote, int route)
{
    std::erase_if(remote.RouteTexts, [route](const MonitoredRoute& m) { return m.Route == route; });
}

}  // namespace granary
