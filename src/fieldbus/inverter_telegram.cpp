/*
 * Builds, sends and decodes telegrams that end in an XOR check byte. Load reads the settings and
 * starts the transmit timer; each tick then sends at most one telegram, taking the queue that
 * FormFreq fills before the cyclic list. Received bytes gather in rx_ until the line pauses, and
 * EndOfReply checks them as one reply. A reply is filed by its own address and parameter bytes,
 * not by the telegram sent last.
 */
#include "fieldbus/inverter_telegram.h"

#include "fieldbus/request_queue.h"
#include "fieldbus/serial_link_settings.h"
#include "link/serial_port.h"
#include "model/images.h"
#include "util/vb.h"

#include <QLoggingCategory>

#include <optional>

namespace granary {

Q_LOGGING_CATEGORY(lcInverterTelegram, "granary.fieldbus.inverter")

namespace {

const QString Section = QStringLiteral("DANFUSS");
constexpr quint8 StartByte = 2;
constexpr quint8 FormFreqLength = 14;  // bytes after the length byte of a 16-byte telegram
constexpr quint16 ReadParameter518 = 0x1206;  // request 1 (read value) of parameter 0x206
constexpr quint16 ControlWord = 0x047F;
constexpr float FullReference = 16384.0f;  // 0x4000 = 100 %
constexpr int ParameterRequestReply = 2;  // low bits of byte 3 in the replies kept
constexpr int InverterAddresses = 52;

// "02 0E 01 12 06": hexadecimal bytes separated by single blanks, closed
// here by their check byte.
std::optional<QByteArray> ParseCyclicTelegram(const QString& text)
{
    QByteArray telegram;
    // Two blanks in a row give an empty piece, which refuses the whole text.
    for (const QString& byteText : text.split(QLatin1Char(' '))) {
        bool ok = false;
        const uint v = byteText.toUInt(&ok, 16);
        if (byteText.isEmpty() || !ok || v > 0xFF)
            return std::nullopt;
        telegram.append(static_cast<char>(v));
    }
    // The size is taken before appending, so the check covers just the parsed bytes: 02 0E 01 12
    // 06 gives 19 (hex).
    telegram.append(static_cast<char>(Calculate_BCC(static_cast<int>(telegram.size()) - 1, telegram)));
    return telegram;
}

}  // namespace

// numByte is the last index included, not a count; a negative one gives 0.
quint8 Calculate_BCC(int numByte, QByteArrayView buffPut)
{
    quint8 bcc = 0;
    for (int i = 0; i <= numByte && i < buffPut.size(); ++i)
        bcc ^= static_cast<quint8>(buffPut[i]);
    return bcc;
}

// Refuses a reference beyond 16 bits: 100 in a range of 0..50 is 200 %, or 32768, one more than
// fits.
bool FormFreq(InverterTelegramRequests& queue, int addr, int fVal, int minF, int maxF)
{
    const auto isByte = [](int v) { return v >= 0 && v <= 0xFF; };
    if (!isByte(addr) || !isByte(fVal) || !isByte(minF) || !isByte(maxF) || maxF == minF)
        return false;
    // Single precision as the inverters' own tools compute it: 27 Hz of
    // 5..50 is 8009.96, sent as 8010.
    const float share = static_cast<float>(fVal - minF) / static_cast<float>(maxF - minF);
    // Below minF the reference is negative and travels as its two's
    // complement; one that does not fit 16 bits is no reference at all.
    const std::optional<qint16> signedRef = CInt(static_cast<double>(share * FullReference));
    if (!signedRef)
        return false;
    // 0 in a range of 5..50 gives -1820, sent as F8 E4; 27 gives 8010, sent as 1F 4A.
    const auto ref = static_cast<quint16>(*signedRef);
    // Bytes 5 to 10 are not set below and go out as zeros.
    QByteArray t(16, '\0');
    t[0] = static_cast<char>(StartByte);
    t[1] = static_cast<char>(FormFreqLength);
    t[2] = static_cast<char>(addr);
    t[3] = static_cast<char>(ReadParameter518 >> 8);
    t[4] = static_cast<char>(ReadParameter518 & 0xFF);
    t[11] = static_cast<char>(ControlWord >> 8);
    t[12] = static_cast<char>(ControlWord & 0xFF);
    t[13] = static_cast<char>(ref >> 8);
    t[14] = static_cast<char>(ref & 0xFF);
    // Must stay the last assignment, since it covers bytes 0 to 14.
    t[15] = static_cast<char>(Calculate_BCC(14, t));
    QueueRequest(queue.Items, t, "inverter telegram");
    return true;
}

frmDanfuss::frmDanfuss()
{
    connect(&transmit_, &QTimer::timeout, this, [this] { TransmitTick(); });
    pause_.setSingleShot(true);
    pause_.setInterval(EndOfReplyPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { EndOfReply(); });
}

frmDanfuss::~frmDanfuss() = default;

QString frmDanfuss::ReadDanfossIni()
{
    SerialLinkSettings ini(wiring_.programFolder, Section);
    const QString error = ini.Read(false, MaxCyclicRequests,
        { port_, link_, QStringLiteral("inverter telegram"),
            [this](const QByteArray& bytes) { ReceiveDanfossBytes(bytes); } });
    if (!error.isEmpty())
        return error;
    period_ = ini.Period();

    // Without this a second reading would append the requests again.
    cyclic_.clear();
    for (const CyclicRequestText& request : ini.Requests()) {
        const std::optional<QByteArray> telegram
            = request.Text.size() >= CutSettingLength ? std::nullopt : ParseCyclicTelegram(request.Text);
        if (!telegram) {
            qCWarning(lcInverterTelegram) << "req" << request.Number
                                          << "is no telegram of hex bytes, or longer than a setting holds";
            return ini.PortError();
        }
        cyclic_.append(*telegram);
    }
    return QString();
}

void frmDanfuss::Load()
{
    lastError_ = ReadDanfossIni();
    if (!lastError_.isEmpty()) {
        qCInfo(lcInverterTelegram) << "inverter telegram link off:" << lastError_;
        // The reading can fail after the port was opened, so the port has to be released here.
        Unload();
        return;
    }
    SetLoaded(true);
    transmit_.stop();
    transmit_.setInterval(FirstTickMs);
    transmit_.start();
}

void frmDanfuss::Unload()
{
    transmit_.stop();
    pause_.stop();
    rx_.clear();
    // link_ is dropped together with the port owned here; a link handed in through UseLink stays
    // set when there is no such port.
    if (port_) {
        port_->Close();
        port_.reset();
        link_ = nullptr;
    }
    SetLoaded(false);
}

// With no open link the telegram is lost: the tick has already taken it from the queue, and
// nothing repeats it.
void frmDanfuss::Write(const QByteArray& telegram)
{
    if (link_ != nullptr && link_->IsOpen())
        link_->Write(telegram);
}

void frmDanfuss::TransmitTick()
{
    // Changes the short first interval to the configured period, once.
    if (transmit_.interval() != period_)
        transmit_.setInterval(period_);
    // Bind must have supplied the queue before the first tick, as the pointer is not checked.
    QList<QByteArray>& queue = wiring_.queue->Items;
    if (!(wiring_.workMode && wiring_.workMode())) {
        // A cyclic telegram carries a control word and a reference as well:
        // the simulated plant sends none. The queue is used up at the link's
        // pace all the same.
        if (!queue.isEmpty())
            queue.removeFirst();
        return;
    }
    // A queued telegram uses up the whole tick; cyclicIndex_ stays put, so the cycle resumes where
    // it stopped.
    if (!queue.isEmpty()) {
        Write(queue.takeFirst());
        return;
    }
    if (cyclic_.isEmpty())
        return;
    // Checked before use, which covers both the wrap and a list that became shorter on reloading.
    if (cyclicIndex_ >= cyclic_.size())
        cyclicIndex_ = 0;
    Write(cyclic_[cyclicIndex_]);
    ++cyclicIndex_;
}

void frmDanfuss::ReceiveDanfossBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    rx_.append(bytes);
    // The whole burst is dropped; bytes that follow start a new collection.
    if (rx_.size() > MaxReplyBytes) {
        rx_.clear();
        pause_.stop();
        return;
    }
    // Restarts a running pause, so it expires only after the last piece of a reply.
    pause_.start();
}

void frmDanfuss::EndOfReply()
{
    const QByteArray reply = rx_;
    // Emptied before the checks, so a rejected reply leaves nothing in front of the next one.
    rx_.clear();
    pause_.stop();
    const int n = static_cast<int>(reply.size());
    if (n <= 2)
        return;
    // The last byte is compared with the XOR of those before it.
    if (Calculate_BCC(n - 2, reply) != static_cast<quint8>(reply[n - 1]))
        return;
    const auto byte = [&](int k) { return static_cast<quint8>(reply[k]); };
    // The parameter value's low word sits in bytes 9 and 10, before the check byte.
    if (byte(0) != StartByte || byte(1) <= 1 || n < 12)
        return;
    const int a = byte(2);
    // The address limit also keeps the row index a - 1 within 0..51.
    if (a < 1 || a > InverterAddresses || (byte(3) & 0x0F) != ParameterRequestReply)
        return;
    const auto value = static_cast<qint16>(byte(9) * 256 + byte(10));
    // Low byte of the parameter number: 518 is 0x206 and 520 is 0x208, the 2 having been checked
    // above. Other parameters are ignored.
    if (byte(4) == 6)
        wiring_.images->ModbusRegB.Set(value, a - 1, Parameter518Register);
    else if (byte(4) == 8)
        wiring_.images->ModbusRegB.Set(value, a - 1, Parameter520Register);
}

}  // namespace granary
