// The day's route-event archive, the program entry line, and the status
// history read back at start-up.
#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "alarms/status_history_load.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace granary {
namespace {

qint16 Count(const QByteArray& file)
{
    return file.size() < 2 ? qint16(-1) : qFromLittleEndian<qint16>(file.constData());
}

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
    ASSERT_EQ(file.size(), 256);
    EXPECT_EQ(Count(file), 1);
    EXPECT_EQ(Record(file, 1), QStringLiteral("ПЕРВАЯ").leftJustified(128));

    ASSERT_TRUE(AppendRouteArchiveRecord(folder, day, QString(200, QChar(0x0416))));
    file = dir.ReadBytes(QStringLiteral("ARJ/09_12_2026"));
    ASSERT_EQ(file.size(), 384);
    EXPECT_EQ(Count(file), 2);
    EXPECT_EQ(Record(file, 2), QString(128, QChar(0x0416)));
    EXPECT_EQ(Record(file, 1), QStringLiteral("ПЕРВАЯ").leftJustified(128));
}

TEST(RouteArchive, FullOrDamagedCountWritesNothing)
{
    for (qint16 count : { ArchiveRecordLimit, qint16(-5) }) {
        test::TempStation dir;
        QByteArray head(2, '\0');
        qToLittleEndian<qint16>(count, head.data());
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("ARJ/09_12_2026"), head));
        EXPECT_FALSE(
            AppendRouteArchiveRecord(dir.FilePath(QStringLiteral("ARJ/")), QDate(2026, 12, 9), QStringLiteral("X")));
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
    ArchProgramEnterExit(folders, clock, QStringLiteral("Петров"), 0);
    ArchProgramEnterExit(folders, clock, QString(), 1);
    const QByteArray file = dir.ReadBytes(QStringLiteral("ARJ/09_12_2026"));
    EXPECT_EQ(Count(file), 2);
    const QString marks = QString(32, QLatin1Char('#')) + QLatin1Char('/') + QString(16, QLatin1Char('#'));
    EXPECT_EQ(Record(file, 1),
        (QStringLiteral("ВХОД В ПРОГРАММУ:/14:35:07//") + marks + QStringLiteral("/Петров")).leftJustified(128));
    EXPECT_EQ(Record(file, 2),
        (QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/14:35:07//") + marks + QStringLiteral("/")).leftJustified(128));
    EXPECT_EQ(dir.ReadText(QStringLiteral("LOG/") + DailyLogName(QDate(2026, 12, 9))),
        QStringLiteral("  14:35:07  ВХОД В ПРОГРАММУ:14:35:07/\r\n  14:35:07  ВЫХОД ИЗ ПРОГРАММЫ:14:35:07/\r\n"));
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
    item(3, PictureKind::Bunker, 0x1000);
    item(4, PictureKind::Bunker, 0);
    item(5, PictureKind::Conveyor, 0x1000);
    QByteArray file;
    for (int i = 0; i < 6; ++i) {  // a shorter file than the plan: the rest reads as zeros
        EquipStateRecord r;
        r.DValue = 10.5 + i;
        file += PackEquipStateRecord(r);
    }
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("DATA/HistStatus.dt"), file));
    LoadStatusHistory(dir.FilePath(QStringLiteral("DATA/")), t);
    EXPECT_EQ(t.EquipState[3].DValue, 13.5);
    EXPECT_EQ(t.EquipState[4].DValue, 0.0);
    EXPECT_EQ(t.EquipState[5].DValue, 0.0);
    EXPECT_EQ(t.EquipStateSaved[4].DValue, 14.5);
    EXPECT_EQ(t.EquipStateSaved[7].DValue, 0.0);
}

}  // namespace
}  // namespace granary
