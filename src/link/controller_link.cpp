/*
 * Carries frames between the station and its controllers: outgoing ones are checked, given their
 * check bytes and queued, incoming ones are handed to the interpreters. The Send methods share
 * Checked and differ in the Route method behind it, which picks the serial queue or a TCP queue.
 * On the serial side TxTimerTick drives the transmit queue, while OnComm and RxTimerTick drive the
 * receiver, whose RxD callback leads to ProcessRxFrame. Answers write through targets_, and a
 * reply made there re-enters SendBytes. OpenPort or UsePort must set port_ before the ticks can
 * transmit.
 */
#include "link/controller_link.h"

#include "link/controller_frame.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/file_lookup.h"

#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcLink, "granary.link")

void TcpSendQueue::Add(const QByteArray& frame)
{
    // At 1000 frames the oldest gives way to the new one. Dropping limits the warning to one per
    // episode and clears only when a later Add finds fewer than 500 frames, so a queue hovering
    // near the limit does not log repeatedly.
    if (Items.size() >= MaxItems) {
        if (!Dropping)
            qCWarning(lcLink) << "TCP channel not drained, dropping the oldest queued frames";
        Dropping = true;
        Items.removeFirst();
    } else if (Items.size() < MaxItems / 2) {
        Dropping = false;
    }
    Items.append(frame);
}

// targets_ is built from the link's own public members, which are declared before it and so exist
// by then. Its lambda sends an interpreter's reply through the same checks as other frames;
// SendBytes wants the last index, hence size - 1.
ControllerLink::ControllerLink(const Settings& settings, Tables& tables, const qint16& curEquipIndex,
    const Clock& clock, QString programFolder, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , clock_(clock)
    , programFolder_(std::move(programFolder))
    , targets_ { tables.Images, tables.Equip, tables.EquipState, tables.Sensors, Network, Indicators, SensorDialog,
        PidDialog, settings.ControllerCount, settings.ControllerList, settings.Site, curEquipIndex, RxWatchdog,
        [this](QByteArrayView frame) { SendBytes(static_cast<int>(frame.size()) - 1, frame); } }
{
    RS232_Rx.SetTimeOut(RxTimeOutMs);
    RS232_Rx.RxD = [this] { OnRxD(); };
    txTimer_.setInterval(TxIntervalMs);
    rxTimer_.setInterval(RxIntervalMs);
    connect(&txTimer_, &QTimer::timeout, this, [this] { TxTimerTick(); });
    connect(&rxTimer_, &QTimer::timeout, this, [this] { RxTimerTick(rxTimer_.interval()); });
}

ControllerLink::~ControllerLink() = default;

std::optional<QByteArray> ControllerLink::Checked(std::span<const int> frame) const
{
    // A single element (upper index 0) is not a frame and is not sent.
    if (frame.size() < 2 || frame.size() > 32766)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(frame.size()) + FrameCheckSize, '\0');
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // One element outside 0..255 rejects the whole frame, so a value such as 256 is never cut
        // to 0 and sent.
        if (frame[i] < 0 || frame[i] > 255)
            return std::nullopt;
        bytes[static_cast<qsizetype>(i)] = static_cast<char>(frame[i]);
    }
    AppendChecksums(static_cast<int>(frame.size()) - 1, bytes);
    return bytes;
}

std::optional<QByteArray> ControllerLink::Checked(int last, QByteArrayView bytes) const
{
    // Keeps first(last + 1) inside the given bytes; bytes after last are not sent.
    if (last < 0 || last >= 32766 || last >= bytes.size())
        return std::nullopt;
    QByteArray frame = bytes.first(last + 1).toByteArray();
    frame.resize(last + 1 + FrameCheckSize);
    AppendChecksums(last, frame);
    return frame;
}

bool ControllerLink::Route(const std::optional<QByteArray>& frame)
{
    if (!frame)
        return false;
    // With TCP control on, a lost connection refuses the frame; it does not fall back to the
    // serial queue.
    if (settings_.TcpControlEnabled) {
        if (!Tcp1SendQueue.SocketConnected)
            return false;
        Tcp1SendQueue.Add(*frame);
        return true;
    }
    return TxQueue.Add(*frame);
}

bool ControllerLink::Route2(const std::optional<QByteArray>& frame)
{
    if (!frame || settings_.MnemoCommunType != 1 || !Tcp2SendQueue.SocketConnected)
        return false;
    Tcp2SendQueue.Add(*frame);
    return true;
}

bool ControllerLink::Route3(const std::optional<QByteArray>& frame)
{
    if (!frame || !Tcp3SendQueue.SocketConnected)
        return false;
    Tcp3SendQueue.Add(*frame);
    return true;
}

bool ControllerLink::SendFrame(std::span<const int> frame)
{
    return Route(Checked(frame));
}

bool ControllerLink::SendBytes(int last, QByteArrayView bytes)
{
    return Route(Checked(last, bytes));
}

bool ControllerLink::SendFrame2(std::span<const int> frame)
{
    return Route2(Checked(frame));
}

bool ControllerLink::SendBytes2(int last, QByteArrayView bytes)
{
    return Route2(Checked(last, bytes));
}

bool ControllerLink::SendFrame3(std::span<const int> frame)
{
    return Route3(Checked(frame));
}

bool ControllerLink::OpenPort(int comNumber, const QString& settingsText)
{
    // The old port goes first, so a failed open leaves the link without a port.
    ClosePort();
    const QString device = ComPortDevice(programFolder_, comNumber);
    const auto settings = ParseSerialSettings(settingsText);
    if (device.isEmpty() || !settings) {
        qCWarning(lcLink) << "controller port COM" << comNumber << "not configured:" << settingsText;
        return false;
    }
    auto serial = std::make_unique<SerialPortLink>();
    if (!serial->Open(device, *settings)) {
        qCWarning(lcLink) << "cannot open the controller port" << device << serial->ErrorText();
        return false;
    }
    serial->ReadyRead = [this] { OnComm(); };
    serial_ = std::move(serial);
    port_ = serial_.get();
    return true;
}

void ControllerLink::ClosePort()
{
    // port_ may point at the object serial_ owns, so it is cleared before that object is
    // destroyed.
    port_ = nullptr;
    serial_.reset();
}

bool ControllerLink::PortOpen() const
{
    return port_ && port_->IsOpen();
}

void ControllerLink::UsePort(ByteLink* port)
{
    // ClosePort destroys the link's own serial port, so port_ ends up pointing at the given
    // transport alone; null leaves the link closed.
    ClosePort();
    port_ = port;
}

void ControllerLink::TxTimerTick()
{
    if (settings_.ControllerComPort < 1 || !PortOpen())
        return;
    // The output-write log follows the station option as it stands now.
    if (settings_.LogFile_Out)
        TxQueue.SetOutLog(FindFileCaseInsensitive(JoinPath(programFolder_, QStringLiteral("LogOut.txt"))), &clock_);
    else
        TxQueue.SetOutLog({}, nullptr);
    // Work mode, or demonstration with the line kept open; never both.
    if (settings_.WorkMode)
        TxQueue.TimerExec(*port_);
    if (settings_.WorkModeValue < 0)
        TxQueue.TimerExec(*port_);
}

void ControllerLink::RxTimerTick(int intervalMs)
{
    if (settings_.ControllerComPort < 1)
        return;
    RS232_Rx.TimerExec(intervalMs);
}

void ControllerLink::OnComm()
{
    if (port_)
        RS232_Rx.Recieve(*port_);
}

void ControllerLink::OnRxD()
{
    if (settings_.ControllerComPort < 1 || RS232_Rx.Count() == 0)
        return;
    ProcessRxFrame(RS232_Rx, targets_);
}

void ControllerLink::StartTimers()
{
    txTimer_.start();
    rxTimer_.start();
}

void ControllerLink::StopTimers()
{
    txTimer_.stop();
    rxTimer_.stop();
}

}  // namespace granary
