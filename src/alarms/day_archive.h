#pragma once
// The day files of fixed-size records (route-event archive, sensor-repair
// archive, equipment-event archive) keep their record count as a signed
// 16-bit word at the start of record 1, so a day's file takes at most 32766
// records. A busy day goes on in continuation files beside it: the day name
// followed by ".2", ".3" and so on.
//
// A record is written before the count that takes it in, and an append that
// fails leaves the file as it was, so the count never names a record the file
// lacks. Files written before that rule may have a count that runs ahead of
// their records (the record's write failed after the count's went through):
// such a file counts as holding the records it holds.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace granary {

// Name of continuation `n` (2, 3, ...) of the day file `dayName`; the day
// file itself for n below 2.
QString DayContinuationName(const QString& dayName, int n);

// Records of `recordSize` bytes that the day file `path` holds: the count in
// record 1, but never more than the file's length holds. 0 for a missing or
// empty file, -1 for a file that cannot be read or whose count is negative
// (damaged: nothing is written over its start).
int DayFileCount(const QString& path, int recordSize);

// Appends `record` (exactly `recordSize` bytes) to the day file `path`,
// creating it when missing: the record goes after the last record the file
// holds, then the count is raised to take it in. Processes of the station
// sharing the file (stations with one archive folder) do this one at a time,
// so each record keeps a place of its own and the count takes in every one.
// Whole records the file holds past its count (a write cut short between a
// record and its count) are counted with the record, which goes after them;
// where they reach the last place, they fill the file: its count is raised to
// `limit` and the record is not written. False when the file is damaged,
// holds `limit` records already or cannot be written; the file is then as it
// was, byte for byte (but for the count raised so). A record whose turn
// another station holds, or whose file a file server's lease holds, waits
// in order for a later try (util/waiting_writes.h, WriteInOrder), and is
// true (false when more wait for the file than may).
bool AppendCountedRecord(const QString& path, int recordSize, int limit, const QByteArray& record);

// Adds `record` to the day's archive `dayName` in `folder`: to the first of
// the day file and its continuations that can take it, as
// AppendToDayArchive hands it, with AppendCountedRecord. A record kept off
// its file for now waits for a later try, in order behind the day's other
// records, and is true; it then goes to the file that can take it when it
// is written.
bool AppendDayRecord(const QString& folder, const QString& dayName, int recordSize, int limit,
    const QString& logPath, const QDateTime& now, const QByteArray& record);

// Hands `append` the path of the first of the day file and its continuations
// that can take one more record of `recordSize` bytes (its count below
// `limit`, not negative), and returns what it returns; when another station
// filled that file meanwhile, `append` is handed the next. `append` runs
// during the station's turn on the file (a FileWriteLock it may take again).
// The call that begins a continuation (the one that finds it without a byte,
// which among stations sharing the folder only one does) writes one line into
// the daily log of `logPath`, so a reader of the day file learns where the
// rest went: that the file before it is full, or that it is no file the
// station can write (a pipe or a device at its name, a file it cannot read,
// a damaged count), which standard error tells with its reason. False
// without a call when `folder` is empty or every continuation is full, and
// false while another station's turn or a file server's lease holds the
// file.
bool AppendToDayArchive(const QString& folder, const QString& dayName, int recordSize, int limit,
    const QString& logPath, const QDateTime& now, const std::function<bool(const QString& path)>& append);

// For tests: `probe` runs during a counted record's turn, between the read of
// the file's count and the record's write; nothing when empty.
void SetCountedRecordProbe(std::function<void()> probe);

}  // namespace granary
