// Whole records a day file holds past its count (a station killed between
// its record and its count): the next record counts them and goes after
// them, and standard error says so once. At the file's last place they fill
// it: the day goes on in its continuation, said in the daily log, and no
// record of the day is lost.
#include "alarms/archive_view.h"
#include "alarms/daily_log.h"
#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"
#include "alarms/route_archive.h"
#include "support/log_capture.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

const QDate Day(2026, 12, 9);

// The day's records of one archive, each told apart by its number.
struct Archive
{
    const char* name;
    QString file;  // in the archive folder
    int recordSize;
    int limit;
    // The record numbered `k` as the file keeps it.
    std::function<QByteArray(int k)> record;
    // Writes the record numbered `k` as the station does.
    std::function<void(PlantFixture& plant, PlantContext& ctx, int k)> write;
};

QByteArray EventRecord(int k)
{
    EquipEventRecord r;
    r.Equip = qint16(k);
    r.Event = 0x4000;
    return PackEquipEvent(r);
}

QByteArray RouteRecord(int k)
{
    return ToCp1251(QStringLiteral("ЗАПИСЬ %1").arg(k).leftJustified(ArchiveRecordSize));
}

const Archive Archives[] = {
    { "the equipment events", EquipEventArchiveName(Day), EquipEventRecordSize, EquipEventCapacity, EventRecord,
        [](PlantFixture&, PlantContext& ctx, int k) { ArchEquipEvent(ctx, k, 0x4000, 0, 0, 0, 0); } },
    { "the route events", RouteArchiveName(Day), ArchiveRecordSize, ArchiveRecordLimit, RouteRecord,
        [](PlantFixture& plant, PlantContext&, int k) {
            WriteRouteArchiveRecord(plant.settings, plant.clock.Now(), QStringLiteral("ЗАПИСЬ %1").arg(k));
        } },
};

// The number a record of `archive` carries, in 16 bits as an event keeps it;
// -1 for none of the test's.
int Number(const Archive& archive, const QByteArray& record)
{
    if (archive.recordSize == EquipEventRecordSize)
        return quint16(UnpackEquipEvent(record).Equip);
    const QString text = FromCp1251(record).trimmed();
    return text.startsWith(QStringLiteral("ЗАПИСЬ ")) ? text.mid(7).toInt() : -1;
}

TEST(DayArchiveCount, RecordsPastTheCountAreCountedOnceAndAtTheLastPlaceFillTheFile)
{
    constexpr int Later = 11;  // records written after
    for (const Archive& archive : Archives) {
        for (const bool lastPlace : { false, true }) {
            SCOPED_TRACE(std::string(archive.name) + (lastPlace ? ", at the last place" : ", below the last place"));
            TempStation dir;
            PlantFixture plant;
            plant.settings.ArchivePath = dir.FilePath(QStringLiteral("ARJ/"));
            plant.settings.LogPath = dir.FilePath(QStringLiteral("LOG/"));
            plant.clock.SetNow(QDateTime(Day, QTime(14, 35, 7)));
            PlantContext ctx = plant.Context();
            // The file holds `held` records, the last of them past its count.
            const int held = lastPlace ? archive.limit : 6;
            QByteArray bytes(archive.recordSize, '\0');
            qToLittleEndian<qint16>(qint16(held - 1), bytes.data());
            for (int k = 1; k <= held; ++k)
                bytes += archive.record(k);
            ASSERT_TRUE(dir.WriteBytes(QStringLiteral("ARJ/") + archive.file, bytes));

            LogCapture told("granary.files");
            for (int k = held + 1; k <= held + Later; ++k)
                archive.write(plant, ctx, k);

            // Every record of the day, the one past the count among them, in
            // its order, in the day file and its continuation.
            const DayArchiveRecords read = ReadDayArchive(plant.settings.ArchivePath, archive.file, archive.recordSize);
            EXPECT_EQ(read.records.size(), size_t(held + Later));
            bool inOrder = true;
            for (size_t i = 0; i < read.records.size(); ++i)
                inOrder = inOrder && Number(archive, read.records[i]) == int((i + 1) & 0xffff);
            EXPECT_TRUE(inOrder);
            const QByteArray day = dir.ReadBytes(QStringLiteral("ARJ/") + archive.file);
            const QByteArray next = dir.ReadBytes(QStringLiteral("ARJ/") + DayContinuationName(archive.file, 2));
            const QString log = dir.ReadText(QStringLiteral("LOG/") + DailyLogName(Day));
            if (lastPlace) {
                // The day file is full with the record past its count.
                EXPECT_EQ(qFromLittleEndian<qint16>(day.constData()), archive.limit);
                EXPECT_EQ(day.mid(2), bytes.mid(2));
                EXPECT_EQ(next.size(), qsizetype(Later + 1) * archive.recordSize);
                EXPECT_EQ(log.count(QStringLiteral("ЗАПОЛНЕН")), 1) << qPrintable(log);
                EXPECT_TRUE(log.contains(QStringLiteral("АРХИВ ") + archive.file
                    + QStringLiteral(" ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ ") + DayContinuationName(archive.file, 2)))
                    << qPrintable(log);
            } else {
                EXPECT_EQ(qFromLittleEndian<qint16>(day.constData()), held + Later);
                EXPECT_TRUE(next.isEmpty());
                EXPECT_FALSE(log.contains(QStringLiteral("ЗАПОЛНЕН"))) << qPrintable(log);
            }
            // Told once, and true: the record past the count is counted.
            const QString lines = told.Lines().join(QLatin1Char('\n'));
            EXPECT_EQ(told.Lines().size(), 1) << qPrintable(lines);
            EXPECT_TRUE(lines.startsWith(QStringLiteral("%1: 1 whole records past its count %2 ")
                                             .arg(plant.settings.ArchivePath + archive.file)
                                             .arg(held - 1)))
                << qPrintable(lines);
        }
    }
}

}  // namespace
}  // namespace granary::test
