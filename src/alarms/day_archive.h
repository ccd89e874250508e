#pragma once
// The day files of fixed-size records (route-event archive, equipment-event
// archive) keep their record count as a signed 16-bit word in record 1, so a
// day's file takes at most 32766 records. A busy day goes on in continuation
// files beside it: the day name followed by ".2", ".3" and so on.
#include <QDateTime>
#include <QString>
#include <functional>

namespace granary {

// Name of continuation `n` (2, 3, ...) of the day file `dayName`; the day
// file itself for n below 2.
QString DayContinuationName(const QString& dayName, int n);

// Count in record 1 of the file `path`: 0 for a missing or empty file, -1
// for a file that cannot be read.
int DayFileCount(const QString& path);

// Hands `append` the path of the first of the day file and its continuations
// whose count can take one more record (below `limit`, not negative), and
// returns what it returns. The first record of a continuation writes one line
// into the daily log of `logPath`, so a reader of the day file learns where
// the rest went. False without a call when `folder` is empty or every
// continuation is full.
bool AppendToDayArchive(const QString& folder, const QString& dayName, int limit, const QString& logPath,
    const QDateTime& now, const std::function<bool(const QString& path)>& append);

}  // namespace granary
