#include "devices/device_settings.h"

#include "model/settings.h"
#include "util/vb.h"

#include <QFileInfo>
#include <cmath>

namespace granary {

namespace {

const QString Common = QStringLiteral("Common");
const QString CommandPortSection = QStringLiteral("CommandPort");
const QString Debug = QStringLiteral("Debug");
const QString TwoQuotes = QStringLiteral("\"\"");

bool Given(const QString& text)
{
    return !text.isEmpty() && text != TwoQuotes;
}

// Seconds in the file, milliseconds in the program; a value whose
// milliseconds leave the Long range keeps the default.
qint32 Seconds(DevicesINIFile& ini, const QString& key, double defaultSeconds, qint32 current)
{
    const qint32 seconds = ini.GetIniLong(Common, key, defaultSeconds, true);
    if (ini.LastError())
        return current;
    qint32 ms = 0;
    if (__builtin_mul_overflow(seconds, 1000, &ms))
        return current;
    return ms;
}

qint16 Integer(DevicesINIFile& ini, const QString& section, const QString& key, double defaultValue, qint16 current)
{
    const qint32 value = ini.GetIniLong(section, key, defaultValue, true);
    if (ini.LastError() || value < -32768 || value > 32767)
        return current;
    return static_cast<qint16>(value);
}

qint32 Long(DevicesINIFile& ini, const QString& section, const QString& key, double defaultValue, qint32 current)
{
    const qint32 value = ini.GetIniLong(section, key, defaultValue, true);
    return ini.LastError() ? current : value;
}

bool Bool(DevicesINIFile& ini, const QString& section, const QString& key, bool current)
{
    const bool value = ini.GetIniBool(section, key, false, true);
    return ini.LastError() ? current : value;
}

}  // namespace

void LoadDevicesSettings(
    DevicesINIFile& ini, const QString& projectBase, DeviceSettings& s, DeviceCommonSettings& common)
{
    ini.ProjectName(projectBase);
    s.LogFolder = QFileInfo(projectBase).absolutePath() + QStringLiteral("/LogFiles");

    s.HardwareTimeout = Integer(ini, Common, QStringLiteral("HardwareTimeout"), 70, s.HardwareTimeout);
    s.MinAnswerWaitingPeriod = Long(ini, Common, QStringLiteral("MinAnswerWaitingPeriod"), -1, s.MinAnswerWaitingPeriod);
    s.DevicesInterval = Long(ini, Common, QStringLiteral("DevicesInterval"), 1000, s.DevicesInterval);
    if (s.DevicesInterval == 0)
        s.DevicesInterval = 1;
    s.SequentialRequestsInterval
        = Long(ini, Common, QStringLiteral("SequentialRequestsInterval"), 200, s.SequentialRequestsInterval);
    s.MinTheSameDeviceInterval
        = Long(ini, Common, QStringLiteral("MinTheSameDeviceInterval"), 5000, s.MinTheSameDeviceInterval);
    s.DevicesTries = Integer(ini, Common, QStringLiteral("DevicesTries"), 2, s.DevicesTries);
    s.HumidArchiveGettingFlag = Bool(ini, Common, QStringLiteral("HumidArchiveGettingFlag"), s.HumidArchiveGettingFlag);
    if (s.HumidArchiveGettingFlag)
        s.HumidArchiveInterval = Seconds(ini, QStringLiteral("HumidArchiveInterval"), 60, s.HumidArchiveInterval);
    s.IntegrateURZGrainStreamFlag
        = Bool(ini, Common, QStringLiteral("IntegrateURZGrainStreamFlag"), s.IntegrateURZGrainStreamFlag);
    if (s.IntegrateURZGrainStreamFlag)
        s.URZGrainStreamIntegrationValuesCount = Integer(ini, Common,
            QStringLiteral("URZGrainStreamIntegrationValuesCount"), 1, s.URZGrainStreamIntegrationValuesCount);
    s.MillingBlendFlag = Bool(ini, Common, QStringLiteral("MillingBlendFlag"), s.MillingBlendFlag);
    s.ChiefPassword = ini.GetIniString(Common, QStringLiteral("ChiefPassword"), {}, true);
    s.AdvancedUserFlag = Bool(ini, Common, QStringLiteral("AdvancedUserFlag"), s.AdvancedUserFlag);
    s.MaxNoConnectTime = Seconds(ini, QStringLiteral("MaxNoConnectTime"), -1, s.MaxNoConnectTime);
    s.MinGrainStream = Long(ini, Common, QStringLiteral("MinGrainStream"), -2147483648.0, s.MinGrainStream);
    s.HumModeSwitchingFlag = Bool(ini, Common, QStringLiteral("HumModeSwitchingFlag"), s.HumModeSwitchingFlag);
    s.HumAlwaysSetAllParams4AccessibleModesFlag = Bool(ini, Common,
        QStringLiteral("HumAlwaysSetAllParams4AccessibleModesFlag"), s.HumAlwaysSetAllParams4AccessibleModesFlag);
    s.ForceWorkModeFlag = Bool(ini, Common, QStringLiteral("ForceWorkModeFlag"), s.ForceWorkModeFlag);
    s.EnableStopByErrorFlag = Bool(ini, Common, QStringLiteral("EnableStopByErrorFlag"), s.EnableStopByErrorFlag);
    s.EnableStopURZByError2Flag
        = Bool(ini, Common, QStringLiteral("EnableStopURZByError2Flag"), s.EnableStopURZByError2Flag);
    s.IsWriteLogFlag = Bool(ini, Common, QStringLiteral("IsWriteLogFlag"), s.IsWriteLogFlag);
    if (s.IsWriteLogFlag)
        s.DeviceLogOn = true;
    s.WriteLogInterval = Seconds(ini, QStringLiteral("WriteLogInterval"), 60, s.WriteLogInterval);
    s.DevicesDisplayLabelWidth = ini.GetIniSingle(Common, QStringLiteral("DevicesDisplayLabelWidth"), 860, true);
    s.DevicesDisplayLabelHeight = ini.GetIniSingle(Common, QStringLiteral("DevicesDisplayLabelHeight"), 240, true);
    s.LogDBOn = Bool(ini, Common, QStringLiteral("LogDBOn"), s.LogDBOn);
    s.LogDBPath = ini.GetIniString(Common, QStringLiteral("LogDBPath"), TwoQuotes, true);
    s.LogDBUserName = ini.GetIniString(Common, QStringLiteral("LogDBUserName"), TwoQuotes, true);
    s.LogDBPassword = ini.GetIniString(Common, QStringLiteral("LogDBPassword"), TwoQuotes, true);
    s.LogDBParams.clear();
    if (Given(s.LogDBUserName))
        s.LogDBParams = QStringLiteral("user_name=") + s.LogDBUserName;
    if (Given(s.LogDBPassword)) {
        if (!s.LogDBParams.isEmpty())
            s.LogDBParams += QStringLiteral("\r\n");
        s.LogDBParams += QStringLiteral("password=") + s.LogDBPassword;
    }
    s.HumidifiersLogDBWriteInterval
        = Seconds(ini, QStringLiteral("HumidifiersLogDBWriteInterval"), 90, s.HumidifiersLogDBWriteInterval);
    if (s.HumidifiersLogDBWriteInterval == 0)
        s.HumidifiersLogDBWriteInterval = 1;
    s.SuspensionsLogDBWriteInterval
        = Seconds(ini, QStringLiteral("SuspensionsLogDBWriteInterval"), 90, s.SuspensionsLogDBWriteInterval);
    if (s.SuspensionsLogDBWriteInterval == 0)
        s.SuspensionsLogDBWriteInterval = 1;
    s.LogDBOpenAtStart = s.LogDBOn && Given(s.LogDBPath);
    s.ShowRichExpressionsFlag
        = Bool(ini, Common, QStringLiteral("ShowRichExpressionsFlag"), s.ShowRichExpressionsFlag);
    s.InformAboutHumidityInstabilityFlag = Bool(
        ini, Common, QStringLiteral("InformAboutHumidityInstabilityFlag"), s.InformAboutHumidityInstabilityFlag);
    s.InformAboutHumidityInstabilityThinningInterv = Seconds(ini,
        QStringLiteral("InformAboutHumidityInstabilityThinningInterv"), 60, s.InformAboutHumidityInstabilityThinningInterv);
    {
        const double minutes = ini.GetIniDouble(Common, QStringLiteral("InformAboutHumidityInstabilityLongInterv"), 60, true);
        const double seconds = RoundHalfEven(minutes * 60);
        if (seconds >= 0 && seconds <= 32767)
            s.InformAboutHumidityInstabilityLongInterv = static_cast<qint32>(seconds);
    }
    s.InformAboutHumidityInstabilityChangeLimit
        = ini.GetIniSingle(Common, QStringLiteral("InformAboutHumidityInstabilityChangeLimit"), 1.5f, true);
    s.InformAboutHumidityInstabilityBellFlag = Bool(
        ini, Common, QStringLiteral("InformAboutHumidityInstabilityBellFlag"), s.InformAboutHumidityInstabilityBellFlag);
    s.DEMOModeURZSensorVibrationFlag
        = Bool(ini, Common, QStringLiteral("DEMOModeURZSensorVibrationFlag"), s.DEMOModeURZSensorVibrationFlag);
    if (s.DEMOModeURZSensorVibrationFlag)
        s.DEMOModeURZSensorsVibrationAmplitude = Integer(ini, Common,
            QStringLiteral("DEMOModeURZSensorsVibrationAmplitude"), 100, s.DEMOModeURZSensorsVibrationAmplitude);
    if (s.MillingBlendFlag) {
        s.MillingBlendLineMaxStream
            = Long(ini, Common, QStringLiteral("MillingBlendLineMaxStream"), 5000, s.MillingBlendLineMaxStream);
        // Four equipment indices; a list of another length keeps the built-in ones.
        const QStringList words = ini.GetIniString(Common, QStringLiteral("MillingBlendEquip"),
                                         QStringLiteral("169,61,62,64"), true)
                                      .split(QLatin1Char(','));
        if (words.size() == 4) {
            for (int i = 0; i < 4; ++i)
                s.MillingBlendEquip[static_cast<size_t>(i)] = CLng(Val(words[i])).value_or(0);
        }
    }

    s.SocketFlag = Bool(ini, CommandPortSection, QStringLiteral("SocketFlag"), s.SocketFlag);
    s.DevicesExchangeLoopLogFlag
        = Bool(ini, Debug, QStringLiteral("DevicesExchangeLoopLogFlag"), s.DevicesExchangeLoopLogFlag);
    s.DevicesForLogDBLogFlag = Bool(ini, Debug, QStringLiteral("DevicesForLogDBLogFlag"), s.DevicesForLogDBLogFlag);
    s.TestCommandEquip = Long(ini, Debug, QStringLiteral("TestCommandEquip"), 169, s.TestCommandEquip);

    common.ShowRichExpressionsFlag = s.ShowRichExpressionsFlag;
    common.LogDBOn = s.LogDBOn;
    common.ChiefPassword = s.ChiefPassword;
}

void ReadDevicesSocketSettings(DevicesINIFile& ini, DeviceSettings& s)
{
    s.SocketHostName = ini.GetIniString(Common, QStringLiteral("SocketHostName"), {}, true);
    s.SocketPort = Long(ini, Common, QStringLiteral("SocketPort"), 0, s.SocketPort);
}

void ReadCommandPortSettings(DevicesINIFile& ini, DeviceSettings& s)
{
    s.SocketAsServerFlag = Bool(ini, CommandPortSection, QStringLiteral("SocketAsServerFlag"), s.SocketAsServerFlag);
    s.Port = Long(ini, CommandPortSection, QStringLiteral("Port"), 3500, s.Port);
    s.RemoteHost = ini.GetIniString(CommandPortSection, QStringLiteral("RemoteHost"), {}, true);
    if (!s.SocketAsServerFlag)
        return;
    s.BindAddress
        = ini.GetIniString(CommandPortSection, QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"), true).trimmed();
    s.AllowedPeers.clear();
    const QString peers
        = ini.GetIniString(CommandPortSection, QStringLiteral("AllowedPeers"), QStringLiteral("127.0.0.1"), true);
    for (const QString& peer : peers.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!peer.trimmed().isEmpty())
            s.AllowedPeers << peer.trimmed();
    s.MaxConnections = Long(ini, CommandPortSection, QStringLiteral("MaxConnections"), 8, s.MaxConnections);
}

}  // namespace granary
