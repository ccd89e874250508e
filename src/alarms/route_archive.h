#pragma once
// The day's route-event archive in the archive folder: 128-byte records,
// record 1 holding the count of text records (16-bit) and record k + 1 the
// k-th text, cp1251, blank padded. One file per day, its name the date with
// '_' between the parts (09_12_2026). Updated record by record in place.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace granary {

class Clock;
struct FolderSettings;
struct Tables;

inline constexpr int ArchiveRecordSize = 128;
inline constexpr qint16 ArchiveRecordLimit = 32766;

// File name of the route-event archive of `day`.
QString RouteArchiveName(const QDate& day);
// File name of the sensor-repair archive of `day`: "__" between the parts.
QString SensorRepairArchiveName(const QDate& day);

// Appends one text record to the route-event archive of `day`, creating the
// folder and the file when missing: the record first, then the count. False
// when the file cannot be written (it is then as it was) or the day's archive
// is full.
bool AppendRouteArchiveRecord(const QString& archivePath, const QDate& day, const QString& text);
// The same for the archive file `path`.
bool AppendRouteArchiveRecordTo(const QString& path, const QString& text);
// Appends one text record to the archive of the day of `now`; a full day file
// goes on in a continuation file, with one line in the daily log when it is
// begun.
bool WriteRouteArchiveRecord(const FolderSettings& folders, const QDateTime& now, const QString& text);

// Today's route-event archive (or the continuation that takes the next
// record): its count, the file created with count 0 when missing. Leaves the
// file's path in `archiveFile` for a caller that appends its own record.
// Negative when no archive folder is set, the file cannot be made or read,
// or the day and every continuation are full.
qint16 ArchCounter(const FolderSettings& folders, const QDateTime& now, QString& archiveFile);
// The same for today's sensor-repair archive.
qint16 ArchSensorCounter(const FolderSettings& folders, const QDateTime& now, QString& archiveFile);

// A route failed (kind 1 in supervision, 0 at its start): the record
// "АВАРИЯ( М<N>):/<time>//<item name, 32 characters>/**************/<operator>"
// for the 1-based route number N and the item at `equipIndex`. No log line.
// False when the record could not be written.
bool ArchRouteAlarm(const Tables& tables, const FolderSettings& folders, const Clock& clock,
    const QString& operatorName, qint16 kind, qint16 routeNumber, qint16 equipIndex);
// A free event (truck or wagon intake): "<text>/<time>//<number>//<operator>",
// the number left out when 0, and the line "<text><time>/" in the log.
bool ArchEventText(
    const FolderSettings& folders, const Clock& clock, const QString& operatorName, const QString& text, qint16 number);
// A sensor of an item put into repair (kind 0) or taken out of it (kind 1),
// in the day's sensor-repair archive. No log line: the sensor dialog writes it.
bool ArchSensorRepair(const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 kind,
    const QString& equipName, const QString& sensorName);

// Appends `line` to "счетчики.txt" in the archive folder (the counter
// corrections); the number form writes it as a printed number, a blank in
// place of a plus sign and a blank after it.
bool ArchCounters(const FolderSettings& folders, const QString& line);
bool ArchCounters(const FolderSettings& folders, qint32 value);

// Program entry (kind 0) or exit (kind 1): the record "ВХОД В ПРОГРАММУ:" or
// "ВЫХОД ИЗ ПРОГРАММЫ:", the time and the operator in the route-event archive,
// and the same line in the daily log. Only the archive's own file is opened
// and closed; nothing else the program holds open is touched.
void ArchProgramEnterExit(const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 kind);

// Route r (0-based) has become working: its start count goes up by one, the
// record "ЗАПУЩЕН МАРШРУТ<N>:/<time>//<route text>/<crop>/<operator>" goes to
// the archive and the start line, with the route number and count, to the log.
void ArchRouteStarted(
    Tables& tables, const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 r);
// An operator's command on route r (0-based): its record and log line; the two
// stop commands carry the route number and start count in front of the line.
// A route outside the table, or a file that cannot be written, ends it quietly.
void ArchRouteCommand(Tables& tables, const FolderSettings& folders, const Clock& clock, const QString& operatorName,
    qint16 r, const QString& command);

}  // namespace granary
