#pragma once
// Process data the scan hands to the archives: trend samples, rows of the
// process-data database and values for the shift totals. The archives that
// store them are completed by their own subsystem; until then each call is
// kept here, the newest RecordLimit of each kind, so that nothing grows for
// the whole run.
#include <QDateTime>
#include <QString>
#include <deque>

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

struct ProcessRecords
{
    static constexpr size_t RecordLimit = 1000;

    // The process-data database queue is open.
    bool LogDBActive = false;
    // The log window's switch: analog channels are logged to the database.
    bool SuspensionsLogDBOn = false;
    // Database interval of the analog channels, ms (device settings, [Common]).
    qint32 SuspensionsLogIntervalMs = 0;

    std::deque<TrendSample> TrendSamples;
    std::deque<LogDbRow> LogDbRows;
    std::deque<ShiftValue> ShiftValues;
};

// One trend sample of `channel`, stamped now. The caller checks TrendEnabled.
void SaveTrendRecord(PlantContext& plant, int channel, float value);
// One database row: now, device `index`, parameter 1, `value`.
void WriteSuspensionsLog(PlantContext& plant, float value, int index);
// One value for the day's shift totals; nothing is written and false is
// returned when the station has no scales folder.
bool LogShiftValue(PlantContext& plant, const QString& name, double value, quint8 tag);

}  // namespace granary
