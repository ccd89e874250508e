/*
 * Takes values from the scan, keeps the newest in bounded lists in memory and passes them on to
 * the trend files, the database queue and the shift totals. OpenLogDBAndStart binds the timing
 * log, opens the queue and starts the humidifier timer if that log is on; CloseLogDB takes this
 * down in reverse. Timer ticks read the marked humidifiers and queue their rows. The state is
 * shared through plant.processLog, whose dbLog part stays null until something first needs it.
 */
#include "alarms/process_records.h"

#include "alarms/trend_files.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/clock.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/long_timer.h"

#include <algorithm>
#include <QRegularExpression>

namespace granary {

namespace {

// Bounds the index into the Value and Quality arrays of HumidifierLogValues, so it must not exceed
// their five elements.
constexpr int HumidifierParameters = 5;

template <typename T> void Keep(std::deque<T>& list, T entry)
{
    // Room is made before the push, so a list at 1000 entries loses its oldest and is back at
    // 1000, never above.
    if (list.size() >= ProcessRecords::RecordLimit)
        list.pop_front();
    list.push_back(std::move(entry));
}

bool TimingLogOn(const PlantContext& plant)
{
    // dbLog is tested before it is followed, as it is null until DbLog has run once.
    const ProcessRecords& logs = plant.processLog;
    return logs.ForDBLogsEnabled && logs.dbLog && logs.dbLog->timingLog.isInitialized();
}

void TimingLine(PlantContext& plant, const QString& text, bool before = false, bool after = false)
{
    if (TimingLogOn(plant))
        plant.processLog.dbLog->timingLog.WriteLn(text, before, after);
}

// Makes the parts on first use and returns the same ones afterwards. CloseLogDB leaves them in
// place, so a reopened log goes on with the same timing log and timer.
ProcessDbLog& DbLog(PlantContext& plant)
{
    ProcessRecords& logs = plant.processLog;
    if (!logs.dbLog)
        logs.dbLog = std::make_unique<ProcessDbLog>(plant.clock);
    return *logs.dbLog;
}

void AppendThinnedData(PlantContext& plant, int device, int parameter, bool quality, float value)
{
    ProcessRecords& logs = plant.processLog;
    const QDateTime now = plant.clock.Now();
    // The row in memory keeps the value even when its quality is bad, and is kept even without a
    // dbLog. The queued row carries no value in the bad case, so the database can tell a gap from
    // a reading.
    Keep(logs.LogDbRows, LogDbRow { now, qint16(device), qint16(parameter), value });
    if (!logs.dbLog)
        return;
    ThinnedRow row { now, device, parameter, quality ? std::optional<float>(value) : std::nullopt };
    logs.dbLog->queue.AppendQuery(row);
}

}  // namespace

void SaveTrendRecord(PlantContext& plant, int channel, float value)
{
    const QDateTime now = plant.clock.Now();
    Keep(plant.processLog.TrendSamples, TrendSample { qint16(channel), now, value });
    const QString& folder = plant.settings.trends.TrendDataPath;
    if (folder.isEmpty())
        return;
    QString error;
    // The file record holds a 16-bit channel. Cast unchecked, 40000 would become -25536 and the
    // value would be filed under another channel, so it goes to the error journal instead.
    if (channel < -32768 || channel > 32767)
        error = QStringLiteral("channel %1 does not fit 16 bits").arg(channel);
    else
        error = AppendTrendRecord(folder, TrendRecord { qint16(channel), now, value });
    if (!error.isEmpty())
        LogTrendError(plant.programFolder, now, QStringLiteral("Ошибка в функции Save_record") + error);
}

void WriteSuspensionsLog(PlantContext& plant, float value, int index)
{
    AppendThinnedData(plant, index, 1, true, value);
}

bool LoadShiftSchedule(PlantContext& plant)
{
    ShiftLog& shifts = *plant.processLog.shifts;
    const QString raw = plant.settings.ScaleBasePath;
    // A setting made of blanks counts as no folder and is passed on empty, without going through
    // ProjectPath.
    const QString folder = raw.trimmed().isEmpty() ? QString() : ProjectPath(plant.programFolder, plant.programFolder, raw);
    shifts.keepsLastData = plant.settings.Site.WritesLastDataFile();
    // Calls the overload with three arguments, which fills the schedule; it is not a recursion.
    return LoadShiftSchedule(plant.programFolder, folder, shifts.schedule);
}

bool LogShiftValue(PlantContext& plant, const QString& name, double value, quint8 tag)
{
    // Without a scales folder the value is not even kept in memory. With one, it is kept before
    // the write, so the windows show it also when Write returns false.
    if (plant.settings.ScaleBasePath.trimmed().isEmpty())
        return false;
    const QDateTime now = plant.clock.Now();
    Keep(plant.processLog.ShiftValues, ShiftValue { name, value, tag, now });
    return plant.processLog.shifts->Write(ShiftTotalsRecord { tag, 0, name, now, value });
}

QString MaskLogDbParams(const QString& paramStr)
{
    QString masked = paramStr;
    // Hides everything up to the end of the line, since a password may itself contain a semicolon:
    // "Password=abc;x=1" becomes "Password=***". The captured key keeps its spelling.
    static const QRegularExpression password(QStringLiteral("(password=)[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    masked.replace(password, QStringLiteral("\\1***"));
    return masked;
}

bool OpenLogDBAndStart(PlantContext& plant, const QString& databaseName, const QString& paramStr)
{
    ProcessRecords& logs = plant.processLog;
    ProcessDbLog& db = DbLog(plant);
    // The heading and the two intervals are written once per binding; a later opening finds the
    // timing log initialized and goes straight on to its own lines.
    if (logs.ForDBLogsEnabled && !db.timingLog.isInitialized()) {
        if (db.timingLog.Init(plant.settings.DataPath + QStringLiteral("LogFiles"), QStringLiteral("ForDBLogs.log"))) {
            db.timingLog.WriteLn(QStringLiteral("************Начало работы************"), true);
            db.timingLog.WriteLn(QStringLiteral("периодичность сохранения данных УСТРОЙСТВ УВЛАЖНЕНИЯ: \r\n")
                + QStringLiteral("DevicesHumidifiersWriteInterval = %1 мс").arg(logs.HumidifiersLogIntervalMs));
            db.timingLog.WriteLn(QStringLiteral("периодичность сохранения данных АНАЛОГОВЫХ КАНАЛОВ: \r\n")
                    + QStringLiteral("DevicesSuspensionsWriteInterval = %1 мс").arg(logs.SuspensionsLogIntervalMs),
                false, true);
        }
    }
    // Opening may take a while and holds the thread: the operator sees why.
    const std::unique_ptr<WaitNote> wait = plant.dialogs.ShowWaitNote(
        QStringLiteral("Подождите, пожалуйста.."), QStringLiteral("Открытие базы данных лога"));
    // A relative name is the station's, as every path of its settings: taken
    // from its data folder, never from wherever the program was started.
    const QString file = ProjectPath(plant.programFolder, plant.settings.DataPath, databaseName);
    TimingLine(plant, QStringLiteral("------------ Открытие базы данных лога ------------"), true);
    TimingLine(plant, QStringLiteral("Путь к базе данных лога: ") + file);
    // The parameter text carries the password: never into a log in clear.
    TimingLine(plant, QStringLiteral("Строка параметров открытия базы данных лога: ") + MaskLogDbParams(paramStr));
    // The clock is read after the lines above are written, so the time logged covers only the
    // opening itself.
    const qint64 started = plant.clock.TickMs();
    if (!db.queue.Initialization(file, paramStr)) {
        TimingLine(plant, QStringLiteral("Открытие базы данных лога: произошла ошибка!"));
        TimingLine(plant, QStringLiteral("---------------------------------------------------"), false, true);
        return false;
    }
    TimingLine(plant, QStringLiteral("Время открытия базы данных лога: %1 мс").arg(plant.clock.TickMs() - started));
    TimingLine(plant, QStringLiteral("---------------------------------------------------"), false, true);
    // Reached only after a successful opening; a failed one returns above and starts no timer.
    if (logs.HumidifiersLogDBOn)
        StartHumidifiersLogTimer(plant);
    return true;
}

void CloseLogDB(PlantContext& plant)
{
    ProcessRecords& logs = plant.processLog;
    // The flag is only read here; this function does not clear it.
    if (!logs.LogDBActive || !logs.dbLog)
        return;
    const std::unique_ptr<WaitNote> wait = plant.dialogs.ShowWaitNote(
        QStringLiteral("Подождите, пожалуйста.."), QStringLiteral("Закрытие базы данных лога"));
    // The timer stops before the queue does, so no later tick can add rows to a queue that is
    // shutting down.
    if (logs.HumidifiersLogDBOn)
        StopHumidifiersLogTimer(plant);
    TimingLine(plant, QStringLiteral("------------ Закрытие базы данных лога ------------"), true);
    const qint64 started = plant.clock.TickMs();
    logs.dbLog->queue.StopAppendQueueAndTerminate();
    TimingLine(plant, QStringLiteral("Время закрытия базы данных лога: %1 мс").arg(plant.clock.TickMs() - started));
    TimingLine(plant, QStringLiteral("---------------------------------------------------"), false, true);
}

void SuspendLogDB(PlantContext& plant, bool on, int kind, int index, bool devicesHostLoaded)
{
    ProcessRecords& logs = plant.processLog;
    const bool humidifier = kind == 131;
    if (!humidifier && kind != 9)
        return;
    std::vector<qint16>& marked = humidifier ? logs.LogDBHumidifiers : logs.LogDBSuspensions;
    bool& logOn = humidifier ? logs.HumidifiersLogDBOn : logs.SuspensionsLogDBOn;
    const auto it = std::find(marked.begin(), marked.end(), static_cast<qint16>(index));
    // An index already marked is not added again, so the single erase below removes it fully and
    // an empty list really means that none is left.
    if (on && it == marked.end()) {
        marked.push_back(static_cast<qint16>(index));
        // A size of 1 right after the push means this was the first mark. A second humidifier
        // joins the running timer, which reads the list afresh on each full period.
        if (marked.size() == 1) {
            logOn = true;
            if (humidifier && logs.LogDBActive && devicesHostLoaded)
                StartHumidifiersLogTimer(plant);
        }
    } else if (!on && it != marked.end()) {
        marked.erase(it);
        if (marked.empty()) {
            logOn = false;
            // Without dbLog no timer has ever been started, and the stop call would create the
            // parts for nothing.
            if (humidifier && logs.dbLog)
                StopHumidifiersLogTimer(plant);
        }
    }
}

void WriteEndLogToFile(PlantContext& plant)
{
    TimingLine(plant, QStringLiteral("************Конец работы*************"), false, true);
}

void StartHumidifiersLogTimer(PlantContext& plant)
{
    ProcessDbLog& db = DbLog(plant);
    TimingLine(plant, QStringLiteral("Старт лога УСТРОЙСТВ УВЛАЖНЕНИЯ (HumidifiersLogTimer)"), true, true);
    // Drops the connection of an earlier start. Without this, a second start would run the tick
    // twice per timeout.
    db.humidifierTimer.disconnect();
    // The context is a set of references to parts that outlive the timer.
    PlantContext ctx = plant;
    QObject::connect(&db.humidifierTimer, &QTimer::timeout, &db.humidifierTimer,
        [ctx]() mutable { HumidifiersLogTimerTick(ctx); });
    // A period below 1 ms is run as 1 ms.
    StartLongTimer(db.humidifierPeriod, &db.humidifierTimer,
        std::max<qint32>(plant.processLog.HumidifiersLogIntervalMs, 1));
}

void StopHumidifiersLogTimer(PlantContext& plant)
{
    ProcessDbLog& db = DbLog(plant);
    StopLongTimer(db.humidifierPeriod);
    TimingLine(plant, QStringLiteral("Остановка лога УСТРОЙСТВ УВЛАЖНЕНИЯ (HumidifiersLogTimer)"), true, true);
}

bool HumidifiersLogTimerTick(PlantContext& plant)
{
    ProcessRecords& logs = plant.processLog;
    ProcessDbLog& db = DbLog(plant);
    // A timeout may be just one step of the period. With the default 90000 ms and steps of at most
    // 60 s, at least one timeout ends here without rows.
    if (!RearmLongTimer(db.humidifierPeriod))
        return false;
    for (const qint16 equip : logs.LogDBHumidifiers) {
        const std::optional<HumidifierLogValues> values
            = logs.humidifierValues ? logs.humidifierValues(equip) : std::nullopt;
        // An index without a humidifier is reported and skipped; the remaining ones are still
        // logged.
        if (!values) {
            TimingLine(plant, QStringLiteral("Ошибка: нет увлажнителя %1").arg(equip), false, true);
            continue;
        }
        // Parameters are numbered from 1 in the database, so array element 0 is written as
        // parameter 1 and element 4 as parameter 5.
        for (int k = 0; k < HumidifierParameters; ++k)
            AppendThinnedData(plant, equip, k + 1, values->Quality[size_t(k)], values->Value[size_t(k)]);
    }
    return true;
}

}  // namespace granary
