/*
 * Converts trend samples to fixed-size records and back, appends them to a day file and reads one
 * channel's window out again. AppendTrendRecord picks the file from the sample's own time and puts
 * the record on a record boundary, which is what lets LoadDayArchive seek by record count. The
 * reading position lives in the caller's TrendWindowSamples, so nothing is remembered here between
 * calls.
 */
#include "alarms/trend_files.h"

#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/ole_date.h"
#include "util/packed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace granary {

QByteArray PackTrendRecord(const TrendRecord& record)
{
    QByteArray out;
    PackedWriter w(out);
    w.I16(record.Channel);
    // An invalid time is stored as 0, so the record keeps its full length and the ones after it
    // stay aligned.
    w.F64(record.Time.isValid() ? ToOleDate(record.Time) : 0.0);
    w.F32(record.Value);
    return out;
}

TrendRecord UnpackTrendRecord(const QByteArray& bytes)
{
    PackedReader r(bytes);
    TrendRecord record;
    // Reads must follow the order and widths of PackTrendRecord: 2 + 8 + 4 = 14 bytes.
    record.Channel = r.I16();
    record.Time = FromOleDate(r.F64());
    record.Value = r.F32();
    return record;
}

QString TrendDayFileName(const QString& folder, const QDate& day)
{
    return folder + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".dat");
}

QString TrendErrorJournalName(const QString& programFolder, const QDate& day)
{
    // Without leading zeros 11 January and 1 November 2024 both give "2024111".
    return programFolder + QStringLiteral("/IniGraf/")
        + QStringLiteral("%1%2%3").arg(day.year()).arg(day.month()).arg(day.day())
        + QStringLiteral(" журнал ошибок.txt");
}

QString AppendTrendRecord(const QString& folder, const TrendRecord& record)
{
    const QString path = TrendDayFileName(folder, record.Time.date());
    // Record n starts at (n - 1) x 14; n is the length / 14 + 1 rounded half
    // to even, so a short torn tail is overwritten and a long one kept.
    const qint64 length = QFileInfo(path).size();
    // With 20 bytes, whole is 1 and rest 6, so the record goes to offset 14 over the tail. With 24
    // bytes, rest is 10, so it goes to offset 28 after 4 zero bytes.
    const qint64 whole = length / TrendRecordSize;
    const qint64 rest = length % TrendRecordSize;
    qint64 index = whole;
    if (rest * 2 > TrendRecordSize || (rest * 2 == TrendRecordSize && whole % 2 == 0))
        index = whole + 1;
    const qint64 offset = index * TrendRecordSize;
    QByteArray bytes;
    if (offset > length)
        bytes = QByteArray(int(offset - length), '\0');
    bytes += PackTrendRecord(record);
    QString reason;
    // The smaller value starts the write at the file's end when zeros are needed, and at the
    // record boundary when a tail is overwritten.
    if (!WriteFileParts(path, { { std::min(offset, length), bytes } }, &reason))
        return reason;
    return QString();
}

void LogTrendError(const QString& programFolder, const QDateTime& now, const QString& text)
{
    if (!QFileInfo(programFolder + QStringLiteral("/IniGraf")).isDir())
        return;
    const QString line = FormatDate(now.date()) + QLatin1Char(' ') + FormatTime(now.time()) + QStringLiteral("---")
        + text + QStringLiteral("\r\n");
    AppendToFile(TrendErrorJournalName(programFolder, now.date()), ToCp1251(line));
}

bool LoadDayArchive(const QString& folder, const QDateTime& start, int seconds, qint16 channel,
    TrendWindowSamples& samples)
{
    // Only the start is compared, so calls that continue a window must keep the same folder,
    // channel and length.
    if (samples.LoadedStart != start) {
        samples = TrendWindowSamples {};
        samples.LoadedStart = start;
    }
    const QDateTime end = start.addSecs(seconds);
    QFile file(TrendDayFileName(folder, start.date()));
    // Looking at a day must not create its file: a future day would get an
    // empty file that recording later appends to by chance.
    if (!file.exists() || !OpenPlainFile(file))
        return false;
    const size_t capacity = static_cast<size_t>(std::max(seconds, 0)) + 1;
    if (!file.seek(samples.RecordsRead * TrendRecordSize))
        return true;
    const QByteArray tail = file.readAll();
    // A torn last record is left for the next read, when it is whole.
    const qint64 records = tail.size() / TrendRecordSize;
    for (qint64 n = 0; n < records; ++n) {
        const TrendRecord r = UnpackTrendRecord(tail.mid(int(n * TrendRecordSize), TrendRecordSize));
        // The end is exclusive: a sample exactly there belongs to the following window.
        if (r.Channel != channel || !r.Time.isValid() || r.Time < start || r.Time >= end)
            continue;
        if (samples.Values.size() >= capacity)
            continue;
        samples.Values.push_back(r.Value);
        samples.Times.push_back(r.Time);
    }
    // Skipped records count too, since RecordsRead is a position in the file and not the number of
    // samples kept.
    samples.RecordsRead += records;
    return true;
}

}  // namespace granary
