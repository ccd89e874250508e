#pragma once
// The exchange host of the process devices (frmStartDevices): loaded at
// start-up when the plan holds regulators or humidifiers, or the device command
// port is switched on. It holds the socket to the plant-data server with its
// reconnection and exchange log, the timers of the request loop, of the
// simulated answers and of the long periodic jobs, the exchange indicator, the
// log window's text and the command port. Its state is data; the windows in
// src/ui show it.
#include "devices/device_frames.h"
#include "devices/device_settings.h"
#include "util/long_timer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <memory>

class QTcpSocket;

namespace granary {

struct PlantContext;
class ProcessDevice;
class DeviceCommandPort;
struct DeviceWorkMode;

// A text log of the host (the exchange log, the request loop's log).
class DeviceLog
{
public:
    virtual ~DeviceLog() = default;
    // A blank line goes before or after the entry when asked, never two in a row.
    virtual void WriteLn(const QString& line, bool isEmptyStringBefore = false, bool isEmptyStringAfter = false) = 0;
};

// What the host asks of the layers above it; the start-up installs them.
struct DeviceHostServices
{
    // The command port and the work-mode flags the command layer keeps.
    DeviceCommandPort* commandPort = nullptr;
    DeviceWorkMode* workMode = nullptr;
    // A log in `folder` (made when missing) named `fileName`; null when it cannot be made.
    std::function<std::unique_ptr<DeviceLog>(const QString& folder, const QString& fileName)> openLog;
    // Opens the device log database; true when it is open.
    std::function<bool(const QString& path, const QString& params)> openLogDB;
    std::function<void()> closeLogDB;
    // The closing line of the log database's own log.
    std::function<void()> writeEndLogToFile;
    // The milling-batch blend window for the four regulators given.
    std::function<void(const std::array<int, 4>& regulators)> openMillingBlend;
};

// The label "обмен" the host places on the main window: its back colour
// tells how the devices answer, its fore colour whether a pass runs.
struct ExchangeIndicator
{
    bool Visible = false;
    QString Caption;
    qint32 BackColor = 0;
    qint32 ForeColor = 0;
};

struct SimulatedAnswer
{
    qint32 NumPacket = 0;
    qint32 DeviceTimeOut = 0;  // ms until the answer is delivered
    QByteArray bRcvdData;
};

class frmStartDevices : public QObject
{
    Q_OBJECT
public:
    // The log window holds at most this many characters.
    static constexpr int LogWindowLimit = 32000;
    static constexpr int ReconnectTimeoutMs = 2000;

    frmStartDevices();
    ~frmStartDevices() override;

    // The settings file and its values (read before the host loads).
    DevicesINIFile DevicesIni;
    DeviceSettings Settings;
    // The main window's background picture the settings name.
    MainWindowPicture MainPicture;

    // True from the end of the load until the unload begins.
    bool DevicesHostLoaded = false;
    bool LogDBActive = false;
    ExchangeIndicator lblExchange;
    // The exchange log VarnixClient.log and the request loop's log
    // DevicesExecute.log; only with [Debug] DevicesExchangeLoopLogFlag.
    std::unique_ptr<DeviceLog> VarnixClientLog;
    std::unique_ptr<DeviceLog> DevicesExecLog;

    // The device clock of demonstration mode.
    qint32 DeviceSpeedFactor = 1;
    qint32 DeviceClockStartTick = 0;
    qint32 DeviceSimTimeBase = 0;

    // Reconnection bookkeeping: tick counts, 0 when none is under way.
    qint32 ReconnectAttempt = 0;
    qint32 ReconnectStartTick = 0;
    qint32 CloseStartTick = 0;
    qint32 CloseDurationMs = 0;
    qint32 OpenStartTick = 0;

    // The request loop: the device being served (none between passes).
    int PollDeviceIdx = 0;
    ProcessDevice* PollDevice = nullptr;
    qint32 DevicesPassStartTick = 0;
    qint32 DevicePacketCounter = 0;
    // A device frame went out and no answer has completed a request since.
    bool ExchangeUnanswered = false;

    std::deque<SimulatedAnswer> SimulatedAnswers;
    qint32 ArchiveRemainingMs() const { return archive_.Remaining; }
    qint32 ThinningRemainingMs() const { return thinning_.Remaining; }
    qint32 WriteLogRemainingMs() const { return writeLog_.Remaining; }

    QTimer DevicesTimer;
    QTimer SimulationTimer;
    QTimer ThinningTimer;
    QTimer WriteLogTimer;
    QTimer ArchiveTimer;
    QTimer ReconnectTimeoutTimer;

    // The log window's text and its check box "Показывать новое значение".
    const QString& txtLog() const { return txtLog_; }
    bool chkTrace = true;

    // Called where the link waits for its socket. The station installs
    // nothing (it runs no nested event loop); tests may hook the point.
    std::function<void()> Yield;

    // The load and the unload of the window.
    void Form_Load(PlantContext& plant, DeviceHostServices services);
    void Form_Unload();

    PlantContext* Plant() const { return plant_; }
    DeviceCommandPort* CommandPort() const { return services_.commandPort; }
    const DeviceHostServices& Services() const { return services_; }
    const DeviceWorkMode& WorkMode() const;
    DeviceWorkMode& WorkMode();
    QTcpSocket* DevicesSocket() const { return socket_.get(); }
    // Bytes read from the server socket so far; the answers among them have
    // been offered to the devices by the time the count grows.
    qint64 ReceivedBytes() const { return receivedBytes_; }

    void DevicesSocketAfterClosed();
    void DevicesSocketAfterConnect();
    void StartArchiveTimer();
    bool IsTriggeredArchiveTimer();
    void StartThinningTimer();
    void StopThinningTimer();
    bool IsTriggeredThinningTimer();
    void StartWriteLogTimer();
    bool IsTriggeredWriteLogTimer();
    void SimulateRequest(qint32 NumPacket, qint32 DeviceTimeOut, const QByteArray& bRcvdData);
    void CommandPortConnect();
    bool CommandPortIsConnected();
    void CommandPortDisconnect();
    void ShowText(const QString& Text);

    // Offers one answer to the devices in their order until one takes it.
    void DispatchDeviceAnswer(qint32 numPacket, qint32 error, const QByteArray& data);
    // One line of the exchange log, when it is kept.
    void WriteExchangeLog(const QString& line, bool before = false, bool after = false);
    void YieldOnce();

    // The timers' ticks.
    void SimulationTimer_Timer();
    void ThinningTimer_Timer();
    void WriteLogTimer_Timer();
    void ArchiveTimer_Timer();

    void cmdMillingBlend_Click();
    void cmdSendTestStart_Click();
    void cmdSendTestStop_Click();

Q_SIGNALS:
    // The log window's text changed.
    void TextChanged();
    // The exchange indicator changed.
    void IndicatorChanged();
    // The host was loaded or unloaded.
    void LoadedChanged();

private:
    void DevicesSocket_DataArrival();
    void DevicesSocket_Close();
    void ArmSimulationTimer();
    void StartLong(LongTimerRecord& lt, QTimer& timer, qint32 periodMs, const char* key);

    PlantContext* plant_ = nullptr;
    DeviceHostServices services_;
    // The flags of a host loaded without the command layer's.
    std::unique_ptr<DeviceWorkMode> ownWorkModePtr_;
    std::unique_ptr<QTcpSocket> socket_;
    DeviceAnswerReader reader_;
    qint64 receivedBytes_ = 0;
    // The last answer carried a failure status of the server.
    bool statusFailing_ = false;
    LongTimerRecord archive_;
    LongTimerRecord thinning_;
    LongTimerRecord writeLog_;
    QString txtLog_;
};

// Sets the back colour of the exchange indicator: black while idle, green
// after an answer, red after requests went unanswered.
void SetExchangeIndicator(frmStartDevices& host, bool active, bool ok);

// Loads the host when the plan holds a device or the command port is on.
void ShowStartDevicesForm(PlantContext& plant, frmStartDevices& host, DeviceHostServices services);
// At program end: unloads the host, releases the devices and clears the
// main window's background picture.
void UnloadDevices(PlantContext& plant, frmStartDevices& host);

// The device preparation of the host's load: the work mode of the devices,
// the humidifier links (which regulators feed which humidifier) and the
// archive timer.
void BuildHumidifierLinks(frmStartDevices& host);
// The socket set-up of the host's load: the work mode of the devices, the
// server address, the first connection and the command port.
void ConfigureDeviceSockets(frmStartDevices& host);
// Whether the server socket is connected; a step of the reconnection when not.
bool IsDevicesSocketConnected(frmStartDevices& host);
void ReconnectDevicesSocket(frmStartDevices& host);
// Sends a frame while the socket is connected; otherwise nothing.
void SendToDevicesSocket(frmStartDevices& host, const QByteArray& frame);
// The device clock: the tick count while the devices really work, the
// simulated clock otherwise.
qint32 GetTimeMs(const frmStartDevices& host);
void SimulateRequest(frmStartDevices& host, qint32 NumPacket, qint32 DeviceTimeOut, const QByteArray& data);
// One tick of the request loop (the host's DevicesTimer).
void DevicesRequestLoopTick(frmStartDevices& host);
// Asks every humidifier for its archive.
void RequestHumidifierArchives(frmStartDevices& host);

}  // namespace granary
