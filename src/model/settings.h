#pragma once
// What the station reads at start-up and keeps for the whole run: the folders
// of path.ini, the switches of control.ini, the station options of
// zizazoz_e.ini and the small tables filled before the project is loaded.
// Each topic is its own struct so a reader can take just the part it fills;
// `Settings` gathers them, so users write `settings.WorkMode`.
#include "model/trend_settings.h"
#include "model/blast_time.h"
#include "model/site_profile.h"

#include <QString>
#include <array>
#include <cstdint>

namespace granary {

// path.ini. Each folder is a prefix of file names: it ends with '/' unless the
// file gave one without a separator (BmpPath has none by default).
struct FolderSettings
{
    QString DataPath;  // project and data files
    QString BmpPath;  // pictures of the mimic elements
    QString ArchivePath;  // daily archives
    QString LogPath;  // daily text log and route logs
    QString PasswordPath;  // folder of the operator password list
    QString CommutPath;  // shared folder of the stations of one plant
};

struct AnalogPollPair
{
    quint8 first = 0;
    quint8 second = 0;
};

// control.ini and the route-variant count file.
struct ProjectSettings
{
    QString ProjectName;
    SiteProfile Site;  // MatchSiteProfile(ProjectName), set where ProjectName is read
    qint32 StationNumber = 0;
    QString ProjectBase;  // DataPath followed by ProjectName: prefix of every project file
    QString AlarmSoundFile;  // DataPath followed by "тревога.wav"

    qint16 RouteCount = 0;
    QString DefaultRouteCrop;
    bool ShowRoutePoints = false;
    bool RouteEditEnabled = false;
    bool RoutePropsOnRebuild = false;
    bool RestartRouteOnFailure = false;

    qint16 ControllerComPort = 0;

    qint32 StartBellDuration = 0;  // ms
    qint16 EquipBellTime100ms = 0;  // units of 100 ms
    bool StartBellEnabled = false;

    qint16 WorkModeValue = 0;  // above 0 the controller network is worked; 0 or below is demonstration
    bool WorkMode = false;  // WorkModeValue > 0
    bool LineLampsOn = false;

    qint32 MainTickMs = 0;  // interval of the main timer, 100..500 ms once control.ini is read

    qint16 StopStepDelay = 0;
    qint16 GateStep100ms = 0;

    qint16 JointFeedCreate = 0;
    qint16 JointFeedMark = 0;
    qint16 JointFeedVariant = 0;

    std::array<quint8, 8> MnemoControllers {};
    quint8 MnemoControllerCount = 0;  // never more than the table holds

    bool BellPresent = false;
    bool BellAtStart = false;  // bell setting exactly 2
    qint16 ControllerCount = 0;

    QString SplashTitle;
    QString SplashSiteName;
    QString MainWindowCaption;

    bool AlarmBellOutputs = false;
    bool AlarmSoundOn = false;
    bool BellCodeSelect = false;

    qint16 PollMode = 0;
    std::array<AnalogPollPair, 32> AnalogPollPairs {};
    qint16 AnalogPollCount = 0;

    QString TcpHostName;  // host of the TCP controller link

    bool TripperControl = false;
    bool UnloadPointCheck = false;
    bool CropControlEnabled = false;

    bool TcpControlEnabled = false;  // controller frames go over TCP instead of the serial port

    qint16 Com2Port = 0;
    QString Com2Protocol;
    QString Com2Settings;  // settings text of the second port, "9600,n,8,1"

    bool MenuRepairAndOn = false;
    bool RepairExitBlocks = false;
    bool NoRouteLabelMenu = false;

    qint16 RouteVariantCount = 8191;  // highest variant index of the route-variant table

    // Controller numbers of the network from <ProjectBase>_contr.txt, entry k
    // for line k + 1; entries not filled stay 0.
    std::array<qint16, 32> ControllerList {};
};

// zizazoz_e.ini in the DATA folder under the program folder.
struct StationOptions
{
    bool ListOfRepairs = false;
    bool MnemoPresence = false;
    bool MnemoDedicatedComm = false;
    qint16 MnemoCommunType = 0;  // 1: the panel's own TCP link
    QString HostNameMnemo;
    qint16 RemotePortMnemo = 0;
    // Raw text as the options file gives it (a Windows-style folder); the
    // shift logger maps it into the program folder when it uses it. Empty
    // means no shift totals.
    QString ScaleBasePath = QStringLiteral("C:\\BASE");
    bool LogFile_Out = false;
    qint16 ShortLogFile_Num = 10;
    bool ShortLogFile_ResetDisable = false;
    std::array<quint8, 32> BLM64Controllers {};
    qint16 BLM64ControllerCount = 0;
    qint16 NumButtonInLine = 12;
    bool Log_StartRoute = false;
};

// Tables filled once at start-up and only read afterwards.
struct StartupTables
{
    // Entry k (0..31): mask of channel k in a 32-bit input or output word;
    // entries 32..63 stay 0.
    std::array<qint32, 64> BitMasks {};
    std::array<qint32, 64> BitMasksInv {};
    // Demonstration-mode multiplier of the cycle time: 1, 2, 5 or 10.
    qint32 SpeedFactor = 1;
    // Entry k (0..29) = 2 to the power k; 30 and 31 stay 0.
    std::array<qint32, 32> RouteBits {};
};

// Services of other subsystems that the start-up readers found due. The
// start-up sequence hands them on to their subsystems once those are wired
// into the station.
struct StartupRequests
{
    bool createRs232Rx = false;  // receiver of the controller line, time-out 2000 ms
    bool loadWinSoc = false;  // TCP controller link to TcpHostName
    bool loadWinSoc2 = false;  // hardware mimic-panel link to HostNameMnemo:RemotePortMnemo
    bool loadWinSoc3 = false;  // second controller branch
    bool openCom2 = false;  // second serial port with its receiver
    bool loadShiftSchedule = false;  // takes over ScaleBasePath
};

// <ProjectBase>_Devices.ini, section [Common], as far as windows outside the
// process devices need it.
struct DeviceCommonSettings
{
    bool ShowRichExpressionsFlag = false;  // F1 opens the rendering rule viewer
    bool LogDBOn = false;  // the process-data log database is wanted
    // Confirms protected commands. Never written to a log or shown; empty
    // when not configured, and then nothing is confirmed.
    QString ChiefPassword;
};

// The service access codes of the route variant editor, the counter
// correction and the calibration windows; the calibration windows accept the
// short code as well. Never written to a log or shown.
struct ServiceAccessCodes
{
    QString Code = QStringLiteral("862720");
    QString ShortCode = QStringLiteral("946");
};

struct Settings : FolderSettings, ProjectSettings, StationOptions, StartupTables
{
    StartupRequests requests;
    BlastTime blast;  // route purge time, DATA/TimeOfBlast.txt
    TrendSettings trends;  // trend recording, DATA/<ProjectName>_graf.ini
    DeviceCommonSettings devicesCommon;  // <ProjectBase>_Devices.ini [Common]
    ServiceAccessCodes serviceCodes;
};

// Channel order of the input and output words. With `litlEndian` channel k is
// bit k; otherwise the word is four bytes, lowest first, and within each byte
// the channels run from the highest bit down (channel 0 = 0x80).
void InitBitMasks(StartupTables& tables, bool litlEndian);
// Back to real-time starts and stops, whatever an earlier run chose.
void EnableRealTimeDebug(StartupTables& tables);
void InitRouteBits(StartupTables& tables);

}  // namespace granary
