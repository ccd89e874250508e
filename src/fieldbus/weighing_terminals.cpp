/*
 * Polls weighing terminals on a serial line in rotation and puts their weights, texts and miss
 * counts into the shared field-bus images. Load reads the ini file, opens the port and starts the
 * poll timer; a due tick asks the terminal at nodeIndex_ in its own version and notes it in
 * lastNode_, which later picks the parser for the received bytes. Version 3 moves the rotation on
 * when it asks, version 5 when a weight arrives or a period passes without one. A miss is counted
 * with the request, and a valid answer sets the count back to zero.
 */
#include "fieldbus/weighing_terminals.h"

#include "fieldbus/field_bus_images.h"
#include "link/byte_link.h"
#include "link/serial_port.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"
#include "util/vb.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <cmath>

namespace granary {

Q_LOGGING_CATEGORY(lcAswik, "granary.fieldbus.aswik")

namespace {

const QByteArray RequestHeader3 = QByteArrayLiteral("vurp");
constexpr int MaxFrameLength3 = 8;
// L counts itself and the two check bytes, so a frame has at least those.
constexpr int MinFrameLength3 = 3;
// A frame with a weight must be longer than this, so 9 bytes: address, L, four weight bytes, one
// more byte and two check bytes.
constexpr int WeightFrameLength3 = 8;
constexpr int KeyCount5 = 3;

std::optional<qint64> Whole(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The part of an answer field before its "*" (the last field carries the check).
QString BeforeStar(const QString& field)
{
    const qsizetype star = field.indexOf(QLatin1Char('*'));
    return star < 0 ? field : field.left(star);
}

// Gives no leading zero: 5 becomes "5" and 31 becomes "1F". The line builder and the check of
// answers both rely on this form.
QByteArray HexDigits(quint8 x)
{
    return QByteArray::number(x, 16).toUpper();
}

}  // namespace

frmASWIK::frmASWIK()
{
    connect(&pollTimer_, &QTimer::timeout, this, [this] { tmrAswikAsc_Timer(); });
    sendTimer_.setInterval(SendDelayMs);
    connect(&sendTimer_, &QTimer::timeout, this, [this] { TimerSendMsg_Timer(); });
}

// Defined here, where SerialPortLink is a complete type, because port_ holds it in a unique_ptr
// and the header only declares it.
frmASWIK::~frmASWIK() = default;

QString frmASWIK::LogPath() const
{
    return JoinPath(wiring_.programFolder, QStringLiteral("АСВИК.txt"));
}

// Returns false at the first fault with the reason in lastError_. Some members may hold new values
// by then, so the caller must unload and not poll on.
bool frmASWIK::ReadAswikIni()
{
    const auto fail = [this](const QString& why) {
        lastError_ = why;
        return false;
    };
    if (wiring_.projectName.isEmpty())
        return fail(QStringLiteral("no project"));
    const QString path = FindFileCaseInsensitive(
        wiring_.programFolder + QStringLiteral("/DATA/") + wiring_.projectName + QStringLiteral("_ASWIK.ini"));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no ") + path);
    QFile file(path);
    if (!OpenPlainFile(file))
        return fail(QStringLiteral("cannot read ") + path);
    IniText ini(file.readAll());
    const auto key = [&ini](const QString& section, const QString& name) { return ini.GetIniString(section, name); };

    const QString type = key(QStringLiteral("COMMON"), QStringLiteral("TypeCommunication"));
    if (type == QStringLiteral("SocetServer")) {
        // Its host, port and protocol name a terminal server nothing talks to.
        transport_ = Transport::SocetServer;
    } else if (type == QStringLiteral("CommPort")) {
        transport_ = Transport::CommPort;
        const std::optional<qint64> port = Whole(key(QStringLiteral("COMMPORT "), QStringLiteral("CommPort")));
        comPort_ = port && *port >= 0 && *port <= 0x7FFF ? int(*port) : 0;
        comSettings_ = key(QStringLiteral("COMMPORT "), QStringLiteral("CommSets"));
    } else {
        return fail(QStringLiteral("TypeCommunication is neither CommPort nor SocetServer"));
    }

    const QString node = QStringLiteral("NODE_CONFIG");
    const std::optional<qint64> count = Whole(key(node, QStringLiteral("SSNumNodes")));
    const std::optional<qint64> period = Whole(key(node, QStringLiteral("SSPeriodicity")));
    if (!count || *count < 0 || !period || *period < 0 || *period > 0x7FFF)
        return fail(QStringLiteral("SSNumNodes or SSPeriodicity is not a number"));
    const QString addressText = key(node, QStringLiteral("SSAddrNode"));
    const QString typeText = key(node, QStringLiteral("SSTypeNode"));
    // Splitting an empty text would give one empty entry, which is no address; handled apart, an
    // empty list with SSNumNodes 0 is a valid set-up. A trailing ";" does add an entry, so "1;2;"
    // counts as three addresses.
    const QStringList addresses = addressText.isEmpty() ? QStringList() : addressText.split(QLatin1Char(';'));
    const QStringList types = typeText.isEmpty() ? QStringList() : typeText.split(QLatin1Char(';'));
    if (types.size() < addresses.size())
        return fail(QStringLiteral("fewer SSTypeNode than SSAddrNode"));
    // The count may be lower than the list: 2 with "4;7;9" polls 4 and 7, though the third entry
    // must still be valid.
    if (*count > addresses.size())
        return fail(QStringLiteral("SSNumNodes above the number of addresses"));
    nodeAddresses_.clear();
    nodeTypes_.clear();
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const std::optional<qint64> a = Whole(addresses[i]);
        const std::optional<qint64> v = Whole(types[i]);
        // The address indexes the terminals' tables.
        if (!a || *a < 1 || *a > MaxAddress)
            return fail(QStringLiteral("SSAddrNode entry %1 is no address 1..32").arg(i + 1));
        // The rotation has no step for another version and would stay on it.
        if (!v || (*v != 3 && *v != 5))
            return fail(QStringLiteral("SSTypeNode entry %1 is neither 3 nor 5").arg(i + 1));
        nodeAddresses_.append(quint8(*a));
        nodeTypes_.append(qint16(*v));
    }
    nodeCount_ = int(*count);
    periodicity_ = int(*period);

    const QString keys = QStringLiteral("KEYS");
    answerHeader3_.reset();
    const QByteArray header = ToCp1251(key(keys, QStringLiteral("AnswerHeader3")));
    // The receiver indexes the header by four states, so only a header of exactly four bytes is
    // taken; otherwise version 3 has no header and is not asked.
    if (header.size() == RequestHeader3.size())
        answerHeader3_ = header;
    keyTexts_.clear();
    for (int k = 1; k <= KeyCount5; ++k)
        keyTexts_.append(key(keys, QStringLiteral("ResponseKey%1").arg(k)));
    return true;
}

// Takes all three keys or none: they are reset first and stored only when each text is an unsigned
// 32-bit number, so KeysFor(5) never sees a partial set.
void frmASWIK::InitXorConst_ASWIK5()
{
    responseKeys_.reset();
    std::array<quint32, KeyCount5> values {};
    for (int k = 0; k < KeyCount5; ++k) {
        bool ok = false;
        const quint32 v = k < keyTexts_.size() ? keyTexts_[k].trimmed().toUInt(&ok) : 0;
        if (!ok)
            return;
        values[size_t(k)] = v;
    }
    responseKeys_ = values;
}

bool frmASWIK::KeysFor(int version) const
{
    return version == 3 ? answerHeader3_.has_value() : responseKeys_.has_value();
}

// A link handed in by UseLink is used as it is; otherwise the port is opened here and link_ points
// into port_ without owning it. After a failed opening, portOk_ at false makes the poll ticks
// return at once.
void frmASWIK::OpenAswikPort(int comPort, const QString& settings)
{
    portOk_ = true;
    if (link_ == nullptr) {
        const std::optional<SerialSettings> parsed = ParseSerialSettings(settings);
        const QString device = ComPortDevice(wiring_.programFolder, comPort);
        port_ = std::make_unique<SerialPortLink>();
        if (!parsed || device.isEmpty() || !port_->Open(device, *parsed)) {
            qCWarning(lcAswik) << "weighing terminals' port" << comPort << settings << "not opened"
                               << (port_ ? port_->ErrorText() : QString());
            port_.reset();
            portOk_ = false;
            return;
        }
        port_->ReadyRead = [this] { MSCommAswik_OnComm(port_->ReadAll()); };
        link_ = port_.get();
    }
    rxState3_ = -4;
    rxState5_ = 0;
}

void frmASWIK::Load()
{
    lastError_.clear();
    if (!ReadAswikIni()) {
        qCInfo(lcAswik) << "weighing terminals off:" << lastError_;
        Unload();
        return;
    }
    SetLoaded(true);
    pollTimer_.stop();
    pollTimer_.setInterval(PollIntervalMs);
    pollTimer_.start();
    if (transport_ == Transport::CommPort)
        OpenAswikPort(comPort_, comSettings_);
    // Runs after ReadAswikIni, which fills the key texts, and before the loop, which asks KeysFor
    // about both versions.
    InitXorConst_ASWIK5();
    for (const int version : { 3, 5 }) {
        if (nodeTypes_.mid(0, nodeCount_).contains(qint16(version)) && !KeysFor(version))
            qCWarning(lcAswik) << "version" << version
                               << "terminals are not polled: their keys are not set in [KEYS]";
    }
    StartLog();
}

// The timers stop first, so no tick comes once the port is gone. Only the window's own port clears
// link_; a link from UseLink stays for the next Load.
void frmASWIK::Unload()
{
    pollTimer_.stop();
    sendTimer_.stop();
    if (port_) {
        port_->Close();
        port_.reset();
        link_ = nullptr;
    }
    portOk_ = false;
    SetLoaded(false);
}

void frmASWIK::StartLog()
{
    ReplaceFileAtomically(LogPath(), QByteArray(30, '#') + "\r\n");
}

void frmASWIK::AppendLog(const QString& line)
{
    // A new QFileInfo each time reads the present size, as a kept object would return a cached
    // one. The test comes before the line is added, so the file can pass the limit by one line.
    if (QFileInfo(LogPath()).size() > LogLimitBytes)
        StartLog();
    AppendToFile(LogPath(), ToCp1251(line) + "\r\n");
}

void frmASWIK::Write(const QByteArray& bytes)
{
    const bool written = link_ != nullptr && link_->Write(bytes);
    // A failed write ends no polling; the first of a run of failures is logged.
    if (!written && !writeFailed_)
        qCWarning(lcAswik) << "weighing terminals' port: requests are not written";
    writeFailed_ = !written;
}

// Addresses count from 1, the images from 0. The count stops at 1000, so the qint16 cannot
// overflow however long a terminal is silent.
void frmASWIK::CountMiss(int address)
{
    if (address < 1 || address > MaxAddress)
        return;
    qint16& count = wiring_.images->AswikNoReply(address - 1);
    if (count < MissLimit)
        ++count;
}

void frmASWIK::tmrAswikAsc_Timer()
{
    if (transport_ != Transport::CommPort || !portOk_ || nodeIndex_ >= nodeTypes_.size())
        return;
    if (nodeTypes_[nodeIndex_] == 3)
        SendCommPortRequest3();
    else if (nodeTypes_[nodeIndex_] == 5)
        SendCommPortRequest5();
}

QByteArray frmASWIK::MakeAswikPack(quint8 address, quint8 command)
{
    QByteArray packet = RequestHeader3;
    packet.append(char(address));
    packet.append(char(command));
    return packet;
}

void frmASWIK::SendCommPortRequest3()
{
    silenceTime3_ += PollIntervalMs;
    // After more than 15 s without bytes, on the 76th tick of 200 ms, a half-received frame is
    // dropped and the header is sought again. Only ticks with a version-3 terminal next in turn
    // add to this time.
    if (silenceTime3_ > SilenceResetMs) {
        silenceTime3_ = 0;
        rxState3_ = -4;
    }
    if (nodeCount_ == 0)
        return;
    // With SSPeriodicity 1000 the fifth tick reaches 1000 and still waits; the sixth makes 1200
    // and asks, so requests are 1200 ms apart.
    periodTime_ += PollIntervalMs;
    if (periodTime_ <= periodicity_)
        return;
    periodTime_ = 0;
    const quint8 a = nodeAddresses_[nodeIndex_];
    polledAddress_ = a;
    // The miss is counted ahead of the answer, which sets it back to 0, so the value is the run of
    // polls without a valid answer.
    CountMiss(a);
    const QByteArray packet = MakeAswikPack(a, 0);
    // Kept before the index moves on, because the answer arrives when nodeIndex_ may already name
    // the next terminal.
    lastNode_ = nodeIndex_;
    if (++nodeIndex_ >= nodeCount_)
        nodeIndex_ = 0;
    if (!KeysFor(3))
        return;  // without the answer header no answer could be taken
    if (link_ != nullptr && link_->IsOpen()) {
        Write(packet);
        return;
    }
    if (port_)
        port_->Close();
    portOk_ = false;
}

// Takes bytes in pieces of any size and keeps its place in rxState3_: -4 to -1 match the four
// header bytes, 0 takes the address, 1 the length L, 2 the rest. L counts itself, so L - 1 bytes
// follow it. frame3_ starts at the address, which puts L at index 1.
void frmASWIK::RecieveAswik3(const QByteArray& bytes)
{
    silenceTime3_ = 0;
    if (!answerHeader3_)
        return;
    const QByteArray& header = *answerHeader3_;
    for (const char ch : bytes) {
        const quint8 b = quint8(ch);
        if (rxState3_ < 0) {
            const int letter = rxState3_ + 4;
            rxState3_ = b == quint8(header[letter]) ? rxState3_ + 1 : -4;
            continue;
        }
        if (rxState3_ == 0) {
            if (b >= 1 && b <= 31) {
                frame3_ = QByteArray(1, char(b));
                sum3_ = 0;
                rxState3_ = 1;
            } else {
                rxState3_ = -4;
            }
            continue;
        }
        if (rxState3_ == 1) {
            if (b > MaxFrameLength3 || b < MinFrameLength3) {
                rxState3_ = -4;
                continue;
            }
            length3_ = b;
            frame3_.append(char(b));
            sum3_ = b;
            count3_ = 0;
            rxState3_ = 2;
            continue;
        }
        frame3_.append(char(b));
        // The sum covers L and the data, but neither the address nor the two check bytes: with L
        // at 8, the first five bytes after L are added.
        if (count3_ < length3_ - 3)
            sum3_ += b;
        ++count3_;
        if (count3_ < length3_ - 1)
            continue;
        rxState3_ = -4;
        // The check is 65535 minus the sum, low byte first. For L 8 and data 10, 0, 0, 0, 0 the
        // sum is 18 and the check 65517, so the bytes are ED FF in hex.
        const int c = 65535 - sum3_;
        if (quint8(frame3_[length3_ - 1]) != (c & 0xFF) || quint8(frame3_[length3_]) != ((c >> 8) & 0xFF))
            return;  // a broken frame spoils what came with it
        // Only the terminal asked may answer for itself: another address on
        // the line would put its weight on the polled terminal.
        if (quint8(frame3_[0]) != polledAddress_)
            continue;
        ParseAswik(frame3_);
        if (polledAddress_ >= 1 && polledAddress_ <= MaxAddress)
            wiring_.images->AswikNoReply(polledAddress_ - 1) = 0;
    }
}

void frmASWIK::ParseAswik(const QByteArray& frame)
{
    if (frame.size() <= WeightFrameLength3 || polledAddress_ < 1 || polledAddress_ > MaxAddress)
        return;
    // The weight is little-endian and signed: 10 27 00 00 in hex is 10000, and four FF bytes are
    // -1. Each byte goes through quint8 so that none is sign-extended over the higher ones.
    const qint32 w = qint32(quint32(quint8(frame[2])) | quint32(quint8(frame[3])) << 8
        | quint32(quint8(frame[4])) << 16 | quint32(quint8(frame[5])) << 24);
    FieldBusImages& im = *wiring_.images;
    const int t = polledAddress_ - 1;
    // An unchanged weight leaves AswikState alone, so the flag is set here only for a change.
    if (double(w) == im.AswikWeight(t))
        return;
    im.AswikState.Set(true, t);
    im.AswikWeight(t) = w;
    im.AswikText(t) = QString::number(w);
}

// The XOR runs over the body alone, without "$" and "*". In "Q,1," the two commas cancel and hex
// 51 xor 31 gives 60, so the line is "$Q,1,*60" with CR LF.
QByteArray frmASWIK::MakeAswik5Line(const QString& body)
{
    const QByteArray bytes = ToCp1251(body);
    quint8 x = 0;
    for (const char ch : bytes)
        x ^= quint8(ch);
    return '$' + bytes + '*' + HexDigits(x) + "\r\n";
}

QByteArray frmASWIK::MakeAswik5Frame(const QString& body, const QString& logged)
{
    const QByteArray line = MakeAswik5Line(body);
    // A line with a secret in it is logged as the line of its stand-in body.
    const QByteArray shown = logged.isEmpty() ? line : MakeAswik5Line(logged);
    AppendLog(QStringLiteral("ЗАПРОС:  ") + FromCp1251(shown));
    return line;
}

void frmASWIK::SendCommPortRequest5()
{
    silenceTime5_ += PollIntervalMs;
    if (silenceTime5_ > SilenceResetMs) {
        silenceTime5_ = 0;
        rxState5_ = 0;
    }
    if (nodeCount_ == 0)
        return;
    periodTime_ += PollIntervalMs;
    if (periodTime_ <= periodicity_)
        return;
    periodTime_ = 0;
    // Still in phase 1, so a whole period brought no weight: the rotation moves on, and the next
    // terminal is asked only after another period. When a weight does arrive, ParseAswik5Answer
    // has already reset the phase and moved on.
    if (pollPhase_ != 0) {
        pollPhase_ = 0;
        if (++nodeIndex_ >= nodeCount_)
            nodeIndex_ = 0;
        return;
    }
    pollPhase_ = 1;
    const quint8 a = nodeAddresses_[nodeIndex_];
    lastNode_ = nodeIndex_;
    CountMiss(a);
    if (!KeysFor(5))
        return;  // no login could succeed
    // Terminal 3 gets "Q,3,WEIGHT" once its login was granted and "Q,3," before that; a PAROLE
    // answer then leads through the login.
    const QString body = accessGranted_[a - 1] == 1 ? QStringLiteral("Q,%1,WEIGHT").arg(a)
                                                   : QStringLiteral("Q,%1,").arg(a);
    pendingPacket_ = MakeAswik5Frame(body);
    Write(pendingPacket_);
}

// Collects one line across any number of calls: states 0 to 2 want "$", "A" and ",", state 3
// gathers up to CR, and state 4 wants LF. line5_ keeps neither CR nor LF. A wrong byte or an
// overlong line returns to state 0.
void frmASWIK::RecieveAswik5(const QByteArray& bytes)
{
    silenceTime5_ = 0;
    for (const char ch : bytes) {
        switch (rxState5_) {
        case 0:
            if (ch == '$') {
                line5_ = QByteArray(1, ch);
                rxState5_ = 1;
            }
            break;
        case 1:
            if (ch == 'A') {
                line5_.append(ch);
                rxState5_ = 2;
            } else {
                rxState5_ = 0;
            }
            break;
        case 2:
            if (ch == ',') {
                line5_.append(ch);
                rxState5_ = 3;
            } else {
                rxState5_ = 0;
            }
            break;
        case 3:
            if (ch == '\r')
                rxState5_ = 4;
            else if (line5_.size() <= MaxLineBytes)
                line5_.append(ch);
            else
                rxState5_ = 0;
            break;
        default:
            rxState5_ = 0;
            if (ch == '\n' && CheckAswik5Checksum(line5_, int(line5_.size())))
                ParseAswik5Answer(FromCp1251(line5_));
            break;
        }
    }
}

// Starts at 1 to leave out "$", XORs up to the first "*" and compares the digits behind it. The
// last condition keeps the digits within length; a line without "*" fails.
bool frmASWIK::CheckAswik5Checksum(const QByteArray& bytes, int length)
{
    quint8 x = 0;
    for (int i = 1; i < length && i < bytes.size(); ++i) {
        if (bytes[i] != '*') {
            x ^= quint8(bytes[i]);
            continue;
        }
        const QByteArray digits = HexDigits(x);
        return bytes.mid(i + 1, digits.size()) == digits && i + digits.size() < length;
    }
    return false;
}

// Restarting gives the full 100 ms after the newest answer.
void frmASWIK::StartSendTimer()
{
    sendTimer_.stop();
    sendTimer_.setInterval(SendDelayMs);
    sendTimer_.start();
}

// Acts on the third field: PAROLE is answered with COUNTERPAROLE, ACCESS with value 1 leads to a
// weight request, and WEIGHT is stored. The terminal is taken from the line's own address field,
// not from the rotation. Replies are not written here but left in pendingPacket_ for the send
// timer.
void frmASWIK::ParseAswik5Answer(const QString& text)
{
    AppendLog(QStringLiteral("ОТВЕТ:  ") + text);
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() < 3)
        return;
    const std::optional<qint64> address = Whole(fields[1]);
    if (!address || *address < 1 || *address > MaxAddress)
        return;
    const int a = int(*address);
    FieldBusImages& im = *wiring_.images;
    im.AswikNoReply(a - 1) = 0;
    const QString kind = BeforeStar(fields[2]);
    const QString value = fields.size() > 3 ? BeforeStar(fields[3]) : QString();
    if (kind == QStringLiteral("PAROLE")) {
        bool ok = false;
        const quint32 challenge = value.toUInt(&ok);
        if (!ok || !responseKeys_)
            return;
        // The response is the challenge with each byte XORed by the same byte
        // of every key, which for 32-bit numbers is the XOR of the numbers.
        quint32 response = challenge;
        for (const quint32 k : *responseKeys_)
            response ^= k;
        const QString body = QStringLiteral("Q,%1,COUNTERPAROLE,%2,15").arg(a).arg(response);
        pendingPacket_ = MakeAswik5Frame(body, QStringLiteral("Q,%1,COUNTERPAROLE,*,15").arg(a));
        StartSendTimer();
    } else if (kind == QStringLiteral("ACCESS")) {
        const std::optional<qint64> grant = Whole(value);
        if (!grant || *grant < -0x8000 || *grant > 0x7FFF)
            return;
        // A value other than 1 is kept too, so the next poll of this terminal starts the login
        // again.
        accessGranted_[size_t(a - 1)] = qint16(*grant);
        if (*grant != 1)
            return;
        pendingPacket_ = MakeAswik5Frame(QStringLiteral("Q,%1,WEIGHT").arg(a));
        StartSendTimer();
    } else if (kind == QStringLiteral("WEIGHT")) {
        bool ok = false;
        const double w = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(w))
            return;
        // Phase 0 together with the index step below lets the next due tick ask the next terminal,
        // with no turn spent on waiting.
        pollPhase_ = 0;
        if (w != im.AswikWeight(a - 1)) {
            im.AswikState.Set(true, a - 1);
            im.AswikText(a - 1) = FormatNumber(w);
            im.AswikWeight(a - 1) = w;
        }
        if (nodeCount_ > 0 && ++nodeIndex_ >= nodeCount_)
            nodeIndex_ = 0;
    }
}

void frmASWIK::TimerSendMsg_Timer()
{
    Write(pendingPacket_);
    sendTimer_.stop();
    // The follow-up request expects an answer of its own, so it counts as a miss until one comes.
    if (lastNode_ < nodeAddresses_.size())
        CountMiss(nodeAddresses_[lastNode_]);
}

// Bytes go by the version of the terminal last asked, not of the one next in turn; with both
// versions on the line these can differ.
void frmASWIK::MSCommAswik_OnComm(const QByteArray& bytes)
{
    if (bytes.isEmpty() || lastNode_ >= nodeTypes_.size())
        return;
    if (nodeTypes_[lastNode_] == 3)
        RecieveAswik3(bytes);
    else if (nodeTypes_[lastNode_] == 5)
        RecieveAswik5(bytes);
}

}  // namespace granary
