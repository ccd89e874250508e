#pragma once
// The serial port of the controller network (and of any other serial link):
// "COM n" of the project files opens /dev/ttyS<n-1>, unless comports.ini in
// the program folder maps it ([COM] n=/dev/ttyUSB0); the settings text
// "9600,n,8,1" gives baud rate, parity, data bits and stop bits.
#include "link/byte_link.h"

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace granary {

struct SerialSettings
{
    qint32 BaudRate = 9600;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;
};

// The default settings text of a port that the project does not configure.
inline constexpr char DefaultSerialSettingsText[] = "9600,n,8,1";

std::optional<SerialSettings> ParseSerialSettings(const QString& text);

// Device of "COM n"; empty for a number below 1.
QString ComPortDevice(const QString& programFolder, int comNumber);

class SerialPortLink;

// "COM n" of the program folder opened with `settings`; null, with one log
// line naming `user` (the link that wanted it), when the number has no
// device or the port does not open.
std::unique_ptr<SerialPortLink> OpenComPort(
    const QString& programFolder, int comNumber, const SerialSettings& settings, const QString& user);

class SerialPortLink : public QObject, public ByteLink
{
    Q_OBJECT
public:
    explicit SerialPortLink(QObject* parent = nullptr);
    ~SerialPortLink() override;

    bool Open(const QString& device, const SerialSettings& settings);
    void Close();
    QString ErrorText() const { return port_.errorString(); }

    bool IsOpen() const override { return port_.isOpen(); }
    // Bytes still in Qt's buffer plus those the driver has not sent yet.
    qint64 BytesToWrite() const override;
    bool Write(const QByteArray& bytes) override;
    QByteArray ReadAll() override { return port_.readAll(); }

    // Called for every receive notification of the port.
    std::function<void()> ReadyRead;

private:
    QSerialPort port_;
};

}  // namespace granary
