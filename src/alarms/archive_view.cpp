#include "alarms/archive_view.h"

#include "alarms/day_archive.h"
#include "alarms/route_archive.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/packed.h"
#include "util/text_trim.h"

#include <QFile>

namespace granary {

namespace {

// Bounds the walk over continuation files; the writers stop far earlier.
constexpr int MaxContinuations = 99;

// Appends the records of one day file; false when the file does not exist.
// A record of zero bytes only is one whose write was lost after its count
// was written (the file's count ran ahead of it), never one written: it is
// left out.
bool ReadOneDayFile(const QString& path, int recordSize, std::vector<QByteArray>& records)
{
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return false;
    const int count = DayFileCount(path, recordSize);
    if (count <= 0 || !OpenPlainFile(file))
        return true;
    for (int k = 1; k <= count; ++k) {
        if (!file.seek(qint64(k) * recordSize))
            break;
        const QByteArray record = file.read(recordSize);
        if (record.size() < recordSize)
            break;
        if (record.count('\0') != record.size())
            records.push_back(record);
    }
    return true;
}

}  // namespace

DayArchiveRecords ReadDayArchive(const QString& folder, const QString& dayName, int recordSize)
{
    DayArchiveRecords out;
    if (folder.isEmpty() || recordSize <= 0)
        return out;
    const QString resolvedFolder = FindFileCaseInsensitive(folder);
    for (int n = 1; n <= MaxContinuations; ++n) {
        const QString path = FindFileCaseInsensitive(JoinPath(resolvedFolder, DayContinuationName(dayName, n)));
        if (!ReadOneDayFile(path, recordSize, out.records)) {
            if (n == 1)
                return out;
            break;
        }
    }
    out.result = out.records.empty() ? DayArchiveRead::Empty : DayArchiveRead::Records;
    return out;
}

ArchiveViewRow SplitArchiveRecord(const QString& text)
{
    const QStringList fields = Trim(text).split(QLatin1Char('/'));
    auto field = [&](int k) { return k < fields.size() ? fields[k] : QString(); };
    ArchiveViewRow row;
    row[0] = field(0);
    row[1] = fields.size() > 1 ? field(1) + QLatin1Char(' ') + field(2) : QString();
    row[2] = field(3);
    row[3] = field(4);
    row[4] = field(5);
    return row;
}

ArchiveListing LoadRouteArchive(const QString& archivePath, TextArchiveKind kind, const QDate& day)
{
    const QString name = kind == TextArchiveKind::RouteEvents ? RouteArchiveName(day) : SensorRepairArchiveName(day);
    const DayArchiveRecords read = ReadDayArchive(archivePath, name, ArchiveRecordSize);
    ArchiveListing out;
    out.result = read.result;
    if (read.result != DayArchiveRead::Records)
        return out;
    out.rows.reserve(read.records.size());
    for (const QByteArray& record : read.records)
        out.rows.push_back(SplitArchiveRecord(FromCp1251(record)));
    return out;
}

}  // namespace granary
