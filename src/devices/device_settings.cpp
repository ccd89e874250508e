/*
 * Fills DeviceSettings from the project's devices ini and adds the missing keys to that ini. The
 * converters at the top turn a key into milliseconds, a whole number or a flag; a value they
 * cannot take costs one log line and gives the default, so one wrong entry does not stop the load.
 * LoadDevicesSettings names the file, and the socket and command-port readers later work on that
 * name. Each of the three gathers its write-backs in a CollectedDevicesIniWrites, so the file is
 * replaced once, at the end.
 */
#include "devices/device_settings.h"

#include "model/settings.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <cmath>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcDeviceSettings, "granary.devices")

const QString Common = QStringLiteral("Common");
const QString CommandPortSection = QStringLiteral("CommandPort");
const QString Debug = QStringLiteral("Debug");
const QString TwoQuotes = QStringLiteral("\"\"");

// A missing log-database key comes back as its default, two quote characters, and a stored ""
// reads as empty and takes the same default, so neither counts as entered.
bool Given(const QString& text)
{
    return !text.isEmpty() && text != TwoQuotes;
}

// A value that does not convert is taken as its default, with one line
// naming its section and key (never its text: some keys hold secrets).
void ReportBadValue(const QString& section, const QString& key)
{
    qCWarning(lcDeviceSettings).noquote()
        << QStringLiteral("[%1] %2: the value does not convert; its default is used").arg(section, key);
}

// Seconds in the file, milliseconds in the program.
qint32 Seconds(DevicesINIFile& ini, const QString& key, double defaultSeconds)
{
    const qint32 seconds = ini.GetIniLong(Common, key, defaultSeconds, true);
    qint32 ms = 0;
    // A number that fits 32 bits as seconds may not fit as milliseconds: 2147483 gives 2147483000,
    // but 2147484 would pass 2147483647 and takes the default. LastError belongs to the read just
    // made and must be tested before the next typed read clears it.
    if (ini.LastError() || __builtin_mul_overflow(seconds, 1000, &ms)) {
        ReportBadValue(Common, key);
        return static_cast<qint32>(defaultSeconds * 1000);
    }
    return ms;
}

qint16 Integer(DevicesINIFile& ini, const QString& section, const QString& key, double defaultValue)
{
    const qint32 value = ini.GetIniLong(section, key, defaultValue, true);
    // GetIniLong checks for 32 bits only, so the narrower range is tested here: 40000 reads
    // without error, yet the cast would turn it into -25536.
    if (ini.LastError() || value < -32768 || value > 32767) {
        ReportBadValue(section, key);
        return static_cast<qint16>(defaultValue);
    }
    return static_cast<qint16>(value);
}

qint32 Long(DevicesINIFile& ini, const QString& section, const QString& key, double defaultValue)
{
    const qint32 value = ini.GetIniLong(section, key, defaultValue, true);
    if (ini.LastError()) {
        ReportBadValue(section, key);
        return static_cast<qint32>(defaultValue);
    }
    return value;
}

bool Bool(DevicesINIFile& ini, const QString& section, const QString& key, bool defaultValue = false)
{
    const bool value = ini.GetIniBool(section, key, defaultValue, true);
    // Reached by text that is neither a truth word nor a number; a number passes, 0 as false and
    // any other as true.
    if (ini.LastError()) {
        ReportBadValue(section, key);
        return defaultValue;
    }
    return value;
}

}  // namespace

// Keys read inside an `if` on a flag are neither read nor written back while the flag is off, and
// their fields keep what the struct held. The file is replaced when `writes` is destroyed at the
// end, or later if the caller was already collecting.
void LoadDevicesSettings(DevicesINIFile& ini, const QString& projectBase, DeviceSettings& s,
    DeviceCommonSettings& common, const MainWindowPicture* picture)
{
    ini.ProjectName(projectBase);
    // Every missing key gains its default in one replacement of the file.
    CollectedDevicesIniWrites writes(ini);
    // Cleared before the name is read, so a reload without a usable name does not leave the
    // earlier picture up. Either callback may be unset, and calling an empty std::function throws,
    // hence the tests.
    if (picture && picture->clear)
        picture->clear();
    const QString dataFolder = QFileInfo(projectBase).absolutePath();
    s.BackgroundImageFileName.clear();
    const QString background = ini.GetIniString(Common, QStringLiteral("BackgroundImageFileName"), {}, true);
    if (!background.isEmpty()) {
        // A file of the data folder; a name that would leave it shows nothing.
        s.BackgroundImageFileName = JoinPath(dataFolder, background.trimmed());
        if (s.BackgroundImageFileName.isEmpty())
            qCWarning(lcDeviceSettings) << "[Common] BackgroundImageFileName: not a file of the data folder";
        else if (QFileInfo(s.BackgroundImageFileName).isFile() && picture && picture->load
            && !picture->load(s.BackgroundImageFileName))
            qCWarning(lcDeviceSettings) << "[Common] BackgroundImageFileName: the picture cannot be shown";
    }
    s.LogFolder = dataFolder + QStringLiteral("/LogFiles");

    s.HardwareTimeout = Integer(ini, Common, QStringLiteral("HardwareTimeout"), 70);
    s.MinAnswerWaitingPeriod = Long(ini, Common, QStringLiteral("MinAnswerWaitingPeriod"), -1);
    s.DevicesInterval = Long(ini, Common, QStringLiteral("DevicesInterval"), 1000);
    if (s.DevicesInterval == 0)
        s.DevicesInterval = 1;
    s.SequentialRequestsInterval = Long(ini, Common, QStringLiteral("SequentialRequestsInterval"), 200);
    s.MinTheSameDeviceInterval = Long(ini, Common, QStringLiteral("MinTheSameDeviceInterval"), 5000);
    s.DevicesTries = Integer(ini, Common, QStringLiteral("DevicesTries"), 2);
    s.HumidArchiveGettingFlag = Bool(ini, Common, QStringLiteral("HumidArchiveGettingFlag"));
    if (s.HumidArchiveGettingFlag)
        s.HumidArchiveInterval = Seconds(ini, QStringLiteral("HumidArchiveInterval"), 60);
    s.IntegrateURZGrainStreamFlag = Bool(ini, Common, QStringLiteral("IntegrateURZGrainStreamFlag"));
    if (s.IntegrateURZGrainStreamFlag)
        s.URZGrainStreamIntegrationValuesCount
            = Integer(ini, Common, QStringLiteral("URZGrainStreamIntegrationValuesCount"), 1);
    s.MillingBlendFlag = Bool(ini, Common, QStringLiteral("MillingBlendFlag"));
    s.ChiefPassword = ini.GetIniString(Common, QStringLiteral("ChiefPassword"), {}, true);
    s.AdvancedUserFlag = Bool(ini, Common, QStringLiteral("AdvancedUserFlag"));
    s.MaxNoConnectTime = Seconds(ini, QStringLiteral("MaxNoConnectTime"), -1);
    // The default is the smallest qint32, so no 32-bit stream lies below it until a limit is
    // entered. A double holds that number exactly.
    s.MinGrainStream = Long(ini, Common, QStringLiteral("MinGrainStream"), -2147483648.0);
    s.HumModeSwitchingFlag = Bool(ini, Common, QStringLiteral("HumModeSwitchingFlag"));
    s.HumAlwaysSetAllParams4AccessibleModesFlag
        = Bool(ini, Common, QStringLiteral("HumAlwaysSetAllParams4AccessibleModesFlag"));
    s.ForceWorkModeFlag = Bool(ini, Common, QStringLiteral("ForceWorkModeFlag"));
    s.EnableStopByErrorFlag = Bool(ini, Common, QStringLiteral("EnableStopByErrorFlag"));
    s.EnableStopURZByError2Flag = Bool(ini, Common, QStringLiteral("EnableStopURZByError2Flag"));
    s.IsWriteLogFlag = Bool(ini, Common, QStringLiteral("IsWriteLogFlag"));
    // Only raised here, never lowered: a true already in the struct outlives a load with
    // IsWriteLogFlag off.
    if (s.IsWriteLogFlag)
        s.DeviceLogOn = true;
    s.WriteLogInterval = Seconds(ini, QStringLiteral("WriteLogInterval"), 60);
    s.DevicesDisplayLabelWidth = ini.GetIniSingle(Common, QStringLiteral("DevicesDisplayLabelWidth"), 860, true);
    s.DevicesDisplayLabelHeight = ini.GetIniSingle(Common, QStringLiteral("DevicesDisplayLabelHeight"), 240, true);
    s.LogDBOn = Bool(ini, Common, QStringLiteral("LogDBOn"));
    s.LogDBPath = ini.GetIniString(Common, QStringLiteral("LogDBPath"), TwoQuotes, true);
    s.LogDBUserName = ini.GetIniString(Common, QStringLiteral("LogDBUserName"), TwoQuotes, true);
    s.LogDBPassword = ini.GetIniString(Common, QStringLiteral("LogDBPassword"), TwoQuotes, true);
    // Emptied first because the text grows by appending, and a second load would repeat it. User u
    // with password p gives "user_name=u", a line break and "password=p"; a password alone gets no
    // leading break.
    s.LogDBParams.clear();
    if (Given(s.LogDBUserName))
        s.LogDBParams = QStringLiteral("user_name=") + s.LogDBUserName;
    if (Given(s.LogDBPassword)) {
        if (!s.LogDBParams.isEmpty())
            s.LogDBParams += QStringLiteral("\r\n");
        s.LogDBParams += QStringLiteral("password=") + s.LogDBPassword;
    }
    s.HumidifiersLogDBWriteInterval = Seconds(ini, QStringLiteral("HumidifiersLogDBWriteInterval"), 90);
    if (s.HumidifiersLogDBWriteInterval == 0)
        s.HumidifiersLogDBWriteInterval = 1;
    s.SuspensionsLogDBWriteInterval = Seconds(ini, QStringLiteral("SuspensionsLogDBWriteInterval"), 90);
    if (s.SuspensionsLogDBWriteInterval == 0)
        s.SuspensionsLogDBWriteInterval = 1;
    s.LogDBOpenAtStart = s.LogDBOn && Given(s.LogDBPath);
    s.ShowRichExpressionsFlag = Bool(ini, Common, QStringLiteral("ShowRichExpressionsFlag"));
    s.InformAboutHumidityInstabilityFlag = Bool(ini, Common, QStringLiteral("InformAboutHumidityInstabilityFlag"));
    s.InformAboutHumidityInstabilityThinningInterv
        = Seconds(ini, QStringLiteral("InformAboutHumidityInstabilityThinningInterv"), 60);
    {
        // Minutes in the file, whole seconds in the program: 60 gives 3600 and 1.5 gives 90. The
        // range is tested on the double before the cast, because converting one that does not fit
        // is undefined in C++. A negative or too large value leaves the field as it stood, 3600 in
        // a new struct.
        const double minutes
            = ini.GetIniDouble(Common, QStringLiteral("InformAboutHumidityInstabilityLongInterv"), 60, true);
        const double seconds = RoundHalfEven(minutes * 60);
        if (seconds >= 0 && seconds <= 2147483647.0)
            s.InformAboutHumidityInstabilityLongInterv = static_cast<qint32>(seconds);
        else
            ReportBadValue(Common, QStringLiteral("InformAboutHumidityInstabilityLongInterv"));
    }
    s.InformAboutHumidityInstabilityChangeLimit
        = ini.GetIniSingle(Common, QStringLiteral("InformAboutHumidityInstabilityChangeLimit"), 1.5f, true);
    s.InformAboutHumidityInstabilityBellFlag
        = Bool(ini, Common, QStringLiteral("InformAboutHumidityInstabilityBellFlag"));
    s.DEMOModeURZSensorVibrationFlag = Bool(ini, Common, QStringLiteral("DEMOModeURZSensorVibrationFlag"));
    if (s.DEMOModeURZSensorVibrationFlag)
        s.DEMOModeURZSensorsVibrationAmplitude
            = Integer(ini, Common, QStringLiteral("DEMOModeURZSensorsVibrationAmplitude"), 100);
    if (s.MillingBlendFlag) {
        s.MillingBlendLineMaxStream = Long(ini, Common, QStringLiteral("MillingBlendLineMaxStream"), 5000);
        // Four equipment indices; a list of another length keeps the built-in ones.
        const QStringList words
            = ini.GetIniString(Common, QStringLiteral("MillingBlendEquip"), QStringLiteral("169,61,62,64"), true)
                  .split(QLatin1Char(','));
        // The words fill the array by position, so the count must match; empty words count too, as
        // split keeps them. A word whose number does not fit 32 bits becomes 0 without a log line.
        if (words.size() == 4) {
            for (int i = 0; i < 4; ++i)
                s.MillingBlendEquip[static_cast<size_t>(i)] = CLng(Val(words[i])).value_or(0);
        }
    }

    s.SocketFlag = Bool(ini, CommandPortSection, QStringLiteral("SocketFlag"));
    s.DevicesExchangeLoopLogFlag = Bool(ini, Debug, QStringLiteral("DevicesExchangeLoopLogFlag"));
    s.DevicesForLogDBLogFlag = Bool(ini, Debug, QStringLiteral("DevicesForLogDBLogFlag"));
    s.TestCommandEquip = Long(ini, Debug, QStringLiteral("TestCommandEquip"), 169);

    common.ShowRichExpressionsFlag = s.ShowRichExpressionsFlag;
    common.LogDBOn = s.LogDBOn;
    common.ChiefPassword = s.ChiefPassword;
}

// False when no file is named. While `ini` is collecting, the value goes to the copy in memory and
// the result speaks for that copy; the disk follows when collecting ends.
bool SaveMillingBlendMaxStream(DevicesINIFile& ini, qint32 value)
{
    return ini.WriteIniLong(Common, QStringLiteral("MillingBlendLineMaxStream"), value);
}

// Needs the file name set by an earlier ProjectName call.
void ReadDevicesSocketSettings(DevicesINIFile& ini, DeviceSettings& s)
{
    CollectedDevicesIniWrites writes(ini);
    s.SocketHostName = ini.GetIniString(Common, QStringLiteral("SocketHostName"), {}, true);
    s.SocketPort = Long(ini, Common, QStringLiteral("SocketPort"), 0);
}

void ReadCommandPortSettings(DevicesINIFile& ini, DeviceSettings& s)
{
    CollectedDevicesIniWrites writes(ini);
    s.SocketAsServerFlag = Bool(ini, CommandPortSection, QStringLiteral("SocketAsServerFlag"));
    s.Port = Long(ini, CommandPortSection, QStringLiteral("Port"), 3500);
    s.RemoteHost = ini.GetIniString(CommandPortSection, QStringLiteral("RemoteHost"), {}, true);
    // Without the server flag the keys below are neither read nor written back. `writes` still
    // saves on this return, as its destructor runs on either way out.
    if (!s.SocketAsServerFlag)
        return;
    s.BindAddress
        = ini.GetIniString(CommandPortSection, QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"), true)
              .trimmed();
    // The struct starts with the loopback entry, which would otherwise stay beside whatever the
    // file lists. Entries are trimmed and blank ones dropped: "a, ,b" gives a and b, and commas
    // alone give an empty list.
    s.AllowedPeers.clear();
    const QString peers
        = ini.GetIniString(CommandPortSection, QStringLiteral("AllowedPeers"), QStringLiteral("127.0.0.1"), true);
    for (const QString& peer : peers.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!peer.trimmed().isEmpty())
            s.AllowedPeers << peer.trimmed();
    s.MaxConnections = Long(ini, CommandPortSection, QStringLiteral("MaxConnections"), 8);
}

}  // namespace granary
