#include "alarms/day_archive.h"

#include "alarms/daily_log.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/packed.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

namespace {

// Far beyond a day of any plant; it only bounds the search.
constexpr int MaxContinuations = 99;

}  // namespace

QString DayContinuationName(const QString& dayName, int n)
{
    return n < 2 ? dayName : dayName + QLatin1Char('.') + QString::number(n);
}

int DayFileCount(const QString& path, int recordSize)
{
    QFile file(path);
    if (!file.exists())
        return 0;
    if (recordSize <= 0 || !OpenPlainFile(file))
        return -1;
    const QByteArray head = file.read(2);
    const int count = head.size() == 2 ? PackedReader(head).I16() : 0;
    if (count < 0)
        return -1;
    const qint64 held = std::max<qint64>(file.size() / recordSize - 1, 0);
    return int(std::min<qint64>(count, held));
}

bool AppendCountedRecord(const QString& path, int recordSize, int limit, const QByteArray& record)
{
    if (path.isEmpty() || record.size() != recordSize)
        return false;
    // Stations sharing the archive folder each read the count and write at
    // its place: under the lock each gets a place of its own, and none takes
    // back the count of another's record.
    const FileWriteLock lock(path);
    const int count = DayFileCount(path, recordSize);
    if (count < 0 || count >= limit)
        return false;
    QByteArray countBytes;
    PackedWriter(countBytes).I16(qint16(count + 1));
    return WriteFileParts(path, { { qint64(count + 1) * recordSize, record }, { 0, countBytes } });
}

bool AppendToDayArchive(const QString& folder, const QString& dayName, int recordSize, int limit,
    const QString& logPath, const QDateTime& now, const std::function<bool(const QString& path)>& append)
{
    if (folder.isEmpty())
        return false;
    const QString resolvedFolder = FindFileCaseInsensitive(folder);
    for (int n = 1; n <= MaxContinuations; ++n) {
        const QString name = DayContinuationName(dayName, n);
        const QString path = FindFileCaseInsensitive(JoinPath(resolvedFolder, name));
        if (path.isEmpty())
            return false;
        // A negative count is damaged: nothing is written over that file's start.
        if (const int count = DayFileCount(path, recordSize); count < 0 || count >= limit)
            continue;
        bool beginsContinuation = false;
        bool written = false;
        {
            // During the station's turn on the file no other station adds to
            // it, so the file this one finds is the one its record goes to:
            // another may have filled it since the look above, and only the
            // record that finds a continuation without a byte begins it.
            const FileWriteLock turn(path);
            if (const int count = DayFileCount(path, recordSize); count < 0 || count >= limit)
                continue;
            beginsContinuation = n > 1 && QFileInfo(path).size() == 0;
            written = append(path);
            // Another station took the file's last place meanwhile (only
            // where the turn was not had in time): the record goes on in the
            // next file.
            if (!written && DayFileCount(path, recordSize) >= limit)
                continue;
        }
        if (written && beginsContinuation) {
            AppendLogLine(logPath, now,
                QStringLiteral("АРХИВ ") + DayContinuationName(dayName, n - 1)
                    + QStringLiteral(" ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ ") + name,
                1);
        }
        return written;
    }
    AppendLogLine(logPath, now, QStringLiteral("АРХИВ ") + dayName + QStringLiteral(" ЗАПОЛНЕН, ЗАПИСЬ ПОТЕРЯНА"), 1);
    return false;
}

}  // namespace granary
