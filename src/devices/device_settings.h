#pragma once
// The settings of the process devices, read once from <ProjectBase>_Devices.ini
// while the plan loads: [Common], [CommandPort] and [Debug]. Every missing key
// with a non-empty default is written back with it.
#include "devices/devices_ini.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <limits>

namespace granary {

struct DeviceCommonSettings;

struct DeviceSettings
{
    // [Common]
    qint16 HardwareTimeout = 70;
    qint32 MinAnswerWaitingPeriod = -1;  // ms; -1: no minimum
    qint32 DevicesInterval = 1000;  // ms between passes; 0 is taken as 1
    qint32 SequentialRequestsInterval = 200;  // ms while a pass runs
    qint32 MinTheSameDeviceInterval = 5000;  // ms between the starts of two passes
    qint16 DevicesTries = 2;
    bool HumidArchiveGettingFlag = false;
    qint32 HumidArchiveInterval = 0;  // ms; read only with the flag (60 s)
    bool IntegrateURZGrainStreamFlag = false;
    qint16 URZGrainStreamIntegrationValuesCount = 0;  // read only with the flag (1)
    bool MillingBlendFlag = false;
    QString ChiefPassword;  // never written back
    bool AdvancedUserFlag = false;
    qint32 MaxNoConnectTime = -1000;  // ms; negative: off
    qint32 MinGrainStream = std::numeric_limits<qint32>::min();
    bool HumModeSwitchingFlag = false;
    bool HumAlwaysSetAllParams4AccessibleModesFlag = false;
    bool ForceWorkModeFlag = false;
    bool EnableStopByErrorFlag = false;
    bool EnableStopURZByError2Flag = false;
    bool IsWriteLogFlag = false;
    qint32 WriteLogInterval = 60000;  // ms
    float DevicesDisplayLabelWidth = 860;  // twips
    float DevicesDisplayLabelHeight = 240;
    bool LogDBOn = false;
    QString LogDBPath;
    QString LogDBUserName;
    QString LogDBPassword;  // a secret: goes only into LogDBParams
    qint32 HumidifiersLogDBWriteInterval = 90000;  // ms; 0 is taken as 1
    qint32 SuspensionsLogDBWriteInterval = 90000;  // ms; 0 is taken as 1
    bool ShowRichExpressionsFlag = false;
    bool InformAboutHumidityInstabilityFlag = false;
    qint32 InformAboutHumidityInstabilityThinningInterv = 60000;  // ms
    qint32 InformAboutHumidityInstabilityLongInterv = 3600;  // whole seconds
    float InformAboutHumidityInstabilityChangeLimit = 1.5f;
    bool InformAboutHumidityInstabilityBellFlag = false;
    bool DEMOModeURZSensorVibrationFlag = false;
    qint16 DEMOModeURZSensorsVibrationAmplitude = 0;  // read only with the flag (100)
    qint32 MillingBlendLineMaxStream = 0;  // read only with MillingBlendFlag (5000)
    // The regulators of the milling-batch blend: line 1 first and second,
    // line 2 first and second; read only with MillingBlendFlag.
    std::array<int, 4> MillingBlendEquip { 169, 61, 62, 64 };
    // Read by the socket set-up.
    QString SocketHostName;
    qint32 SocketPort = 0;

    // [CommandPort]
    bool SocketFlag = false;
    // Read by the socket set-up, only when SocketFlag is set.
    bool SocketAsServerFlag = false;
    qint32 Port = 3500;
    QString RemoteHost;
    // The server listens on this address only and takes connections from
    // the listed peers only, at most MaxConnections at a time.
    QString BindAddress = QStringLiteral("127.0.0.1");
    QStringList AllowedPeers { QStringLiteral("127.0.0.1") };
    qint32 MaxConnections = 8;

    // [Debug]
    bool DevicesExchangeLoopLogFlag = false;
    bool DevicesForLogDBLogFlag = false;
    // The equipment the host's test buttons command.
    qint32 TestCommandEquip = 169;

    // Derived.
    QString BackgroundImageFileName;  // the main window's picture, in the data folder; empty: none
    bool DeviceLogOn = false;  // some device writes its value log
    QString LogFolder;  // "LogFiles" beside the project files
    QString LogDBParams;  // the log database's connection text; holds the password
    bool LogDBOpenAtStart = false;
};

// The main window's background picture: the settings load clears it and
// sets the one [Common] BackgroundImageFileName names, the device unload
// clears it. The main window installs both.
struct MainWindowPicture
{
    std::function<void()> clear;
    // False when the file is no picture that can be shown.
    std::function<bool(const QString& file)> load;
};

// Reads the file of `projectBase` through `ini` (its name is set here) into
// `settings`, and the keys the windows outside the devices use into `common`.
// A value that cannot be converted leaves its default and the reading goes on.
// The background picture goes to `picture` when one is given.
void LoadDevicesSettings(DevicesINIFile& ini, const QString& projectBase, DeviceSettings& settings,
    DeviceCommonSettings& common, const MainWindowPicture* picture = nullptr);
// [CommandPort] SocketAsServerFlag, Port, RemoteHost, BindAddress,
// AllowedPeers and MaxConnections.
void ReadCommandPortSettings(DevicesINIFile& ini, DeviceSettings& settings);
// Stores the largest stream of one blend line as [Common]
// MillingBlendLineMaxStream; the value read at start stays as it is.
bool SaveMillingBlendMaxStream(DevicesINIFile& ini, qint32 value);
// [Common] SocketHostName and SocketPort.
void ReadDevicesSocketSettings(DevicesINIFile& ini, DeviceSettings& settings);

}  // namespace granary
