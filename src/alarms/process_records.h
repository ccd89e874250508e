#pragma once
// Process data the scan hands to the archives: trend samples go to the daily
// trend files, rows to the process-data database log (a SQLite file), values
// to the shift totals. The newest RecordLimit of each kind are also kept in
// memory for the windows that show what was handed over last.
#include "alarms/shift_log.h"
#include "alarms/sql_queue.h"
#include "alarms/log_file.h"
#include "util/long_timer.h"

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace granary {

struct PlantContext;

struct TrendSample
{
    qint16 Channel = 0;  // the trend channel: the equipment index
    QDateTime When;
    float Value = 0;
};

struct LogDbRow
{
    QDateTime When;
    qint16 Device = 0;  // the equipment index
    qint16 Parameter = 1;
    float Value = 0;
};

struct ShiftValue
{
    QString Name;
    double Value = 0;
    quint8 Tag = 0;  // the shift log's own tag byte
    QDateTime When;
};

// The five logged values of a humidifier (humidity, grain stream, calculated
// and measured water stream, mode) and whether each is valid.
struct HumidifierLogValues
{
    std::array<float, 5> Value {};
    std::array<bool, 5> Quality {};
};

// The database log's own parts: the queue, the humidifier timer (a long
// period run in steps of at most 60 s) and the timing log.
struct ProcessDbLog
{
    explicit ProcessDbLog(const Clock& clock) : timingLog(clock) {}
    SqlQueue queue;
    QTimer humidifierTimer;
    LongTimerRecord humidifierPeriod;
    CLogFile timingLog;
};

struct ProcessRecords
{
    static constexpr size_t RecordLimit = 1000;

    // The process-data database queue is open.
    bool LogDBActive = false;
    // Analog channels (EquipRecord.Flags bit 0x10) are logged to the database.
    bool SuspensionsLogDBOn = false;
    // Database interval of the analog channels, ms (device settings, [Common]).
    qint32 SuspensionsLogIntervalMs = 0;
    // Humidifiers marked for the log, in the order of marking.
    bool HumidifiersLogDBOn = false;
    std::vector<qint16> LogDBHumidifiers;
    // Analog channels marked for the log, in the order of marking.
    std::vector<qint16> LogDBSuspensions;
    qint32 HumidifiersLogIntervalMs = 90000;
    // The timing log "ForDBLogs.log" is written.
    bool ForDBLogsEnabled = false;
    // The values of the humidifier at an equipment index; the process devices
    // install it. Nothing for an index without a humidifier.
    std::function<std::optional<HumidifierLogValues>(int equip)> humidifierValues;

    std::unique_ptr<ProcessDbLog> dbLog;
    std::unique_ptr<ShiftLog> shifts = std::make_unique<ShiftLog>();

    std::deque<TrendSample> TrendSamples;
    std::deque<LogDbRow> LogDbRows;
    std::deque<ShiftValue> ShiftValues;
};

// One trend sample of `channel`, stamped now, appended to today's trend file.
// A failed write goes to the trend error journal. The caller checks TrendEnabled.
void SaveTrendRecord(PlantContext& plant, int channel, float value);
// One database row: now, device `index`, parameter 1, `value`.
void WriteSuspensionsLog(PlantContext& plant, float value, int index);
// One value for the day's shift totals; false when it was not written now
// (no scales folder or schedule, or the write waits for its retry).
bool LogShiftValue(PlantContext& plant, const QString& name, double value, quint8 tag);
// Takes the shift schedule of the program folder and the scales folder of the settings.
bool LoadShiftSchedule(PlantContext& plant);

// Opens the database log file; true when rows can be written. A relative
// `databaseName` is taken from the station's data folder, the Windows way as
// every path of the station's settings (ProjectPath). Starts the humidifier
// timer when humidifiers are marked.
bool OpenLogDBAndStart(PlantContext& plant, const QString& databaseName, const QString& paramStr);
// Stops the humidifier timer, writes what is queued and closes the file.
void CloseLogDB(PlantContext& plant);
void StartHumidifiersLogTimer(PlantContext& plant);
void StopHumidifiersLogTimer(PlantContext& plant);
// One tick of the humidifier timer: true when the full period had elapsed and
// the rows were queued.
bool HumidifiersLogTimerTick(PlantContext& plant);
// The parameter text with its password hidden, for the timing log.
QString MaskLogDbParams(const QString& paramStr);
// Marks (on) or unmarks equipment `index` of `kind` (131 humidifier, 9
// analog channel) for the database log. The first humidifier marked switches
// the humidifier log on, and starts its timer at once only while the database
// is open and the device exchange host is loaded; the last one unmarked
// switches it off and stops the timer. The channels switch their log alike.
void SuspendLogDB(PlantContext& plant, bool on, int kind, int index, bool devicesHostLoaded);
// The closing line of the timing log, when it is kept.
void WriteEndLogToFile(PlantContext& plant);

}  // namespace granary
