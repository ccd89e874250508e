/*
 * Serves one remote client over TCP: command texts come in and may switch equipment, while two
 * timers send route and equipment states back. Bytes pass from ReadClient through the framer to
 * ParsCommand and ExecRemoteCommand, which stores the wanted text in DeviceValues and compares it
 * with the monitored route. Attach must come before Open; the timers start once both Open and
 * PlantLoaded have run, and nothing is read from the client before PlantLoaded.
 */
#include "exchange/remote_command_server.h"

#include "model/main_window_display.h"
#include "model/tables.h"
#include "util/cp1251.h"

#include <QLoggingCategory>

#include <algorithm>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcRemote, "granary.exchange.remote")

const QString PlannedStopText = QStringLiteral("-<плановый стоп");

// An IPv4 client can show up as a v4-mapped IPv6 address; the conversion lets it match a plain
// IPv4 entry.
bool SamePeer(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

}  // namespace

// Returns everything up to the last "!" and keeps the tail: after "A!B!C" Text is "A!B!" and "C"
// waits for the next call. Text can therefore hold several messages, which ParsCommand splits.
RemoteCommandFramer::Result RemoteCommandFramer::Feed(QByteArrayView bytes)
{
    Result result;
    rest_.append(bytes);
    const qsizetype last = rest_.lastIndexOf('!');
    if (last >= 0) {
        result.Text = rest_.left(last + 1);
        rest_.remove(0, last + 1);
    }
    // A client that never ends its message must not make the station keep
    // its bytes for the whole run.
    if (rest_.size() > MaxRest) {
        // Complete messages were cut off above, so the limit counts the unfinished tail alone and
        // Text is still delivered.
        rest_.clear();
        result.Dropped = true;
    }
    return result;
}

QByteArray RemoteCommandFramer::TakeRest()
{
    QByteArray rest;
    rest.swap(rest_);
    return rest;
}

RemoteCommandServer::RemoteCommandServer(Tables& tables)
    : tables_(tables)
{
    TimerRouterMonitor.setInterval(RouterMonitorIntervalMs);
    TimerCanal.setInterval(CanalIntervalMs);
    // Each read that leaves a tail restarts this timer, so it fires after QuietMs without new
    // bytes.
    quiet_.setSingleShot(true);
    quiet_.setInterval(QuietMs);
    connect(&TimerRouterMonitor, &QTimer::timeout, this, [this] { TimerRouterMonitor_Timer(); });
    connect(&TimerCanal, &QTimer::timeout, this, [this] { TimerCanal_Timer(); });
    connect(&quiet_, &QTimer::timeout, this, [this] { QuietElapsed(); });
    connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
}

// The hooks capture `this`, so they must be gone before the server is. The attached RemoteReport
// has to be alive at this point.
RemoteCommandServer::~RemoteCommandServer()
{
    if (remote_) {
        remote_->Relisten = nullptr;
        remote_->Send = nullptr;
        remote_->ClientConnected = false;
    }
    DropClient();
}

// Keeps pointers to both objects, which stay with the caller. The hooks let code that holds just
// the RemoteReport reach the socket; a text sent through them without a connected client is
// dropped.
void RemoteCommandServer::Attach(RemoteReport& remote, MainWindowDisplay& display)
{
    remote_ = &remote;
    display_ = &display;
    remote.Relisten = [this] { return Relisten(); };
    remote.Send = [this](const QString& text) {
        if (State() == SocketState::Connected)
            client_->write(ToCp1251(text));
    };
}

void RemoteCommandServer::Open()
{
    if (!remote_)
        return;
    remote_->RemoteCmdFlag1 = -1;
    remote_->RemoteCmdFlag2 = -1;
    open_ = true;
    Relisten();
    StartTimers();
}

void RemoteCommandServer::PlantLoaded()
{
    plantLoaded_ = true;
    StartTimers();
}

// Called from Open and from PlantLoaded, so the two may come in either order; the later one gets
// past the check.
void RemoteCommandServer::StartTimers()
{
    if (!open_ || !plantLoaded_)
        return;
    TimerRouterMonitor.start();
    // The state report runs once analog values go out or Auto entries exist;
    // its tick checks which.
    TimerCanal.start();
    // The socket kept what the client sent before.
    if (client_ && client_->bytesAvailable() > 0)
        ReadClient();
}

void RemoteCommandServer::Close()
{
    // plantLoaded_ stays set, so a later Open starts the timers by itself.
    open_ = false;
    TimerRouterMonitor.stop();
    TimerCanal.stop();
    DropClient();
    server_.close();
}

// A live connection is tested before the listener. Closing means a socket object is still held but
// no longer connected, which Relisten clears away before it listens again.
RemoteCommandServer::SocketState RemoteCommandServer::State() const
{
    if (client_ && client_->state() == QAbstractSocket::ConnectedState)
        return SocketState::Connected;
    if (server_.isListening())
        return SocketState::Listening;
    return client_ ? SocketState::Closing : SocketState::Closed;
}

// True means an attempt to listen was made, even a failed one; false means the server was already
// listening or connected.
bool RemoteCommandServer::Relisten()
{
    const SocketState state = State();
    if (state == SocketState::Listening || state == SocketState::Connected)
        return false;
    DropClient();
    if (server_.listen(BindAddress, Port)) {
        listenFailureLogged_ = false;
    } else if (!listenFailureLogged_) {
        // Repeated failures give one warning until a listen succeeds.
        listenFailureLogged_ = true;
        qCWarning(lcRemote).noquote() << "remote command server cannot listen on" << BindAddress.toString() << Port
                                      << ":" << server_.errorString();
    }
    return true;
}

void RemoteCommandServer::DropClient()
{
    quiet_.stop();
    framer_.Clear();
    if (client_) {
        QTcpSocket* c = client_;
        // client_ is cleared and the signals are cut before abort(), which can emit disconnected
        // at once. deleteLater() keeps the socket valid when this runs inside one of its own
        // signals.
        client_ = nullptr;
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
    if (remote_)
        remote_->ClientConnected = false;
}

void RemoteCommandServer::Accept()
{
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        const QHostAddress peer = s->peerAddress();
        const bool allowed
            = std::any_of(AllowedPeers.begin(), AllowedPeers.end(), [&](const QHostAddress& a) { return SamePeer(a, peer); });
        // A second client and a peer outside AllowedPeers are both aborted; only the peer outside
        // the list is logged.
        if (!allowed || client_) {
            if (!allowed)
                qCWarning(lcRemote).noquote() << "remote command server: connection from" << peer.toString()
                                              << "refused, not in controllers.ini [RemoteServer] AllowedPeers";
            s->abort();
            s->deleteLater();
            continue;
        }
        // One client: the listening socket becomes the connection, so the
        // port takes no other client until the station listens again.
        client_ = s;
        server_.close();
        framer_.Clear();
        if (remote_)
            remote_->ClientConnected = true;
        connect(s, &QTcpSocket::readyRead, this, [this] { ReadClient(); });
        // client_ stays set after a disconnect, so State() gives Closing until DropClient releases
        // the socket.
        connect(s, &QTcpSocket::disconnected, this, [this] {
            if (remote_)
                remote_->ClientConnected = false;
        });
    }
}

void RemoteCommandServer::ReadClient()
{
    // Before the plant is loaded a text could name no item yet: the bytes
    // wait in the socket.
    if (!client_ || !plantLoaded_)
        return;
    const RemoteCommandFramer::Result r = framer_.Feed(client_->readAll());
    if (r.Dropped)
        qCWarning(lcRemote).noquote() << "remote command server: more than" << RemoteCommandFramer::MaxRest
                                      << "bytes without \"!\" from the client dropped";
    if (framer_.Buffered() > 0)
        quiet_.start();
    else
        quiet_.stop();
    if (!r.Text.isEmpty())
        ParsCommand(FromCp1251(r.Text));
}

// Runs a last message that came without its "!". "Close" takes effect this way: a text handed over
// by ReadClient ends in "!" and so never equals it.
void RemoteCommandServer::QuietElapsed()
{
    const QByteArray rest = framer_.TakeRest();
    if (!rest.isEmpty())
        ParsCommand(FromCp1251(rest));
}

void RemoteCommandServer::CloseAndListen()
{
    DropClient();
    if (remote_)
        TryConnect(*remote_);
}

// The name is what stands before "-->", and the whole piece is passed on as the message:
// "R1-->go!" gives the name "R1" and the message "R1-->go". A name that no row of RouterCommands
// carries has no effect.
void RemoteCommandServer::ParsCommand(const QString& text)
{
    if (text == QStringLiteral("Close")) {
        CloseAndListen();
        return;
    }
    if (!remote_)
        return;
    const QStringList pieces = text.split(QLatin1Char('!'));
    for (const QString& piece : pieces) {
        // "!!" and a leading or trailing "!" give pieces without a name.
        if (piece.isEmpty())
            continue;
        const qsizetype arrow = piece.indexOf(QStringLiteral("-->"));
        const QString name = arrow < 0 ? piece : piece.left(arrow);
        for (const RouteCommandRow& row : remote_->RouterCommands) {
            if (row.Name != name)
                continue;
            ExecRemoteCommand(name, piece);
            if (display_)
                display_->ShowBarcodeMsg(piece + QLatin1Char(' ') + display_->lblTime);
        }
    }
}

// Stores the message as the wanted text of each route of the command, then compares it with the
// route's monitored text. A different text switches the point off if its RunState is 3; an equal
// text switches it on if the route's reported state is 4 and RunState is 0. The message "0",
// passed by TimerRouterMonitor_Timer, repeats the comparison without changing the stored texts.
void RemoteCommandServer::ExecRemoteCommand(const QString& name, const QString& message)
{
    if (!remote_)
        return;
    RemoteReport& remote = *remote_;
    std::vector<int> routes;
    for (const QString& item : SplitRouteList(remote, name)) {
        bool ok = false;
        const int route = item.trimmed().toInt(&ok);
        if (ok)
            routes.push_back(route);
    }
    if (message != QStringLiteral("0")) {
        for (int route : routes)
            remote.DeviceValues[route] = message;
    }
    // The request is stored by now, so it is kept even when no route is monitored yet.
    if (remote.RouteTexts.empty())
        return;
    const std::optional<QString> index = remote.AutoIndex(name);
    for (int route : routes) {
        const MonitoredRoute* m = remote.FindRoute(route);
        const auto value = remote.DeviceValues.find(route);
        if (!m || value == remote.DeviceValues.end())
            continue;
        const bool same = value->second == m->Text;
        // An equal request waits until the route has been reported running.
        if (same && m->State != 4)
            continue;
        const std::optional<int> equip = ServedEquip(index.value_or(QString()));
        if (!equip)
            continue;
        if (same) {
            if (RunState(*equip) == 0 && ExecOnEquip)
                ExecOnEquip(*equip);
        } else if (RunState(*equip) == 3 && EquipOff) {
            EquipOff(*equip);
        }
    }
}

// Gives an equipment number only for an index that lies in 1..EquipCount, fits both tables and
// names a slot in use. Callers pass an empty text for a command without an Auto entry; it fails
// the number check and gives nullopt.
std::optional<int> RemoteCommandServer::ServedEquip(const QString& index)
{
    bool ok = false;
    const int equip = index.trimmed().toInt(&ok);
    if (ok && equip >= 1 && equip <= tables_.EquipCount && size_t(equip) < tables_.Equip.size()
        && size_t(equip) < tables_.EquipState.size() && tables_.Equip[size_t(equip)].InUse != 0)
        return equip;
    // Item 0 or an empty slot would switch whatever the record holds there.
    if (!badIndexLogged_.contains(index)) {
        // The timers ask again on later ticks, so each bad text is remembered and logged once.
        badIndexLogged_.insert(index);
        qCWarning(lcRemote).noquote() << "RouterCommand.xml: Auto index" << (index.isEmpty() ? QStringLiteral("(none)") : index)
                                      << "names no item of the plant; nothing is switched for it";
    }
    return std::nullopt;
}

// No range check here: `equip` must come from ServedEquip.
int RemoteCommandServer::RunState(int equip) const
{
    return tables_.EquipState[size_t(equip)].RunState;
}

// Addresses count from 1 and the image from 0: controller 2, card 1, channel 5 reads At(1, 0, 4).
// A missing sensor record reads as 0.
int RemoteCommandServer::SensorInput(int equip, int slot) const
{
    const SensorRecord* sensor = tables_.Sensors.At(equip, slot);
    if (!sensor)
        return 0;
    const ChanRecord& a = sensor->Addr[0];
    return tables_.Images.InputBits.At(a.Controller - 1, a.Card - 1, a.Channel - 1) == 1 ? 1 : 0;
}

void RemoteCommandServer::Send(const QString& text)
{
    if (remote_ && State() == SocketState::Connected)
        SendData(*remote_, text);
}

// Compares each monitored route's plant status with m->State, the last one handled. Status 4 is
// reported on its first tick and then periodically; 6 and 5 send a closing text if the route has a
// command name, and unregister the route.
void RemoteCommandServer::TimerRouterMonitor_Timer()
{
    if (!remote_)
        return;
    RemoteReport& remote = *remote_;
    if (remote.RouteTexts.empty()) {
        TryConnect(remote);
        return;
    }
    // The numbers are copied first because routes are unregistered during the walk; each is looked
    // up again by number.
    std::vector<int> order;
    for (const MonitoredRoute& m : remote.RouteTexts)
        order.push_back(m.Route);
    for (int route : order) {
        MonitoredRoute* m = remote.FindRoute(route);
        if (!m || route < 0 || size_t(route) >= tables_.Routes.size())
            continue;
        const qint16 status = tables_.Routes[size_t(route)].Status;
        const QString name = FindCommandName(remote, route);
        const QString text = m->Text + QLatin1Char('!');
        if (status == 4) {
            // A route no command lists has no name to report under and no
            // point to serve.
            if (name.isEmpty())
                continue;
            if (State() != SocketState::Connected) {
                // Makes the text go out again on the first tick with a connection, even if it was
                // reported before the client was lost.
                m->ReportAfterReconnect = true;
                TryConnect(remote);
                continue;
            }
            if (m->State != 4) {
                Send(text);
                m->State = 4;
                m->ReportAfterReconnect = false;
            } else if (m->ReportAfterReconnect) {
                m->ReportAfterReconnect = false;
                Send(text);
            } else {
                m->RepeatMs += RouterMonitorIntervalMs;
            }
            // The text goes out on two ticks in a row per period: with 1000 ms ticks and a 5000 ms
            // period, at 4000 and at 5000. The second one resets the counter and checks the stored
            // request again, which can switch the point on. The equality below needs a period that
            // is a multiple of the tick.
            if (m->RepeatMs >= RepeatIntervalMs) {
                Send(text);
                m->RepeatMs = 0;
                ExecRemoteCommand(name, QStringLiteral("0"));
            } else if (m->RepeatMs == RepeatIntervalMs - RouterMonitorIntervalMs) {
                Send(text);
            }
        } else if (status == 6 && m->State != 6) {
            if (!name.isEmpty()) {
                // The point goes off whether the client hears of it or not:
                // the route it fed has stopped.
                const std::optional<int> equip = ServedEquip(remote.AutoIndex(name).value_or(QString()));
                if (equip && EquipOff)
                    EquipOff(*equip);
                Send(name + PlannedStopText + QLatin1Char('!'));
            }
            // Without this, the old request would still be there to match if the route were
            // registered again.
            remote.DeviceValues.erase(route);
            // `m` belongs to the monitored routes, so it must not be used after this call.
            UnregisterRemoteRoute(remote, route);
        } else if (status == 5 && m->State != 5) {
            // Unlike a planned stop, status 5 leaves the point and the stored request as they are
            // and just reports the failure caption.
            if (!name.isEmpty()) {
                QString failure = display_ ? display_->FailureCaption : QString();
                if (failure.isEmpty())
                    failure = MainWindowDisplay::FailureLineDesignCaption();
                Send(name + QStringLiteral("-->") + failure + QLatin1Char('!'));
            }
            UnregisterRemoteRoute(remote, route);
        }
    }
}

void RemoteCommandServer::TimerCanal_Timer()
{
    if (!remote_ || (!remote_->TimerCanalEnabled && remote_->Auto.empty()))
        return;
    SendSensorStates();
    SendEquipStates();
}

void RemoteCommandServer::SendSensorStates()
{
    // The loop walks a copy, so a change to Auto while a text is being sent cannot upset it.
    for (const AutoCommandRow& row : std::vector<AutoCommandRow>(remote_->Auto)) {
        const std::optional<int> equip = ServedEquip(row.Index);
        if (!equip)
            continue;
        // A SensorStateWork that is not a number converts to 0, so an input of 0 then counts as
        // on.
        const bool work = SensorInput(*equip, 1) == row.SensorStateWork.trimmed().toInt();
        Send(row.Index + (work ? QStringLiteral(",on!") : QStringLiteral(",off!")));
    }
}

// Reports RunState 3 as on and 0 as off, and sends nothing for other states. It also watches the
// platform input to release the point once the platform is left.
void RemoteCommandServer::SendEquipStates()
{
    for (const AutoCommandRow& row : std::vector<AutoCommandRow>(remote_->Auto)) {
        const std::optional<int> equip = ServedEquip(row.Index);
        if (!equip)
            continue;
        const int platform = SensorInput(*equip, 0);
        const int state = RunState(*equip);
        if (state == 3)
            Send(row.NameAuto + QStringLiteral(",on!"));
        else if (state == 0)
            Send(row.NameAuto + QStringLiteral(",off!"));
        // With SensorPlat "0", an input of 1 sets the flag, and the first tick back at 0 releases
        // the point and clears it. Later ticks at 0 do nothing, and neither does an index not seen
        // before, whose flag starts as false.
        if (platform != row.SensorPlat.trimmed().toInt()) {
            monitoredDevices_[row.Index] = true;
        } else if (monitoredDevices_[row.Index]) {
            // The truck has left the platform: the point is released and a
            // new request is needed before it is served again.
            if (EquipOff)
                EquipOff(*equip);
            monitoredDevices_[row.Index] = false;
            // With the stored texts gone, the periodic check with "0" passes these routes over
            // until a new message arrives.
            for (const QString& item : SplitRouteList(*remote_, row.NameAuto)) {
                bool ok = false;
                const int route = item.trimmed().toInt(&ok);
                if (ok)
                    remote_->DeviceValues.erase(route);
            }
        }
    }
}

}  // namespace granary
