// The archives, logs and the status history on a full disk: a file-size
// limit stops each write part way, as a full disk does, and the file must
// stay as it was. A day file whose count ran ahead of its records (left so by
// an older writer) is read and continued by the records it holds.
#include "alarms/archive_view.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/log_file.h"
#include "alarms/route_archive.h"
#include "alarms/status_history_save.h"
#include "support/file_size_limit.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

const QDate Day(2026, 12, 9);

struct DiskPlant
{
    DiskPlant()
    {
        plant.settings.ArchivePath = dir.FilePath(QStringLiteral("ARJ/"));
        plant.settings.LogPath = dir.FilePath(QStringLiteral("LOG/"));
        plant.settings.DataPath = dir.FilePath(QStringLiteral("DATA/"));
        dir.MakeDir(QStringLiteral("DATA"));
        plant.AddRoutes(2);
        plant.clock.SetNow(QDateTime(Day, QTime(14, 35, 7)));
        log.Init(dir.FilePath(QStringLiteral("LOGS")), QStringLiteral("device.log"));
    }

    TempStation dir;
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    CLogFile log { plant.clock };
};

// Count in record 1 and the whole records behind it.
std::pair<int, qint64> CountAndRecords(const QByteArray& file, int recordSize)
{
    return { qFromLittleEndian<qint16>(file.constData()), file.size() / recordSize - 1 };
}

TEST(FullDisk, AFailedWriteLeavesEachArchiveAndLogByteForByte)
{
    struct Case
    {
        const char* name;
        QString file;
        int recordSize;  // counted day files: the count must match the records
        bool replaces;  // written whole: fails only when the new file outgrows the limit
        std::function<void(DiskPlant&)> write;
    };
    const Case cases[] = {
        { "route-event archive", QStringLiteral("ARJ/09_12_2026"), ArchiveRecordSize, false,
            [](DiskPlant& d) { WriteRouteArchiveRecord(d.plant.settings, d.plant.clock.Now(), QStringLiteral("X")); } },
        { "sensor-repair archive", QStringLiteral("ARJ/09__12__2026"), ArchiveRecordSize, false,
            [](DiskPlant& d) {
                ArchSensorRepair(
                    d.plant.settings, d.plant.clock, QString(), 0, QStringLiteral("A"), QStringLiteral("B"));
            } },
        { "equipment-event archive", QStringLiteral("ARJ/09&12&2026"), EquipEventRecordSize, false,
            [](DiskPlant& d) { ArchEquipEvent(d.ctx, 5, 0x4000, 0, 0, 0, 0); } },
        { "daily log", QStringLiteral("LOG/09^12^2026"), 0, false,
            [](DiskPlant& d) { WriteLogLine(d.ctx, QStringLiteral("СТРОКА ЖУРНАЛА"), 1); } },
        { "counters file", QStringLiteral("ARJ/счетчики.txt"), 0, false,
            [](DiskPlant& d) { ArchCounters(d.plant.settings, 1250); } },
        { "text log", QStringLiteral("LOGS/device.log"), 0, false,
            [](DiskPlant& d) { d.log.WriteLn(QStringLiteral("обмен с устройством")); } },
        { "status history", QStringLiteral("DATA/HistStatus.dt"), 0, true,
            [](DiskPlant& d) { SaveStatusHistory(d.ctx); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskPlant d;
        c.write(d);
        c.write(d);
        const QByteArray before = d.dir.ReadBytes(c.file);
        ASSERT_FALSE(before.isEmpty());
        {
            // An append gets one byte more than the file holds, a replacement
            // half of it: each is cut off part way.
            FileSizeLimit full(rlim_t(c.replaces ? before.size() / 2 : before.size() + 1));
            ASSERT_TRUE(full.Active());
            c.write(d);
        }
        EXPECT_EQ(d.dir.ReadBytes(c.file), before);
        c.write(d);
        const QByteArray after = d.dir.ReadBytes(c.file);
        if (c.recordSize > 0) {
            const auto [count, records] = CountAndRecords(after, c.recordSize);
            EXPECT_EQ(count, 3);
            EXPECT_EQ(records, 3);
            EXPECT_EQ(after.size() % c.recordSize, 0);
        } else if (!c.replaces) {
            EXPECT_TRUE(after.startsWith(before));
            EXPECT_EQ(after.size() - before.size(), before.size() / 2);
        }
    }
}

QByteArray TextRecord(const QString& text)
{
    return ToCp1251(text).leftJustified(ArchiveRecordSize, ' ');
}

QByteArray CountRecord(qint16 count)
{
    QByteArray head(ArchiveRecordSize, '\0');
    qToLittleEndian<qint16>(count, head.data());
    return head;
}

QStringList FirstValues(const ArchiveListing& listing)
{
    QStringList values;
    for (const ArchiveViewRow& row : listing.rows)
        values << row[0];
    return values;
}

// An older writer put the count before the record and did not notice the
// record's failed write: the count says more than the file holds, and its
// next record went after a gap of zero bytes.
TEST(FullDisk, AnArchiveWhoseCountRunsAheadIsReadAndContinuedByTheRecordsItHolds)
{
    DiskPlant d;
    const QString day = QStringLiteral("ARJ/09_12_2026");
    ASSERT_TRUE(d.dir.WriteBytes(
        day, CountRecord(3) + TextRecord(QStringLiteral("ПЕРВАЯ/1")) + TextRecord(QStringLiteral("ВТОРАЯ/2"))));
    const QString folder = d.plant.settings.ArchivePath;
    EXPECT_EQ(FirstValues(LoadRouteArchive(folder, TextArchiveKind::RouteEvents, Day)),
        (QStringList { QStringLiteral("ПЕРВАЯ"), QStringLiteral("ВТОРАЯ") }));

    ASSERT_TRUE(WriteRouteArchiveRecord(d.plant.settings, d.plant.clock.Now(), QStringLiteral("ТРЕТЬЯ/3")));
    const QByteArray file = d.dir.ReadBytes(day);
    EXPECT_EQ(CountAndRecords(file, ArchiveRecordSize), std::make_pair(3, qint64(3)));
    EXPECT_EQ(FirstValues(LoadRouteArchive(folder, TextArchiveKind::RouteEvents, Day)),
        (QStringList { QStringLiteral("ПЕРВАЯ"), QStringLiteral("ВТОРАЯ"), QStringLiteral("ТРЕТЬЯ") }));

    // The gap an older writer left is no record of the day.
    const QString repairs = QStringLiteral("ARJ/09__12__2026");
    ASSERT_TRUE(d.dir.WriteBytes(repairs,
        CountRecord(3) + TextRecord(QStringLiteral("А/1")) + QByteArray(ArchiveRecordSize, '\0')
            + TextRecord(QStringLiteral("Б/2"))));
    EXPECT_EQ(FirstValues(LoadRouteArchive(folder, TextArchiveKind::SensorRepairs, Day)),
        (QStringList { QStringLiteral("А"), QStringLiteral("Б") }));

    // The equipment events alike: the next event follows the last one held.
    const QString events = QStringLiteral("ARJ/09&12&2026");
    QByteArray head(EquipEventRecordSize, '\0');
    qToLittleEndian<qint16>(5, head.data());
    EquipEventRecord first;
    first.Equip = 3;
    first.Time = 46000;
    ASSERT_TRUE(d.dir.WriteBytes(events, head + PackEquipEvent(first)));
    ArchEquipEvent(d.ctx, 7, 0x4000, 0, 0, 0, 0);
    const DayArchiveRecords read = ReadDayArchive(folder, EquipEventArchiveName(Day), EquipEventRecordSize);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(UnpackEquipEvent(read.records[0]).Equip, 3);
    EXPECT_EQ(UnpackEquipEvent(read.records[1]).Equip, 7);
    EXPECT_EQ(CountAndRecords(d.dir.ReadBytes(events), EquipEventRecordSize), std::make_pair(2, qint64(2)));
}

}  // namespace
}  // namespace granary::test
