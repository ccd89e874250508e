/*
 * Builds a log line as cp1251 bytes and appends it to the day's file; the plant variant only
 * supplies the folder and the clock time.
 */
#include "alarms/daily_log.h"

#include "plant/plant_context.h"
#include "model/settings.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"

#include <QDir>

namespace granary {

QString DailyLogName(const QDate& day)
{
    // Both separators are replaced, as a slash left in the name would split it into folders.
    return FormatDate(day).replace(QLatin1Char('.'), QLatin1Char('^')).replace(QLatin1Char('/'), QLatin1Char('^'));
}

void WriteLogLine(PlantContext& plant, const QString& text, int withTime)
{
    AppendLogLine(plant.settings.LogPath, plant.clock.Now(), text, withTime);
}

void AppendLogLine(const QString& logPath, const QDateTime& now, const QString& text, int withTime)
{
    if (logPath.isEmpty())
        return;
    QDir().mkpath(logPath);
    QString line = text;
    if (withTime > 0)
        line = QStringLiteral("  ") + FormatTime(now.time()) + QStringLiteral("  ") + text;
    // The file name and the line's time come from the same `now`, so a line written around
    // midnight stays in its own day's file.
    AppendToFile(FindFileCaseInsensitive(JoinPath(logPath, DailyLogName(now.date()))),
        ToCp1251(line) + QByteArrayLiteral("\r\n"));
}

}  // namespace granary
