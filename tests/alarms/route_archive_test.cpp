// The day's route-event archive, the program entry line, and the status
// history read back at start-up.
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "alarms/route_archive.h"
#include "alarms/status_history_load.h"
#include "model/equip_kinds.h"
#include "model/routes.h"
#include "model/settings.h"
#include "model/tables.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace granary {
namespace {

// A file too short to hold the two-byte count gives -1, so an absent or empty archive can't pass
// for one that counts 0 records.
qint16 Count(const QByteArray& file)
{
    return file.size() < 2 ? qint16(-1) : qFromLittleEndian<qint16>(file.constData());
}

// Record 0 is the head with the count, so texts are numbered from 1: record 2 starts at byte 256.
// CP1251 has one byte per character, so 128 bytes decode to 128 characters, padding included.
QString Record(const QByteArray& file, int k)
{
    return FromCp1251(file.mid(qsizetype(k) * ArchiveRecordSize, ArchiveRecordSize));
}

TEST(RouteArchive, RecordsAreCountedPaddedAndCut)
{
    test::TempStation dir;
    const QString folder = dir.FilePath(QStringLiteral("ARJ/"));  // made by the first write
    const QDate day(2026, 12, 9);
    ASSERT_EQ(RouteArchiveName(day), QStringLiteral("09_12_2026"));
    ASSERT_TRUE(AppendRouteArchiveRecord(folder, day, QStringLiteral("ПЕРВАЯ")));
    QByteArray file = dir.ReadBytes(QStringLiteral("ARJ/09_12_2026"));
    // One head record and one text record, 128 bytes each.
    ASSERT_EQ(file.size(), 256);
    EXPECT_EQ(Count(file), 1);
    EXPECT_EQ(Record(file, 1), QStringLiteral("ПЕРВАЯ").leftJustified(128));

    // 200 letters of one CP1251 byte each are cut to the 128 that fit. The file grows by exactly
    // one record, to 384 bytes, and the first record keeps its place and text.
    ASSERT_TRUE(AppendRouteArchiveRecord(folder, day, QString(200, QChar(0x0416))));
    file = dir.ReadBytes(QStringLiteral("ARJ/09_12_2026"));
    ASSERT_EQ(file.size(), 384);
    EXPECT_EQ(Count(file), 2);
    EXPECT_EQ(Record(file, 2), QString(128, QChar(0x0416)));
    EXPECT_EQ(Record(file, 1), QStringLiteral("ПЕРВАЯ").leftJustified(128));
}

TEST(RouteArchive, FullOrDamagedCountWritesNothing)
{
    // Both ends of the bad range: a count already at the limit, and a negative one that no writer
    // could have reached by counting. The negative case is a bare two-byte file with no records
    // behind it.
    for (qint16 count : { ArchiveRecordLimit, qint16(-5) }) {
        test::TempStation dir;
        QByteArray head(2, '\0');
        qToLittleEndian<qint16>(count, head.data());
        // A full day holds all the records its count names.
        if (count > 0)
            head.resize((qsizetype(count) + 1) * ArchiveRecordSize, ' ');
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("ARJ/09_12_2026"), head));
        EXPECT_FALSE(
            AppendRouteArchiveRecord(dir.FilePath(QStringLiteral("ARJ/")), QDate(2026, 12, 9), QStringLiteral("X")));
        // The return value alone would not show a count bumped before the refusal, so the whole
        // file is compared.
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("ARJ/09_12_2026")), head) << count;
    }
}

TEST(RouteArchive, ProgramEntryRecordAndLogLine)
{
    test::TempStation dir;
    FolderSettings folders;
    folders.ArchivePath = dir.FilePath(QStringLiteral("ARJ/"));
    folders.LogPath = dir.FilePath(QStringLiteral("LOG/"));
    test::SettableClock clock(QDateTime(QDate(2026, 12, 9), QTime(14, 35, 7)));
    // The last argument picks the event: 0 writes the entry line, 1 the exit line. The second call
    // has no user name, which leaves the archive record ending in its slash.
    ArchProgramEnterExit(folders, clock, QStringLiteral("Петров"), 0);
    ArchProgramEnterExit(folders, clock, QString(), 1);
    const QByteArray file = dir.ReadBytes(QStringLiteral("ARJ/09_12_2026"));
    EXPECT_EQ(Count(file), 2);
    // The hash runs fill the two fields where a route record has its route and product texts, so
    // the user name stays in the same field in both kinds of record.
    const QString marks = QString(32, QLatin1Char('#')) + QLatin1Char('/') + QString(16, QLatin1Char('#'));
    EXPECT_EQ(Record(file, 1),
        (QStringLiteral("ВХОД В ПРОГРАММУ:/14:35:07//") + marks + QStringLiteral("/Петров")).leftJustified(128));
    EXPECT_EQ(Record(file, 2),
        (QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/14:35:07//") + marks + QStringLiteral("/")).leftJustified(128));
    // The daily log line leaves out the user name and the hash fields, and both events go into the
    // same file in order.
    EXPECT_EQ(dir.ReadText(QStringLiteral("LOG/") + DailyLogName(QDate(2026, 12, 9))),
        QStringLiteral("  14:35:07  ВХОД В ПРОГРАММУ:14:35:07/\r\n  14:35:07  ВЫХОД ИЗ ПРОГРАММЫ:14:35:07/\r\n"));
}

// The names of one day differ only in the separator, so changing one could make two kinds of
// record share a file. Day and month keep their leading zeros, as in 02_01_2027.
TEST(RouteArchive, DayFileNamesCarryTheirMarkers)
{
    const QDate day(2026, 12, 9);
    const struct
    {
        QString name;
        QString expected;
    } cases[] = {
        { DailyLogName(day), QStringLiteral("09^12^2026") },
        { RouteArchiveName(day), QStringLiteral("09_12_2026") },
        { SensorRepairArchiveName(day), QStringLiteral("09__12__2026") },
        { EquipEventArchiveName(day), QStringLiteral("09&12&2026") },
        { RouteArchiveName(QDate(2027, 1, 2)), QStringLiteral("02_01_2027") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, c.expected);
}

struct RouteArchiveFixture
{
    test::TempStation dir;
    FolderSettings folders;
    test::SettableClock clock { QDateTime(QDate(2026, 12, 9), QTime(14, 35, 7)) };
    Tables t;

    RouteArchiveFixture()
    {
        folders.ArchivePath = dir.FilePath(QStringLiteral("ARJ/"));
        folders.LogPath = dir.FilePath(QStringLiteral("LOG/"));
        StartupTables startup;
        // Three routes are allocated, so indexes 0 to 2 are valid. Only route 0 gets texts; the
        // tests use it for the expected lines and index 7 for a route that does not exist.
        AllocRouteArrays(t, 3, startup);
        t.RouteArchTexts[0] = QStringLiteral("НОРИЯ1-СИЛОС5");
        t.RouteArchTexts2[0] = QStringLiteral("ПШЕНИЦА");
    }
    QByteArray Archive() const { return dir.ReadBytes(QStringLiteral("ARJ/09_12_2026")); }
    QString Log() const { return dir.ReadText(QStringLiteral("LOG/09^12^2026")); }
};

TEST(RouteArchive, FirstRouteStartOfTheDay)
{
    RouteArchiveFixture f;
    // Routes are indexed from 0 but written from 1, so index 0 appears as МАРШРУТ1. The call also
    // changes the tables: it keeps the start time in RouteArchTexts4 and raises CountPanel.
    ArchRouteStarted(f.t, f.folders, f.clock, QStringLiteral("Петров"), 0);
    const QByteArray file = f.Archive();
    ASSERT_EQ(file.size(), 256);
    EXPECT_EQ(Count(file), 1);
    EXPECT_EQ(Record(file, 1),
        QStringLiteral("ЗАПУЩЕН МАРШРУТ1:/14:35:07//НОРИЯ1-СИЛОС5/ПШЕНИЦА/Петров").leftJustified(128));
    EXPECT_EQ(f.t.RouteArchTexts4[0], QStringLiteral("14:35:07/"));
    EXPECT_EQ(f.t.Routes[0].CountPanel, 1);
    // The start line ends in its own CR LF, so an empty line follows it.
    EXPECT_EQ(f.Log(), QStringLiteral("  14:35:07  0_1_1  >>>>>>ЗАПУЩЕН МАРШРУТ 1НОРИЯ1-СИЛОС5::ПШЕНИЦА\r\n\r\n"));

    ArchRouteStarted(f.t, f.folders, f.clock, QStringLiteral("Петров"), 0);
    EXPECT_EQ(f.t.Routes[0].CountPanel, 2);
    EXPECT_EQ(Count(f.Archive()), 2);
    ArchRouteStarted(f.t, f.folders, f.clock, QString(), 7);  // no such route: nothing
    EXPECT_EQ(Count(f.Archive()), 2);
}

TEST(RouteArchive, OnlyTheStopCommandsCarryTheStartCount)
{
    const struct
    {
        QString command;
        QString prefix;
    } cases[] = {
        { QStringLiteral("КОМАНДА:ПУСК МАРШРУТА"), QString() },
        { QStringLiteral("КОМАНДА:ПОВТОРНЫЙ ПУСК МАРШ"), QString() },
        { QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ"), QStringLiteral("1_1_0  ") },
        { QStringLiteral("КОМАНДА:НЕМЕДЛЕННАЯ ОСТАНОВКА МАРШР"), QStringLiteral("1_1_0  ") },
    };
    for (const auto& c : cases) {
        // A new fixture for each command keeps its record at number 1 and its log to a single
        // line.
        RouteArchiveFixture f;
        ArchRouteCommand(f.t, f.folders, f.clock, QStringLiteral("Петров"), 0, c.command);
        // The archive record has the same form for all four commands; the prefix appears only in
        // the daily log.
        EXPECT_EQ(Record(f.Archive(), 1),
            (c.command + QStringLiteral("1:/14:35:07//НОРИЯ1-СИЛОС5/ПШЕНИЦА/Петров")).leftJustified(128));
        EXPECT_EQ(f.Log(),
            QStringLiteral("  14:35:07  ") + c.prefix + QStringLiteral(">>>>>>") + c.command
                + QStringLiteral("1:НОРИЯ1-СИЛОС5::ПШЕНИЦА\r\n"));
    }
}

TEST(RouteArchive, AFullDayGoesOnInAContinuationSaidOnceInTheLog)
{
    RouteArchiveFixture f;
    QByteArray head(2, '\0');
    qToLittleEndian<qint16>(ArchiveRecordLimit, head.data());
    // The file is given its full length because the count is checked against the records really
    // held: a bare head with this count would not be a full day.
    head.resize((qsizetype(ArchiveRecordLimit) + 1) * ArchiveRecordSize, ' ');
    ASSERT_TRUE(f.dir.WriteBytes(QStringLiteral("ARJ/09_12_2026"), head));
    ArchProgramEnterExit(f.folders, f.clock, QString(), 0);
    ArchProgramEnterExit(f.folders, f.clock, QString(), 1);
    // The full file must stay byte for byte as it was; both events go to the ".2" file, which has
    // a count of its own starting from 1.
    EXPECT_EQ(f.Archive(), head);
    const QByteArray next = f.dir.ReadBytes(QStringLiteral("ARJ/09_12_2026.2"));
    EXPECT_EQ(Count(next), 2);
    EXPECT_TRUE(Record(next, 2).startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/")));
    const QString log = f.Log();
    // The second event also finds the first file full, but the notice belongs to the opening of
    // the continuation and is not repeated.
    EXPECT_EQ(log.count(QStringLiteral("ЗАПОЛНЕН")), 1) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("АРХИВ 09_12_2026 ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ 09_12_2026.2")));
}

TEST(StatusHistoryLoad, OnlyBunkersWithAPositionedGateGetTheirValueBack)
{
    test::TempStation dir;
    Tables t;
    SizeEquipTables(t, PlanLayout { 256, PlanCapacity { 511, 512, 512 } });
    auto item = [&](int i, quint8 kind, qint16 flags) {
        t.Equip[size_t(i)].InUse = 1;
        t.Equip[size_t(i)].PictureType = kind;
        t.Equip[size_t(i)].Flags = flags;
    };
    // Item 3 meets both conditions, item 4 is a bunker without the flag, and item 5 has the flag
    // but is no bunker, so each condition is tested alone.
    item(3, PictureKind::Bunker, 0x1000);
    item(4, PictureKind::Bunker, 0);
    item(5, PictureKind::Conveyor, 0x1000);
    QByteArray file;
    for (int i = 0; i < 6; ++i) {  // a shorter file than the plan: the rest reads as zeros
        EquipStateRecord r;
        // Each value tells its own index: record 3 holds 13.5 and record 4 holds 14.5, so a shift
        // by one record would show.
        r.DValue = 10.5 + i;
        file += PackEquipStateRecord(r);
    }
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("DATA/HistStatus.dt"), file));
    LoadStatusHistory(dir.FilePath(QStringLiteral("DATA/")), t);
    EXPECT_EQ(t.EquipState[3].DValue, 13.5);
    EXPECT_EQ(t.EquipState[4].DValue, 0.0);
    EXPECT_EQ(t.EquipState[5].DValue, 0.0);
    // The saved copy takes the file's value even where the live state does not: item 4 has 14.5
    // here and 0 in EquipState. Item 7 lies past the six records of the file and reads as 0.
    EXPECT_EQ(t.EquipStateSaved[4].DValue, 14.5);
    EXPECT_EQ(t.EquipStateSaved[7].DValue, 0.0);
}

}  // namespace
}  // namespace granary
