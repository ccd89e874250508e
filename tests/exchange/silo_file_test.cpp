// The silo groups of <ProjectBase>.syl and the demonstration barcodes.
#include "exchange/debug_barcodes.h"
#include "exchange/silo_file.h"
#include "model/images.h"
#include "support/temp_station.h"
#include "util/packed.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(SiloFile, GroupRecordsInOrder)
{
    test::TempStation dir;
    QByteArray file(2 * SiloGroupRecordSize, '\0');
    QByteArray group2;
    PackedWriter w(group2);
    w.I16(17);  // owner slot
    w.I16(0);
    w.I16(2);  // corps 2
    for (int k = 0; k < SiloPlaces; ++k)
        w.I16(qint16(k == 27 ? 0x8000 | (3 << 8) | 12 : 0));
    for (int k = 0; k < SiloPlaces; ++k)
        w.I16(qint16(k));
    for (int k = 0; k < SiloPlaces; ++k)
        w.Text(k == 27 ? QStringLiteral("С12") : QString(), 5);
    ASSERT_EQ(group2.size(), 2 + 256);
    file.replace(SiloGroupRecordSize, group2.size(), group2);
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.syl"), file));
    SiloGroupTable groups;
    groups[5].GroupNo = 9;  // every group is cleared first
    LoadSiloFile(dir.FilePath(QStringLiteral("elev")), groups);
    EXPECT_EQ(groups[0].GroupNo, 0);
    EXPECT_EQ(groups[1].GroupNo, 17);
    EXPECT_EQ(groups[1].Sections[0].Param2, 2);
    EXPECT_EQ(groups[1].Sections[0].Silos[27], qint16(0x8000 | (3 << 8) | 12));
    EXPECT_EQ(groups[1].Sections[0].PosCodes[5], 5);
    EXPECT_EQ(groups[1].Sections[0].SiloNames[27], QStringLiteral("С12  "));
    EXPECT_EQ(groups[1].Sections[1].Param2, 0);
    EXPECT_EQ(groups[5].GroupNo, 0);
}

TEST(DebugBarcodes, SampleCardsInDemonstrationOnly)
{
    Images work;
    InitDebugBarcodes(true, work);
    EXPECT_FALSE(work.PlatformBusy[0]);

    Images demo;
    demo.PlatformCode.Set(quint8('7'), 1, 12);
    InitDebugBarcodes(false, demo);
    QByteArray reader0;
    QByteArray reader1;
    for (int k = 0; k < PlatformDigits; ++k) {
        reader0 += char(demo.PlatformCode.At(0, k));
        reader1 += char(demo.PlatformCode.At(1, k));
    }
    EXPECT_EQ(reader0, QByteArray("1011112233000"));
    EXPECT_EQ(reader1, QByteArray("2022221122007"));  // its thirteenth digit kept
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(demo.PlatformBusy[size_t(r)]);
    EXPECT_FALSE(demo.PlatformBusy[4]);
}

}  // namespace
}  // namespace granary
