/*
 * Runs the second serial port and its two timers. Received bytes go from MSComm2_OnComm either to
 * the scale reader or to the protocol receiver RS232_Rx2, depending on the site. Outgoing frames
 * are built in TransferToASCII, which returns the frame even when no port is open to write it to.
 * Open, Close and UsePort keep port_ and the receiver's Port pointing at the same transport.
 */
#include "exchange/second_port.h"

#include "exchange/station_sharing.h"
#include "link/checksums.h"
#include "link/data_transf.h"
#include "link/serial_port.h"
#include "model/settings.h"
#include "exchange/dalsk_scale.h"

#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcSecondPort, "granary.link.com2")

void Crs232Rx_2::SetProtocol(const QString& name)
{
    if (name == QLatin1String("BLM64"))
        Com2ProtocolType = BLM64;
    else if (name == QLatin1String("ModbusBelmarot"))
        Com2ProtocolType = ModbusBelmarot;
    else if (name == QLatin1String("Mika"))
        Com2ProtocolType = Mika;
}

QString Crs232Rx_2::Protocol() const
{
    switch (Com2ProtocolType) {
    case NotSet:
        return QStringLiteral("Не установлено");
    case BLM64:
        return QStringLiteral("BLM64");
    case Mika:
        return QStringLiteral("Весы Мика");
    default:
        return QStringLiteral("Не распознан");
    }
}

void Crs232Rx_2::Recieve(ByteLink& port)
{
    switch (Com2ProtocolType) {
    case BLM64:
        Recieve_BLM64(port);
        return;
    case ModbusBelmarot:
        Recieve_ModbusBelmarot(port);
        return;
    case Mika:
        Recieve_Mika(port);
        return;
    default:
        port.ReadAll();
        return;
    }
}

void Crs232Rx_2::Recieve_ModbusBelmarot(ByteLink& port)
{
    Feed(port.ReadAll());
}

void Crs232Rx_2::Feed(QByteArrayView bytes)
{
    taken_ += bytes.size();
    for (const QByteArray& frame : receiver_.Feed(bytes)) {
        // The reading is dropped here. FrameAccepted means that receiver_ delivered a frame, not
        // that ParseModBus could decode it.
        ParseModBus(frame);
        if (FrameAccepted)
            FrameAccepted();
    }
}

std::optional<BelmarotReading> Crs232Rx_2::ParseModBus(const QByteArray& frame) const
{
    // A counter answer needs its bytes up to 8; a shorter one is not decoded.
    if (frame.size() < 9 || static_cast<quint8>(frame[1]) != 4)
        return std::nullopt;
    // The unsigned cast keeps a byte such as 0xF0 at 240; a signed char would carry its sign into
    // the combined value.
    auto b = [&frame](int i) { return static_cast<quint8>(frame[i]); };
    BelmarotReading r;
    r.counter = CDataTransf::uLongToDouble(b(2), b(3), b(4), b(5));
    // Bytes 0x34 and 0x12 give 0x1234.
    r.value = static_cast<quint16>(b(7) | b(8) << 8);
    return r;
}

QByteArray Crs232Rx_2::FormFrame_ModB(qint16 /*receipt*/, qint16 count, QByteArrayView bytes)
{
    // first(count) needs a count within the view, so any other count sends nothing. A count of 0
    // passes and gives a frame without data digits.
    if (count < 0 || count > bytes.size())
        return {};
    QByteArray copy = bytes.first(count).toByteArray();
    copy.append('\0');  // the place TransferToASCII leaves out
    return TransferToASCII(copy);
}

QByteArray Crs232Rx_2::TransferToASCII(QByteArrayView bytes)
{
    // The last byte is only a placeholder. Empty input makes n -1 and is refused; at the limit of
    // 127 bytes the CRC covers 254 digits.
    const qsizetype n = bytes.size() - 1;
    if (n < 0 || n > MaxEncodedBytes)
        return {};
    QByteArray digits;
    digits.reserve(2 * n);
    for (qsizetype i = 0; i < n; ++i) {
        // High digit first: 0x35 becomes the digits 3 and 5. The unsigned type keeps bytes from
        // 0x80 up from giving a negative digit.
        const auto b = static_cast<quint8>(bytes[i]);
        digits.append(HexDigit(b / 16));
        digits.append(HexDigit(b & 0x0F));
    }
    // The CRC runs over the digit characters, not the raw bytes, and leaves out the leading colon.
    const quint8 crc = Crc8(digits, static_cast<int>(digits.size()));
    QByteArray frame = ":" + digits;
    frame.append(HexDigit(crc / 16));
    frame.append(HexDigit(crc & 0x0F));
    frame.append("\r\n");
    if (Port && Port->IsOpen())
        Port->Write(frame);
    return frame;
}

QByteArray Crs232Rx_2::TransferFromASCII(QByteArrayView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    // For "0A1" the loop takes "0A" and stops, because no full pair starts at index 2.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        bool ok = false;
        const uint v = QByteArray(text.data() + i, 2).toUInt(&ok, 16);
        bytes.append(static_cast<char>(ok ? v : 0));
    }
    return bytes;
}

SecondPort::SecondPort(
    const Settings& settings, StationSharing& sharing, DalskScale& scale, QString programFolder, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , sharing_(sharing)
    , scale_(scale)
    , programFolder_(std::move(programFolder))
{
    TimerComm2.setInterval(TimerComm2Ms);
    TimerCommut.setInterval(TimerCommutMs);
    connect(&TimerComm2, &QTimer::timeout, this, [this] { TimerComm2_Timer(); });
    connect(&TimerCommut, &QTimer::timeout, this, [this] { TimerCommut_Timer(); });
}

// Defined here because destroying serial_ needs the complete SerialPortLink, which the header only
// declares.
SecondPort::~SecondPort() = default;

bool SecondPort::OpenCom2()
{
    if (settings_.Com2Port < 1)
        return false;
    // The receiver must exist before Open, since UsePort sets Port only on an existing one. If
    // Open fails, the receiver stays, without a port.
    RS232_Rx2 = std::make_unique<Crs232Rx_2>();
    RS232_Rx2->SetProtocol(settings_.Com2Protocol);
    return Open(settings_.Com2Port, settings_.Com2Settings);
}

bool SecondPort::OpenScalePort()
{
    if (!settings_.Site.HasScaleTerminalPort() || settings_.Com2Port < 1)
        return false;
    if (!Open(settings_.Com2Port, settings_.Com2Settings))
        return false;
    // Started last, because Open begins with Close, which stops this timer.
    TimerComm2.start();
    return true;
}

bool SecondPort::Open(int comNumber, const QString& settingsText)
{
    // Releases the old port first, so that the same COM port can be opened again. A failure
    // further down therefore leaves no port open, not the former one.
    Close();
    // The port's own settings unless control.ini gives others.
    const QString text
        = settingsText.trimmed().isEmpty() ? QString::fromLatin1(DefaultSerialSettingsText) : settingsText;
    const QString device = ComPortDevice(programFolder_, comNumber);
    const std::optional<SerialSettings> serialSettings = ParseSerialSettings(text);
    if (device.isEmpty() || !serialSettings) {
        qCWarning(lcSecondPort) << "second port COM" << comNumber << "not configured:" << text;
        return false;
    }
    auto serial = std::make_unique<SerialPortLink>();
    if (!serial->Open(device, *serialSettings)) {
        qCWarning(lcSecondPort) << "cannot open the second port" << device << serial->ErrorText();
        return false;
    }
    // Until UsePort has set port_, MSComm2_OnComm returns without reading.
    serial->ReadyRead = [this] { MSComm2_OnComm(); };
    serial_ = std::move(serial);
    UsePort(serial_.get());
    return true;
}

void SecondPort::Close()
{
    TimerComm2.stop();
    // Both raw pointers are cleared before serial_ is destroyed, so neither outlives the port. A
    // transport passed to UsePort is only forgotten, not closed.
    if (RS232_Rx2)
        RS232_Rx2->Port = nullptr;
    port_ = nullptr;
    serial_.reset();
}

bool SecondPort::IsOpen() const
{
    return port_ && port_->IsOpen();
}

void SecondPort::UsePort(ByteLink* port)
{
    port_ = port;
    if (RS232_Rx2)
        RS232_Rx2->Port = port;
}

void SecondPort::MSComm2_OnComm()
{
    if (!port_)
        return;
    // The site is asked first, so on a scale site RS232_Rx2 gets no bytes even when it exists.
    if (settings_.Site.HasScaleTerminalPort())
        ReadScalePort(scale_, *port_);
    else if (RS232_Rx2)
        RS232_Rx2->Recieve(*port_);
    else
        port_->ReadAll();
}

void SecondPort::TimerComm2_Timer()
{
    // A tick with the port closed is skipped. The answer arrives later through MSComm2_OnComm.
    if (IsOpen())
        port_->Write(QByteArrayLiteral("SUMC\r"));
}

void SecondPort::TimerCommut_Timer()
{
    // The route file is being written by this station at this moment.
    if (sharing_.CommutFileBusy)
        return;
    sharing_.LoadCommutFile();
    sharing_.SyncRoutesFromStations();
    sharing_.PollNews();
    // Set only after a whole pass; a tick that returned on a busy file does not count as the first
    // sync.
    sharing_.CommutFirstSyncDone = true;
    if (!settings_.WorkMode)
        sharing_.LoadDebugChannelStatus();
}

}  // namespace granary
