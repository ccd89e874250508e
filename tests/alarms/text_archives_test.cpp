// Route alarms, free events and sensor repairs in the day's text archives,
// the count opened for route sequencing's own records, and the counters file.
#include "alarms/route_archive.h"
#include "model/settings.h"
#include "model/tables.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace granary {
namespace {

// Reads the leading little-endian count. A missing or too short file gives -1, so it cannot pass
// for an archive that was opened and holds 0 records.
qint16 Count(const QByteArray& file)
{
    return file.size() < 2 ? qint16(-1) : qFromLittleEndian<qint16>(file.constData());
}

// Builds the whole expected archive: slot 0 holds the count in its first two bytes and zeros after
// it, and record n starts at n * ArchiveRecordSize. Comparing complete files also catches stray
// bytes and misplaced records.
QByteArray Image(qint16 count, const QStringList& texts)
{
    QByteArray file(ArchiveRecordSize, '\0');
    qToLittleEndian<qint16>(count, file.data());
    // Texts are padded, or cut, to the slot size before the conversion. cp1251 has one byte per
    // character, so characters and bytes line up.
    for (const QString& text : texts)
        file += ToCp1251(text.leftJustified(ArchiveRecordSize, QLatin1Char(' '), true));
    return file;
}

// Each test builds its own station, so archives and log start out absent. The clock stands still,
// which lets the tests spell out file names and record times exactly.
struct TextArchiveFixture
{
    test::TempStation dir;
    FolderSettings folders;
    test::SettableClock clock { QDateTime(QDate(2026, 12, 9), QTime(14, 35, 7)) };
    Tables t;

    TextArchiveFixture()
    {
        folders.ArchivePath = dir.FilePath(QStringLiteral("ARJ/"));
        folders.LogPath = dir.FilePath(QStringLiteral("LOG/"));
        // Indices 0 to 3 exist and only 3 has a name; an index such as 99 lies outside the table.
        t.Equip.resize(4);
        t.Equip[3].Name = QStringLiteral("НОРИЯ 1").leftJustified(32);
    }
    // The three day files differ only in folder and separator: one underscore for alarms and
    // events, two for sensor repairs, carets for the log.
    QByteArray Routes() const { return dir.ReadBytes(QStringLiteral("ARJ/09_12_2026")); }
    QByteArray Repairs() const { return dir.ReadBytes(QStringLiteral("ARJ/09__12__2026")); }
    QString Log() const { return dir.ReadText(QStringLiteral("LOG/09^12^2026")); }
};

TEST(TextArchives, RouteAlarmRecordKeepsTheNameWidthAndNoLogLine)
{
    TextArchiveFixture f;
    const QString name = QStringLiteral("НОРИЯ 1").leftJustified(32);
    const QString tail = QStringLiteral("/14:35:07//") + name + QStringLiteral("/**************/Петров");
    ASSERT_TRUE(ArchRouteAlarm(f.t, f.folders, f.clock, QStringLiteral("Петров"), 1, 3, 3));
    // The first number picks the title: 0 and 1 both give the alarm text, 5 gives none. The second
    // goes behind the М, and the last one is the index into Equip.
    ASSERT_TRUE(ArchRouteAlarm(f.t, f.folders, f.clock, QStringLiteral("Петров"), 0, 12, 3));
    ASSERT_TRUE(ArchRouteAlarm(f.t, f.folders, f.clock, QStringLiteral("Петров"), 5, 3, 3));  // empty first field
    ASSERT_TRUE(ArchRouteAlarm(f.t, f.folders, f.clock, QString(), 1, 1, 99));  // no such item: a blank name
    EXPECT_EQ(f.Routes(),
        Image(4,
            { QStringLiteral("АВАРИЯ( М3):") + tail, QStringLiteral("АВАРИЯ( М12):") + tail, tail,
                QStringLiteral("АВАРИЯ( М1):/14:35:07//") + QString(32, QLatin1Char(' '))
                    + QStringLiteral("/**************/") }));
    EXPECT_TRUE(f.Log().isEmpty());
}

TEST(TextArchives, EventTextLeavesANumberOfZeroOut)
{
    TextArchiveFixture f;
    // A number of 0 leaves its field empty, hence four slashes in a row, while -7 is written
    // between its slashes. The log line carries neither the number nor the operator.
    ASSERT_TRUE(ArchEventText(f.folders, f.clock, QStringLiteral("Петров"), QStringLiteral("ПЛOЩАДКА2(уборка)"), 0));
    ASSERT_TRUE(ArchEventText(f.folders, f.clock, QString(), QStringLiteral("ЖД ПРИЕМ:вагон № 51"), -7));
    EXPECT_EQ(f.Routes(),
        Image(2,
            { QStringLiteral("ПЛOЩАДКА2(уборка)/14:35:07////Петров"),
                QStringLiteral("ЖД ПРИЕМ:вагон № 51/14:35:07//-7//") }));
    EXPECT_EQ(f.Log(),
        QStringLiteral("  14:35:07  ПЛOЩАДКА2(уборка)14:35:07/\r\n  14:35:07  ЖД ПРИЕМ:вагон № 5114:35:07/\r\n"));
}

TEST(TextArchives, SensorRepairGoesToItsOwnArchive)
{
    TextArchiveFixture f;
    const QString tail = QStringLiteral("/09.12.2026  14:35:07//НОРИЯ 1/ПОДПОР/Петров");
    // Kind 0 puts the sensor into repair and kind 1 takes it out. Kind 2 has no title, yet its
    // record is still written and counted.
    for (qint16 kind : { 0, 1, 2 })
        ASSERT_TRUE(ArchSensorRepair(
            f.folders, f.clock, QStringLiteral("Петров"), kind, QStringLiteral("НОРИЯ 1"), QStringLiteral("ПОДПОР")));
    EXPECT_EQ(f.Repairs(),
        Image(3,
            { QStringLiteral("ДАТЧ. ПОСТАВЛЕН В РЕМОНТ") + tail, QStringLiteral("ДАТЧ. СНЯТ С РЕМОНТА") + tail,
                tail }));
    EXPECT_TRUE(f.Routes().isEmpty());
    EXPECT_TRUE(f.Log().isEmpty());
}

TEST(TextArchives, CounterCreatesTheDayFileAndNamesIt)
{
    TextArchiveFixture f;
    QString file;
    // Asking for the count is enough to create the day file, and the path of that file comes back
    // through the last argument.
    EXPECT_EQ(ArchCounter(f.folders, f.clock.Now(), file), 0);
    EXPECT_EQ(file, f.dir.FilePath(QStringLiteral("ARJ/09_12_2026")));
    // A fresh file is just the two-byte count. The rest of the header slot is not there until a
    // record is written.
    EXPECT_EQ(f.Routes(), QByteArray(2, '\0'));
    // Free events share the file with the route alarms, so this record moves the count ArchCounter
    // reports from 0 to 1.
    ASSERT_TRUE(ArchEventText(f.folders, f.clock, QString(), QStringLiteral("X"), 1));
    EXPECT_EQ(ArchCounter(f.folders, f.clock.Now(), file), 1);

    EXPECT_EQ(ArchSensorCounter(f.folders, f.clock.Now(), file), 0);
    EXPECT_EQ(file, f.dir.FilePath(QStringLiteral("ARJ/09__12__2026")));
    EXPECT_EQ(f.Repairs(), QByteArray(2, '\0'));

    // With no archive folder set the result is negative, which keeps a failure apart from the 0 of
    // an empty day.
    FolderSettings none;
    EXPECT_LT(ArchCounter(none, f.clock.Now(), file), 0);
}

TEST(TextArchives, AFullDayHandsOutItsContinuation)
{
    TextArchiveFixture f;
    // Fakes a full day: the count stands at the limit, and the size covers the header slot plus
    // ArchiveRecordLimit records. The cast widens the sum before the multiplication.
    QByteArray head(2, '\0');
    qToLittleEndian<qint16>(ArchiveRecordLimit, head.data());
    head.resize((qsizetype(ArchiveRecordLimit) + 1) * ArchiveRecordSize, ' ');
    ASSERT_TRUE(f.dir.WriteBytes(QStringLiteral("ARJ/09__12__2026"), head));
    QString file;
    EXPECT_EQ(ArchSensorCounter(f.folders, f.clock.Now(), file), 0);
    EXPECT_EQ(file, f.dir.FilePath(QStringLiteral("ARJ/09__12__2026.2")));
    // The repair has to follow the counter into the .2 file. The full file stays byte for byte as
    // it was, and the continuation starts its own count at 1.
    ASSERT_TRUE(ArchSensorRepair(f.folders, f.clock, QString(), 0, QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_EQ(f.Repairs(), head);
    EXPECT_EQ(Count(f.dir.ReadBytes(QStringLiteral("ARJ/09__12__2026.2"))), 1);
}

// The file name carries no date, so lines pile up in one file. A number that is not negative gets
// a space in place of the sign, both numbers get one behind them, and a ready text is written
// unchanged apart from the line end.
TEST(TextArchives, CountersFileTakesOneLinePerCall)
{
    TextArchiveFixture f;
    ASSERT_TRUE(ArchCounters(f.folders, 1250));
    ASSERT_TRUE(ArchCounters(f.folders, -3));
    ASSERT_TRUE(ArchCounters(f.folders, QStringLiteral("09.12.2026   ВЕСЫ  старое значение:5; новое значение:7;")));
    EXPECT_EQ(f.dir.ReadText(QStringLiteral("ARJ/счетчики.txt")),
        QStringLiteral(" 1250 \r\n-3 \r\n09.12.2026   ВЕСЫ  старое значение:5; новое значение:7;\r\n"));
    EXPECT_FALSE(ArchCounters(FolderSettings(), 1));
}

}  // namespace
}  // namespace granary
