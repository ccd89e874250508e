#pragma once
// The day's route-event archive in the archive folder: 128-byte records,
// record 1 holding the count of text records (16-bit) and record k + 1 the
// k-th text, cp1251, blank padded. One file per day, its name the date with
// '_' between the parts (09_12_2026). Updated record by record in place.
#include <QDate>
#include <QString>

namespace granary {

class Clock;
struct FolderSettings;

inline constexpr int ArchiveRecordSize = 128;
inline constexpr qint16 ArchiveRecordLimit = 32766;

// File name of the route-event archive of `day`.
QString RouteArchiveName(const QDate& day);

// Appends one text record to today's route-event archive, creating the
// folder and the file (count 0) when missing. False when the file cannot be
// written or the day's archive is full.
bool AppendRouteArchiveRecord(const QString& archivePath, const QDate& day, const QString& text);

// Program entry (kind 0) or exit (kind 1): the record "ВХОД В ПРОГРАММУ:" or
// "ВЫХОД ИЗ ПРОГРАММЫ:", the time and the operator in the route-event archive,
// and the same line in the daily log.
void ArchProgramEnterExit(const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 kind);

}  // namespace granary
