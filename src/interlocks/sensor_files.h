#pragma once
// The project's sensor files: <ProjectBase>.sen (132-byte records),
// <ProjectBase>.sti (16-byte timing records) and the newer layout
// <ProjectBase>.sen_new (282-byte records), record e x 12 + s + 1 (from 1) for
// the sensor in slot s of equipment item e. Other stations read the files
// while this one writes them, so the writers change whole records in place and
// never leave a file shorter than the table.
#include "model/sensor_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace granary {

inline constexpr int SensorFileRecordSize = 132;
inline constexpr int SensorTimeRecordSize = 16;
inline constexpr int SensorNewRecordSize = 282;
inline constexpr quint8 SensorKindCount = 6;    // kinds 0 (none) .. 5 (analog)
inline constexpr quint8 SensorSourceCount = 8;  // source kinds 0 .. 7

// Record number (from 1) of the sensor in `slot` of item `equip`, in every sensor file.
constexpr qint64 SensorRecordNumber(int equip, int slot)
{
    return qint64(equip) * SensorSlots + slot + 1;
}

// The record of an empty slot: kind 0, name and texts all blanks, the rest 0.
// An empty slot's timing record is a default SensorTimeRecord.
SensorRecord MakeBlankSensor();

QByteArray PackSensorRecord(const SensorRecord& record);
// nullopt when the bytes are short of a record, or the kind or source kind is
// not one the evaluation knows.
std::optional<SensorRecord> UnpackSensorRecord(QByteArrayView bytes);
QByteArray PackSensorTimeRecord(const SensorTimeRecord& record);
std::optional<SensorTimeRecord> UnpackSensorTimeRecord(QByteArrayView bytes);
// A record of the newer layout in the current one: kind, source, name, the
// three byte addresses, the first 8 characters of each 24-character text and
// the flag words. The layout holds no controller times or start delay; those
// stay 0. nullopt as UnpackSensorRecord.
std::optional<SensorRecord> UnpackSensorNewRecord(QByteArrayView bytes);

// What the loader could not take over, and what it converted; the start-up
// writes Lines to the daily log.
struct SensorLoadReport
{
    bool NewFileConverted = false;    // .sen_new taken over and written as .sen
    bool NewFileOutdated = false;     // .sen_new older than .sen: not used
    bool NewFileUnreadable = false;
    bool SensorFileUnreadable = false;
    bool TimeFileUnreadable = false;
    bool WriteFailed = false;         // a created or converted file could not be written
    // Records from here on were past the end of a short file (0 = none).
    qint64 FirstMissingSensorRecord = 0;
    qint64 FirstMissingTimeRecord = 0;
    qint64 FirstMissingNewRecord = 0;
    qint64 RecordCount = 0;           // records the table needs in every file
    // Record numbers whose kind or source kind was unknown; those slots stay empty.
    QList<qint64> InvalidSensorRecords;
    QList<qint64> InvalidNewRecords;

    QStringList Lines;                // one daily-log line per finding

    // Sensors that could not be loaded: protection for them is off.
    bool SensorsLost() const;
};

// Fills the table for items 0 .. equipCount from the sensor files. A missing
// sensor or timing file is created with blank records. A newer-layout file
// that is newer than the sensor file (or alone) is converted: its records are
// taken, the controller times and start delays are kept from the sensor file,
// and the sensor file is rewritten in the current layout, so later saves and
// the other stations see the converted table. Records that cannot be read
// leave their slot empty and are named in the report.
SensorLoadReport LoadSensorTables(const QString& projectBase, int equipCount, SensorTable& sensors);

// Writes the twelve sensor and timing records of one item in place, each file
// in one write; a missing file is created whole and a short one is first
// filled with blank records to the table's length. False when a file could not
// be written.
bool WriteEquipSensors(const QString& projectBase, const SensorTable& sensors, int equip);

// Re-reads the twelve sensor and timing records of one item (another station
// saved them). False, the table unchanged, when a file is missing or short.
bool ReloadEquipSensors(const QString& projectBase, SensorTable& sensors, int equip);

// The saver the start-up installs in SensorTable::Saver: writes the item's
// records, then calls `saved` (which tells the other stations); a failed write
// goes to `log` and is not announced.
std::function<void(const SensorTable&, int)> MakeSensorSaver(const QString& projectBase,
    std::function<void(const QString&)> log, std::function<void(int equip)> saved);

}  // namespace granary
