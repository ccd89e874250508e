#pragma once
// The daily text log: one file per day in the log folder, named by the date
// with "^" between its parts (09^12^2026), lines in cp1251 ending in CR LF.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace granary {

struct PlantContext;

// File name of the daily log of `day`.
QString DailyLogName(const QDate& day);

// Appends `text` as one line to today's log; with `withTime` above 0 the line
// starts with two blanks, the time and two blanks. Creates the log folder when
// it is missing; a log that cannot be written loses the line.
void WriteLogLine(PlantContext& plant, const QString& text, int withTime);
// The same for the log folder `logPath` at the time `now`, for writers that
// run outside the plant; nothing when no log folder is set.
void AppendLogLine(const QString& logPath, const QDateTime& now, const QString& text, int withTime);

}  // namespace granary
