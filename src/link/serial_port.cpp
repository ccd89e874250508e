/*
 * Turns the settings text and COM number of a serial link into an open QSerialPort. OpenComPort
 * resolves the device, then opens it through SerialPortLink, and a caller gets either a fully
 * configured link or null. Received bytes are announced through the ReadyRead callback and fetched
 * by ReadAll. BytesToWrite and Write form the sending side, which a transmitter uses to pace its
 * frames.
 */
#include "link/serial_port.h"

#include "util/ini_file.h"
#include "util/file_lookup.h"

#include <QLoggingCategory>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace granary {

namespace {
Q_LOGGING_CATEGORY(lcSerialPort, "granary.link.serial")
}  // namespace

// Accepts exactly four comma-separated fields, with blanks around them and either case of the
// parity letter. "19200, E, 7, 2" gives 19200 baud, even parity, 7 data bits and two stop bits.
// One bad field rejects the whole text, so a half-parsed setting never reaches a port.
std::optional<SerialSettings> ParseSerialSettings(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    SerialSettings s;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return std::nullopt;
    s.BaudRate = baud;

    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        s.Parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        s.Parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        s.Parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        s.Parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        s.Parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return std::nullopt;
    // The cast relies on the range check above, because the Qt enumerators carry the bit counts 5
    // to 8 as their values.
    s.DataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.StopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.StopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.StopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

QString ComPortDevice(const QString& programFolder, int comNumber)
{
    if (comNumber < 1)
        return {};
    const QString ini = FindFileCaseInsensitive(JoinPath(programFolder, QStringLiteral("comports.ini")));
    const QString mapped = CIniFile().GetIniString(ini, QStringLiteral("COM"), QString::number(comNumber)).trimmed();
    if (!mapped.isEmpty())
        return mapped;
    // COM numbers count from 1 and ttyS devices from 0, so an unmapped COM 3 becomes /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
}

std::unique_ptr<SerialPortLink> OpenComPort(
    const QString& programFolder, int comNumber, const SerialSettings& settings, const QString& user)
{
    const QString device = ComPortDevice(programFolder, comNumber);
    if (device.isEmpty()) {
        qCWarning(lcSerialPort).noquote() << user << QStringLiteral(": COM %1 has no port").arg(comNumber);
        return nullptr;
    }
    auto port = std::make_unique<SerialPortLink>();
    if (!port->Open(device, settings)) {
        qCWarning(lcSerialPort).noquote() << user << QStringLiteral(": cannot open %1: %2").arg(device, port->ErrorText());
        return nullptr;
    }
    return port;
}

SerialPortLink::SerialPortLink(QObject* parent)
    : QObject(parent)
{
    // The callback is tested at each notification, so it may be set or replaced after
    // construction.
    connect(&port_, &QSerialPort::readyRead, this, [this] {
        if (ReadyRead)
            ReadyRead();
    });
}

SerialPortLink::~SerialPortLink() = default;

bool SerialPortLink::Open(const QString& device, const SerialSettings& settings)
{
    Close();
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    // The parameters are applied to the open device. If one is refused the port is closed again,
    // so IsOpen() cannot report a line running with the wrong settings.
    if (!port_.setBaudRate(settings.BaudRate) || !port_.setParity(settings.Parity)
        || !port_.setDataBits(settings.DataBits) || !port_.setStopBits(settings.StopBits)
        || !port_.setFlowControl(QSerialPort::NoFlowControl)) {
        port_.close();
        return false;
    }
    return true;
}

void SerialPortLink::Close()
{
    if (port_.isOpen())
        port_.close();
}

qint64 SerialPortLink::BytesToWrite() const
{
    if (!port_.isOpen())
        return 0;
    qint64 pending = port_.bytesToWrite();
#ifdef Q_OS_LINUX
    // Qt's count drops to zero once the driver has taken the bytes, although they may still be
    // waiting for the line. With 0 in Qt and 12 in the driver the result is 12, which holds back a
    // sender waiting for an empty buffer.
    int queued = 0;
    if (::ioctl(static_cast<int>(port_.handle()), TIOCOUTQ, &queued) == 0 && queued > 0)
        pending += queued;
#endif
    return pending;
}

bool SerialPortLink::Write(const QByteArray& bytes)
{
    if (!port_.isOpen())
        return false;
    // Success means that Qt accepted all the bytes, not that they have left the port.
    return port_.write(bytes) == bytes.size();
}

}  // namespace granary
