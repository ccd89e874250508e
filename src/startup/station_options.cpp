/*
 * Fills the station's settings from DATA/zizazoz_e.ini on top of start values set beforehand.
 * ReadControlMIni takes the sections in a fixed order, and a panel number that is needed but
 * missing ends the whole reading there. The request flags it raises are acted on later in the
 * start-up. MnemoControllerCount must be known before the call, as it decides the panel's presence
 * when the file does not switch it on. ReadDebugSettings reads the same file on its own, however
 * the first reading ended.
 */
#include "startup/station_options.h"

#include "alarms/process_records.h"

#include "util/atomic_file.h"
#include "util/ini_file.h"
#include "startup/station.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace granary {

namespace {

QString OptionsFile(const Station& station)
{
    return FindFileCaseInsensitive(station.ProgramFolder() + QStringLiteral("/DATA/zizazoz_e.ini"));
}

// A key of number kind as a 16-bit integer; nullopt when missing, not a
// number or too large.
std::optional<qint16> NumberKey(const CIniFile& ini, const QString& file, const QString& section, const QString& key)
{
    const std::optional<double> v = ParseNumber(ini.GetIniString(file, section, key));
    return v ? CInt(*v) : std::nullopt;
}

void EmptyFile(const QString& path)
{
    ReplaceFileAtomically(path, QByteArray());
}

// Steps that stop the reader when a number key they need is missing; false
// then, and the later sections keep their start values.
bool ReadUpToLogs(Station& station, const CIniFile& ini, const QString& file)
{
    Settings& s = station.settings;
    s.ListOfRepairs = ini.GetIniBool(file, QStringLiteral("GENERAL"), QStringLiteral("ListOfRepairs"));

    const QString mnemo = QStringLiteral("MNEMOBOARD");
    s.MnemoPresence = ini.GetIniBool(file, mnemo, QStringLiteral("MnemoPresence"));
    // In this branch the connection keys are not read, so no link of its own is requested for the
    // panel.
    if (!s.MnemoPresence) {
        // the panel is driven anyway when the project file lists its controllers
        s.MnemoPresence = s.MnemoControllerCount > 0;
    } else {
        s.MnemoDedicatedComm = ini.GetIniBool(file, mnemo, QStringLiteral("MnemoDedicatedComm"));
        if (s.MnemoDedicatedComm) {
            const std::optional<qint16> type = NumberKey(ini, file, mnemo, QStringLiteral("MnemoCommunType"));
            // Leaving here also skips the scale folder, the log settings and the shift schedule,
            // since ReadControlMIni then returns as well.
            if (!type)
                return false;
            s.MnemoCommunType = *type;
            if (s.MnemoCommunType == 1) {
                s.HostNameMnemo = ini.GetIniString(file, mnemo, QStringLiteral("HostNameMnemo"));
                const std::optional<qint16> port = NumberKey(ini, file, mnemo, QStringLiteral("RemotePortMnemo"));
                if (!port)
                    return false;
                s.RemotePortMnemo = *port;
                // Raised only after the type, host and port have been read, so the link is not
                // requested with its port missing.
                s.requests.loadWinSoc2 = true;
            }
        }
    }

    // An empty key leaves the folder last handed to the shift schedule,
    // which is none at start-up.
    s.ScaleBasePath = ini.GetIniString(file, QStringLiteral("SCALES"), QStringLiteral("PathToScaleBase"));

    const QString logs = QStringLiteral("LOG_FILES");
    s.LogFile_Out = ini.GetIniBool(file, logs, QStringLiteral("LogFile_Out"));
    // With the log on, each start-up begins with an empty file; with it off, an old file is left
    // alone.
    if (s.LogFile_Out)
        EmptyFile(FindFileCaseInsensitive(station.ProgramFolder() + QStringLiteral("/LogOut.txt")));
    return true;
}

void ReadBlm64List(Settings& s, const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringList entries = text.split(QLatin1Char(','));
    // A list longer than the array is dropped whole rather than cut short.
    if (entries.size() > qsizetype(s.BLM64Controllers.size()))
        return;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const std::optional<quint8> number = CByte(Val(entries.at(k)));
        // one bad entry and no controller of the list is polled
        if (!number || *number > 31)
            return;
        s.BLM64Controllers[size_t(k)] = *number;
    }
    // Set last, because a list counts only once every entry has passed: "3,7" gives 2, while
    // "3,7,40" has already stored 3 and 7 when 40 exceeds 31 and ends the reading, leaving the
    // count as it was.
    s.BLM64ControllerCount = qint16(entries.size());
}

}  // namespace

void ReadControlMIni(Station& station)
{
    Settings& s = station.settings;
    // Stands when there is no ini file or the reading stops early; otherwise the value of
    // PathToScaleBase replaces it.
    s.ScaleBasePath = QStringLiteral("C:\\BASE");
    s.ShortLogFile_Num = 10;

    const QString file = OptionsFile(station);
    if (QFileInfo(file).isFile()) {
        const CIniFile ini;
        if (!ReadUpToLogs(station, ini, file))
            return;
        const QString logs = QStringLiteral("LOG_FILES");
        // Unlike the panel's numbers this one is optional: without it the 10 set above stays.
        if (const std::optional<qint16> n = NumberKey(ini, file, logs, QStringLiteral("ShortLogFile_Num")))
            s.ShortLogFile_Num = *n;
        s.ShortLogFile_ResetDisable = ini.GetIniBool(file, logs, QStringLiteral("ShortLogFile_ResetDisable"));
        ReadBlm64List(
            s, ini.GetIniString(file, QStringLiteral("INVERTORS_BL064"), QStringLiteral("ListControllersBLM64")));
    } else {
        s.MnemoPresence = s.MnemoControllerCount > 0;
    }

    // The exact word "Nothing" turns the shift schedule off, whereas an empty path still goes on
    // to load it.
    if (s.ScaleBasePath == QLatin1String("Nothing")) {
        s.ScaleBasePath.clear();
        return;
    }
    s.requests.loadShiftSchedule = true;
    LoadShiftSchedule(station.runtime.engine.Context());
}

void ReadDebugSettings(Station& station)
{
    Settings& s = station.settings;
    s.NumButtonInLine = 12;
    const QString file = OptionsFile(station);
    if (!QFileInfo(file).isFile())
        return;
    const CIniFile ini;
    if (const std::optional<qint16> n
        = NumberKey(ini, file, QStringLiteral("GENERAL"), QStringLiteral("NumButtonInLine")))
        s.NumButtonInLine = *n;
    const QString debug = QStringLiteral("DEBUG");
    // The route log switch is read only under Log_Enable; otherwise Log_StartRoute keeps the value
    // it had.
    if (ini.GetIniBool(file, debug, QStringLiteral("Log_Enable")))
        s.Log_StartRoute = ini.GetIniBool(file, debug, QStringLiteral("Log_StartRoute"));
}

}  // namespace granary
