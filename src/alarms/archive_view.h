#pragma once
// Reading a day's fixed-record archive for the archive windows: the route-event
// and sensor-repair archives (128-byte text records) and the equipment-event
// archive (20-byte records). The windows only read; nothing here writes.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace granary {

// Result texts of the archive windows. The text for a missing day file keeps
// its two trailing blanks; a day whose records all fail the filters gets the
// same words without them.
inline const QString DataFoundText = QStringLiteral("ДАННЫЕ НАЙДЕНЫ!");
inline const QString DataFileMissingText = QStringLiteral("ДАННЫЕ НЕ НАЙДЕНЫ!  ");
inline const QString DataNoneShownText = QStringLiteral("ДАННЫЕ НЕ НАЙДЕНЫ!");

enum class DayArchiveRead {
    Missing,  // no file for the day: the list is emptied
    Empty,  // the file holds no record: the window keeps what it showed
    Records,  // the records are listed
};

struct DayArchiveRecords
{
    DayArchiveRead result = DayArchiveRead::Missing;
    std::vector<QByteArray> records;  // each exactly the record size, in file order
};

// The records of the day file `dayName` in `folder` (names matched ignoring
// case), followed by those of its continuation files (a day that filled its
// file goes on in "<day>.2", "<day>.3"...). Each file gives as many records as
// its count in record 1 says and its length holds; a negative count is
// damage and gives none. A record of zero bytes only, left where an older
// writer's record was lost, is not given.
DayArchiveRecords ReadDayArchive(const QString& folder, const QString& dayName, int recordSize);

// One row of the route-event or sensor-repair archive window: five values.
using ArchiveViewRow = std::array<QString, 5>;

// A text record as a row: the record without leading and trailing blanks,
// split at every "/"; field 0, then fields 1 and 2 joined by one blank, then
// fields 3, 4 and 5. Later fields are not shown; fields the record lacks stay
// empty (and so does the blank joining 1 and 2 when field 1 is missing).
ArchiveViewRow SplitArchiveRecord(const QString& text);

struct ArchiveListing
{
    DayArchiveRead result = DayArchiveRead::Missing;
    std::vector<ArchiveViewRow> rows;
};

// Which of the two text archives a window shows.
enum class TextArchiveKind { RouteEvents, SensorRepairs };

// The listing of `kind`'s archive of `day` in the archive folder.
ArchiveListing LoadRouteArchive(const QString& archivePath, TextArchiveKind kind, const QDate& day);

}  // namespace granary
