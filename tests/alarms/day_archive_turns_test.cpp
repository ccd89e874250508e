// Stations that share an archive folder take turns on its counted day files
// whatever another program does to them: a reader that keeps a lock on the day
// file all the while keeps no record of theirs out and holds none of them up
// for long, and a continuation begun while several stations write is told in
// the daily log once.
#include "alarms/daily_log.h"
#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"
#include "support/other_processes.h"
#include "support/plant_fixture.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <optional>

namespace granary::test {
namespace {

// However busy the machine, the writes of a test end well within this; a
// writer that waited for the reader to let go never does, as it holds on
// until they have ended.
constexpr std::chrono::seconds Bound(120);

// The record a process adds as its `number`th.
QByteArray Record(int process, int number)
{
    EquipEventRecord r;
    r.Equip = qint16(process + 1);
    r.Event = 0x4000;
    r.Value1 = qint16(number);
    r.Flag = quint8(process);
    return PackEquipEvent(r);
}

// The records of the day file and its continuations, in their order, each
// checked against its count; a file whose count is not what it holds fails
// the test.
std::vector<QByteArray> DayRecords(const QString& folder, const QString& dayName, int files)
{
    std::vector<QByteArray> records;
    for (int n = 1; n <= files; ++n) {
        QFile file(folder + DayContinuationName(dayName, n));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << n;
        const QByteArray bytes = file.readAll();
        const int count = DayFileCount(file.fileName(), EquipEventRecordSize);
        EXPECT_EQ(bytes.size(), qint64(count + 1) * EquipEventRecordSize) << "file " << n;
        for (int k = 1; k <= count; ++k)
            records.push_back(bytes.mid(qsizetype(k) * EquipEventRecordSize, EquipEventRecordSize));
    }
    EXPECT_FALSE(QFile::exists(folder + DayContinuationName(dayName, files + 1)));
    return records;
}

// Every record of each process, in its order, and nothing else.
void ExpectEveryRecord(const std::vector<QByteArray>& records, int processes, int each)
{
    std::vector<std::vector<int>> by(static_cast<size_t>(processes));
    int foreign = 0;
    for (const QByteArray& bytes : records) {
        const EquipEventRecord r = UnpackEquipEvent(bytes);
        const int p = r.Equip - 1;
        if (p < 0 || p >= processes || bytes != Record(p, r.Value1))
            ++foreign;
        else
            by[size_t(p)].push_back(r.Value1);
    }
    EXPECT_EQ(foreign, 0);
    std::vector<int> expected(static_cast<size_t>(each));
    for (int i = 0; i < each; ++i)
        expected[size_t(i)] = i;
    for (int p = 0; p < processes; ++p) {
        EXPECT_EQ(by[size_t(p)].size(), expected.size()) << "process " << p;
        EXPECT_TRUE(by[size_t(p)] == expected) << "process " << p << ": a record is missing or out of its order";
    }
}

// Another program (an office viewer, a backup, a file server for its
// clients) keeps a read lock on the day file while two stations add their
// records to it: each record is reported written and kept, the count takes
// in all of them, and the writers end while the lock still stands.
TEST(DayArchiveTurns, AReadersLockKeepsNoRecordOfTwoStationsOut)
{
    constexpr int Processes = 2;
    constexpr int Each = 400;
    const struct
    {
        const char* name;
        int command;
    } cases[] = {
        { "a read lock of the process", F_SETLK },
        { "a read lock of an open file", F_OFD_SETLK },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/ARJ/");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString dayName = QStringLiteral("09&12&2026");
        const QString path = folder + dayName;
        // The reader opened the day file as the first event made it.
        ASSERT_TRUE(WriteFileParts(path, { { 0, QByteArray(EquipEventRecordSize, '\0') } }));
        const ForeignLock reader(path, c.command, F_RDLCK);
        ASSERT_TRUE(reader.Held());
        const std::optional<bool> ended = InProcesses(
            Processes,
            [&](int p) {
                bool all = true;
                for (int i = 0; i < Each; ++i)
                    all = AppendCountedRecord(path, EquipEventRecordSize, EquipEventCapacity, Record(p, i)) && all;
                return all;
            },
            Bound);
        ASSERT_TRUE(ended.has_value()) << "the writers waited for the reader's lock to go";
        EXPECT_TRUE(*ended) << "a record was reported lost";
        EXPECT_EQ(DayFileCount(path, EquipEventRecordSize), Processes * Each);
        ExpectEveryRecord(DayRecords(folder, dayName, 1), Processes, Each);
    }
}

// Three stations fill a day's small files one after another: each
// continuation is said once in the daily log, whichever station begins it.
TEST(DayArchiveTurns, EachContinuationIsSaidOnceWhileSeveralStationsWrite)
{
    constexpr int Processes = 3;
    constexpr int Each = 200;
    constexpr int Limit = 10;
    PlantFixture plant;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/ARJ/");
    const QString logFolder = dir.path() + QStringLiteral("/LOG/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(logFolder));
    const QDateTime now = plant.clock.Now();
    const QString dayName = EquipEventArchiveName(now.date());
    const std::optional<bool> ended = InProcesses(
        Processes,
        [&](int p) {
            bool all = true;
            for (int i = 0; i < Each; ++i)
                all = AppendToDayArchive(folder, dayName, EquipEventRecordSize, Limit, logFolder, now,
                          [&](const QString& path) {
                              return AppendCountedRecord(path, EquipEventRecordSize, Limit, Record(p, i));
                          })
                    && all;
            return all;
        },
        Bound);
    ASSERT_TRUE(ended.has_value()) << "a writer did not end";
    EXPECT_TRUE(*ended) << "a record was reported lost";
    constexpr int Files = Processes * Each / Limit;
    ExpectEveryRecord(DayRecords(folder, dayName, Files), Processes, Each);

    QFile log(logFolder + DailyLogName(now.date()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = FromCp1251(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The stations' lines may come in any order: each once is what counts.
    QStringList wrong;
    for (int n = 2; n <= Files; ++n) {
        const QString line = QStringLiteral("АРХИВ ") + DayContinuationName(dayName, n - 1)
            + QStringLiteral(" ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ ") + DayContinuationName(dayName, n);
        const qsizetype times = std::count_if(
            lines.begin(), lines.end(), [&](const QString& said) { return said.endsWith(QStringLiteral("  ") + line); });
        if (times != 1)
            wrong << DayContinuationName(dayName, n) + QStringLiteral(": ") + QString::number(times);
    }
    EXPECT_TRUE(wrong.isEmpty()) << "continuations not said once (file: times): " << qPrintable(wrong.join(QStringLiteral(", ")));
    EXPECT_EQ(lines.size(), Files - 1);
}

}  // namespace
}  // namespace granary::test
