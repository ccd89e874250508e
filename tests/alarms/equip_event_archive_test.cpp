// The day's equipment-event archive: record layout, count and capacity.
#include "alarms/equip_event_archive.h"
#include "support/plant_fixture.h"
#include "util/cp1251.h"
#include "util/ole_date.h"

#include <QFileInfo>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// The day file is a raw array of these records, so the byte layout is the file format: a moved or
// widened field would make existing files unreadable.
TEST(EquipEventArchive, RecordIsTwentyPackedBytes)
{
    EquipEventRecord r;
    r.Equip = 0x0102;
    r.Event = -32768;
    r.Value1 = 2;
    r.Time = 46000.5;
    r.Value2 = NoValue;
    r.Value3 = 0x7FFF;
    r.Flag = 7;
    const QByteArray bytes = PackEquipEvent(r);
    ASSERT_EQ(bytes.size(), EquipEventRecordSize);
    // Fields are little-endian: 0x0102 is stored as 02 01, -32768 as 00 80 and 2 as 02 00.
    EXPECT_EQ(bytes.left(6).toHex(), QByteArray("020100800200"));
    // Time fills bytes 6 to 13, so Value2 starts at 14, Value3 at 16 and Flag at 18; byte 19 is
    // zero.
    EXPECT_EQ(bytes.mid(14).toHex(), QByteArray("0083ff7f0700"));
    const EquipEventRecord back = UnpackEquipEvent(bytes);
    // Packing the unpacked record again compares all fields at once, so one lost on the way back
    // shows here.
    EXPECT_EQ(PackEquipEvent(back), bytes);
    EXPECT_EQ(back.Time, 46000.5);
}

// Record one holds the event count in its first two bytes, and event k follows at offset k * 20.
// The archive folder does not exist beforehand; the first append has to make it.
TEST(EquipEventArchive, AppendsAfterTheCountInRecordOne)
{
    EXPECT_EQ(EquipEventArchiveName(QDate(2026, 12, 9)), QStringLiteral("09&12&2026"));

    PlantFixture plant;
    QTemporaryDir dir;
    plant.settings.ArchivePath = dir.path() + QStringLiteral("/arch/");
    PlantContext ctx = plant.Context();
    // The sum is 49152, or 0xC000, which does not fit a signed 16-bit field as a positive number;
    // it reads back below as 49152 - 65536 = -16384.
    ArchEquipEvent(ctx, 5, 32768 + 0x4000, 0, NoValue, NoValue, 0);  // a 16-bit pattern
    // Moving the clock gives the two events different times, so the last check can tell the second
    // event's time from the first's.
    plant.clock.Advance(1000);
    ArchEquipEvent(ctx, 6, 513, 0, NoValue, NoValue, 3);

    const QString path = plant.settings.ArchivePath + EquipEventArchiveName(plant.clock.Now().date());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    ASSERT_EQ(data.size(), 3 * EquipEventRecordSize);
    EXPECT_EQ(data.left(2).toHex(), QByteArray("0200"));
    const auto events = ReadEquipEvents(path);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Equip, 5);
    EXPECT_EQ(events[0].Event, -16384);
    EXPECT_EQ(events[0].Value2, NoValue);
    EXPECT_EQ(events[1].Flag, 3);
    EXPECT_EQ(FromOleDate(events[1].Time), plant.clock.Now());
}

// The same file is damaged in turn, so the order of the steps matters: each one starts from the
// size and count the previous one left.
TEST(EquipEventArchive, FullOrBrokenFilesDropTheEvent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/09&12&2026"));
    EquipEventRecord r;
    ASSERT_TRUE(AppendEquipEvent(path, r));

    // At the capacity the counter can take no further record.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // ReadWrite keeps the contents and starts at offset 0, so only the count changes: fe 7f is
    // 0x7FFE, or 32766. The resize below then makes the length agree with it, (32766 + 1) * 20 =
    // 655340 bytes.
    file.write(QByteArray::fromHex("fe7f"));
    const qint64 full = (qint64(EquipEventCapacity) + 1) * EquipEventRecordSize;
    ASSERT_TRUE(file.resize(full));
    file.close();
    EXPECT_FALSE(AppendEquipEvent(path, r));
    // A refused append must leave no partial record behind.
    EXPECT_EQ(QFileInfo(path).size(), full);

    // A count beyond the data read back stops at the data.
    ASSERT_TRUE(file.resize(2 * EquipEventRecordSize));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The count claims five events, but two records are the count record and a single event, so
    // one is returned.
    file.write(QByteArray::fromHex("0500"));
    file.close();
    EXPECT_EQ(ReadEquipEvents(path).size(), 1u);
    // A negative count is no count at all.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // As a signed 16-bit number ff ff is -1; appending refuses it and reading yields an empty
    // list, as for a missing file.
    file.write(QByteArray::fromHex("ffff"));
    file.close();
    EXPECT_FALSE(AppendEquipEvent(path, r));
    EXPECT_TRUE(ReadEquipEvents(path).empty());
    EXPECT_TRUE(ReadEquipEvents(dir.filePath(QStringLiteral("missing"))).empty());
}

TEST(EquipEventArchive, FirstEventOfTheDayCodesThePosition)
{
    PlantFixture plant;
    QTemporaryDir dir;
    plant.settings.ArchivePath = dir.path() + QStringLiteral("/arch/");
    plant.tables.EquipCodeBase = 1024;
    plant.clock.SetNow(QDateTime(QDate(2026, 12, 9), QTime(6, 0)));
    PlantContext ctx = plant.Context();
    // A flap sent down or right by a route preparation: index + 2 x code base.
    ArchEquipEvent(ctx, 7 + 2 * 1024, 0x2000, 2, NoValue, NoValue, 0);
    QFile file(dir.path() + QStringLiteral("/arch/09&12&2026"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    ASSERT_EQ(data.size(), 40);
    EXPECT_EQ(data.left(2).toHex(), QByteArray("0100"));
    const EquipEventRecord r = UnpackEquipEvent(data.mid(EquipEventRecordSize));
    EXPECT_EQ(r.Equip % 1024, 7);
    EXPECT_EQ(r.Equip / 1024, 2);
    EXPECT_EQ(r.Event, 0x2000);
    EXPECT_EQ(r.Value1, 2);
    EXPECT_EQ(r.Value3, NoValue);
    EXPECT_EQ(FromOleDate(r.Time), plant.clock.Now());
}

// The first event finds the day file full and begins the ".2" file; the second goes straight there
// without another log line.
TEST(EquipEventArchive, AFullDayGoesOnInAContinuationSaidOnceInTheLog)
{
    PlantFixture plant;
    QTemporaryDir dir;
    plant.settings.ArchivePath = dir.path() + QStringLiteral("/arch/");
    plant.settings.LogPath = dir.path() + QStringLiteral("/log/");
    plant.clock.SetNow(QDateTime(QDate(2026, 12, 9), QTime(6, 0)));
    const QString day = plant.settings.ArchivePath + QStringLiteral("09&12&2026");
    // This append creates the folder and the file, which the ReadWrite open and the resize then
    // turn into a full day.
    ASSERT_TRUE(AppendEquipEvent(day, EquipEventRecord {}));
    QFile file(day);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray::fromHex("fe7f"));  // 32766 events: the day file is full
    const qint64 full = (qint64(EquipEventCapacity) + 1) * EquipEventRecordSize;
    ASSERT_TRUE(file.resize(full));
    file.close();
    PlantContext ctx = plant.Context();
    ArchEquipEvent(ctx, 5, 0x4000, 0, NoValue, NoValue, 0);
    ArchEquipEvent(ctx, 6, 0, 0, NoValue, NoValue, 0);
    EXPECT_EQ(QFileInfo(day).size(), full);
    const auto rest = ReadEquipEvents(day + QStringLiteral(".2"));
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].Equip, 5);
    EXPECT_EQ(rest[1].Equip, 6);
    QFile log(plant.settings.LogPath + QStringLiteral("09^12^2026"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = FromCp1251(log.readAll());
    // Comparing the whole log, not searching it, is what proves the line was written once.
    EXPECT_EQ(text, QStringLiteral("  06:00:00  АРХИВ 09&12&2026 ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ 09&12&2026.2\r\n"));
}

}  // namespace
}  // namespace granary::test
