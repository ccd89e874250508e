/*
 * Runs the TCP port over which stations start, stop and query each other's devices, and derives
 * the work-mode flags that a client needs before it connects. Open makes either a listener or one
 * client socket in element 0, and BindElement ties the signals of a socket to its element index.
 * On a server, DataArrival collects bytes, EndMessage cuts them into messages, ExecPortCommand
 * acts on the device, and the reply returns on the same socket. A client sends through SendCommand
 * and connects again when its peer closes. Elements keep their index until Close clears the list,
 * because the signal handlers find them by it.
 */
#include "devices/device_commands.h"

#include "devices/device_collection.h"
#include "devices/device_frames.h"
#include "devices/device_settings.h"
#include "util/vb.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcCommandPort, "granary.devices")

constexpr int RegulatorKind = 130;
constexpr int HumidifierKind = 131;

QString Joined(const QStringList& words, qsizetype from)
{
    return words.mid(from).join(QLatin1Char('/'));
}

}  // namespace

bool IsWorkMode(const DeviceWorkMode& mode)
{
    return mode.ForceWorkModeFlag || mode.DevicesWorkMode;
}

qint16 ForcedWorkModeValue(const DeviceWorkMode& mode)
{
    return mode.ForceWorkModeFlag ? mode.ForcedWorkModeStored : 0;
}

bool DevicesReallyWork(const DeviceWorkMode& mode)
{
    return ForcedWorkModeValue(mode) != 0 || IsWorkMode(mode);
}

DeviceCommandPort::DeviceCommandPort()
{
    // Listen starts the timer again after each refused try, so the tries end by themselves once
    // one succeeds.
    relisten_.setSingleShot(true);
    relisten_.setInterval(RelistenMs);
    connect(&relisten_, &QTimer::timeout, this, &DeviceCommandPort::Listen);
}

DeviceCommandPort::~DeviceCommandPort()
{
    // The sockets are unhooked while the elements their handlers index still exist.
    Close();
}

void DeviceCommandPort::ShowText(const QString& text) const
{
    if (context_.showText)
        context_.showText(text);
}

void DeviceCommandPort::Yield() const
{
    // No nested event loop: the socket's state changes arrive as its events.
    if (context_.yield)
        context_.yield();
}

bool DeviceCommandPort::IsClient() const
{
    // False until Open has accepted the settings, so a port that is switched off is neither client
    // nor server.
    return open_ && context_.settings && context_.settings->SocketFlag && !context_.settings->SocketAsServerFlag;
}

bool DeviceCommandPort::IsServer() const
{
    return open_ && context_.settings && context_.settings->SocketFlag && context_.settings->SocketAsServerFlag;
}

quint16 DeviceCommandPort::ListeningPort() const
{
    return server_ ? server_->serverPort() : 0;
}

bool DeviceCommandPort::ElementConnected(int index) const
{
    return ElementState(index) == QAbstractSocket::ConnectedState;
}

QAbstractSocket::SocketState DeviceCommandPort::ElementState(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= elements_.size())
        return QAbstractSocket::UnconnectedState;
    const QTcpSocket* socket = elements_[static_cast<size_t>(index)].socket;
    return socket ? socket->state() : QAbstractSocket::UnconnectedState;
}

qint64 DeviceCommandPort::ReceivedBytes(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= elements_.size())
        return 0;
    return elements_[static_cast<size_t>(index)].received;
}

int DeviceCommandPort::ConnectedCount() const
{
    int count = 0;
    // Element 0 is the client's place and is passed over. Elements whose peer has left stay in the
    // list but do not count against MaxConnections.
    for (size_t i = 1; i < elements_.size(); ++i)
        count += ElementConnected(static_cast<int>(i)) ? 1 : 0;
    return count;
}

void DeviceCommandPort::Open(Context context)
{
    // Opening again drops the old connections first. When the settings leave the socket off, the
    // port stays closed but the new context is kept.
    Close();
    context_ = std::move(context);
    if (!context_.settings || !context_.settings->SocketFlag)
        return;
    open_ = true;
    // A server gets element 0 as well, without a socket, so that accepted connections start at 1.
    elements_.resize(1);
    const DeviceSettings& s = *context_.settings;
    if (s.SocketAsServerFlag) {
        server_ = std::make_unique<QTcpServer>();
        connect(server_.get(), &QTcpServer::newConnection, this, &DeviceCommandPort::ConnectionRequest);
        Listen();
        return;
    }
    auto* socket = new QTcpSocket(this);
    elements_[0].socket = socket;
    BindElement(0);
    // Starts the first connection attempt, and the result is not needed here. Without a device
    // collection in the context no attempt is made.
    CommandPortIsConnected();
}

void DeviceCommandPort::Listen()
{
    // Also the slot of the retry timer, so it has to do nothing when the server already listens or
    // has gone.
    if (!server_ || server_->isListening() || !context_.settings)
        return;
    const DeviceSettings& s = *context_.settings;
    // Other hosts reach the port only where the settings open it; an address
    // that is none stays none, so only a refused listen is tried again.
    const QHostAddress bind(s.BindAddress);
    // QHostAddress is null when the text cannot be parsed. Returning before relisten_ starts means
    // a new Open is needed after the setting is corrected.
    if (bind.isNull()) {
        ShowText(QStringLiteral("[0] Error %1 BindAddress: %2").arg(static_cast<int>(server_->serverError())).arg(s.BindAddress));
        qCWarning(lcCommandPort).noquote() << "device command port: [CommandPort] BindAddress" << s.BindAddress
                                           << "is no address; the port does not listen";
        return;
    }
    ++listenTries_;
    // Port 0 lets the system choose a port, which ListeningPort then reports.
    if (server_->listen(bind, static_cast<quint16>(s.Port))) {
        listenFailureLogged_ = false;
        ShowText(QStringLiteral("[0] Listen"));
        return;
    }
    // Only the log lines are held back on later failures; the retry below is started every time.
    if (!listenFailureLogged_) {
        listenFailureLogged_ = true;
        ShowText(QStringLiteral("[0] Error %1 %2").arg(static_cast<int>(server_->serverError())).arg(server_->errorString()));
        qCWarning(lcCommandPort).noquote()
            << QStringLiteral("device command port cannot listen on %1 %2: %3; it tries again every %4 ms")
                   .arg(bind.toString())
                   .arg(s.Port)
                   .arg(server_->errorString())
                   .arg(RelistenMs);
    }
    relisten_.start();
}

void DeviceCommandPort::Close()
{
    // Stopped first, so that no retry can follow the closing.
    relisten_.stop();
    listenFailureLogged_ = false;
    listenTries_ = 0;
    for (Element& element : elements_) {
        if (element.socket) {
            // The order matters: abort emits disconnected at once, and a handler still attached
            // would enter PeerClosed, where a client connects again. The object is deleted later
            // because a signal of this socket may still be running.
            element.socket->disconnect(this);
            element.socket->abort();
            element.socket->deleteLater();
        }
    }
    // This also destroys the quiet timers, so bytes that had not yet become a message are dropped.
    elements_.clear();
    server_.reset();
    open_ = false;
}

void DeviceCommandPort::BindElement(int index)
{
    // Resets the element for a new connection. The handlers capture the index and look the element
    // up each time, because elements_ may move its contents when it grows and a captured reference
    // would dangle.
    Element& element = elements_[static_cast<size_t>(index)];
    QTcpSocket* socket = element.socket;
    element.pending.clear();
    element.sent = 0;
    element.received = 0;
    // Replacing the timer destroys the one of the previous connection, so an old timeout cannot
    // end a message of the new one.
    element.quiet = std::make_unique<QTimer>();
    element.quiet->setSingleShot(true);
    element.quiet->setInterval(QuietMs);
    connect(element.quiet.get(), &QTimer::timeout, this, [this, index] {
        EndMessage(index, elements_[static_cast<size_t>(index)].pending.size());
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, index] { DataArrival(index); });
    connect(socket, &QTcpSocket::disconnected, this, [this, index] { PeerClosed(index); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, index, socket](QAbstractSocket::SocketError error) {
        // A peer that closes the connection is an ordinary end, which PeerClosed reports.
        if (error != QAbstractSocket::RemoteHostClosedError)
            ShowText(QStringLiteral("[%1] Error %2 %3").arg(index).arg(static_cast<int>(error)).arg(socket->errorString()));
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, index, socket](qint64 bytes) {
        Element& e = elements_[static_cast<size_t>(index)];
        // Adds up until the socket's buffer is empty: parts of 20 and 10 bytes show 20 and then
        // 30, and the count starts again from 0.
        e.sent += bytes;
        ShowText(QStringLiteral("[%1] SendProgress:  %2 bytes.").arg(index).arg(e.sent));
        if (socket->bytesToWrite() == 0) {
            e.sent = 0;
            ShowText(QStringLiteral("[%1] SendComplete.").arg(index));
        }
    });
}

bool DeviceCommandPort::PeerAllowed(const QTcpSocket& socket) const
{
    bool ok = false;
    // An IPv4 peer may appear as an IPv4-mapped IPv6 address. It is turned into plain IPv4 before
    // the comparison; a real IPv6 address is compared as it is.
    const QHostAddress peer(socket.peerAddress().toIPv4Address(&ok));
    const QHostAddress address = ok ? peer : socket.peerAddress();
    // An empty list admits nobody.
    for (const QString& allowed : context_.settings->AllowedPeers)
        if (QHostAddress(allowed).isEqual(address, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void DeviceCommandPort::ConnectionRequest()
{
    // Takes every waiting connection in one call; a later signal for one already taken finds
    // nothing and ends at once.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const QString from = socket->peerAddress().toString();
        const qintptr requestId = socket->socketDescriptor();
        // Checked before the connection count, so a peer that is not allowed gets this refusal
        // even when the port is full.
        if (!PeerAllowed(*socket)) {
            ShowText(QStringLiteral("[0] ConnectionRequest: Refusing requestID #%1 from %2: not an allowed peer")
                         .arg(requestId)
                         .arg(from));
            // A refused socket never enters elements_, so Close would not find it and it has to be
            // disposed of here.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (ConnectedCount() >= context_.settings->MaxConnections) {
            ShowText(QStringLiteral("[0] ConnectionRequest: Refusing requestID #%1 from %2: %3 connections already")
                         .arg(requestId)
                         .arg(from)
                         .arg(ConnectedCount()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A free element is reused quietly; a new one is counted and logged.
        bool reused = false;
        // The lowest free place wins: if element 1 of 1 and 2 has closed, the next connection
        // becomes 1 and CommandPortSocketCount stays 2.
        for (size_t i = 1; i < elements_.size(); ++i) {
            if (!ElementConnected(static_cast<int>(i))) {
                Accept(static_cast<int>(i), socket);
                reused = true;
                break;
            }
        }
        if (reused)
            continue;
        elements_.emplace_back();
        Accept(static_cast<int>(elements_.size()) - 1, socket);
        ShowText(QStringLiteral("[0] ConnectionRequest: Accepting requestID #%1 from %2").arg(requestId).arg(from));
    }
}

void DeviceCommandPort::Accept(int index, QTcpSocket* socket)
{
    Element& element = elements_[static_cast<size_t>(index)];
    // The former socket is unhooked before it is aborted, or its disconnected signal would reach
    // PeerClosed under the index the new connection is about to use.
    if (element.socket) {
        element.socket->disconnect(this);
        element.socket->abort();
        element.socket->deleteLater();
    }
    // A pending connection is a child of the QTcpServer; with the port as its parent it no longer
    // depends on the server's lifetime.
    socket->setParent(this);
    element.socket = socket;
    BindElement(index);
}

void DeviceCommandPort::DataArrival(int index)
{
    Element& element = elements_[static_cast<size_t>(index)];
    if (!element.socket)
        return;
    // Read on a client too, so that replies do not pile up in the socket's buffer.
    const QByteArray bytes = element.socket->readAll();
    element.received += bytes.size();
    if (!IsServer())
        return;  // a client reads the other station's reply and drops it
    // With 5000 bytes waiting, the first 4096 are handled at once and the other 904 wait for the
    // quiet time. Each new arrival restarts that time.
    element.pending += bytes;
    // TCP may cut a command anywhere: the bytes make a message once the
    // connection has been quiet, or once they fill the largest message.
    while (element.pending.size() >= MaxMessage)
        EndMessage(index, MaxMessage);
    if (!element.pending.isEmpty())
        element.quiet->start();
    else
        element.quiet->stop();
}

void DeviceCommandPort::EndMessage(int index, qsizetype size)
{
    Element& element = elements_[static_cast<size_t>(index)];
    // The bytes leave pending before the command runs, so they cannot be executed a second time.
    const QByteArray data = element.pending.left(size);
    element.pending.remove(0, size);
    if (data.isEmpty() || !element.socket)
        return;
    ShowText(QStringLiteral("[%1] DataArrival: %2bytes.").arg(index).arg(data.size()));
    // Commands arrive as UTF-16LE but the reply goes out as Latin-1, one byte a character. An
    // empty reply sends nothing.
    const QString reply = ExecPortCommand(index, data);
    if (!reply.isEmpty())
        element.socket->write(reply.toLatin1());
}

QString DeviceCommandPort::ExecPortCommand(int index, const QByteArray& data)
{
    // A message with another first byte is ignored without a reply or a log line of its own.
    if (data.isEmpty() || static_cast<quint8>(data[0]) != 1)
        return {};
    QString text;
    // Joins byte pairs, low byte first: 0x53 0x00 gives S. An odd byte at the end is left out.
    for (qsizetype i = 1; i + 1 < data.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<quint8>(data[i]) | (static_cast<quint8>(data[i + 1]) << 8)));
    const QStringList words = text.split(QLatin1Char(' '));
    // Upper case makes the command word match in any spelling, so Start 7 and START 7 do the same.
    const QString command = words.value(0).toUpper();
    // The bracket stays open here; each text appended below begins with the closing one.
    const QString prefix = QStringLiteral("[%1").arg(index);

    const bool start = command == QLatin1String("START");
    const bool stop = command == QLatin1String("STOP");
    const bool mode = command == QLatin1String("GETCURRENTMODE");
    // LEVELS and unknown words only leave a line in the log window and get no reply.
    if (!start && !stop && !mode) {
        if (command == QLatin1String("LEVELS"))
            ShowText(prefix + QStringLiteral("] Level values:") + Joined(words, 1));
        else
            ShowText(prefix + QStringLiteral("] Unknown command:") + Joined(words, 0));
        return {};
    }

    QString reply;
    // The index is checked against the equipment table before any lookup.
    const std::optional<qint32> n = CLng(Val(words.value(1)));
    // Without a number or a pictureType callback the kind stays empty; the command is still shown
    // in the log window, but the sender gets no reply.
    const std::optional<int> kind = n && context_.pictureType ? context_.pictureType(*n) : std::nullopt;
    if (kind && (*kind == RegulatorKind || *kind == HumidifierKind) && context_.devices) {
        if (ProcessDevice* device = context_.devices->Find(*n)) {
            if (mode) {
                // The mode follows the index word directly: item 7 in mode 2 answers 72, and 7255
                // as long as the device has not reported a mode.
                reply = words.value(1) + QString::number(device->CurrentMode());
            } else if (*kind == RegulatorKind) {
                // The cast finds the control interface of the device object. An object without it
                // is left alone, and the reply stays empty. Ok. tells that the request was handed
                // over, not that the device has carried it out.
                if (auto* regulator = dynamic_cast<StreamRegulatorControl*>(device)) {
                    start ? regulator->OpenStream() : regulator->CloseStream();
                    reply = QStringLiteral("Ok.");
                }
            } else if (auto* humidifier = dynamic_cast<HumidifierControl*>(device)) {
                start ? humidifier->StartHumidifiyng() : humidifier->StopHumidifiyng();
                reply = QStringLiteral("Ok.");
            }
        }
    }
    // Shown whether or not a device was found, so this line alone does not prove that a command
    // took effect.
    const QString label = start ? QStringLiteral("] Start device:")
        : stop                  ? QStringLiteral("] Stop device:")
                                : QStringLiteral("] Get current mode:");
    ShowText(prefix + label + Joined(words, 1));
    return reply;
}

void DeviceCommandPort::PeerClosed(int index)
{
    Element& element = elements_[static_cast<size_t>(index)];
    if (element.quiet)
        element.quiet->stop();
    // A command still waiting for its quiet time goes with the connection and is not executed.
    element.pending.clear();
    ShowText(QStringLiteral("[%1] Close").arg(index));
    if (IsServer()) {
        // The element waits for the next connection request.
        ShowText(QStringLiteral("[%1] Listen").arg(index));
    } else if (IsClient()) {
        // A client tries again straight away, but only while CommandPortConnect finds the devices
        // really working.
        CommandPortConnect();
        ShowText(QStringLiteral("Connect"));
    }
}

void DeviceCommandPort::CommandPortConnect()
{
    if (elements_.empty() || !elements_[0].socket)
        return;
    QTcpSocket& socket = *elements_[0].socket;
    // An existing connection is kept, which lets SendCommand call this before every command.
    if (socket.state() == QAbstractSocket::ConnectedState)
        return;
    if (!IsClient() || !context_.workMode || !DevicesReallyWork(*context_.workMode))
        return;
    // A socket that is still looking up, connecting or closing is brought back to unconnected,
    // because connectToHost needs that state to start.
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        socket.abort();
        Yield();
    }
    // Yield may have run other handlers, so the state is looked at again before connecting.
    if (elements_[0].socket && socket.state() == QAbstractSocket::UnconnectedState) {
        const DeviceSettings& s = *context_.settings;
        socket.connectToHost(s.RemoteHost.isEmpty() ? QStringLiteral("localhost") : s.RemoteHost,
            static_cast<quint16>(s.Port));
        Yield();
    }
}

bool DeviceCommandPort::CommandPortIsConnected()
{
    if (!context_.devices)
        return false;
    if (!ElementConnected(0)) {
        // connectToHost returns before the connection stands, so the call that starts it will
        // usually still report false and a later call sees the result.
        CommandPortConnect();
        Yield();
    }
    // Taken before the last Yield, so the result does not reflect events that run there.
    const bool connected = ElementConnected(0);
    Yield();
    return connected;
}

void DeviceCommandPort::CommandPortDisconnect()
{
    if (context_.workMode && DevicesReallyWork(*context_.workMode) && !elements_.empty() && elements_[0].socket)
        elements_[0].socket->abort();
}

bool DeviceCommandPort::SendMessage(const QByteArray& message)
{
    if (elements_.empty() || !elements_[0].socket)
        return false;
    QTcpSocket& socket = *elements_[0].socket;
    // A socket still connecting holds the bytes until it is connected.
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return false;
    // True means the socket has taken all bytes into its buffer, not that the other station has
    // received them.
    return socket.write(message) == message.size();
}

namespace {

bool SendCommand(DeviceCommandPort& port, const QString& word, int n)
{
    // The word brings its own space: Start and 7 give "Start 7", a message of 15 bytes with the
    // leading 1.
    const QString text = word + QString::number(n);
    // The callers do not look at the result: a command that went nowhere
    // leaves a line behind.
    if (!port.IsClient()) {
        qCWarning(lcCommandPort).noquote()
            << QStringLiteral("\"%1\" not sent: the command port is not a client").arg(text);
        return false;
    }
    // Connects on demand. SendMessage may follow at once, since a socket that is still connecting
    // accepts the bytes.
    port.CommandPortConnect();
    if (!port.SendMessage(MakeCommandPortMessage(1, text))) {
        qCWarning(lcCommandPort).noquote()
            << QStringLiteral("\"%1\" not sent: the command port is not connected").arg(text);
        return false;
    }
    return true;
}

}  // namespace

bool SendStartCommand(DeviceCommandPort& port, int n)
{
    return SendCommand(port, QStringLiteral("Start "), n);
}

bool SendStopCommand(DeviceCommandPort& port, int n)
{
    return SendCommand(port, QStringLiteral("Stop "), n);
}

}  // namespace granary
