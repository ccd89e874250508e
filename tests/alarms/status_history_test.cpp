// The status history saved once a minute and at the end of the program.
#include "alarms/status_history_load.h"
#include "alarms/status_history_save.h"
#include "model/equip_kinds.h"
#include "support/plant_fixture.h"
#include "util/cp1251.h"
#include "util/ole_date.h"
#include "util/packed.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Builds a plant with sized tables, a fixed clock and a temporary data folder, so a test can
// change the tables, call Saved() and find any route's field in the returned bytes with
// RouteOffset().
struct HistoryFixture
{
    PlantFixture plant;
    QTemporaryDir dir;
    int slots = 0;
    int routes = 3;

    HistoryFixture()
    {
        plant.settings.DataPath = dir.path() + QStringLiteral("/DATA/");
        // QFile creates no missing folders, and the second test opens Path() for writing before
        // any save has run.
        QDir().mkpath(plant.settings.DataPath);
        SizeEquipTables(plant.tables, PlanLayout { 256, PlanCapacity { 511, 512, 512 } });
        // Slots run from 0 to EquipCount inclusive, so the count is read only after the tables
        // have been sized.
        slots = plant.tables.EquipCount + 1;
        AllocRouteArrays(plant.tables, qint16(routes), plant.settings);
        plant.clock.SetNow(QDateTime(QDate(2026, 12, 9), QTime(14, 35)));
    }
    QString Path() const { return plant.settings.DataPath + QStringLiteral("HistStatus.dt"); }
    // Each call saves the tables as they stand now and reads the file back; a file that cannot be
    // opened gives an empty array, which the callers' size checks catch.
    QByteArray Saved()
    {
        PlantContext ctx = plant.Context();
        SaveStatusHistory(ctx);
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Offset of route r in block `block` (2..14) of the file.
    qint64 RouteOffset(int block, int r) const
    {
        auto size = [](int b) { return b == 11 ? 24 : b == 13 ? 8 : (b >= 3 && b <= 8) ? 260 : 2; };
        qint64 at = qint64(slots) * EquipStatePackedSize;
        // Block 13 is one 8-byte value for the whole file, so it is not multiplied by the routes.
        // With 3 routes, block 14 of route 2 lies 3 * 1592 + 8 + 2 * 2 = 4788 bytes past the
        // slots.
        for (int b = 2; b < block; ++b)
            at += b == 13 ? 8 : qint64(routes) * size(b);
        return at + qint64(r) * size(block);
    }
};

TEST(StatusHistory, EverySlotAndEveryRouteBlockIsSaved)
{
    HistoryFixture f;
    Tables& t = f.plant.tables;
    t.EquipState[size_t(t.EquipCount)].DValue = 77.25;  // the last slot counts too
    t.Routes[1].Status = 4;
    t.Routes[1].NumEndTerminal = QStringLiteral(" 12").leftJustified(32);
    t.Routes[1].NumBegTerminal = QStringLiteral("Б7").leftJustified(32);
    t.Routes[2].FailedEquip = 301;
    t.RouteArchTexts2[0] = QStringLiteral("ПШЕНИЦА ПРОДОВОЛЬСТВЕННАЯ 3 КЛАСС");
    t.RouteList3[2].Count = 1;
    t.RouteList3[2].Items[0] = 1030;

    const QByteArray data = f.Saved();
    // 1594 is the sum of the per-route sizes: six blocks of 260, one of 24 and five of 2; the 8 is
    // block 13.
    ASSERT_EQ(data.size(), qint64(f.slots) * 376 + f.routes * 1594 + 8);
    EXPECT_EQ(UnpackEquipStateRecord(data.mid(qint64(t.EquipCount) * 376, 376)).DValue, 77.25);
    auto word = [&](int block, int r) { return PackedReader(data.mid(f.RouteOffset(block, r), 2)).I16(); };
    EXPECT_EQ(word(2, 1), 4);
    EXPECT_EQ(word(4, 2), 0);  // Head of RouteList3 of route 2
    // The count fills the low 16 bits and the first item the high 16, right after the two-byte
    // head.
    EXPECT_EQ(PackedReader(data.mid(f.RouteOffset(4, 2) + 2, 4)).I32(), 1 | (1030 << 16));
    EXPECT_EQ(word(9, 1), 12);
    EXPECT_EQ(word(10, 1), 0);  // a terminal text that begins with a letter
    // The 24-byte field cuts the text after its 24th character, dropping the final "Я" of the
    // second word.
    EXPECT_EQ(FromCp1251(data.mid(f.RouteOffset(11, 0), 24)), QStringLiteral("ПШЕНИЦА ПРОДОВОЛЬСТВЕННА"));
    EXPECT_EQ(FromCp1251(data.mid(f.RouteOffset(11, 1), 24)), QString(24, QLatin1Char(' ')));
    EXPECT_EQ(PackedReader(data.mid(f.RouteOffset(13, 0), 8)).F64(), ToOleDate(f.plant.clock.Now()));
    EXPECT_EQ(word(14, 2), 301);
}

TEST(StatusHistory, SaveReplacesTheWholeFileAndTheLastSlotComesBack)
{
    HistoryFixture f;
    Tables& t = f.plant.tables;
    // A file of a project with more routes leaves no stale tail behind.
    {
        QFile old(f.Path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Sized for 40 routes against the fixture's 3, so a save that did not truncate would fail
        // the size check.
        old.write(QByteArray(f.slots * 376 + 40 * 1594 + 8, '\x55'));
    }
    const int last = t.EquipCount;
    t.Equip[size_t(last)].InUse = 1;
    t.Equip[size_t(last)].PictureType = PictureKind::Bunker;
    t.Equip[size_t(last)].Flags = 0x1000;
    t.EquipState[size_t(last)].DValue = 12.5;
    EXPECT_EQ(f.Saved().size(), qint64(f.slots) * 376 + f.routes * 1594 + 8);

    // Cleared in memory, so 12.5 can come back only from the file.
    t.EquipState[size_t(last)].DValue = 0;
    LoadStatusHistory(f.plant.settings.DataPath, t);
    EXPECT_EQ(t.EquipState[size_t(last)].DValue, 12.5);
}

}  // namespace
}  // namespace granary::test
