/*
 * Polls a list of nodes in turn on a 200 ms tick, over a serial line or a TCP connection, and
 * files the serial replies in the image tables. Load takes its mode and nodes from ReadSettings,
 * starts the timer and opens the transport; each Tick then sends at most one frame. On the serial
 * line a pending drive command goes before the polls, and received bytes pass through
 * ComPortRecieve and the frame receiver to ParseModBus. curNode_ and lastSentAddr_ are shared
 * between sending and parsing, because they are what ties a reply to its request.
 */
#include "fieldbus/modbus_ascii_master.h"

#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "fieldbus/modbus_options.h"
#include "link/byte_link.h"
#include "fieldbus/plant_data_frame.h"
#include "link/serial_port.h"
#include "link/tcp_client_link.h"
#include "model/images.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"
#include "util/vb.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <limits>
#include <optional>

namespace granary {

Q_LOGGING_CATEGORY(lcModbusAsc, "granary.fieldbus.modbusascii")

namespace {

const QString Section = QStringLiteral("ModbusASCII");

// Gives nullopt for empty or non-numeric text, so callers can tell a missing value from a real 0.
std::optional<qint64> Number(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A ";" list; the empty text after a closing ";" is no entry.
QStringList List(const QString& text)
{
    QStringList entries = text.split(QLatin1Char(';'));
    // Just one empty entry is dropped: "5;;" still gives "5" and "", so a gap inside the list
    // keeps its position and fails later as no number.
    if (!entries.isEmpty() && entries.back().trimmed().isEmpty())
        entries.removeLast();
    return entries;
}

// "address,function,count[,data0[,data1]]", decimal bytes, count 0..2 with
// as many data values.
std::optional<ModbusAscNode> ParseRequest(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 3)
        return std::nullopt;
    std::array<int, 5> v {};
    for (qsizetype k = 0; k < parts.size() && k < 5; ++k) {
        const std::optional<qint64> n = Number(parts[k]);
        if (!n || *n < 0 || *n > 0xFF)
            return std::nullopt;
        v[size_t(k)] = static_cast<int>(*n);
    }
    // The count decides how many parts are required: "5,4,1,3" is address 5, function 4 and one
    // data byte 3, while "5,4,2,3" is refused because a count of 2 needs five parts.
    if (v[2] > 2 || parts.size() < 3 + v[2])
        return std::nullopt;
    ModbusAscNode node;
    node.Address = static_cast<quint8>(v[0]);
    node.Function = static_cast<quint8>(v[1]);
    node.Count = static_cast<quint8>(v[2]);
    if (node.Count >= 1)
        node.Data0 = static_cast<quint8>(v[3]);
    if (node.Count >= 2)
        node.Data1 = static_cast<quint8>(v[4]);
    return node;
}

// Builds the value from the highest byte down: 10 27 00 00 (hex) gives 0x2710 = 10000. The caller
// must make sure that from + count stays inside the array.
quint64 LittleEndian(const QByteArray& b, int from, int count)
{
    quint64 v = 0;
    for (int k = count - 1; k >= 0; --k)
        v = (v << 8) | static_cast<quint8>(b[from + k]);
    return v;
}

}  // namespace

frmModbusAsc::frmModbusAsc()
{
    timer_.setInterval(TickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

frmModbusAsc::~frmModbusAsc() = default;

QString frmModbusAsc::DebugFilePath() const
{
    return FindFileCaseInsensitive(wiring_.programFolder + QStringLiteral("/DATA/DebugVarnix.txt"));
}

// Checks the settings in order and returns the first reason found. nodes_ is replaced only after
// every entry has parsed, but the mode and transport fields may already hold new values when a
// later check fails.
QString frmModbusAsc::ReadSettings()
{
    const QString path = FindFileCaseInsensitive(wiring_.programFolder + QStringLiteral("/DATA/zizazoz_e.ini"));
    if (!QFileInfo(path).isFile())
        return QStringLiteral("no file ") + path;
    const CIniFile ini;
    const auto key = [&](const QString& name) { return ini.GetIniString(path, Section, name); };
    // The comparison is exact, so "true" or "1" leaves the link off.
    if (key(QStringLiteral("Enabled")) != QStringLiteral("True"))
        return QStringLiteral("Disabled");
    const QString type = key(QStringLiteral("TypeCommunication"));
    if (type == QStringLiteral("CommPort")) {
        mode_ = Mode::CommPort;
        const std::optional<qint64> port = Number(key(QStringLiteral("CommPort")));
        if (!port || *port < 1 || *port > 0x7FFF)
            return QStringLiteral("CommPort is no port number");
        comPort_ = static_cast<int>(*port);
        commSets_ = key(QStringLiteral("CommSets"));
        // InitCommPort dereferences the result of the same parse without a test, so unusable text
        // must be stopped here.
        if (!ParseSerialSettings(commSets_))
            return QStringLiteral("CommSets is no port setting");
    } else if (type == QStringLiteral("SocetServer")) {
        mode_ = Mode::SocketServer;
        host_ = key(QStringLiteral("SSHostName")).trimmed();
        const std::optional<qint64> port = Number(key(QStringLiteral("SSRemotePort")));
        if (host_.isEmpty() || !port || *port < 1 || *port > 0xFFFF)
            return QStringLiteral("SSHostName or SSRemotePort missing");
        remotePort_ = static_cast<int>(*port);
    } else {
        return QStringLiteral("TypeCommunication is neither CommPort nor SocetServer");
    }

    const QString countText = key(QStringLiteral("SSNumNodes"));
    // An empty count means no nodes, which is valid: the link still loads, and on the serial line
    // it still carries drive commands.
    const std::optional<qint64> count = countText.trimmed().isEmpty() ? std::optional<qint64>(0) : Number(countText);
    if (!count || *count < 0 || *count > MaxNodes)
        return QStringLiteral("SSNumNodes is not 0..32");
    const QStringList requests = List(key(QStringLiteral("SSRequestNode")));
    const QStringList periods = List(key(QStringLiteral("SSPeriodicity")));
    if (requests.size() < *count || periods.size() < *count)
        return QStringLiteral("SSRequestNode or SSPeriodicity has fewer entries than SSNumNodes");
    QList<ModbusAscNode> nodes;
    for (int k = 0; k < *count; ++k) {
        std::optional<ModbusAscNode> node = ParseRequest(requests[k]);
        const std::optional<qint64> period = Number(periods[k]);
        if (!node || !period || *period < 0 || *period > std::numeric_limits<qint32>::max())
            return QStringLiteral("node %1: request or period is not a number, or more than two data bytes").arg(k + 1);
        node->Period = static_cast<qint32>(*period);
        nodes.append(*node);
    }
    nodes_ = nodes;
    nodeCount_ = static_cast<int>(nodes.size());
    wiring_.options->ModbusAscReady = nodeCount_ > 0;
    return QString();
}

void frmModbusAsc::Load()
{
    lastError_ = ReadSettings();
    if (!lastError_.isEmpty()) {
        qCInfo(lcModbusAsc) << "Modbus ASCII link off:" << lastError_;
        Unload();
        return;
    }
    SetLoaded(true);
    // The timer runs whether or not the transport opens, since Tick is what retries a failed port
    // or connection.
    timer_.start();
    if (mode_ == Mode::SocketServer)
        ConnectTCP();
    else
        InitCommPort();
    ReplaceFileAtomically(DebugFilePath(), QByteArray());
}

void frmModbusAsc::Unload()
{
    timer_.stop();
    // link_ is cleared along with the port or socket owned here; with neither present, a link
    // given through UseLink stays for the next Load.
    if (port_) {
        port_->Close();
        port_.reset();
        link_ = nullptr;
    }
    if (socket_) {
        socket_->Close();
        socket_.reset();
        link_ = nullptr;
    }
    portReady_ = false;
    receiver_.Reset();
    SetLoaded(false);
}

void frmModbusAsc::InitCommPort()
{
    receiver_.Reset();
    // A link without an owned port came through UseLink and is used as it is.
    if (link_ != nullptr && !port_) {
        portReady_ = true;
        return;
    }
    portReady_ = false;
    if (port_) {
        // The old port is closed before OpenComPort runs, because the old object is destroyed only
        // when the new one is assigned; until then it would still hold the device.
        port_->Close();
        link_ = nullptr;
    }
    port_ = OpenComPort(wiring_.programFolder, comPort_, *ParseSerialSettings(commSets_), QStringLiteral("Modbus ASCII"));
    if (!port_)
        return;
    port_->ReadyRead = [this] { ComPortRecieve(port_->ReadAll()); };
    link_ = port_.get();
    portReady_ = true;
}

void frmModbusAsc::ConnectTCP()
{
    if (!socket_) {
        socket_ = std::make_unique<TcpClientLink>();
        // The server's answers are only taken off the socket: this link keeps
        // nothing from them.
        socket_->ReadyRead = [this] { socket_->ReadAll(); };
    }
    socket_->ConnectTo(host_, remotePort_);
}

void frmModbusAsc::Tick()
{
    // Serial reception sets this counter back to 0. With 200 ms ticks it passes 15000 at the 76th
    // tick, 15.2 s after the last bytes.
    linkElapsed_ += TickMs;
    const bool abandon = linkElapsed_ > SilenceMs;
    if (abandon)
        linkElapsed_ = 0;
    if (mode_ == Mode::SocketServer) {
        // Server answers don't reset the counter, so this point comes round regularly even on a
        // working connection; the IsConnected test keeps that one from being reconnected.
        if (abandon && !(socket_ && socket_->IsConnected()))
            ConnectTCP();
        SendSocetServerRequest();
        return;
    }
    if (abandon) {
        // Drops a partly received frame, so its remains can't be joined to a later reply.
        receiver_.Reset();
        // A port that failed is tried again at each abandon, not given up
        // for the rest of the run.
        if (!portReady_)
            InitCommPort();
    }
    if (portReady_)
        SendCommPortRequest();
}

bool frmModbusAsc::SendFrame(quint8 address, quint8 function, int count, const QByteArray& data)
{
    const QByteArray frame = BuildAsciiFrame(address, function, count, data);
    if (frame.isEmpty())
        return false;
    if (link_ == nullptr || !link_->IsOpen() || !link_->Write(frame)) {
        qCWarning(lcModbusAsc) << "write to the Modbus ASCII line failed; the port is reopened after"
                               << SilenceMs << "ms";
        // Clearing portReady_ stops sending until Tick next reaches its silence limit and calls
        // InitCommPort.
        portReady_ = false;
        if (port_) {
            port_->Close();
            port_.reset();
            link_ = nullptr;
        }
        // Puts the node polled last straight at the limit. Before the first poll curAddr_ is 0,
        // which gives row -1, and the table check in NoteNoAnswer is there for such rows.
        NoteNoAnswer(curAddr_, NoAnswerLimit, false);
        return false;
    }
    ++requests_;
    // Set only after a successful write, for drive commands as well as polls; ParseModBus drops
    // replies from other addresses.
    lastSentAddr_ = address;
    return true;
}

void frmModbusAsc::NoteNoAnswer(quint8 address, qint16 value, bool add)
{
    ImageTable<qint16, ModbusAscDevices>& table = wiring_.busImages->MbAscNoReply;
    const int d = address - 1;
    if (!table.Contains(d))
        return;
    // Adding stops at the limit, so 1000 + 1 stays 1000 and the qint16 can't overflow; without add
    // the value replaces the old one.
    table(d) = add ? static_cast<qint16>(qMin<int>(table(d) + value, NoAnswerLimit)) : value;
}

int frmModbusAsc::NextDueNode()
{
    // The search starts after the node polled last, so a node due on every
    // tick (period 0) still lets the others have their turn.
    for (int k = 1; k <= nodeCount_; ++k) {
        // With three nodes and node 1 polled last, the order tried is 2, 0, 1. The initial
        // curNode_ of -1 makes the first search start at 0.
        const int i = (curNode_ + k) % nodeCount_;
        if (nodes_[i].Elapsed >= nodes_[i].Period)
            return i;
    }
    return -1;
}

void frmModbusAsc::SendCommPortRequest()
{
    ModbusAscGateRequest& g = wiring_.busState->MbAscGate;
    // Drive commands move equipment: the simulated plant gets none, but the
    // command still takes its ticks so the command layer sees it done.
    const bool live = wiring_.workMode && wiring_.workMode();
    const auto bytes = [](const std::array<quint8, 4>& a, int n) {
        return QByteArray(reinterpret_cast<const char*>(a.data()), n);
    };
    // A command takes two ticks, through states 1, 2, 0 or 3, 4, 0. The state moves on whatever
    // SendFrame returns, so each frame is tried once. Polls wait meanwhile, and the nodes' elapsed
    // times stand still.
    switch (g.State) {
    case 1:
        if (live)
            SendFrame(g.Addr, PresetFunction, 2, bytes(g.Req2, 2));
        g.State = 2;
        return;
    case 2:
        // bytes() copies straight from a four-byte array, so a larger count has to be refused
        // before it is called.
        if (g.Data > g.Req1.size())
            qCWarning(lcModbusAsc) << "drive command with" << g.Data << "data bytes not sent (at most 4)";
        else if (live)
            SendFrame(g.Addr, g.Func, g.Data, bytes(g.Req1, g.Data));
        g.State = 0;
        return;
    case 3:
        if (live)
            SendFrame(1, 1, 4, bytes(g.Req1, 4));
        g.State = 4;
        return;
    case 4:
        if (live)
            SendFrame(1, 1, 4, bytes(g.Req2, 4));
        g.State = 0;
        return;
    case 0:
        break;
    default:
        return;
    }
    if (nodeCount_ == 0)
        return;
    // Added in 64 bits and capped, because a wrapped, negative Elapsed would keep the node from
    // coming due.
    for (ModbusAscNode& node : nodes_)
        node.Elapsed = static_cast<qint32>(qMin<qint64>(qint64(node.Elapsed) + TickMs, std::numeric_limits<qint32>::max()));
    const int k = NextDueNode();
    if (k < 0)
        return;
    ModbusAscNode& node = nodes_[k];
    node.Elapsed = 0;
    curNode_ = k;
    curAddr_ = node.Address;
    // Each poll counts as unanswered in advance; replies to functions 1, 4, 5 and 8 set the count
    // back to 0, so it shows the polls missed in a row.
    NoteNoAnswer(node.Address, 1, true);
    const char data[2] = { static_cast<char>(node.Data0), static_cast<char>(node.Data1) };
    SendFrame(node.Address, node.Function, node.Count, QByteArray(data, 2));
}

void frmModbusAsc::SendSocetServerRequest()
{
    // Returning before the times are advanced means the periods stand still while there is no
    // connection.
    if (!socket_ || !socket_->IsConnected() || nodeCount_ == 0)
        return;
    for (ModbusAscNode& node : nodes_)
        node.Elapsed = static_cast<qint32>(qMin<qint64>(qint64(node.Elapsed) + TickMs, std::numeric_limits<qint32>::max()));
    const int k = NextDueNode();
    if (k < 0)
        return;
    ModbusAscNode& node = nodes_[k];
    node.Elapsed = 0;
    curNode_ = k;
    curAddr_ = node.Address;
    AppendDebugLine(QString::number(node.Address));
    const char payload[2] = { static_cast<char>(node.Data0), static_cast<char>(node.Data1) };
    const QByteArray frame
        = BuildDeviceFrame(requests_, 0, node.Address, node.Function, ServerTimeout, true, QByteArray(payload, 2));
    // Counted after the frame is built, so the first frame carries the old value; the quint16
    // wraps from 65535 to 0.
    ++requests_;
    socket_->Write(frame);
}

void frmModbusAsc::AppendDebugLine(const QString& line)
{
    const QString path = DebugFilePath();
    // One line per poll would fill the disk over a long run.
    const QFileInfo file(path);
    const QByteArray bytes = line.toLatin1() + "\r\n";
    // The size is tested before writing, so the file can pass the limit by one line; the next call
    // then replaces it with its own line alone.
    if (file.exists() && file.size() > DebugFileLimit)
        ReplaceFileAtomically(path, bytes);
    else
        AppendToFile(path, bytes);
}

void frmModbusAsc::ComPortRecieve(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Any received byte counts as life on the line, even if it completes no frame.
    linkElapsed_ = 0;
    for (const QByteArray& frame : receiver_.Feed(bytes))
        ParseModBus(frame);
}

void frmModbusAsc::ParseModBus(const QByteArray& b)
{
    const int n = static_cast<int>(b.size()) - 1;  // index of the CRC
    // The shortest reply taken is address, function, one data byte and CRC, which makes n = 3 and
    // b[2] readable in each branch below.
    if (n < 3)
        return;
    const int a = static_cast<quint8>(b[0]);
    // Replies are matched to requests by timing alone: one from another
    // address than the one asked last is late or foreign and would land in
    // the wrong node's values.
    if (a < 1 || a > MaxNodes || a != lastSentAddr_)
        return;
    const int d = a - 1;
    const auto has = [&](int index) { return index <= n; };
    FieldBusImages& bus = *wiring_.busImages;
    const SiteProfile& site = wiring_.site;
    // Flags and text change only when the value differs from the stored one, so a repeated reply
    // raises no new flag. A channel outside the table is ignored.
    const auto storeValue = [&](int channel, double v) {
        if (!bus.ModbusAscValues.Contains(d, channel) || bus.ModbusAscValues(d, channel) == v)
            return;
        bus.MbAscFlags.Set(true, d, channel);
        bus.MbAscFlags2.Set(true, d, channel);
        bus.ModbusAscValues(d, channel) = v;
        bus.MbAscText(d, channel) = FormatNumber(v);
    };
    switch (static_cast<quint8>(b[1])) {
    case 1: {
        if (!has(5))
            return;
        bus.MbAscNoReply(d) = 0;
        // The cast through quint32 to qint32 keeps the sign: FF FF FF FF is -1. With a unit byte
        // of 0, 12000 becomes 12.
        double v = static_cast<qint32>(static_cast<quint32>(LittleEndian(b, 2, 4)));
        if (!site.ModbusAscScalesInKg()) {
            if (!has(6))
                return;
            if (static_cast<quint8>(b[6]) == 0)  // grams
                v /= 1000.0;
        }
        const double r = RoundHalfEven(v);
        bus.MbAscValueLong(d, 0) = static_cast<qint32>(qBound(-2147483648.0, r, 2147483647.0));
        return;
    }
    case 2:
        // The row comes from the address and the column from the list position of the node polled
        // last, so several requests to one address keep separate cells.
        if (!site.ModbusAscInputBytesOnly())
            wiring_.images->ModbusAscBytes.Set(static_cast<quint8>(b[2]), d, curNode_);
        // n = 6 means exactly four data bytes, at 2 to 5. They are stored inverted: 0xFE becomes
        // 0x01.
        if (n == 6) {
            for (int i = 0; i < 4; ++i)
                bus.MbAscInputs(d, i) = static_cast<quint8>(~static_cast<quint8>(b[2 + i]));
        }
        return;
    case 4: {
        if (n < (site.ModbusAscScalesInKg() ? 6 : 8))
            return;
        bus.MbAscNoReply(d) = 0;
        // Unlike function 1 this value is unsigned: FF FF FF FF is 4294967295.
        double v = static_cast<double>(LittleEndian(b, 2, 4));
        const int unit = site.ModbusAscScalesInKg() ? 1 : static_cast<quint8>(b[6]);
        if (unit == 0)
            v = RoundHalfEven(v / 1000.0);
        // curNode_ is -1 before the first poll and can lie past the end once a shorter node list
        // is loaded.
        if (curNode_ < 0 || curNode_ >= nodeCount_)
            return;
        // The channel is taken from the request, not the reply: Data1 numbers it from 1, so Data1
        // = 3 stores in channel 2.
        storeValue(nodes_[curNode_].Data1 - 1, v);
        return;
    }
    case 8:
        if (n < 13)
            return;
        bus.MbAscNoReply(d) = 0;
        // Five bytes stay below 2^40, which a double holds exactly: A0 86 01 00 00 is 100000 and
        // is stored as 100.
        storeValue(0, RoundHalfEven(static_cast<double>(LittleEndian(b, 2, 5)) / 1000.0));
        return;
    case 5:
        if (!has(5))
            return;
        bus.MbAscNoReply(d) = 0;
        bus.MbAscFn5Value(d) = static_cast<qint32>(static_cast<quint32>(LittleEndian(b, 2, 4)));
        return;
    case 7:
        if (n < 7)
            return;
        // The column is the byte's position in the frame, so the data starts at column 2; stopping
        // at n - 1 leaves out the CRC.
        for (int i = 2; i <= n - 1; ++i)
            wiring_.images->ModbusAscBytes.Set(static_cast<quint8>(b[i]), d, i);
        return;
    default:
        return;
    }
}

}  // namespace granary
