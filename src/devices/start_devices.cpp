/*
 * Hosts the exchange with the devices: it owns the server socket, the timers and the logs, and
 * polls the devices one after another. DevicesTimer drives DevicesRequestLoopTick, where one tick
 * either starts a pass or carries the current pass on; PollDevice and PollDeviceIdx hold the place
 * between ticks. Answers from the socket and simulated ones both end in DispatchDeviceAnswer,
 * which offers them to the devices in turn. Connecting is spread over several calls and socket
 * events, with ReconnectStartTick, CloseStartTick and OpenStartTick marking the steps under way
 * and 0 meaning none. Form_Load must come before polling, and Form_Unload before the devices are
 * destroyed.
 */
#include "devices/start_devices.h"

#include "devices/device_collection.h"
#include "devices/device_commands.h"
#include "devices/device_menu_services.h"
#include "devices/humidifier.h"
#include "devices/urz_device.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/clock.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <exception>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcDevices, "granary.devices")

constexpr int HumidifierKind = 131;

// The number pattern "#": a whole number, nothing for 0.
QString Hash(double ms)
{
    // Halves go to the even neighbour: 0.5 ms becomes 0 and gives an empty text, 1.5 ms gives "2".
    const qint64 whole = static_cast<qint64>(RoundHalfEven(ms));
    return whole == 0 ? QString() : QString::number(whole);
}

}  // namespace

frmStartDevices::frmStartDevices()
    : ownWorkModePtr_(std::make_unique<DeviceWorkMode>())
{
    // A timer with interval 0 stays idle until its step gives it one.
    for (QTimer* timer : { &DevicesTimer, &SimulationTimer, &ThinningTimer, &WriteLogTimer, &ArchiveTimer })
        timer->setInterval(0);
    ReconnectTimeoutTimer.setInterval(ReconnectTimeoutMs);
    connect(&DevicesTimer, &QTimer::timeout, this, [this] { DevicesRequestLoopTick(*this); });
    connect(&SimulationTimer, &QTimer::timeout, this, &frmStartDevices::SimulationTimer_Timer);
    connect(&ThinningTimer, &QTimer::timeout, this, &frmStartDevices::ThinningTimer_Timer);
    connect(&WriteLogTimer, &QTimer::timeout, this, &frmStartDevices::WriteLogTimer_Timer);
    connect(&ArchiveTimer, &QTimer::timeout, this, &frmStartDevices::ArchiveTimer_Timer);
    // The timeout ends in the same step as a successful connect; that step tells the two apart by
    // the socket's state.
    connect(&ReconnectTimeoutTimer, &QTimer::timeout, this, &frmStartDevices::DevicesSocketAfterConnect);
}

frmStartDevices::~frmStartDevices()
{
    // The signals are cut before the members are destroyed, because a socket closing in its
    // destructor could still call into a host that is half gone.
    if (socket_)
        socket_->disconnect(this);
}

const DeviceWorkMode& frmStartDevices::WorkMode() const
{
    // A mode supplied with the services is shared with its owner; until Form_Load stores such
    // services, the host's own object answers.
    return services_.workMode ? *services_.workMode : *ownWorkModePtr_;
}

DeviceWorkMode& frmStartDevices::WorkMode()
{
    return services_.workMode ? *services_.workMode : *ownWorkModePtr_;
}

void frmStartDevices::YieldOnce()
{
    // The station never runs the event loop inside a procedure: a connect or
    // close goes on in the socket's own events. Tests may hook this point.
    if (Yield)
        Yield();
}

void frmStartDevices::WriteExchangeLog(const QString& line, bool before, bool after)
{
    if (VarnixClientLog)
        VarnixClientLog->WriteLn(line, before, after);
}

void SetExchangeIndicator(frmStartDevices& host, bool active, bool ok)
{
    // When inactive the lamp is black whatever `ok` says; when active it is green for a good
    // exchange and red for a bad one.
    host.lblExchange.BackColor = !active ? VbBlack : ok ? VbRgb(0, 255, 0) : VbRed;
    Q_EMIT host.IndicatorChanged();
}

void frmStartDevices::Form_Load(PlantContext& plant, DeviceHostServices services)
{
    // Stored first, because WorkMode(), the log set-up and ConfigureDeviceSockets below read the
    // plant and the services.
    plant_ = &plant;
    services_ = std::move(services);
    const DeviceSettings& s = Settings;

    lblExchange.Visible = true;
    lblExchange.BackColor = VbBlack;
    lblExchange.Caption = QStringLiteral("обмен");
    Q_EMIT IndicatorChanged();

    // The logs are opened before the socket is made, so that the lines of the first connection
    // attempt are not lost.
    if (s.DevicesExchangeLoopLogFlag && services_.openLog) {
        VarnixClientLog = services_.openLog(s.LogFolder, QStringLiteral("VarnixClient.log"));
        WriteExchangeLog(QStringLiteral("************Начало работы************"), true);
        DevicesExecLog = services_.openLog(s.LogFolder, QStringLiteral("DevicesExecute.log"));
    }

    socket_ = std::make_unique<QTcpSocket>();
    socket_->setObjectName(QStringLiteral("DevicesSocket"));
    connect(socket_.get(), &QTcpSocket::connected, this, &frmStartDevices::DevicesSocketAfterConnect);
    connect(socket_.get(), &QTcpSocket::disconnected, this, &frmStartDevices::DevicesSocket_Close);
    connect(socket_.get(), &QTcpSocket::readyRead, this, &frmStartDevices::DevicesSocket_DataArrival);

    // Runs after the signals are connected, since it already starts the first connection attempt.
    ConfigureDeviceSockets(*this);

    // Asked only now, because ConfigureDeviceSockets may have switched the work mode on. The speed
    // is held at 1 or more, as the simulation divides by it.
    if (!IsWorkMode(WorkMode())) {
        DeviceSpeedFactor = std::max<qint32>(1, plant.settings.SpeedFactor);
        DeviceClockStartTick = TickCount32(plant.clock);
    }
    DevicesTimer.setInterval(s.DevicesInterval);
    DevicesTimer.start();

    if (s.DeviceLogOn)
        StartWriteLogTimer();

    if (s.LogDBOpenAtStart && services_.openLogDB)
        LogDBActive = services_.openLogDB(s.LogDBPath, s.LogDBParams);

    // The connection attempt above may already have started this timer; it is started afresh with
    // the full period.
    ReconnectTimeoutTimer.stop();
    ReconnectTimeoutTimer.setInterval(ReconnectTimeoutMs);
    ReconnectTimeoutTimer.start();

    // One humidifier that watches its humidity is enough to need the timer, so the search stops at
    // the first.
    for (auto& [index, device] : plant.devices.Items) {
        auto* watch = dynamic_cast<const HumidityWatch*>(device.get());
        if (device->IndexPic() == HumidifierKind && watch && watch->InformAboutHumidityInstabilityFlag()) {
            StartThinningTimer();
            break;
        }
    }
    DevicesHostLoaded = true;
    Q_EMIT LoadedChanged();
}

void frmStartDevices::Form_Unload()
{
    DevicesHostLoaded = false;
    DevicesTimer.stop();
    for (QTimer* timer : { &SimulationTimer, &ThinningTimer, &WriteLogTimer, &ArchiveTimer, &ReconnectTimeoutTimer })
        timer->stop();
    if (socket_) {
        // Cut off before the abort: its disconnected signal would otherwise reach
        // DevicesSocket_Close and be logged as a broken link.
        socket_->disconnect(this);
        socket_->abort();
        socket_.reset();
    }
    if (services_.commandPort)
        services_.commandPort->Close();
    // The closing line needs the log still open; the log objects are released further down.
    WriteExchangeLog(QStringLiteral("************Конец работы*************"), false, true);
    if (LogDBActive && services_.closeLogDB)
        services_.closeLogDB();
    LogDBActive = false;
    if (Settings.DevicesForLogDBLogFlag && services_.writeEndLogToFile)
        services_.writeEndLogToFile();
    VarnixClientLog.reset();
    DevicesExecLog.reset();
    lblExchange.Visible = false;
    // The pointer refers to a device owned by the collection, which UnloadDevices empties right
    // after this step.
    PollDevice = nullptr;
    Q_EMIT IndicatorChanged();
    Q_EMIT LoadedChanged();
}

// --- the plant-data server link ---

void frmStartDevices::DevicesSocket_DataArrival()
{
    // The bytes are read even when no device can take them, and the reader is then cleared, so
    // that the remains of a frame are not joined to later data.
    const QByteArray bytes = socket_->readAll();
    receivedBytes_ += bytes.size();
    if (!plant_ || plant_->devices.Items.empty()) {
        reader_.Clear();
        return;
    }
    for (const DeviceAnswer& answer : reader_.Feed(bytes)) {
        // The devices take an answer only with 0 as its error; the server's
        // status is not theirs to judge, but a run of failures is worth a line.
        if (answer.Status != 0 && !statusFailing_)
            WriteExchangeLog(QStringLiteral("Ответ Varnix с кодом ошибки %1 (пакет %2)").arg(answer.Status).arg(answer.Packet));
        // Remembering the last status limits the log to one line for a run of failures: the
        // statuses 0, 5, 5, 0, 5 give two lines.
        statusFailing_ = answer.Status != 0;
        DispatchDeviceAnswer(answer.Packet, 0, answer.Payload);
    }
}

void frmStartDevices::DispatchDeviceAnswer(qint32 numPacket, qint32 error, const QByteArray& data)
{
    if (!plant_)
        return;
    // The first device that claims the packet ends the search; an answer that no device claims is
    // dropped.
    for (auto& [index, device] : plant_->devices.Items)
        if (device->ProcessAnswer(numPacket, error, data))
            return;
}

void frmStartDevices::DevicesSocket_Close()
{
    // A running close mark means that ReconnectDevicesSocket asked for this close; without one the
    // link broke by itself.
    if (CloseStartTick != 0)
        DevicesSocketAfterClosed();
    else
        WriteExchangeLog(QStringLiteral("Обрыв соединения с Varnix!"));
}

void frmStartDevices::DevicesSocketAfterConnect()
{
    ReconnectTimeoutTimer.stop();
    // With no reconnect under way there is nothing to log. This is the usual way out when
    // IsDevicesSocketConnected calls here while the link is up.
    if (ReconnectStartTick == 0 || !plant_)
        return;
    const Clock& clock = plant_->clock;
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
        if (OpenStartTick != 0) {
            CloseStartTick = 0;
            CloseDurationMs = 0;
            WriteExchangeLog(QStringLiteral("-Открытие нового соединения с Varnix - конец: ")
                + QStringLiteral("успешно. Выполнено за: ") + Hash(TicksSince(clock, OpenStartTick))
                + QStringLiteral(" мс"));
            OpenStartTick = 0;
        }
        WriteExchangeLog(QStringLiteral("Пересоединение клиента Varnix (#%1) - конец: успешно. Выполнено за: ")
                                 .arg(ReconnectAttempt)
                + Hash(TicksSince(clock, ReconnectStartTick)) + QStringLiteral(" мс"),
            false, true);
        ReconnectStartTick = 0;
        // A success starts the numbering anew. The failure branch keeps the count, so after a
        // failed attempt 3 the next one is logged as number 4.
        ReconnectAttempt = 0;
    } else {
        WriteExchangeLog(QStringLiteral("Пересоединение клиента Varnix (#%1) - конец: неуспешно. Общее время: ")
                                 .arg(ReconnectAttempt)
                + Hash(TicksSince(clock, ReconnectStartTick)) + QStringLiteral(" мс"),
            false, true);
        ReconnectStartTick = 0;
    }
    // Cleared after a failure too. If the socket is still trying to connect at the timeout, the
    // zero marks let the next ReconnectDevicesSocket call abort it, and a later call open it
    // again.
    CloseStartTick = 0;
    OpenStartTick = 0;
}

// Reached from the disconnected signal and again just before a new opening. Whichever comes first
// logs the close and clears the mark, so the other returns at the first check.
void frmStartDevices::DevicesSocketAfterClosed()
{
    if (CloseDurationMs != 0 || CloseStartTick == 0 || !plant_)
        return;
    if (!socket_ || socket_->state() != QAbstractSocket::UnconnectedState)
        return;
    CloseDurationMs = static_cast<qint32>(TicksSince(plant_->clock, CloseStartTick));
    WriteExchangeLog(QStringLiteral("-Закрытие текущего соединения с Varnix - конец: ")
        + QStringLiteral("успешно. Выполнено за: ") + QStringLiteral(" %1 мс").arg(CloseDurationMs));
    CloseStartTick = 0;
}

// More than a question: a socket that is not connected is moved one step on towards a new
// connection. Connecting finishes later in the socket's own events, so the call that starts it
// normally still returns false.
bool IsDevicesSocketConnected(frmStartDevices& host)
{
    QTcpSocket* socket = host.DevicesSocket();
    if (!socket)
        return false;
    if (socket->state() == QAbstractSocket::ConnectedState)
        host.DevicesSocketAfterConnect();
    else
        ReconnectDevicesSocket(host);
    return host.DevicesSocket() && host.DevicesSocket()->state() == QAbstractSocket::ConnectedState;
}

void ReconnectDevicesSocket(frmStartDevices& host)
{
    QTcpSocket* socket = host.DevicesSocket();
    if (!socket || socket->state() == QAbstractSocket::ConnectedState || !host.Plant()
        || !DevicesReallyWork(host.WorkMode()))
        return;
    const Clock& clock = host.Plant()->clock;
    // One attempt covers several calls, so its number, log line and timeout are set only when none
    // is running.
    if (host.ReconnectStartTick == 0) {
        ++host.ReconnectAttempt;
        host.WriteExchangeLog(
            QStringLiteral("Пересоединение клиента Varnix (#%1) - начало ..").arg(host.ReconnectAttempt), true);
        host.ReconnectStartTick = TickCount32(clock);
        host.ReconnectTimeoutTimer.start();
    }
    // One call takes one step: a socket that is neither connected nor idle is aborted here, and
    // the opening is left to a later call. While an opening is under way neither branch applies,
    // and the attempt runs on until it connects or times out.
    if (socket->state() != QAbstractSocket::UnconnectedState && host.CloseStartTick == 0 && host.OpenStartTick == 0) {
        host.CloseDurationMs = 0;
        host.WriteExchangeLog(QStringLiteral("-Закрытие текущего соединения с Varnix - начало .."));
        // Set before the abort, because the disconnected signal can arrive during that call and
        // DevicesSocket_Close reads the mark.
        host.CloseStartTick = TickCount32(clock);
        socket->abort();
        host.YieldOnce();
    } else if (socket->state() == QAbstractSocket::UnconnectedState && host.OpenStartTick == 0) {
        // Logs the end of a close that the signal has not reported yet, so that it stands before
        // the opening line.
        host.DevicesSocketAfterClosed();
        host.WriteExchangeLog(QStringLiteral("-Открытие нового соединения с Varnix - начало .."));
        host.OpenStartTick = TickCount32(clock);
        const DeviceSettings& s = host.Settings;
        socket->connectToHost(s.SocketHostName.isEmpty() ? QStringLiteral("localhost") : s.SocketHostName,
            static_cast<quint16>(s.SocketPort));
        host.YieldOnce();
    }
}

// A frame without a connection is dropped, not queued.
void SendToDevicesSocket(frmStartDevices& host, const QByteArray& frame)
{
    QTcpSocket* socket = host.DevicesSocket();
    if (socket && socket->state() == QAbstractSocket::ConnectedState && !frame.isEmpty())
        socket->write(frame);
}

void ConfigureDeviceSockets(frmStartDevices& host)
{
    PlantContext& plant = *host.Plant();
    DeviceSettings& s = host.Settings;
    // Comes first because it settles the work mode, without which ReconnectDevicesSocket may
    // refuse to connect. The socket settings are likewise read before the connection is tried.
    BuildHumidifierLinks(host);

    ReadDevicesSocketSettings(host.DevicesIni, s);
    IsDevicesSocketConnected(host);

    if (!s.SocketFlag || !host.CommandPort())
        return;
    ReadCommandPortSettings(host.DevicesIni, s);
    // The context holds pointers and references to the host's settings and the plant, so both have
    // to outlive the open port; Form_Unload closes it.
    DeviceCommandPort::Context context;
    context.settings = &s;
    context.workMode = &host.WorkMode();
    context.devices = &plant.devices;
    context.pictureType = [&plant](int index) -> std::optional<int> {
        // An index outside the item table yields no type instead of a read past its end.
        if (index < 0 || static_cast<size_t>(index) >= plant.tables.Equip.size())
            return std::nullopt;
        return plant.tables.Equip[static_cast<size_t>(index)].PictureType;
    };
    context.showText = [&host](const QString& text) { host.ShowText(text); };
    context.yield = [&host] { host.YieldOnce(); };
    host.CommandPort()->Open(std::move(context));
}

void BuildHumidifierLinks(frmStartDevices& host)
{
    PlantContext& plant = *host.Plant();
    const DeviceSettings& s = host.Settings;
    // The work mode follows the project's, or the key.
    DeviceWorkMode& mode = host.WorkMode();
    mode.ForceWorkModeFlag = s.ForceWorkModeFlag;
    // The mode is only switched on here; a project value of 0 or less without the key leaves it as
    // it was.
    if (plant.settings.WorkModeValue > 0 || s.ForceWorkModeFlag)
        mode.DevicesWorkMode = true;
    // The stored value is -1 only when the project itself says -1 and the key is not set;
    // otherwise it is 0.
    mode.ForcedWorkModeStored = plant.settings.WorkModeValue == -1 && !s.ForceWorkModeFlag ? -1 : 0;

    DeviceCollection& devices = plant.devices;
    // Both lists are rebuilt from nothing, so a repeated call does not double the links.
    devices.HumidifierList.clear();
    devices.HumidifierURZLists.clear();
    const Tables& tables = plant.tables;
    for (auto& [index, device] : devices.Items) {
        if (index < 0 || static_cast<size_t>(index) >= tables.Equip.size()
            || tables.Equip[static_cast<size_t>(index)].PictureType != URZDeviceKind)
            continue;
        const auto* regulator = dynamic_cast<const URZDevice*>(device.get());
        const int h = regulator ? regulator->HumidifierIdx() : 0;
        if (h == 0)
            continue;
        // A result of 0 means not listed yet, so a humidifier enters once however many regulators
        // name it. If regulators 4 and 7 both name humidifier 2, the list holds 2 once and its
        // regulators are 4 and 7.
        if (FindHumidifierPos(devices, h) == 0)
            devices.HumidifierList.push_back(h);
        devices.HumidifierURZLists[h].push_back(index);
    }
    if (s.HumidArchiveGettingFlag)
        host.StartArchiveTimer();
}

// Gives the plain tick count in work mode with no forced value, and otherwise a simulated clock
// that runs DeviceSpeedFactor times as fast.
qint32 GetTimeMs(const frmStartDevices& host)
{
    if (!host.Plant())
        return 0;
    const qint32 now = TickCount32(host.Plant()->clock);
    if (ForcedWorkModeValue(host.WorkMode()) == 0 && IsWorkMode(host.WorkMode()))
        return now;
    // Counted in 64 bits and handed on as the low 32: the devices take
    // differences of two readings modulo 2^32, which stay right across the wrap.
    const qint64 elapsed = static_cast<qint64>(TicksSince(host.Plant()->clock, host.DeviceClockStartTick));
    // With a base of 1000, a factor of 10 and 250 ms elapsed, the time is 1000 + 2500 = 3500.
    const qint64 time = static_cast<qint64>(static_cast<quint32>(host.DeviceSimTimeBase))
        + static_cast<qint64>(host.DeviceSpeedFactor) * elapsed;
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(time) & 0xFFFFFFFFu));
}

// --- the host's public steps ---

void frmStartDevices::CommandPortConnect()
{
    if (services_.commandPort)
        services_.commandPort->CommandPortConnect();
}

bool frmStartDevices::CommandPortIsConnected()
{
    return services_.commandPort && services_.commandPort->CommandPortIsConnected();
}

void frmStartDevices::CommandPortDisconnect()
{
    if (services_.commandPort)
        services_.commandPort->CommandPortDisconnect();
}

void frmStartDevices::ShowText(const QString& Text)
{
    // The line break adds two characters.
    const qsizetype added = Text.size() + 2;
    if (txtLog_.size() + added > LogWindowLimit) {
        // What remains is the newest text that leaves room for the addition. With a limit of 1000
        // and 102 characters to add, that is the last 898, which are then cut to start after their
        // first line break, so that no torn line stands on top. An addition that leaves no room
        // empties the window first.
        const qsizetype keep = LogWindowLimit - added;
        QString kept = keep >= 1 ? txtLog_.right(keep) : QString();
        const qsizetype lineEnd = kept.indexOf(QStringLiteral("\r\n"));
        kept = lineEnd >= 0 ? kept.mid(lineEnd + 2) : QString();
        txtLog_ = kept;
    }
    txtLog_ += Text + QStringLiteral("\r\n");
    Q_EMIT TextChanged();
}

// --- long timers ---

void frmStartDevices::StartLong(LongTimerRecord& lt, QTimer& timer, qint32 periodMs, const char* key)
{
    // A period of 0 would re-arm itself for ever: it runs as one second.
    if (periodMs < 1) {
        ShowText(QStringLiteral("%1 = 0: период 1 с").arg(QLatin1String(key)));
        periodMs = 1000;
    }
    // A timer already running keeps its course, so repeated starts do not push its end back.
    if (lt.Timer && timer.isActive())
        return;
    StartLongTimer(lt, &timer, periodMs);
}

void frmStartDevices::StartArchiveTimer()
{
    StartLong(archive_, ArchiveTimer, Settings.HumidArchiveInterval, "HumidArchiveInterval");
}

bool frmStartDevices::IsTriggeredArchiveTimer()
{
    return RearmLongTimer(archive_);
}

void frmStartDevices::StartThinningTimer()
{
    StartLong(thinning_, ThinningTimer, Settings.InformAboutHumidityInstabilityThinningInterv,
        "InformAboutHumidityInstabilityThinningInterv");
}

void frmStartDevices::StopThinningTimer()
{
    // The timer is shared: it goes on as long as one humidifier still watches its humidity, so a
    // device must drop its own flag before calling this.
    if (plant_) {
        for (auto& [index, device] : plant_->devices.Items) {
            auto* watch = dynamic_cast<const HumidityWatch*>(device.get());
            if (device->IndexPic() == HumidifierKind && watch && watch->InformAboutHumidityInstabilityFlag())
                return;
        }
    }
    if (ThinningTimer.isActive())
        StopLongTimer(thinning_);
}

bool frmStartDevices::IsTriggeredThinningTimer()
{
    return RearmLongTimer(thinning_);
}

void frmStartDevices::StartWriteLogTimer()
{
    StartLong(writeLog_, WriteLogTimer, Settings.WriteLogInterval, "WriteLogInterval");
}

bool frmStartDevices::IsTriggeredWriteLogTimer()
{
    return RearmLongTimer(writeLog_);
}

void frmStartDevices::ThinningTimer_Timer()
{
    // A timer event alone is not enough; the work is done only when RearmLongTimer says the period
    // has been reached.
    if (!IsTriggeredThinningTimer() || !plant_)
        return;
    for (auto& [index, device] : plant_->devices.Items)
        if (device->IndexPic() == HumidifierKind)
            device->ThinningHumidityValues();
}

void frmStartDevices::WriteLogTimer_Timer()
{
    if (!IsTriggeredWriteLogTimer() || !plant_)
        return;
    for (auto& [index, device] : plant_->devices.Items)
        if (device->IsWriteLog())
            device->WriteLogFile();
}

void frmStartDevices::ArchiveTimer_Timer()
{
    if (IsTriggeredArchiveTimer())
        RequestHumidifierArchives(*this);
}

// --- simulated answers ---

void frmStartDevices::SimulateRequest(qint32 NumPacket, qint32 DeviceTimeOut, const QByteArray& bRcvdData)
{
    if (IsWorkMode(WorkMode()))
        return;
    SimulatedAnswers.push_back({ NumPacket, DeviceTimeOut, bRcvdData });
    // An interval of 0 marks the timer as idle. If it is running, the answer waits in the queue
    // and its delay starts once the one before it is delivered: at normal speed two answers of 100
    // ms come after 100 and 200 ms.
    if (SimulationTimer.interval() == 0)
        ArmSimulationTimer();
}

void frmStartDevices::ArmSimulationTimer()
{
    const SimulatedAnswer& oldest = SimulatedAnswers.front();
    // The delay shrinks with the simulation speed: 500 ms at a factor of 10 becomes 50 ms.
    const double scaled = static_cast<double>(oldest.DeviceTimeOut) / std::max<qint32>(1, DeviceSpeedFactor);
    // An answer whose delay rounds to nothing still comes, after 1 ms.
    const qint32 interval = std::max<qint32>(1, CLng(scaled).value_or(1));
    SimulationTimer.setInterval(interval);
    SimulationTimer.start();
}

void frmStartDevices::SimulationTimer_Timer()
{
    if (SimulatedAnswers.empty()) {
        SimulationTimer.stop();
        SimulationTimer.setInterval(0);
        return;
    }
    const SimulatedAnswer oldest = std::move(SimulatedAnswers.front());
    // Taken off the queue before it is dispatched, because a device handling the answer may queue
    // another. The interval is still above 0 at that moment, so SimulateRequest leaves the arming
    // to the check below.
    SimulatedAnswers.pop_front();
    DispatchDeviceAnswer(oldest.NumPacket, 0, oldest.bRcvdData);
    if (!SimulatedAnswers.empty()) {
        ArmSimulationTimer();
    } else {
        SimulationTimer.stop();
        SimulationTimer.setInterval(0);
    }
}

void SimulateRequest(frmStartDevices& host, qint32 NumPacket, qint32 DeviceTimeOut, const QByteArray& data)
{
    host.SimulateRequest(NumPacket, DeviceTimeOut, data);
}

// --- buttons ---

void frmStartDevices::cmdMillingBlend_Click()
{
    if (services_.openMillingBlend)
        services_.openMillingBlend(Settings.MillingBlendEquip);
}

void frmStartDevices::cmdSendTestStart_Click()
{
    if (services_.commandPort)
        SendStartCommand(*services_.commandPort, Settings.TestCommandEquip);
}

void frmStartDevices::cmdSendTestStop_Click()
{
    if (services_.commandPort)
        SendStopCommand(*services_.commandPort, Settings.TestCommandEquip);
}

// --- the request loop ---

namespace {

bool PollNextDevice(frmStartDevices& host, bool isConnected)
{
    DeviceCollection& devices = host.Plant()->devices;
    const int count = static_cast<int>(devices.Items.size());
    bool result = false;
    while (host.PollDeviceIdx < count) {
        // The index counts the devices already visited, so the current one sits at index - 1 and
        // the next call goes on with the one after it.
        ++host.PollDeviceIdx;
        auto it = std::next(devices.Items.begin(), host.PollDeviceIdx - 1);
        host.PollDevice = it->second.get();
        // A device gets the turn only if it has something to send and its request loop is running;
        // otherwise the search moves on within the same tick.
        if (host.PollDevice->SendRequest(isConnected, host.DevicePacketCounter)
            && host.PollDevice->RequestLoop(isConnected, host.DevicePacketCounter)) {
            result = true;
            break;
        }
    }
    // The end of the collection closes the pass, except when the last device visited is still in
    // its request loop: PollDevice then stays set and the next tick returns to it.
    if (!result && (!host.PollDevice || !host.PollDevice->isRequestLoopOn())) {
        host.PollDevice = nullptr;
        host.DevicesTimer.setInterval(host.Settings.DevicesInterval);
    }
    return result;
}

// The humidifiers that work on measured grain streams (modes 3 and 6) get
// the streams of their regulators; a regulator neither fresh nor in repair
// makes the sum bad. A link naming an item that is no humidifier is skipped.
void FeedHumidifiers(DeviceCollection& devices)
{
    for (const int h : devices.HumidifierList) {
        auto* humidifier = dynamic_cast<Humidifier*>(devices.Find(h));
        const std::vector<int>* regulators = GetDeviceCollection(devices, h);
        if (!humidifier || !regulators || (humidifier->CurrentMode() != 6 && humidifier->CurrentMode() != 3))
            continue;
        std::vector<qint32> streams;
        bool isBadValue = false;
        for (const int r : *regulators) {
            const auto* regulator = dynamic_cast<const URZDevice*>(devices.Find(r));
            if (!regulator)
                continue;
            streams.push_back(regulator->GrainStream());
            // A regulator in repair adds its stream without spoiling the sum; one that is not in
            // repair and has no fresh value marks it as bad.
            if (!regulator->isRepair() && !regulator->IsFreshGrainStream())
                isBadValue = true;
        }
        humidifier->SetStream(streams, isBadValue);
    }
}

void PassStep(frmStartDevices& host)
{
    PlantContext& plant = *host.Plant();
    const DeviceSettings& s = host.Settings;
    // No current device means that the previous pass is over, so the speed change, the stream feed
    // and the restart from the first device happen between passes.
    if (!host.PollDevice) {
        if (!IsWorkMode(host.WorkMode()) && host.DeviceSpeedFactor != plant.settings.SpeedFactor
            && plant.settings.SpeedFactor > 0) {
            // The simulated clock goes on from where it is, at the new speed.
            host.DeviceSimTimeBase = GetTimeMs(host);
            host.DeviceClockStartTick = TickCount32(plant.clock);
            host.DeviceSpeedFactor = plant.settings.SpeedFactor;
            // An interval of 1000 ms at a factor of 10 becomes 100 ms, and it does not fall below
            // 1 ms.
            host.DevicesTimer.setInterval(std::max<qint32>(
                1, CLng(static_cast<double>(s.DevicesInterval) / host.DeviceSpeedFactor).value_or(1)));
        }
        SetExchangeIndicator(host, false, false);
        FeedHumidifiers(plant.devices);
        host.PollDeviceIdx = 0;
        const bool isConnected = IsDevicesSocketConnected(host);
        if (PollNextDevice(host, isConnected)) {
            host.lblExchange.ForeColor = VbWhite;
            Q_EMIT host.IndicatorChanged();
            // The start of the pass, from which its length is worked out when the last device is
            // done.
            host.DevicesPassStartTick = TickCount32(plant.clock);
            host.DevicesTimer.setInterval(s.SequentialRequestsInterval);
        }
    } else if (!host.PollDevice->RequestLoop(IsDevicesSocketConnected(host), host.DevicePacketCounter)) {
        const bool isConnected = IsDevicesSocketConnected(host);
        if (!PollNextDevice(host, isConnected)) {
            const qint64 elapsed = static_cast<qint64>(RoundHalfEven(TicksSince(plant.clock, host.DevicesPassStartTick)));
            if (host.DevicesExecLog)
                host.DevicesExecLog->WriteLn(
                    QStringLiteral("Время полного прохода цикла опроса устройств:%1 мс").arg(elapsed));
            host.lblExchange.ForeColor = VbBlack;
            Q_EMIT host.IndicatorChanged();
            // Replaces the interval PollNextDevice has set, so that the same device is not asked
            // again too soon. With a minimum of 1000 ms and an idle interval of 200 ms, a pass of
            // 300 ms is followed by 700 ms, and a pass of 900 ms by 200 ms.
            qint64 interval = s.DevicesInterval;
            if (elapsed < s.MinTheSameDeviceInterval)
                interval = std::max<qint64>(s.MinTheSameDeviceInterval - elapsed, s.DevicesInterval);
            host.DevicesTimer.setInterval(static_cast<int>(interval));
        }
    }
}

}  // namespace

void DevicesRequestLoopTick(frmStartDevices& host)
{
    if (!host.Plant())
        return;
    // Stopped for the length of the step, so the interval is counted from its end and a slow pass
    // does not have ticks waiting behind it.
    host.DevicesTimer.stop();
    // Whatever a device does, the timer runs on: a failing device ends the
    // pass with one log line and the next pass comes at the idle interval.
    try {
        PassStep(host);
    } catch (const std::exception& error) {
        qCWarning(lcDevices) << "The device pass stopped at device" << host.PollDeviceIdx << ":" << error.what();
        // Forgetting the device makes the next tick start a new pass from the first device instead
        // of going back to the one that threw.
        host.PollDevice = nullptr;
        host.DevicesTimer.setInterval(host.Settings.DevicesInterval);
    }
    host.DevicesTimer.start();
}

void RequestHumidifierArchives(frmStartDevices& host)
{
    if (!host.Plant())
        return;
    const Tables& tables = host.Plant()->tables;
    for (auto& [index, device] : host.Plant()->devices.Items) {
        // The choice follows the item table's type, so a device whose index has no item is passed
        // over.
        if (index >= 0 && static_cast<size_t>(index) < tables.Equip.size()
            && tables.Equip[static_cast<size_t>(index)].PictureType == HumidifierKind)
            device->RequestArchive();
    }
}

// --- load and unload at start-up and exit ---

void ShowStartDevicesForm(PlantContext& plant, frmStartDevices& host, DeviceHostServices services)
{
    if (host.DevicesHostLoaded)
        return;
    // With neither devices nor a command port wanted there is nothing to host, and the services
    // passed in are not used.
    if (plant.devices.Items.empty() && !host.Settings.SocketFlag)
        return;
    host.Form_Load(plant, std::move(services));
}

void UnloadDevices(PlantContext& plant, frmStartDevices& host)
{
    // The host is unloaded first: its timers and socket reach into the collection, which is
    // emptied below.
    if (host.DevicesHostLoaded)
        host.Form_Unload();
    plant.devices.HumidifierList.clear();
    plant.devices.HumidifierURZLists.clear();
    plant.devices.Items.clear();
    if (host.MainPicture.clear)
        host.MainPicture.clear();
}

}  // namespace granary
