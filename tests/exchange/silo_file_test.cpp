// The silo groups of <ProjectBase>.syl and the demonstration barcodes.
#include "exchange/debug_barcodes.h"
#include "exchange/silo_file.h"
#include "model/images.h"
#include "support/temp_station.h"
#include "util/packed.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Lays out silo group records byte by byte and checks that loading, packing and saving agree on
// that layout; the last test checks the demonstration barcodes by themselves. Loading and saving
// take the path without its extension and work on the .syl file beside it. Group n begins at n
// times the record size; loading refills the whole table, while saving writes one record and has
// to leave the other bytes alone.
TEST(SiloFile, GroupRecordsInOrder)
{
    test::TempStation dir;
    QByteArray file(2 * SiloGroupRecordSize, '\0');
    QByteArray group2;
    PackedWriter w(group2);
    w.I16(17);  // owner slot
    w.I16(0);
    w.I16(2);  // corps 2
    // Place 27 is the last one, so an error in the count of places shows here. The value is
    // 0x830C, negative as a qint16, which is why the check below uses the same cast.
    for (int k = 0; k < SiloPlaces; ++k)
        w.I16(qint16(k == 27 ? 0x8000 | (3 << 8) | 12 : 0));
    for (int k = 0; k < SiloPlaces; ++k)
        w.I16(qint16(k));
    // Names take five characters each, filled up with blanks, and loading keeps the blanks.
    for (int k = 0; k < SiloPlaces; ++k)
        w.Text(k == 27 ? QStringLiteral("С12") : QString(), 5);
    // The owner slot takes 2 bytes. A section takes 4 bytes for its two leading words and 28
    // places of 2 + 2 + 5 bytes, which makes 256.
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

TEST(SiloFile, SavingAGroupRewritesOnlyItsRecord)
{
    test::TempStation dir;
    // A file whose every byte is known: the groups 0..5 with filler in reserved words too.
    QByteArray file(6 * SiloGroupRecordSize, '\0');
    // Marks are spread over numbers, names and reserved words alike, so a field that loading or
    // packing drops shows as a difference.
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = char(i % 7 == 0 ? 0x11 : 0);
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.syl"), file));
    const QString base = dir.FilePath(QStringLiteral("elev"));
    SiloGroupTable groups;
    LoadSiloFile(base, groups);
    EXPECT_EQ(PackSiloGroupRecord(groups[4]), file.mid(4 * SiloGroupRecordSize, SiloGroupRecordSize));

    // Repair of silo 3 (fourth place) of section 1 of group 4.
    SiloGroupRecord g = groups[4];
    g.Sections[1].Silos[3] = qint16(g.Sections[1].Silos[3] | 0x0080);
    ASSERT_TRUE(SaveSiloGroup(base, 4, g));
    QByteArray expected = file;
    // A record is 2 + 3 * 256 = 770 bytes. Group 4 starts at 3080, its section 1 at 3338, the
    // silos 4 bytes later and the fourth place 6 after that: 3348, the low byte of the word.
    expected[3348] = char(expected[3348] | 0x80);
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("elev.syl")), expected);
    // The byte was zero in the filler (3348 leaves 2 when divided by 7), so clearing the bit must
    // bring back the file exactly.
    g.Sections[1].Silos[3] = qint16(g.Sections[1].Silos[3] & ~0x0080);
    ASSERT_TRUE(SaveSiloGroup(base, 4, g));
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("elev.syl")), file);

    // Out of range writes nothing; a group past the end grows the file by whole records.
    EXPECT_FALSE(SaveSiloGroup(base, 36, g));
    EXPECT_FALSE(SaveSiloGroup(base, -1, g));
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("elev.syl")), file);
    SiloGroupRecord named;
    named.GroupNo = 3;
    named.Sections[2].SiloNames[0] = QStringLiteral("силос07");  // cut to five
    // The file held groups 0 to 5. Saving group 8 makes it nine records long, and the skipped
    // groups 6 and 7 read as empty.
    ASSERT_TRUE(SaveSiloGroup(base, 8, named));
    const QByteArray grown = dir.ReadBytes(QStringLiteral("elev.syl"));
    ASSERT_EQ(grown.size(), 9 * SiloGroupRecordSize);
    EXPECT_EQ(grown.left(file.size()), file);
    LoadSiloFile(base, groups);
    EXPECT_EQ(groups[8].GroupNo, 3);
    EXPECT_EQ(groups[8].Sections[2].SiloNames[0], QStringLiteral("силос"));
    EXPECT_EQ(groups[7].GroupNo, 0);
}

TEST(DebugBarcodes, SampleCardsInDemonstrationOnly)
{
    Images work;
    InitDebugBarcodes(true, work);
    EXPECT_FALSE(work.PlatformBusy[0]);

    Images demo;
    // The thirteenth digit of reader 1 is set beforehand to show that its sample card overwrites
    // only the first twelve.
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
