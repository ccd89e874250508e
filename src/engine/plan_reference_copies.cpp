/*
 * Detects which equipment slots changed their element since the last start by comparing names with
 * the highest-numbered copy on disk. SinchronizeOfNames drives it: it finds that copy, lets
 * CompareRefFile restart the counters of changed slots, and writes the next copy only if something
 * changed. RunHours must already be loaded, because the comparison edits it in place and saves it.
 */
#include "engine/plan_reference_copies.h"

#include "engine/run_hours.h"
#include "model/equip_record.h"
#include "model/tables.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/atomic_file.h"

#include <QDir>
#include <QFile>
#include <limits>

namespace granary {

namespace {

const QString CopySuffix = QStringLiteral(".pln11");

// An empty string and a name starting with a zero character give the same result, so both count as
// an emptied slot.
QChar FirstChar(const QString& text)
{
    return text.isEmpty() ? QChar(0) : text.at(0);
}

QString CopyPath(const QString& refFolder, qint32 n)
{
    return refFolder + QLatin1Char('/') + QString::number(n) + CopySuffix;
}

}  // namespace

QString RefFolder(const QString& programFolder)
{
    return FindFileCaseInsensitive(programFolder + QStringLiteral("/ARCH_WT/REF"));
}

qint32 FindLastRefFile(const QString& refFolder)
{
    qint32 last = -1;
    bool found = false;
    const QStringList names = QDir(refFolder).entryList({ QStringLiteral("*") + CopySuffix }, QDir::Files);
    for (const QString& name : names) {
        const QString number = name.section(QLatin1Char('.'), 0, 0);
        if (!IsNumeric(number))
            continue;
        const auto value = ParseNumber(number);
        const auto whole = value ? CLng(*value) : std::nullopt;
        if (!whole)
            continue;
        // Numbers are compared by value, so 10 beats 9 whatever order the folder lists them in.
        if (!found || *whole > last)
            last = *whole;
        found = true;
    }
    return found ? last : -1;
}

bool MakeRefFile(const Tables& t, const QString& refFolder, qint32 n)
{
    QByteArray data;
    // Slot 0 is written too, which keeps slot k at byte k * 636: an EquipCount of 5 gives 6
    // records, 3816 bytes.
    const size_t slots = std::min(t.Equip.size(), size_t(std::max<int>(t.EquipCount, 0)) + 1);
    data.reserve(qsizetype(slots) * PlanRecordSize);
    for (size_t k = 0; k < slots; ++k)
        data += PackEquipRecord(t.Equip[k]);
    return ReplaceFileAtomically(CopyPath(refFolder, n), data);
}

bool CompareRefFile(Tables& t, const QString& refFolder, qint32 n, const QString& towPath, const QDateTime& now)
{
    QFile file(CopyPath(refFolder, n));
    // Without a readable copy nothing can be compared, so the counters stay and the table counts
    // as unchanged.
    if (!OpenPlainFile(file))
        return true;
    const QByteArray copy = file.readAll();
    file.close();

    bool unchanged = true;
    const double since = ToOleDate(now);
    const size_t slots = std::min({ t.Equip.size(), t.RunHours.size(), size_t(std::max<int>(t.EquipCount, 0)) + 1 });
    // Slot 0 is never loaded, and its run-hours record is the reserved record 1.
    for (size_t k = 1; k < slots; ++k) {
        // A record the copy does not hold (written for a smaller table) reads
        // as an empty one.
        const qsizetype at = qsizetype(k) * PlanRecordSize;
        const std::optional<EquipRecord> old = at + PlanRecordSize <= copy.size()
            ? UnpackEquipRecord(QByteArrayView(copy).sliced(at, PlanRecordSize))
            : std::nullopt;
        const QString ref = old ? old->Name : ZeroText(32);
        const EquipRecord& eq = t.Equip[k];
        const QString& cur = eq.Name;
        const bool emptied = FirstChar(ref) != QChar(0) && FirstChar(cur) == QChar(0);
        // A changed name counts only while the slot is in use; an emptied slot counts either way.
        const bool renamed = !emptied && Trim(ref) != Trim(cur) && eq.InUse != 0;
        if (!emptied && !renamed)
            continue;
        RunHoursRecord& r = t.RunHours[k];
        r.SinceDate = since;
        r.CounterTotal = 0;
        r.CounterDay = 0;
        r.Name = Trim(cur).leftJustified(32, QLatin1Char(' '), true);
        unchanged = false;
    }
    if (!unchanged)
        WriteRunHoursFile(towPath, t.RunHours, false);
    return unchanged;
}

void SinchronizeOfNames(Tables& t, qint32& refIndex, const QString& towPath, const QString& programFolder, const QDateTime& now)
{
    const QString folder = RefFolder(programFolder);
    if (!QDir().mkpath(folder))
        return;
    const qint32 last = FindLastRefFile(folder);
    if (last < 0) {
        MakeRefFile(t, folder, 1);
        refIndex = 1;
        return;
    }
    // The comparison saves the restarted counters before the new copy is written. If the program
    // stops in between, the next start meets the old copy and finds the change again.
    if (CompareRefFile(t, folder, last, towPath, now)) {
        refIndex = last;
        return;
    }
    // The next number; a folder already holding the highest number a copy can
    // have keeps pointing at it rather than wrapping round.
    if (last == std::numeric_limits<qint32>::max()) {
        refIndex = last;
        return;
    }
    refIndex = last + 1;
    MakeRefFile(t, folder, refIndex);
}

}  // namespace granary
