#pragma once
// Numbered reference copies of the equipment table, ARCH_WT/REF/<n>.pln11
// under the program folder (636-byte records in the plan file's layout,
// record k + 1 for slot k). At start-up the table is compared with the newest
// copy: a slot that now holds another element gets its run-hours counters
// restarted, and a changed table is kept as the next copy. The number of the
// copy that matches the table (RefIndex) names the run hours' dated copies,
// so archived counters can be matched with their plan version. Copies are
// only ever added.
#include <QDateTime>
#include <QString>

namespace granary {

struct Tables;

// The folder of the copies, ARCH_WT/REF under `programFolder`.
QString RefFolder(const QString& programFolder);

// Highest copy number in `refFolder` (names "<number>.pln11"; the text before
// the first "." must be an integer), or -1 when none.
qint32 FindLastRefFile(const QString& refFolder);

// Compares copy `n` with the equipment table. Each slot that was emptied, or
// whose trimmed name changed while it is in use, has its run hours restarted
// at `now` under its new name, and the run-hours file `towPath` is rewritten.
// True when no slot changed.
bool CompareRefFile(Tables& tables, const QString& refFolder, qint32 n, const QString& towPath, const QDateTime& now);

// Writes the equipment table, slots 0..EquipCount, as copy `n`. False when it
// cannot be written.
bool MakeRefFile(const Tables& tables, const QString& refFolder, qint32 n);

// The start-up entry, run right after the run-hours file was read: sets
// refIndex (the run-hours accounting's RefIndex) and writes a new copy when
// the table changed.
void SinchronizeOfNames(Tables& tables, qint32& refIndex, const QString& towPath, const QString& programFolder, const QDateTime& now);

}  // namespace granary
