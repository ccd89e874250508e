/*
 * Polls DCON modules over a serial port and, through a second class with its own port, sets analog
 * outputs. In frmDCON each timer tick sends one handed-in command or the next cyclic request and
 * notes the request's address, lead character, command and number. Received bytes are collected
 * until no more arrive for EndOfAnswerMs, and then ReceiveDataDCON picks the format and the target
 * registers from those notes, not from an address in the answer. The notes must therefore describe
 * the latest line sent. frmICP_CON formats a value, writes it and discards what the module sends
 * back.
 */
#include "fieldbus/dcon_master.h"

#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "fieldbus/request_queue.h"
#include "fieldbus/serial_link_settings.h"
#include "link/serial_port.h"
#include "model/images.h"
#include "util/cp1251.h"
#include "util/vb.h"

#include <cctype>
#include <QLoggingCategory>

#include <cmath>

namespace granary {

Q_LOGGING_CATEGORY(lcDcon, "granary.fieldbus.dcon")

namespace {

const QString Section = QStringLiteral("DCON");
constexpr char CR = '\r';

// The value of `count` hex digits from `at`; nothing when one is no digit.
std::optional<int> Hex(const QByteArray& bytes, qsizetype at, int count)
{
    if (at < 0 || at + count > bytes.size())
        return std::nullopt;
    bool ok = false;
    const int v = QByteArray(bytes.constData() + at, count).toInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // toInt alone is too lenient: it also accepts a sign, as in "+F", so each character is
    // checked.
    for (int k = 0; k < count; ++k) {
        if (!std::isxdigit(static_cast<unsigned char>(bytes[at + k])))
            return std::nullopt;
    }
    return v;
}

}  // namespace

// Adds the code page bytes and keeps the low eight bits as two upper-case hex digits. For "$016"
// that is 36 + 48 + 49 + 54 = 187, giving "BB".
QString CalculateChkSummDCON(const QString& text)
{
    quint16 sum = 0;
    for (const char c : ToCp1251(text))
        sum = static_cast<quint16>(sum + static_cast<quint8>(c));
    return QStringLiteral("%1").arg(sum & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

frmDCON::frmDCON()
{
    connect(&transmit_, &QTimer::timeout, this, [this] { TransmitTick(); });
    endOfAnswer_.setSingleShot(true);
    endOfAnswer_.setInterval(EndOfAnswerMs);
    connect(&endOfAnswer_, &QTimer::timeout, this, [this] { EndOfAnswer(); });
}

frmDCON::~frmDCON() = default;

QString frmDCON::ReadDconIni()
{
    SerialLinkSettings ini(wiring_.programFolder, Section);
    const QString error = ini.Read(true, MaxCyclicRequests,
        { port_, link_, QStringLiteral("DCON"), [this](const QByteArray& bytes) { ReceiveBytes(bytes); } });
    if (!error.isEmpty())
        return error;
    // Only the exact text "True" switches checksums on.
    checksumOn_ = ini.Key(QStringLiteral("ChkSumm")) == QStringLiteral("True");
    period_ = ini.Period();

    // Both lists are filled in step: numbers_[i] is the settings number of cyclic_[i], which later
    // selects the row for analog readings.
    cyclic_.clear();
    numbers_.clear();
    for (const CyclicRequestText& r : ini.Requests()) {
        QByteArray request = ToCp1251(r.Text);
        // An answer is matched to its module by the address after the lead
        // character; a request without one (a host command) cannot be.
        if (!Hex(request, 1, 2)) {
            qCWarning(lcDcon) << "req" << r.Number << "has no module address in hex after its lead character";
            return ini.PortError();
        }
        // Computed from the text before the carriage return is added, as the sum does not cover
        // it.
        if (checksumOn_)
            request += ToCp1251(CalculateChkSummDCON(r.Text));
        request += CR;
        cyclic_.append(request);
        numbers_.append(static_cast<quint8>(r.Number));
    }
    return QString();
}

void frmDCON::Load()
{
    lastError_ = ReadDconIni();
    if (!lastError_.isEmpty()) {
        qCInfo(lcDcon) << "DCON link off:" << lastError_;
        // Also closes a port that was already open when the error turned up.
        Unload();
        return;
    }
    SetLoaded(true);
    // Without cyclic requests the timer still serves the handed-in commands.
    transmit_.stop();
    transmit_.setInterval(cyclic_.isEmpty() ? FirstTickWithoutRequestsMs : FirstTickMs);
    transmit_.start();
}

void frmDCON::Unload()
{
    transmit_.stop();
    endOfAnswer_.stop();
    answer_.clear();
    if (port_) {
        port_->Close();
        port_.reset();
        link_ = nullptr;
    }
    SetLoaded(false);
}

void frmDCON::AddAsincData(const QByteArray& command)
{
    QueueRequest(async_, command, "DCON commands");
}

void frmDCON::Write(const QByteArray& bytes)
{
    if (link_ != nullptr && link_->IsOpen())
        link_->Write(bytes);
}

void frmDCON::TransmitTick()
{
    // Load starts the timer with a special first interval, and the first tick changes it to the
    // configured period. The test matters because setInterval restarts a running timer.
    if (transmit_.interval() != period_)
        transmit_.setInterval(period_);
    if (!async_.isEmpty()) {
        // Taken off the queue before the mode is checked, so commands do not pile up in
        // simulation. cyclicIndex_ is untouched, and polling resumes where it stopped.
        const QByteArray command = async_.takeFirst();
        // Handed-in commands set outputs: the simulated plant gets none.
        if (!(wiring_.workMode && wiring_.workMode()))
            return;
        Write(command);
        // Keeps the acknowledgement from being read as the previous module's answer: the module
        // index becomes -1 and neither digital branch applies. A short one such as "!01" then ends
        // at the length test.
        lastAddress_ = 0;
        lastLead_ = 0;
        return;
    }
    if (cyclic_.isEmpty())
        return;
    // Covers the wrap after the last request and also a list that became shorter on a reload,
    // since Load does not reset the index.
    if (cyclicIndex_ >= cyclic_.size())
        cyclicIndex_ = 0;
    const QByteArray& request = cyclic_[cyclicIndex_];
    lastRequestNo_ = numbers_[cyclicIndex_];
    lastLead_ = static_cast<quint8>(request[0]);
    // "$016" gives lead '$', address 1 and command '6'. Without a checksum, the size test keeps
    // the carriage return of a three-character request from being taken as the command.
    lastCommand_ = request.size() > 4 ? static_cast<quint8>(request[3]) : 0;
    lastAddress_ = static_cast<quint8>(Hex(request, 1, 2).value_or(0));
    Write(request);
    // Moves on whether or not an answer comes, so a silent module does not hold up the others.
    ++cyclicIndex_;
}

void frmDCON::ReceiveBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    answer_.append(bytes);
    if (answer_.size() > MaxAnswerBytes)
        answer_.clear();
    // Each piece restarts the wait, so an answer arriving in several pieces is joined.
    endOfAnswer_.start();
}

void frmDCON::EndOfAnswer()
{
    endOfAnswer_.stop();
    const QByteArray answer = answer_;
    answer_.clear();
    ReceiveDataDCON(answer);
}

void frmDCON::CountAnswer()
{
    const int d = lastAddress_ - 1;
    if (d < 0 || d >= FieldBusDevices)
        return;
    qint16& count = wiring_.busState->BusReplyCount[static_cast<size_t>(d)];
    // The sum is formed as an int and falls back to 0 past ReplyCountLimit, so the count never
    // turns negative by overflow.
    count = static_cast<qint16>(count + 1 > ReplyCountLimit ? 0 : count + 1);
}

void frmDCON::ReceiveDataDCON(const QByteArray& received)
{
    if (received.isEmpty())
        return;
    QByteArray answer = received;
    qsizetype h = answer.size() - 1;
    if ((answer[0] != '>' && answer[0] != '!') || answer[h] != CR)
        return;
    if (checksumOn_) {
        // Modules set to checksums close every answer with two hex digits of
        // the sum of the characters before them; an answer that does not
        // match is damaged.
        if (h < 3)
            return;
        // For ">123408" and a carriage return h is 7 and the body is ">1234", whose sum 264 leaves
        // 8, written "08". The answer is then rebuilt without the checksum, so the code below sees
        // one layout in both settings.
        const QByteArray body = answer.left(h - 2);
        if (answer.mid(h - 2, 2).toUpper() != ToCp1251(CalculateChkSummDCON(FromCp1251(body))))
            return;
        answer = body + CR;
        h = answer.size() - 1;
    }
    Images& images = *wiring_.images;
    const int module = lastAddress_ - 1;
    if (lastLead_ == '@') {
        // Four hex digits fill the signed register bit for bit: "FFFF" is stored as -1.
        const std::optional<int> v = h >= 5 ? Hex(answer, 1, 4) : std::nullopt;
        if (!v || !images.ModbusRegA.Set(static_cast<qint16>(*v), module, 0))
            return;
        CountAnswer();
        return;
    }
    if (lastLead_ == '$' && lastCommand_ == '6') {
        const std::optional<int> v = h >= 5 ? Hex(answer, 1, 4) : std::nullopt;
        // The status is the upper byte of the same value: "!1A2B00" puts 0x1A2B in ModbusRegA and
        // 0x1A in ModbusRegC. Both places are checked before either is written, so the two
        // registers change together.
        const std::optional<int> status = Hex(answer, 1, 2);
        if (!v || !status || !images.ModbusRegA.Contains(module, 0) || !images.ModbusRegC.Contains(module, 0))
            return;
        images.ModbusRegA(module, 0) = static_cast<qint16>(*v);
        images.ModbusRegC(module, 0) = static_cast<qint16>(*status);
        CountAnswer();
        return;
    }
    if (h < 8)
        return;
    // Analog readings: fields of seven characters ("+01.234") from byte 1 on;
    // the answer is taken whole or not at all.
    QList<QByteArray> fields;
    // ">+01.234-05.000" has its carriage return at h = 15, so fields start at 1 and 8 and the loop
    // ends at 15.
    for (qsizetype start = 1; start <= h - 1; start += 7) {
        if (start + 6 > h || fields.size() == MaxAnalogFields)
            return;
        fields.append(answer.mid(start, 7));
    }
    const int row = lastRequestNo_ - 1;
    FieldBusImages& bus = *wiring_.busImages;
    // Checking the last column is enough, as the columns are filled from 0.
    if (!bus.DconValues.Contains(row, fields.size() - 1))
        return;
    // Collected first and written only after every field has passed, so a bad field leaves the
    // row's earlier readings untouched.
    QList<float> values;
    for (const QByteArray& field : fields) {
        // "+9E+99" is a number but no reading: it does not fit a float.
        const auto v = static_cast<float>(Val(QString::fromLatin1(field)));
        if (!std::isfinite(v))
            return;
        values.append(v);
    }
    for (qsizetype k = 0; k < values.size(); ++k)
        bus.DconValues(row, static_cast<int>(k)) = QVariant(values[k]);
}

// Module 1, channel 2 and value 5.25 give "#012+05.250" and a carriage return. The form `!(value
// >= 0)` also turns away NaN, which a plain `value < 0` would let through.
std::optional<QByteArray> AnalogOutputCommand(int module, int channel, float value)
{
    if (module < 0 || module > 9 || channel < 0 || channel > 9)
        return std::nullopt;
    // The module takes a sign, two digits, a point and three decimals.
    if (!(value >= 0.0f) || value >= 100.0f)
        return std::nullopt;
    // Rounded to whole thousandths before the split, so a carry reaches the integer part: 5.9996
    // becomes 6000 and "06.000". The limit is tested again because 99.9996 rounds up to 100000,
    // which needs a third digit.
    const auto milli = static_cast<qint64>(RoundHalfEven(static_cast<double>(value) * 1000.0));
    if (milli >= 100000)
        return std::nullopt;
    const qint64 whole = milli / 1000;
    QByteArray text = "#0" + QByteArray::number(module) + QByteArray::number(channel) + '+';
    if (whole < 10)
        text += '0';
    text += QByteArray::number(whole) + '.' + QByteArray::number(milli % 1000).rightJustified(3, '0') + CR;
    return text;
}

frmICP_CON::frmICP_CON() = default;
frmICP_CON::~frmICP_CON() = default;

void frmICP_CON::Load()
{
    // Set even if the port does not open, so SendData tests the link separately. A repeated Load
    // keeps the port it already has.
    SetLoaded(true);
    if (link_ != nullptr)
        return;
    // The parsed settings are dereferenced untested, so SettingsText must stay in a form
    // ParseSerialSettings accepts.
    port_ = OpenComPort(wiring_.programFolder, ComPort, *ParseSerialSettings(QString::fromLatin1(SettingsText)),
        QStringLiteral("analog output module"));
    if (!port_)
        return;
    // The module's acknowledgements tell nothing the station uses.
    port_->ReadyRead = [this] { port_->ReadAll(); };
    // port_ owns the port and link_ only points to it, so Unload has to clear both.
    link_ = port_.get();
}

void frmICP_CON::Unload()
{
    if (port_) {
        port_->Close();
        port_.reset();
        link_ = nullptr;
    }
    SetLoaded(false);
}

// The value is checked before the link, so a bad value is logged even while the port is closed.
// Outside work mode the call returns false without a log line.
bool frmICP_CON::SendData(int module, int channel, float value)
{
    if (!Loaded() || !(wiring_.workMode && wiring_.workMode()))
        return false;
    const std::optional<QByteArray> command = AnalogOutputCommand(module, channel, value);
    if (!command) {
        qCWarning(lcDcon).nospace() << "analog output module " << module << " channel " << channel << ": value " << value
                                    << " is not 0..99.999 or the address not 0..9; nothing sent";
        return false;
    }
    if (link_ == nullptr || !link_->IsOpen())
        return false;
    return link_->Write(*command);
}

}  // namespace granary
