/*
 * Exchanges Modbus TCP frames with the controllers over one socket each, driven by three timers
 * and the socket signals. A send tick drains the priority queue and then the polls through
 * DrainNext and SendEntry, and FinishTick reconnects sockets and queues polls for a later tick.
 * Arriving bytes pass from DataArrival through FrameReplies to DecodeReply, which picks a decoder
 * by function code. The first byte of a frame is the 0-based controller index, used to choose the
 * socket on sending and to check the reply. CheckHeartbeat clears the count that WatchdogTick
 * raises.
 */
#include "fieldbus/modbus_tcp_client.h"

#include "fieldbus/modbus_tcp_requests.h"
#include "fieldbus/plc_link_lost.h"
#include "model/controller_record.h"
#include "model/images.h"

#include <QtEndian>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <limits>

namespace granary {

Q_LOGGING_CATEGORY(lcModbusTcp, "granary.fieldbus.modbustcp")

namespace {

constexpr int MbapBytes = 6;  // transaction, protocol, length: the bytes before the counted ones
constexpr int DataStart = 9;  // unit, function and byte count follow the MBAP header
// Second byte of a poll's transaction number; the first byte carries the controller index.
constexpr int PollTransaction = 2;

}  // namespace

frmModbusTCP::frmModbusTCP()
{
    send_.setInterval(SendIntervalMs);
    watchdog_.setInterval(WatchdogIntervalMs);
    pause_.setSingleShot(true);
    connect(&send_, &QTimer::timeout, this, &frmModbusTCP::SendTick);
    connect(&watchdog_, &QTimer::timeout, this, &frmModbusTCP::WatchdogTick);
    connect(&pause_, &QTimer::timeout, this, &frmModbusTCP::DrainNext);
}

frmModbusTCP::~frmModbusTCP() = default;

void frmModbusTCP::Load()
{
    // A second call while loaded does nothing, so sockets are not created twice. The code below
    // uses these three pointers without testing them again.
    if (Loaded() || !wiring_.controllers || !wiring_.requests || !wiring_.images)
        return;
    ControllerTable& t = *wiring_.controllers;
    const int count = std::clamp<int>(t.NumControllers, 0, ControllerTableSize);
    for (int i = 0; i < count; ++i) {
        ControllerRecord& c = t.Entries[size_t(i)];
        c.HeartbeatSeen = false;
        if (c.Protocol != ProtocolModbusTcp)
            continue;
        Socket s;
        s.controller = i;
        s.tcp = std::make_unique<QTcpSocket>();
        // Socket numbers start at 1 and follow the order of Modbus TCP controllers, not their
        // table index: controllers 0 and 3 get sockets 1 and 2.
        const int number = int(sockets_.size()) + 1;
        c.SocketIndex = qint16(number);
        QTcpSocket* tcp = s.tcp.get();
        // The handlers capture the number and not a Socket pointer, because push_back may move the
        // Socket entries. The QTcpSocket itself stays in place on the heap.
        connect(tcp, &QTcpSocket::readyRead, this, [this, number, tcp] { DataArrival(number, tcp->readAll()); });
        connect(tcp, &QTcpSocket::connected, this, [this, number] {
            if (Socket* s = SocketOf(number))
                NoteConnected(*s);
        });
        // Must come before ConnectController, which looks the socket up by number.
        sockets_.push_back(std::move(s));
        ConnectController(i, number);
    }
    if (sockets_.empty()) {
        qCInfo(lcModbusTcp) << "no Modbus TCP controller; the link stays off";
        return;
    }
    pollStep_ = 0;
    frequencyReplyNo_ = 0;
    frequencyReplyOffset_ = 10;
    SetLoaded(true);
    send_.start();
    watchdog_.start();
}

void frmModbusTCP::Unload()
{
    send_.stop();
    watchdog_.stop();
    pause_.stop();
    // Ends a drain that was waiting for its pause; otherwise SendTick would return at once after
    // the next load.
    draining_ = false;
    for (Socket& s : sockets_)
        if (s.tcp)
            s.tcp->abort();
    sockets_.clear();
    SetLoaded(false);
}

frmModbusTCP::Socket* frmModbusTCP::SocketOf(int socket)
{
    return socket >= 1 && socket <= int(sockets_.size()) ? &sockets_[size_t(socket - 1)] : nullptr;
}

bool frmModbusTCP::SocketConnected(int socket) const
{
    return SocketState(socket) == QAbstractSocket::ConnectedState;
}

QAbstractSocket::SocketState frmModbusTCP::SocketState(int socket) const
{
    if (socket < 1 || socket > int(sockets_.size()) || !sockets_[size_t(socket - 1)].tcp)
        return QAbstractSocket::UnconnectedState;
    return sockets_[size_t(socket - 1)].tcp->state();
}

void frmModbusTCP::NoteConnected(Socket& s)
{
    // Requests are small and each waits for its reply: no coalescing delay.
    s.tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    s.connectingTicks = 0;
    // Drops a partial frame of the previous connection, which would shift the framing of the new
    // one.
    s.rx.clear();
    if (s.dropped > 0) {
        qCInfo(lcModbusTcp).noquote() << "controller" << s.controller + 1 << "connected again;" << s.dropped
                                      << "requests were dropped while it was away";
        s.dropped = 0;
    }
}

void frmModbusTCP::ConnectController(int index, int socket)
{
    // Safe to call repeatedly: an open connection is left alone, and a bad socket number or index
    // is ignored.
    Socket* s = SocketOf(socket);
    if (!s || !s->tcp || !wiring_.controllers || index < 0 || index >= ControllerTableSize)
        return;
    QTcpSocket& tcp = *s->tcp;
    switch (tcp.state()) {
    case QAbstractSocket::ConnectedState:
        return;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        // Still starting: give it a few ticks, then start it again.
        if (++s->connectingTicks < ConnectRestartTicks)
            return;
        tcp.abort();
        break;
    case QAbstractSocket::UnconnectedState:
        break;
    default:
        tcp.abort();
        break;
    }
    // Demonstration mode stays off the network.
    if (!wiring_.workMode || !wiring_.workMode())
        return;
    const ControllerRecord& c = wiring_.controllers->Entries[size_t(index)];
    const QHostAddress address(c.IP_addr.trimmed());
    if (address.isNull() || c.Port <= 0)
        return;  // no address to reach: the link stays down, the watchdog tells
    // connectToHost only starts the attempt; NoteConnected runs once the connection stands.
    s->connectingTicks = 0;
    s->rx.clear();
    // Each request goes straight to the socket: there is nothing to collect.
    tcp.connectToHost(address, quint16(c.Port), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void frmModbusTCP::SendTick()
{
    // A drain with several requests outlasts the 200 ms interval because of the pauses. Ticks that
    // fall into it are skipped, so two drains never overlap.
    if (!Loaded() || draining_ || !wiring_.workMode || !wiring_.workMode())
        return;
    draining_ = true;
    DrainNext();
}

void frmModbusTCP::DrainNext()
{
    // Priority requests first, then the polls; each one sent waits the pause
    // before the next, so replies and new requests come in between.
    while (draining_) {
        // The priority queue is looked at again before each entry, so a request added during a
        // pause overtakes the waiting polls.
        QString entry;
        if (!wiring_.requests->Items.isEmpty())
            entry = wiring_.requests->Items.takeFirst();
        else if (!polls_.isEmpty())
            entry = polls_.takeFirst();
        else
            break;
        // Only a request that was written costs a pause; a dropped one is followed by the next
        // entry at once.
        if (SendEntry(entry)) {
            if (pauseMs_ > 0) {
                // draining_ stays true across the return, and the timer re-enters this method. The
                // last request is followed by a pause too, before FinishTick runs.
                pause_.start(pauseMs_);
                return;
            }
        }
    }
    // Unload clears draining_, and then the tick must not be finished.
    if (draining_)
        FinishTick();
}

bool frmModbusTCP::SendEntry(const QString& entry)
{
    // Twelve decimal byte values separated by commas; anything after the
    // twelfth is not part of the request.
    char frame[RequestValues];
    int count = 0;
    // -1 means that no digit has been read since the last comma, which tells an empty field from a
    // zero.
    int value = -1;
    bool ok = true;
    for (const QChar ch : entry) {
        if (ch == QLatin1Char(',')) {
            if (value < 0 || count >= RequestValues) {
                ok = value >= 0;
                break;
            }
            frame[count++] = char(value);
            value = -1;
        } else if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            // Builds the number digit by digit: "25" gives 2, then 2 * 10 + 5 = 25. Stopping above
            // 255 keeps the value within a byte and the sum from overflowing.
            value = (value < 0 ? 0 : value * 10) + (ch.unicode() - '0');
            if (value > 255) {
                ok = false;
                break;
            }
        } else if (ch != QLatin1Char(' ')) {
            ok = false;
            break;
        }
    }
    // The last value usually has no comma behind it and is stored here.
    if (ok && value >= 0 && count < RequestValues)
        frame[count++] = char(value);
    if (!ok || count != RequestValues) {
        qCWarning(lcModbusTcp).noquote() << "request dropped, not twelve byte values:" << entry;
        return false;
    }
    const int controller = quint8(frame[0]);
    const ControllerRecord* c = controller < ControllerTableSize ? &wiring_.controllers->Entries[size_t(controller)] : nullptr;
    Socket* s = c ? SocketOf(c->SocketIndex) : nullptr;
    // The socket must point back to the same controller, so a SocketIndex that belongs to another
    // one cannot send the request to the wrong device.
    if (!c || c->Protocol != ProtocolModbusTcp || !s || s->controller != controller) {
        qCWarning(lcModbusTcp).noquote() << "request dropped, controller" << controller + 1 << "is not on Modbus TCP:" << entry;
        return false;
    }
    if (s->tcp->state() != QAbstractSocket::ConnectedState) {
        // The request is lost, not queued again. Only the first loss of an outage is logged;
        // NoteConnected reports the total.
        if (s->dropped++ == 0)
            qCWarning(lcModbusTcp).noquote() << "controller" << controller + 1
                                             << "not connected; its requests are dropped until it is back";
        ConnectController(controller, c->SocketIndex);
        return false;
    }
    s->tcp->write(frame, RequestValues);
    return true;
}

void frmModbusTCP::FinishTick()
{
    draining_ = false;
    // The reconnect pass, then the poll schedule.
    for (size_t n = 0; n < sockets_.size(); ++n)
        if (sockets_[n].tcp->state() != QAbstractSocket::ConnectedState)
            ConnectController(sockets_[n].controller, int(n) + 1);
    // Polls queued here leave with the next drain, after its priority requests.
    if (pollStep_ == CoilPollStep)
        PollCoils();
    else if (pollStep_ == RegisterPollStep)
        PollInputRegisters();
    // Runs through 0 to 8, one step per finished tick. At 200 ms a tick a cycle takes at least 1.8
    // s, and longer when drains swallow ticks.
    pollStep_ = (pollStep_ + 1) % PollSteps;
}

void frmModbusTCP::PollCoils()
{
    for (const Socket& s : sockets_) {
        const ControllerRecord& c = wiring_.controllers->Entries[size_t(s.controller)];
        // Polls for a closed socket would only be dropped by SendEntry and counted as lost
        // requests.
        if (c.DoChannels <= 0 || s.tcp->state() != QAbstractSocket::ConnectedState)
            continue;
        // Controller index and poll mark form the transaction, two zeros the protocol, and 0,6 the
        // length of the six bytes added from DoRequest. Together they make the twelve values
        // SendEntry demands.
        QStringList bytes { QString::number(s.controller), QString::number(PollTransaction), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("6") };
        for (int k = 0; k < 6; ++k)
            bytes << QString::number(c.DoRequest[size_t(k)]);
        polls_.append(bytes.join(QLatin1Char(',')));
    }
}

void frmModbusTCP::PollInputRegisters()
{
    for (const Socket& s : sockets_) {
        const ControllerRecord& c = wiring_.controllers->Entries[size_t(s.controller)];
        if (c.AiChannels <= 0 || s.tcp->state() != QAbstractSocket::ConnectedState)
            continue;
        // Same header as in PollCoils, followed by the six bytes of AiRequest.
        QStringList bytes { QString::number(s.controller), QString::number(PollTransaction), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("6") };
        for (int k = 0; k < 6; ++k)
            bytes << QString::number(c.AiRequest[size_t(k)]);
        polls_.append(bytes.join(QLatin1Char(',')));
    }
}

void frmModbusTCP::DataArrival(int socket, const QByteArray& bytes)
{
    Socket* s = SocketOf(socket);
    if (!s)
        return;
    s->rx.append(bytes);
    // A receive event is no reply: each reply is the MBAP header and the
    // number of bytes its length field counts; a tail waits for the rest.
    FrameReplies(*s);
}

void frmModbusTCP::FrameReplies(Socket& socket)
{
    Socket* s = &socket;
    // One arrival can hold several replies or a part of one, so the loop runs until less than a
    // whole frame is left.
    while (s->rx.size() >= MbapBytes) {
        // The length is big-endian and counts from the unit byte on. Two data bytes give 5 (unit,
        // function, byte count, data), hence a frame of 11 bytes.
        const int length = quint8(s->rx[4]) << 8 | quint8(s->rx[5]);
        // Lengths outside 1 to 254 cannot be framed, and nothing marks where the next header
        // begins, so the whole buffer goes.
        if (length < 1 || MbapBytes + length > MaxFrameBytes) {
            qCWarning(lcModbusTcp).noquote() << "controller" << s->controller + 1 << ": bytes without a Modbus TCP header dropped";
            s->rx.clear();
            return;
        }
        if (s->rx.size() < MbapBytes + length)
            return;
        const QByteArray reply = s->rx.left(MbapBytes + length);
        // Removed before the check and the decoding, so a rejected reply cannot be met again.
        s->rx.remove(0, MbapBytes + length);
        // The request's transaction names its controller; a reply naming
        // another did not come from this controller's request.
        if (quint8(reply[0]) != s->controller) {
            qCWarning(lcModbusTcp).noquote() << "reply on the socket of controller" << s->controller + 1
                                             << "names controller" << quint8(reply[0]) + 1 << "; dropped";
            continue;
        }
        DecodeReply(s->controller, reply);
    }
}

void frmModbusTCP::DecodeReply(int index, const QByteArray& reply)
{
    // The decoders read up to byte 8 and use the wiring unchecked; this test covers them.
    if (reply.size() < DataStart || index < 0 || index >= ImageControllers || !wiring_.controllers || !wiring_.images)
        return;
    switch (quint8(reply[7])) {
    case 1:
        DecodeBits(index, reply, true);
        break;
    case 2:
        DecodeBits(index, reply, false);
        break;
    case 3:
        DecodeFrequency(reply);
        break;
    case 4:
        DecodeRegisters(index, reply);
        break;
    default:
        return;  // the echoes of writes, exception replies
    }
    ++replies_;
}

void frmModbusTCP::DecodeBits(int index, const QByteArray& reply, bool coils)
{
    const ControllerTable& t = *wiring_.controllers;
    const std::vector<ModbusMap>& maps = coils ? t.ModbusDoMap : t.ModbusDiMap;
    if (size_t(index) >= maps.size())
        return;
    const ModbusMap& map = maps[size_t(index)];
    // The smallest of the announced count, the bytes really present and the map size, so neither
    // the reply nor the map is read past its end.
    const int n = std::min({ int(quint8(reply[8])), int(reply.size()) - DataStart, ModbusMapSize });
    std::array<quint8, 4> word {};
    for (int i = 0; i < n; ++i) {
        const IoMapRecord& m = map[size_t(i)];
        if (m.Index > 3)
            continue;
        // Byte 0 starts a new card. A map therefore has to list a card's bytes from Index 0 on, or
        // bytes of the card before stay in the word.
        if (m.Index == 0)
            word = {};
        word[m.Index] = quint8(reply[DataStart + i]);
        // Stored after each byte, so a card with fewer than four bytes is complete too. Bytes 0x01
        // and 0x80 at Index 0 and 1 store 0x0001, then 0x8001.
        wiring_.images->InputWords.Set(qFromLittleEndian<qint32>(word.data()), index, int(m.Slot));
    }
    if (coils && n > 0)
        CheckHeartbeat(index);
}

void frmModbusTCP::CheckHeartbeat(int index)
{
    // Once per reply, on the card's whole word.
    ControllerRecord& c = wiring_.controllers->Entries[size_t(index)];
    // CardPlc and ChanPlc count from 1, and a word has 32 channels; a shift beyond that would be
    // undefined.
    if (!c.ConnecToPlc || c.CardPlc < 1 || c.ChanPlc < 1 || c.ChanPlc > 32)
        return;
    const qint32 word = wiring_.images->InputWords.At(index, c.CardPlc - 1);
    // Channel 5 is bit 4: word 0x10 gives 1.
    const int bit = (quint32(word) >> (c.ChanPlc - 1)) & 1;
    // The echo goes out with each coil reply, changed or not.
    if (wiring_.writeOutput)
        wiring_.writeOutput(c.ContolScada, c.CardScada, c.ChanScada, bit ? 255 : 0);
    // Only a change counts as life. A bit that stands still, whether 0 or 1, lets the watchdog
    // count on.
    if (c.HeartbeatState != bit) {
        c.HeartbeatState = qint16(bit);
        c.HeartbeatSeen = true;
        c.WatchdogMs = 0;
    }
}

void frmModbusTCP::DecodeRegisters(int index, const QByteArray& reply)
{
    const ControllerTable& t = *wiring_.controllers;
    if (size_t(index) >= t.ModbusAiMap.size())
        return;
    const ModbusMap& map = t.ModbusAiMap[size_t(index)];
    const int bytes = std::min(int(quint8(reply[8])), int(reply.size()) - DataStart);
    // An odd byte at the end makes no register and is ignored.
    const int n = std::min(bytes / 2, ModbusMapSize);
    for (int i = 0; i < n; ++i) {
        const IoMapRecord& m = map[size_t(i)];
        // High byte first, read as signed: 0xFF, 0x38 gives -200.
        const qint16 v = qint16(quint16(quint8(reply[DataStart + 2 * i]) << 8 | quint8(reply[DataStart + 2 * i + 1])));
        wiring_.images->AnalogInputs.Set(v, index, int(m.Slot), int(m.Index));
    }
}

void frmModbusTCP::DecodeFrequency(const QByteArray& reply)
{
    const int count = wiring_.frequencyCount ? wiring_.frequencyCount() : 0;
    if (count <= 0)
        return;
    // The turn moves on with each function 3 reply, whichever controller sent it, even if the
    // reply is too short to hold this inverter's register.
    ++frequencyReplyNo_;
    // The whole register of the inverter whose turn it is: high byte before
    // the offset's low byte.
    if (frequencyReplyOffset_ < reply.size() && wiring_.showFrequency) {
        // Offset 10 is the low byte of the first register, since data starts at 9. Bytes 0x01,
        // 0xF4 give 500.
        const int value = quint8(reply[frequencyReplyOffset_ - 1]) << 8 | quint8(reply[frequencyReplyOffset_]);
        wiring_.showFrequency(frequencyReplyNo_, value);
    }
    // With three inverters the offsets run 10, 12, 14 and then start again at 10.
    if (frequencyReplyNo_ >= count) {
        frequencyReplyNo_ = 0;
        frequencyReplyOffset_ = 10;
    } else {
        frequencyReplyOffset_ += 2;
    }
}

void frmModbusTCP::WatchdogTick()
{
    if (!Loaded() || !wiring_.workMode || !wiring_.workMode())
        return;
    ControllerTable& t = *wiring_.controllers;
    // Only the Modbus TCP controllers with a heartbeat are supervised; the
    // others have nothing that would ever clear their count.
    for (const Socket& s : sockets_) {
        ControllerRecord& c = t.Entries[size_t(s.controller)];
        if (!c.ConnecToPlc)
            continue;
        // Stops short of the type's limit, so a link that stays down for long cannot overflow the
        // count.
        if (c.WatchdogMs < std::numeric_limits<qint32>::max() - WatchdogIntervalMs)
            c.WatchdogMs += WatchdogIntervalMs;
        // With a limit of 5000 the fifth tick without a heartbeat change reports the loss, and
        // each later tick reports it again until the bit changes.
        if (c.WatchdogMs >= t.Time_Connect_PLC && wiring_.linkLost)
            wiring_.linkLost->ReportControllerLost(t, s.controller);
    }
}

}  // namespace granary
