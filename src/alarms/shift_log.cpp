/*
 * Stamps each reported total with the number of the shift on duty, stores it as a fixed-size
 * record and keeps what could not be written for later. LoadShiftSchedule fills the schedule that
 * Write and CurrentShiftNumber read; while its folder is empty, Write refuses totals. Write makes
 * one attempt through TryWrite and queues the total only if that fails, after which the timer
 * drives RetryPending over the queue. Flags kept with each queued total let an attempt resume
 * where the last one stopped.
 */
#include "alarms/shift_log.h"

#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/text_lines.h"
#include "util/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cmath>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcShifts, "granary.shifts")

std::optional<quint8> ByteField(const QString& field)
{
    const std::optional<double> v = ParseNumber(field.trimmed());
    return CByte(v ? *v : 0.0);
}

// Appends `record` at the record number length / 50 + 1 rounded half to even.
bool AppendRecord(const QString& path, const QByteArray& record)
{
    const qint64 length = QFileInfo(path).size();
    const qint64 whole = length / ShiftTotalsRecordSize;
    const qint64 rest = length % ShiftTotalsRecordSize;
    qint64 index = whole;
    // A torn tail is either padded or overwritten. Length 125 gives whole 2, rest 25: 2 is even,
    // so the record goes to offset 150 after 25 zero bytes. Length 75 gives whole 1, rest 25: 1 is
    // odd, so it goes to offset 50 over the tail.
    if (rest * 2 > ShiftTotalsRecordSize || (rest * 2 == ShiftTotalsRecordSize && whole % 2 == 0))
        index = whole + 1;
    const qint64 offset = index * ShiftTotalsRecordSize;
    QByteArray bytes;
    if (offset > length)
        bytes = QByteArray(int(offset - length), '\0');
    bytes += record;
    return WriteFileParts(path, { { std::min(offset, length), bytes } });
}

// A gap before the record reads as zero bytes.
bool WriteRecordAt(const QString& path, qint64 number, const QByteArray& record)
{
    if (number < 1)
        return false;
    // Numbers start at 1, so number 3 lands at offset 100; 0 would give a negative offset and is
    // refused above.
    return WriteFileParts(path, { { (number - 1) * ShiftTotalsRecordSize, record } });
}

// The reference as the station writes a date and time, with or without seconds or time.
QDateTime ReferenceTime(const QString& text)
{
    for (const char* format : { "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy H:mm", "dd.MM.yyyy" }) {
        const QDateTime t = QDateTime::fromString(text, QString::fromLatin1(format));
        if (t.isValid())
            return t;
    }
    return QDateTime();
}

}  // namespace

bool LoadShiftSchedule(const QString& programFolder, const QString& scaleBase, ShiftSchedule& schedule)
{
    schedule.DefaultScaleBase = scaleBase;
    // Found whatever case the folder gives its name, as every project file is.
    const QString path = FindFileCaseInsensitive(programFolder + QStringLiteral("/Начало смен.txt"));
    if (!QFile::exists(path)) {
        schedule.ShiftScheduleMissing = true;
        return false;
    }
    std::optional<TextLines> lines = TextLines::Open(path);
    if (!lines)
        return false;
    const QStringList first = lines->Read().split(QLatin1Char(';'));
    if (first.size() == 2) {
        const std::optional<quint8> hours = ByteField(first[0]);
        const QDateTime reference = ReferenceTime(first[1].trimmed());
        // Both fields are checked before either is stored, so a new shift length is never paired
        // with an old reference time.
        if (!hours || !reference.isValid())
            return false;
        schedule.ShiftLengthHours = *hours;
        schedule.ShiftReferenceTime = reference;
    }
    if (lines->AtEnd())
        return true;
    const QStringList second = lines->Read().split(QLatin1Char(';'));
    if (second.size() == ShiftRotationLength) {
        for (int i = 0; i < ShiftRotationLength; ++i) {
            const std::optional<quint8> n = ByteField(second[i]);
            if (!n)
                return false;
            schedule.ShiftNumbers[static_cast<size_t>(i)] = *n;
        }
    }
    return true;
}

quint8 CurrentShiftNumber(const ShiftSchedule& schedule, const QDateTime& now)
{
    if (schedule.ShiftLengthHours == 0 || !schedule.ShiftReferenceTime.isValid())
        return 0;
    const qint64 s = schedule.ShiftReferenceTime.secsTo(now);
    const qint64 length = qint64(schedule.ShiftLengthHours) * 3600;
    // Rounds down for times before the reference too. With 12-hour shifts, s = -1 gives -((1 +
    // 43199) / 43200) = -1, where plain division would give 0 and merge two shifts into one.
    const qint64 k = s >= 0 ? s / length : -((-s + length - 1) / length);
    // The schedule gives sixteen positions; all of them take part, so two-,
    // four- and eight-crew rotations work as written.
    const qint64 p = ((k % ShiftRotationLength) + ShiftRotationLength) % ShiftRotationLength;
    return schedule.ShiftNumbers[static_cast<size_t>(p)];
}

QString ShiftTotalsFileName(const QString& folder, const QDate& day)
{
    return folder + QLatin1Char('/') + day.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".dat");
}

ShiftLog::ShiftLog()
{
    retryTimer_.setInterval(RetryIntervalMs);
    QObject::connect(&retryTimer_, &QTimer::timeout, this, [this] { RetryPending(); });
}

bool ShiftLog::Write(const ShiftTotalsRecord& record)
{
    if (schedule.DefaultScaleBase.isEmpty() || schedule.ShiftScheduleMissing)
        return false;
    PendingTotal total { record };
    // Taken from the record's own time and fixed before the first attempt, so a retry after a
    // shift change still carries the right shift.
    total.record.Second = CurrentShiftNumber(schedule, record.When);
    if (TryWrite(total))
        return true;
    pending_.push_back(total);
    retryTimer_.start();
    return false;
}

bool ShiftLog::TryWrite(PendingTotal& total)
{
    const QString folder = schedule.DefaultScaleBase;
    const QString dayFile = ShiftTotalsFileName(folder, total.record.When.date());
    const QByteArray bytes = PackShiftTotalsRecord(total.record);
    const QString lastData = folder + QStringLiteral("/LastData.dtfl");
    // The attempt made by Write counts as well: a total gets that one and up to nine timer ticks
    // before it is dropped.
    ++total.attempts;
    if (!total.dayWritten) {
        // Has to come before the append, which creates the day file: its absence is what marks the
        // first total of the day.
        if (keepsLastData && !QFile::exists(dayFile)) {
            // The day's starting values: the last records of counters 1 to 3.
            QFile last(lastData);
            if (OpenPlainFile(last)) {
                const QByteArray first = last.read(3 * ShiftTotalsRecordSize);
                QString beg = dayFile;
                beg.chop(4);
                ReplaceFileAtomically(beg + QStringLiteral(".beg"), first);
            }
        }
        total.dayWritten = AppendRecord(dayFile, bytes);
    }
    // Follows the day record, so the starting values copied above do not yet contain this total.
    // If only this part fails, the next attempt skips the append and adds no second day record.
    if (keepsLastData && total.dayWritten && !total.lastDataWritten)
        total.lastDataWritten = WriteRecordAt(lastData, total.record.First, bytes);
    return total.dayWritten && (!keepsLastData || total.lastDataWritten);
}

void ShiftLog::RetryPending()
{
    // Erasing already yields the next element, so the iterator is advanced only for a total that
    // stays queued.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (TryWrite(*it)) {
            it = pending_.erase(it);
        } else if (it->attempts >= RetryAttempts) {
            qCWarning(lcShifts) << "shift total not written:" << it->record.Name.trimmed() << it->record.Value;
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (pending_.empty())
        retryTimer_.stop();
}

}  // namespace granary
