#pragma once
// Run hours of the machines: running minutes per equipment slot (switchings
// for flaps and gates), as a total and for the current day. They are kept in
// <ProjectBase>.tow (52-byte records, record i + 1 for slot i, record 1
// reserved) and copied every minute into a dated copy in ARCH_WT of the
// program folder, "<yyyy-mm-dd>_<RefIndex>.tow", whose record 1 is a header
// holding RefIndex and EquipCount.
#include "model/run_hours_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <vector>

namespace granary {

struct PlantContext;
struct Tables;

inline constexpr int RunHoursRecordSize = 52;

// A past day's dated copy that still lacks minutes of its day: the table as
// it stood at that day's last accounting, kept for the copy alone.
struct HeldRunHoursCopy
{
    QString Path;
    std::vector<RunHoursRecord> Records;
};

struct RunHoursState
{
    // Number of the plan reference copy that matches the equipment table;
    // 0 until the copies are compared. 32-bit: the copies only ever grow.
    qint32 RefIndex = 0;
    // When the counters were last accounted.
    QDateTime LastCountTime;
    // The dated copy named last did not exist yet: a new day (or plan version) began.
    bool NewDayFlag = false;
    // Minutes since the last XML export.
    qint32 RunHoursXmlMinutes = 0;
    // The dated copy the last accounting counted into, and which of the two
    // files still lack the minutes counted: a file that could not be written
    // is written again on every scan until it takes them.
    QString CountedCopy;
    bool TowPending = false;
    bool CopyPending = false;
    // Past days' copies not written yet, oldest first, each with its own day's
    // counts: the day counts of the table start again at the change of day.
    // At most a month of days; past it the oldest day is given up.
    std::vector<HeldRunHoursCopy> HeldCopies;
};

// Exactly RunHoursRecordSize bytes.
QByteArray PackRunHoursRecord(const RunHoursRecord& record);
// Bytes missing at the end read as zeros.
RunHoursRecord UnpackRunHoursRecord(QByteArrayView bytes);

// `records` (slots 0..n) into the file at `path`, replaced whole so that a
// reader never sees half a minute: records 2..n + 1, and record 1 from slot 0
// when `withHeader`; every other byte of an existing file is kept. False when
// the file cannot be written.
bool WriteRunHoursFile(const QString& path, const std::vector<RunHoursRecord>& records, bool withHeader);

// Start-up: reads <projectBase>.tow into tables.RunHours (slots 0..EquipCount)
// and has the plan reference copies restart the slots whose equipment
// changed; without the file, creates it with every slot's name and `now`.
void ReadTimeOfWork(Tables& tables, RunHoursState& state, const QString& projectBase, const QString& programFolder, const QDateTime& now);

// The per-minute accounting at the end of the scan; counts once per calendar
// minute, whether or not the files can be written, and writes a file that
// lacks counted minutes again on every scan until it takes them. A day that
// ends before its dated copy took its minutes keeps its counts for that copy.
void CountRunHours(PlantContext& plant);

// Full path of the dated copy for `when`; creates ARCH_WT when missing and
// sets NewDayFlag when the copy does not exist yet.
QString RunHoursCopyName(RunHoursState& state, const QString& programFolder, const QDateTime& when);

}  // namespace granary
