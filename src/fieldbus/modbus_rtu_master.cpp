/*
 * Polls Modbus devices over a serial line and files their answers in the register images. Load
 * reads the settings and starts the transmit timer; each TransmitTick sends at most one frame, and
 * NoteRead first remembers what a read asked for in context_. Incoming bytes gather in rx_ until
 * the pause timer fires EndOfReply, which checks the CRC and passes read replies to StoreRead and
 * CountReply. A read reply carries no start address, so context_ is the sole link between an
 * answer and its place in the images, and it holds just the latest read. Bind must supply the
 * wiring before Load.
 */
#include "fieldbus/modbus_rtu_master.h"

#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "fieldbus/modbus_options.h"
#include "fieldbus/modbus_request.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "fieldbus/serial_link_settings.h"
#include "link/checksums.h"
#include "link/serial_port.h"
#include "model/images.h"
#include "model/link_indicators.h"
#include "util/vb_color.h"

#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcModbusRtu, "granary.fieldbus.modbusrtu")

namespace {

const QString Section = QStringLiteral("ModbusRTU");
constexpr int TerminalRegisterCount = 2;
// The link decodes at most a byte's worth of values per read.
constexpr int MaxDecodedQuantity = 255;

bool IsRead(quint8 function)
{
    return function >= modbus::ReadCoils && function <= modbus::ReadInputRegisters;
}

// "01 03 00 00 00 0A": hexadecimal bytes separated by single blanks; an empty
// piece (two blanks) or anything else is no request.
std::optional<QByteArray> ParseCyclicRequest(const QString& text)
{
    // The settings text holds no CRC; it is appended after the last byte, so the stored frame is
    // ready to send.
    QByteArray frame;
    for (const QString& piece : text.split(QLatin1Char(' '))) {
        bool ok = false;
        const uint v = piece.toUInt(&ok, 16);
        if (piece.isEmpty() || !ok || v > 0xFF)
            return std::nullopt;
        frame.append(static_cast<char>(v));
    }
    AppendModbusCrc(frame);
    return frame;
}

// A read whose quantity the decoder cannot hold, or too short to be a read.
bool UndecodableRead(const QByteArray& frame)
{
    if (frame.size() < 2 || !IsRead(static_cast<quint8>(frame[1])))
        return false;
    // A complete read is 8 bytes: unit, function, two for the address, two for the quantity and
    // two for the CRC.
    if (frame.size() < 8)
        return true;
    const int count = static_cast<quint8>(frame[4]) * 256 + static_cast<quint8>(frame[5]);
    return count < 1 || count > MaxDecodedQuantity;
}

}  // namespace

// The transmit timer repeats, while the pause timer is single-shot and is started again by
// arriving bytes, so it fires once per quiet spell.
frmModBusRTU::frmModBusRTU()
{
    transmit_.setSingleShot(false);
    connect(&transmit_, &QTimer::timeout, this, [this] { TransmitTick(); });
    pause_.setSingleShot(true);
    pause_.setInterval(EndOfReplyPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { EndOfReply(); });
}

// Defined here because the header only forward-declares SerialPortLink, and the unique_ptr needs
// the complete type to delete it.
frmModBusRTU::~frmModBusRTU() = default;

QString frmModBusRTU::ReadModbusRtuIni()
{
    SerialLinkSettings ini(wiring_.programFolder, Section);
    const QString error = ini.Read(true, MaxCyclicRequests,
        { port_, link_, QStringLiteral("Modbus RTU"), [this](const QByteArray& bytes) { ReceiveModbusBytes(bytes); } });
    if (!error.isEmpty())
        return error;
    period_ = ini.Period();

    // The list is rebuilt from nothing so that a second load does not append to the old one. A bad
    // entry ends the reading at once, leaving the entries before it in the list.
    cyclic_.clear();
    for (const CyclicRequestText& request : ini.Requests()) {
        const std::optional<QByteArray> frame = ParseCyclicRequest(request.Text);
        if (!frame)
            return ini.PortError();
        if (UndecodableRead(*frame)) {
            qCWarning(lcModbusRtu) << "req" << request.Number << "reads a quantity the link cannot decode (1..255)";
            return ini.PortError();
        }
        cyclic_.append(*frame);
    }
    // Having no cyclic requests is not an error: the link runs for queued requests alone, and the
    // shifts, start-phase keys and NetLabels below keep their earlier values.
    if (cyclic_.isEmpty())
        return QString();
    ModbusLinkOptions& options = *wiring_.options;
    options.CoilRegShift = 0;
    options.InpRegShift = 0;
    // A missing, non-numeric or out-of-range shift leaves the 0 set above; the range is checked
    // before the cast so that 40000 cannot wrap to a negative shift.
    if (const auto v = SettingNumber(ini.Key(QStringLiteral("CoilRegShift"))); v && *v >= -0x8000 && *v <= 0x7FFF)
        options.CoilRegShift = static_cast<qint16>(*v);
    if (const auto v = SettingNumber(ini.Key(QStringLiteral("InpRegShift"))); v && *v >= -0x8000 && *v <= 0x7FFF)
        options.InpRegShift = static_cast<qint16>(*v);
    startPhase_.reset();
    const QString contr = ini.Key(QStringLiteral("StartPhase_Contr"));
    // Only the device number is tested here; the three keys are kept as text.
    if (const auto c = SettingNumber(contr); c && *c > 0)
        startPhase_ = ModbusStartPhaseKeys { contr, ini.Key(QStringLiteral("StartPhase_Register")),
            ini.Key(QStringLiteral("StartPhase_Mask")) };
    options.NetLabels = ini.Key(QStringLiteral("NetLabels")) == QStringLiteral("True");
    return QString();
}

void frmModBusRTU::Load()
{
    lastError_ = ReadModbusRtuIni();
    if (!lastError_.isEmpty()) {
        qCInfo(lcModbusRtu) << "Modbus RTU link off:" << lastError_;
        Unload();
        return;
    }
    SetLoaded(true);
    // The first tick comes soon; every tick sets the period for the next.
    transmit_.stop();
    transmit_.setInterval(FirstTickMs);
    transmit_.start();
    // These writes set registers 0 and 1 of the terminal device to 0. Queued frames go before the
    // poll, so they precede the first cyclic request unless the queue already holds others.
    for (int reg = 0; reg < TerminalRegisterCount; ++reg)
        NumTerminalSet(*wiring_.queue, reg, 0);
}

void frmModBusRTU::Unload()
{
    transmit_.stop();
    pause_.stop();
    // Part of a reply left here would be glued to the front of the first reply after the next
    // load.
    rx_.clear();
    // link_ is cleared together with the port it was opened on; a link given through UseLink with
    // no port of our own stays set.
    if (port_) {
        port_->Close();
        port_.reset();
        link_ = nullptr;
    }
    SetLoaded(false);
}

void frmModBusRTU::Write(const QByteArray& frame)
{
    // With the link closed the frame is dropped; a queued one has already left the queue and is
    // not retried.
    if (link_ != nullptr && link_->IsOpen())
        link_->Write(frame);
}

void frmModBusRTU::NoteRead(const QByteArray& frame)
{
    // Writes leave the context alone, so the last read noted stays the one that replies are
    // matched with.
    if (frame.size() < 6 || !IsRead(static_cast<quint8>(frame[1])))
        return;
    context_.Device = static_cast<quint8>(frame[0]);
    context_.Function = static_cast<quint8>(frame[1]);
    context_.Start = static_cast<quint16>(static_cast<quint8>(frame[2]) * 256 + static_cast<quint8>(frame[3]));
    context_.Count = static_cast<quint16>(static_cast<quint8>(frame[4]) * 256 + static_cast<quint8>(frame[5]));
}

void frmModBusRTU::TransmitTick()
{
    // Changing the interval of a running QTimer restarts it, so this is done only when the value
    // differs, normally on the first tick after Load.
    if (transmit_.interval() != period_)
        transmit_.setInterval(period_);
    QList<QByteArray>& queue = wiring_.queue->Items;
    const bool network = wiring_.workMode && wiring_.workMode();
    if (!network) {
        // The simulated plant has no Modbus devices: the queue is used up as
        // the real link would, one write per tick, and nothing goes out.
        while (!queue.isEmpty()) {
            const QByteArray frame = queue.takeFirst();
            if (frame.size() > 1 && static_cast<quint8>(frame[1]) == modbus::WriteRegister)
                break;
        }
        return;
    }
    // A queued frame uses up the whole tick. cyclicIndex_ does not move, so the poll later resumes
    // at the request that was due, and a queue that never empties holds the poll back.
    if (!queue.isEmpty()) {
        const QByteArray frame = queue.takeFirst();
        // The context is set before the write so that it is in place before any byte of the answer
        // can arrive.
        NoteRead(frame);
        Write(frame);
        return;
    }
    if (cyclic_.isEmpty())
        return;
    // Wraps after the last request and also covers a reload that left a shorter list.
    if (cyclicIndex_ >= cyclic_.size())
        cyclicIndex_ = 0;
    const QByteArray& frame = cyclic_[cyclicIndex_];
    NoteRead(frame);
    Write(frame);
    ++cyclicIndex_;
}

void frmModBusRTU::ReceiveModbusBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    rx_.append(bytes);
    // The limit still admits the longest register read: 125 registers give 3 + 250 + 2 = 255
    // bytes.
    if (rx_.size() > MaxReplyBytes) {
        // No request of this master is answered by so many bytes: noise or
        // two replies run together. Drop the lot and wait for quiet.
        rx_.clear();
        pause_.stop();
        return;
    }
    // Each arrival restarts the pause: a reply ends when the line is quiet.
    pause_.start();
}

void frmModBusRTU::CountReply(int device)
{
    if (device < 1 || device > FieldBusDevices)
        return;
    qint16& count = wiring_.busState->BusReplyCount[static_cast<size_t>(device - 1)];
    // The counter runs 0..1000 and then returns to 0, so readers should look for a change, not for
    // growth.
    count = static_cast<qint16>(count + 1 > ReplyCountLimit ? 0 : count + 1);
    wiring_.busImages->LotLevels.Set(1, device - 1);
}

void frmModBusRTU::StoreRead(const QByteArray& reply, int n)
{
    const int a = static_cast<quint8>(reply[0]);
    const quint8 f = static_cast<quint8>(reply[1]);
    // Values belong to the read they answer: same device, same function, and
    // as many data bytes as that read asked for.
    if (a != context_.Device || f != context_.Function || context_.Count == 0)
        return;
    const bool bits = f == modbus::ReadCoils || f == modbus::ReadDiscreteInputs;
    // Ten coils need (10 + 7) / 8 = 2 data bytes; ten registers need 20, making a reply of 25
    // bytes with header and CRC.
    const int expected = bits ? (context_.Count + 7) / 8 : context_.Count * 2;
    if (n < 3 + 2 || static_cast<quint8>(reply[2]) != expected || n != 3 + expected + 2)
        return;
    // Yields 0 past the data. With an odd number of bit bytes the high half of the last word would
    // otherwise be taken from the CRC.
    const auto byte = [&](int k) { return k < 3 + expected ? static_cast<quint8>(reply[k]) : quint8(0); };
    Images& images = *wiring_.images;
    const int start = context_.Start;
    switch (f) {
    case modbus::ReadHoldingRegisters:
        // Checking the last register first makes the store all or nothing; a block reaching past
        // the image changes no value.
        if (!images.ModbusRegB.Contains(a - 1, start + context_.Count - 1))
            return;
        for (int k = 0; k < context_.Count; ++k)
            images.ModbusRegB(a - 1, start + k) = static_cast<qint16>(byte(3 + 2 * k) * 256 + byte(4 + 2 * k));
        break;
    case modbus::ReadInputRegisters:
        if (!wiring_.busImages->ModbusRegD.Set(static_cast<qint16>(byte(3) * 256 + byte(4)), a - 1, start))
            return;
        break;
    case modbus::ReadCoils:
    case modbus::ReadDiscreteInputs: {
        // Coils and inputs come eight to a byte, the first byte low: word k
        // holds coils 16k .. 16k + 15 of the read.
        const int words = (context_.Count - 1) / 16 + 1;
        auto& image = f == modbus::ReadCoils ? images.ModbusRegA : images.ModbusRegC;
        // Coil words are filed from index start, discrete-input words from index 0 whatever
        // address was read. Twenty coils give 2 words from 3 bytes, the second with a zero high
        // byte.
        const int first = f == modbus::ReadCoils ? start : 0;
        if (!image.Contains(a - 1, first + words - 1))
            return;
        for (int k = 0; k < words; ++k)
            image(a - 1, first + k) = static_cast<qint16>(byte(3 + 2 * k) + 256 * byte(4 + 2 * k));
        break;
    }
    default:
        break;
    }
}

void frmModBusRTU::EndOfReply()
{
    // The buffer is emptied before any check, so a rejected reply cannot spoil the next one.
    const QByteArray reply = rx_;
    rx_.clear();
    pause_.stop();
    const int n = static_cast<int>(reply.size());
    if (n < 4)
        return;
    quint8 high = 0;
    quint8 low = 0;
    // n - 3 is the index of the last byte before the two CRC bytes; the test for 4 bytes keeps it
    // at 1 or more.
    ModbusCrc16(n - 3, reply, high, low);
    // The CRC's low byte comes first on the line.
    if (static_cast<quint8>(reply[n - 2]) != low || static_cast<quint8>(reply[n - 1]) != high)
        return;
    if (wiring_.options->NetLabels) {
        if (wiring_.rxWatchdog != nullptr)
            *wiring_.rxWatchdog = 0;
        if (wiring_.indicators != nullptr) {
            wiring_.indicators->lblNetBackColor = VbGreen;
            wiring_.indicators->labNetStat[1].BackColor = VbGreen;
        }
    }
    const int a = static_cast<quint8>(reply[0]);
    const quint8 f = static_cast<quint8>(reply[1]);
    // The answer to a register write only raises the device's reply flag; it is neither stored nor
    // counted.
    if (f == modbus::WriteRegister) {
        wiring_.busImages->LotLevels.Set(1, a - 1);
        return;
    }
    // Answers to functions 5 and 16 stop here, as do exception replies, whose function code has
    // its high bit set (0x83 for a refused function 3).
    if (!IsRead(f))
        return;
    StoreRead(reply, n);
    // Counted even if StoreRead discarded the values: the counter shows that the device answers,
    // not that its data was filed.
    CountReply(a);
}

}  // namespace granary
