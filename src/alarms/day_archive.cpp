#include "alarms/day_archive.h"

#include "alarms/daily_log.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/file_write_report.h"
#include "util/packed.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <sys/stat.h>

namespace granary {

namespace {

// Far beyond a day of any plant; it only bounds the search.
constexpr int MaxContinuations = 99;

std::function<void()>& TurnProbe()
{
    static std::function<void()> probe;
    return probe;
}

// The records the day file `path` holds, as DayFileCount; -1 too while a file
// server's lease holds it (`held` then true), as nothing waits for it here.
// `whole` (where given) takes the whole records its length holds past the
// count record.
int CountNow(const QString& path, int recordSize, bool& held, int* whole = nullptr)
{
    held = false;
    if (whole != nullptr)
        *whole = 0;
    QFile file(path);
    if (!file.exists())
        return 0;
    if (recordSize <= 0 || !OpenPlainFileNow(file, held))
        return -1;
    const QByteArray head = file.read(2);
    const int count = head.size() == 2 ? PackedReader(head).I16() : 0;
    if (count < 0)
        return -1;
    const qint64 size = file.size();
    const qint64 records = std::max<qint64>(size / recordSize - 1, 0);
    if (whole != nullptr)
        *whole = int(std::min<qint64>(records, std::numeric_limits<int>::max()));
    return int(std::min<qint64>(count, records));
}

// How long a look at a day file's count waits for the count of another
// station's record under way: without a turn the stations share, one that
// has written its record and not yet its count leaves the record past the
// count for the few system calls between the two.
constexpr std::chrono::milliseconds CountWait(20);
constexpr int CountLooks = 10;

// A day file's count as a record is about to be added.
struct CountRead
{
    int count = 0;  // the file's own, as CountNow
    int taken = 0;  // the count the record goes after: the whole records held
    // The whole records past the count stood there through every look: not
    // another station's record whose count was under way.
    bool stood = false;
    bool held = false;
};

// Reads the count of the day file `path` a new record goes after. A station
// stopped within its write where the stations write without a turn they
// share (a debugger, a paused machine) puts its record and the count it read
// over what the others wrote meanwhile, and a write cut short (a kill
// between the record and the count) leaves its record uncounted: the file
// then holds whole records past its count, which the record is to go after
// and count. Where another station may be writing the file now (`othersMay`),
// they may also be its record whose count follows at once: the count is
// looked at again for a short while, and records it then takes in were no
// records past it.
CountRead ReadCount(const QString& path, int recordSize, bool othersMay)
{
    using Steady = std::chrono::steady_clock;
    CountRead read;
    int whole = 0;
    read.count = CountNow(path, recordSize, read.held, &whole);
    if (read.count < 0 || whole <= read.count) {
        read.taken = read.count;
        return read;
    }
    const int firstWhole = whole;
    const Steady::time_point start = Steady::now();
    for (int looks = 1; othersMay && whole > read.count; ++looks) {
        if (looks >= CountLooks && Steady::now() - start >= CountWait)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        read.count = CountNow(path, recordSize, read.held, &whole);
        if (read.count < 0)
            break;
    }
    read.taken = std::max(read.count, whole);
    // Records counted meanwhile by their writer were under way; any seen
    // since may be too.
    read.stood = read.count >= 0 && whole > read.count && read.count < firstWhole;
    return read;
}

// Tells that the day file `path` held `past` whole records past its count
// `count`, which the record written now counted (and which `full` filled the
// file with).
void TellCounted(const QString& path, int past, int count, bool full)
{
    qCWarning(lcFiles).noquote()
        << QStringLiteral("%1: %2 whole records past its count %3 (another station's write stopped within it "
                          "without a turn the stations share, or a write cut short); they are counted%4, and a "
                          "record before them may have been written over")
               .arg(path)
               .arg(past)
               .arg(count)
               .arg(full ? QStringLiteral(" and fill the file") : QString());
}

// Why the day file `path` takes no record though it is not full: empty when
// it is full.
QString NotWritable(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("no plain file stands at its name");
    QFile file(path);
    bool held = false;
    if (!OpenPlainFileNow(file, held))
        return QString::fromLocal8Bit(std::strerror(errno));
    return QStringLiteral("its record count is damaged");
}

// Adds `record` to the day file `path` during the station's turn on it: the
// record after the last one the file holds, then the count. Whole records
// past the count that reach the file's last place fill it: the count takes
// them in, and the record goes to the next file (Failed, the file full).
WriteTry TryCountedRecord(const QString& path, int recordSize, int limit, const QByteArray& record)
{
    if (path.isEmpty() || record.size() != recordSize)
        return WriteTry::Failed;
    // Stations sharing the archive folder each read the count and write at
    // its place: in its turn each gets a place of its own, and none takes
    // back the count of another's record.
    const FileWriteLock lock(path);
    if (lock.Busy())
        return WriteTry::Busy;
    CountRead at = ReadCount(path, recordSize, false);
    if (at.held)
        return WriteTry::Busy;
    if (at.count < 0 || at.count >= limit)
        return WriteTry::Failed;
    if (const std::function<void()>& probe = TurnProbe())
        probe();
    // Without the turn (no turn file serves the folder) another station may
    // have added records since the count was read, while this one stood
    // still: the count is read again right before the write, so that the
    // record goes after them.
    if (!lock.Turn()) {
        at = ReadCount(path, recordSize, true);
        if (at.held)
            return WriteTry::Busy;
        if (at.count < 0 || at.count >= limit)
            return WriteTry::Failed;
    }
    if (at.taken >= limit) {
        QByteArray full;
        PackedWriter(full).I16(qint16(limit));
        const WriteTry counted = TryWriteFileParts(path, { { 0, full } });
        if (counted == WriteTry::Done && at.stood)
            TellCounted(path, limit - at.count, at.count, true);
        return counted == WriteTry::Busy ? WriteTry::Busy : WriteTry::Failed;
    }
    QByteArray countBytes;
    PackedWriter(countBytes).I16(qint16(at.taken + 1));
    const WriteTry written
        = TryWriteFileParts(path, { { qint64(at.taken + 1) * recordSize, record }, { 0, countBytes } });
    if (written == WriteTry::Done && at.stood)
        TellCounted(path, at.taken - at.count, at.count, false);
    return written;
}

WriteTry TryDayArchive(const QString& folder, const QString& dayName, int recordSize, int limit,
    const QString& logPath, const QDateTime& now, const std::function<WriteTry(const QString& path)>& append)
{
    if (folder.isEmpty())
        return WriteTry::Failed;
    const QString resolvedFolder = FindFileCaseInsensitive(folder);
    // Why the file before the one tried was passed over: empty when full.
    QString passedOver;
    QString passedPath;
    const auto passOver = [&](const QString& path, int count) {
        passedPath = path;
        passedOver = count < 0 ? NotWritable(path) : QString();
    };
    for (int n = 1; n <= MaxContinuations; ++n) {
        const QString name = DayContinuationName(dayName, n);
        const QString path = FindFileCaseInsensitive(JoinPath(resolvedFolder, name));
        if (path.isEmpty())
            return WriteTry::Failed;
        bool held = false;
        // A negative count is damaged: nothing is written over that file's start.
        if (const int count = CountNow(path, recordSize, held); held) {
            return WriteTry::Busy;
        } else if (count < 0 || count >= limit) {
            passOver(path, count);
            continue;
        }
        bool beginsContinuation = false;
        WriteTry written = WriteTry::Failed;
        {
            // During the station's turn on the file no other station adds to
            // it, so the file this one finds is the one its record goes to:
            // another may have filled it since the look above, and only the
            // record that finds a continuation without a byte begins it.
            const FileWriteLock turn(path);
            if (turn.Busy())
                return WriteTry::Busy;
            const int count = CountNow(path, recordSize, held);
            if (held)
                return WriteTry::Busy;
            if (count < 0 || count >= limit) {
                passOver(path, count);
                continue;
            }
            beginsContinuation = n > 1 && QFileInfo(path).size() == 0;
            written = append(path);
            // Another station took the file's last place meanwhile (only
            // where no turn file serves): the record goes on in the next
            // file.
            if (written == WriteTry::Failed && CountNow(path, recordSize, held) >= limit) {
                passOver(path, limit);
                continue;
            }
        }
        if (written == WriteTry::Done && beginsContinuation) {
            const QString previous = DayContinuationName(dayName, n - 1);
            if (passedOver.isEmpty()) {
                AppendLogLine(logPath, now,
                    QStringLiteral("АРХИВ ") + previous + QStringLiteral(" ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ ") + name,
                    1);
            } else {
                AppendLogLine(logPath, now,
                    QStringLiteral("АРХИВ ") + previous
                        + QStringLiteral(" НЕДОСТУПЕН ДЛЯ ЗАПИСИ, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ ") + name,
                    1);
                qCWarning(lcFiles).noquote()
                    << QStringLiteral("%1: not written (%2); its records go on in %3").arg(passedPath, passedOver, path);
            }
        }
        return written;
    }
    AppendLogLine(logPath, now, QStringLiteral("АРХИВ ") + dayName + QStringLiteral(" ЗАПОЛНЕН, ЗАПИСЬ ПОТЕРЯНА"), 1);
    return WriteTry::Failed;
}

}  // namespace

void SetCountedRecordProbe(std::function<void()> probe)
{
    TurnProbe() = std::move(probe);
}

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
    return WriteInOrder(path, [=] { return TryCountedRecord(path, recordSize, limit, record); });
}

bool AppendToDayArchive(const QString& folder, const QString& dayName, int recordSize, int limit,
    const QString& logPath, const QDateTime& now, const std::function<bool(const QString& path)>& append)
{
    return TryDayArchive(folder, dayName, recordSize, limit, logPath, now, [&](const QString& path) {
        return append(path) ? WriteTry::Done : WriteTry::Failed;
    }) == WriteTry::Done;
}

bool AppendDayRecord(const QString& folder, const QString& dayName, int recordSize, int limit,
    const QString& logPath, const QDateTime& now, const QByteArray& record)
{
    if (folder.isEmpty() || record.size() != recordSize)
        return false;
    return WriteInOrder(JoinPath(FindFileCaseInsensitive(folder), dayName), [=] {
        return TryDayArchive(folder, dayName, recordSize, limit, logPath, now,
            [&](const QString& path) { return TryCountedRecord(path, recordSize, limit, record); });
    });
}

}  // namespace granary
