/*
 * Tests reading and writing of plan files on real files in a temporary folder. A plan file is a
 * row of 636-byte records: record 0 is the header and record n holds equipment slot n. Single
 * slots and the header are rewritten in place, and these tests compare the whole file before and
 * after to show that the neighbouring bytes stay put. Whole plans go through WritePlanFile and
 * ReadPlanFile, where the header decides how many slots the table gets and whether they are read
 * at all.
 */
#include "model/plan_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary {
namespace {

// Fills a buffer with bytes that show misplaced writes. The step 7 is odd, so the sequence repeats
// only after 256 bytes, and the same byte in two adjacent records differs by 636 * 7 mod 256 =
// 100.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

// An unopenable file gives an empty array, just as an empty file does, so callers compare with
// contents they know.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// ends this helper but not the calling test.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

EquipRecord Machine(const QString& name, quint8 kind)
{
    EquipRecord e;
    e.Name = name;
    e.InUse = 1;
    e.Mode = 1;
    e.PictureType = kind;
    e.Chan[0] = { 0x4000, 1, 2, 3 };
    e.StartDelay = 3;
    return e;
}

class PlanFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // invalid folder.
        ASSERT_TRUE(dir.isValid());
        // Only the name is set here; each test creates the file itself, or leaves it out on
        // purpose.
        path = dir.filePath(QStringLiteral("elev.pln11"));
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(PlanFileTest, SavingSlotFiveChangesRecordSixOnly)
{
    const QByteArray before = Pattern(10 * PlanRecordSize);
    WriteAll(path, before);
    std::vector<EquipRecord> equip(10);
    equip[5] = Machine(QStringLiteral("Нория 5"), 11);

    QString error;
    ASSERT_TRUE(SaveEquipRecord(equip, path, 5, &error)) << error.toStdString();
    const QByteArray after = ReadAll(path);
    ASSERT_EQ(after.size(), before.size());
    // Slot 5 starts at 5 * 636 = 3180 and slot 6 at 3816. The header and slots 1 to 4 lie before
    // it.
    EXPECT_EQ(after.left(3180), before.left(3180));
    EXPECT_EQ(after.mid(3180, 636), PackEquipRecord(equip[5]));
    EXPECT_EQ(after.mid(3816), before.mid(3816));
}

TEST_F(PlanFileTest, RewritingAReadSlotKeepsTheBytesNothingChanged)
{
    const QByteArray before = Pattern(10 * PlanRecordSize);
    WriteAll(path, before);
    std::vector<EquipRecord> equip(10);
    // The slot is filled with pattern bytes, not with a sensible machine, so reading and packing
    // must carry each of its 636 bytes through unchanged.
    std::optional<EquipRecord> slot = ReadEquipRecord(path, 7);
    ASSERT_TRUE(slot);
    slot->StartDelay = 12;  // bytes 504..505 of the record
    equip[7] = *slot;
    ASSERT_TRUE(SaveEquipRecord(equip, path, 7));

    const QByteArray after = ReadAll(path);
    QByteArray expected = before;
    // Little-endian 12 at file offset 7 * 636 + 504 = 4956: the pattern bytes 135 and 142 become
    // 12 and 0.
    expected[7 * 636 + 504] = 12;
    expected[7 * 636 + 505] = 0;
    EXPECT_EQ(after, expected);
}

TEST_F(PlanFileTest, SaveRefusesTheHeaderSlotSlotsOutsideTheTableAndAMissingFile)
{
    const QByteArray before = Pattern(4 * PlanRecordSize);
    WriteAll(path, before);
    std::vector<EquipRecord> equip(4, Machine(QStringLiteral("X"), 15));
    // 0 would overwrite the header, 4 is one past the last of four entries, and -1 and 40000 are
    // far outside on either side.
    for (const int index : { 0, -1, 4, 40000 }) {
        QString error;
        EXPECT_FALSE(SaveEquipRecord(equip, path, index, &error)) << index;
        EXPECT_FALSE(error.isEmpty()) << index;
    }
    EXPECT_EQ(ReadAll(path), before);

    const QString missing = dir.filePath(QStringLiteral("none.pln11"));
    QString error;
    EXPECT_FALSE(SaveEquipRecord(equip, missing, 1, &error));
    EXPECT_TRUE(error.contains(missing));
    // Opening a file for writing can create it, so a refused save must also leave no new file
    // behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(PlanFileTest, HeaderRewriteTouchesOnlyItsFiftyTwoBytes)
{
    const QByteArray before = Pattern(3 * PlanRecordSize);
    WriteAll(path, before);
    std::optional<PlanHeaderRecord> header = ReadPlanHeader(path);
    ASSERT_TRUE(header);
    // CropControl takes bytes 12 to 15 of the header, so this is the only place where the file may
    // differ afterwards.
    header->CropControl = 1;
    header->UnusedTail.fill(0);  // even a stale tail in memory must not reach the file
    ASSERT_TRUE(WritePlanHeader(path, *header));

    const QByteArray after = ReadAll(path);
    EXPECT_EQ(after.left(12), before.left(12));
    // The length is given because the value contains zero bytes, at which a plain C string would
    // end after the first byte.
    EXPECT_EQ(after.mid(12, 4), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(after.mid(16), before.mid(16));
}

TEST_F(PlanFileTest, WholePlanRoundTripsAndFindsItsFileInAnyLetterCase)
{
    PlanHeaderRecord header;
    header.PlanPresent = 1;
    header.LineCount = 300;
    header.CapacityCode = 767;
    // 767 slots plus the unused entry 0, whose place in the file belongs to the header. Filling
    // both the first and the last slot catches an offset by one at either end.
    std::vector<EquipRecord> equip(768);
    equip[1] = Machine(QStringLiteral("Нория 1"), 11);
    equip[767] = Machine(QStringLiteral("Конвейер 767"), 15);
    ASSERT_TRUE(WritePlanFile(path, header, equip));
    ASSERT_EQ(QFileInfo(path).size(), 768 * PlanRecordSize);

    // The project names the file in another case than the disk holds it.
    const QString asNamed = dir.filePath(QStringLiteral("ELEV.PLN11"));
    PlanFileContents plan;
    QString error;
    ASSERT_TRUE(ReadPlanFile(asNamed, plan, &error)) << error.toStdString();
    EXPECT_EQ(plan.Layout.MimicLineCount, 300);
    EXPECT_EQ(plan.Layout.Capacity.EquipCount, 767);
    ASSERT_EQ(plan.Equip.size(), 768u);
    EXPECT_TRUE(plan.MissingSlots.empty());
    // Starts at 1 because record 0 is the header, which is compared separately below.
    for (size_t i = 1; i < equip.size(); ++i)
        ASSERT_EQ(PackEquipRecord(plan.Equip[i]), PackEquipRecord(equip[i])) << i;
    EXPECT_EQ(ReadAll(path).left(PlanRecordSize), PackPlanHeader(header));
}

TEST_F(PlanFileTest, ShortFileReportsTheSlotsItDoesNotHold)
{
    PlanHeaderRecord header;
    header.PlanPresent = 1;
    header.CapacityCode = 511;
    std::vector<EquipRecord> equip(11, Machine(QStringLiteral("Шнек"), 24));
    ASSERT_TRUE(WritePlanFile(path, header, equip));  // slots 1..10 only
    QByteArray bytes = ReadAll(path);
    // The file had 11 * 636 = 6996 bytes and keeps 6896. Slot 10 starts at 6360, so only 536 of
    // its 636 bytes remain.
    bytes.chop(100);  // slot 10 cut short as well
    WriteAll(path, bytes);

    PlanFileContents plan;
    ASSERT_TRUE(ReadPlanFile(path, plan));
    ASSERT_EQ(plan.Equip.size(), 512u);
    EXPECT_EQ(plan.Equip[9].InUse, 1);
    EXPECT_EQ(plan.Equip[10].InUse, 0);
    // Slots 10 to 511 are missing, which makes 502. The table still has its full size, with the
    // missing slots left empty.
    ASSERT_EQ(plan.MissingSlots.size(), 502u);
    EXPECT_EQ(plan.MissingSlots.front(), 10);
    EXPECT_EQ(plan.MissingSlots.back(), 511);
    EXPECT_FALSE(ReadEquipRecord(path, 10));
}

TEST_F(PlanFileTest, EmptyPlanReadsNoSlotAndRefusedCapacityReadsNothing)
{
    PlanHeaderRecord header;
    header.PlanPresent = 0;
    header.CapacityCode = 1023;
    std::vector<EquipRecord> equip(3, Machine(QStringLiteral("Силос"), 23));
    ASSERT_TRUE(WritePlanFile(path, header, equip));
    PlanFileContents plan;
    ASSERT_TRUE(ReadPlanFile(path, plan));
    // The table is sized from the capacity code, but with PlanPresent 0 the slots are not read.
    // Slot 1 stays unused although its machine was handed over with InUse 1, and nothing counts as
    // missing.
    EXPECT_EQ(plan.Equip.size(), 1024u);
    EXPECT_EQ(plan.Equip[1].InUse, 0);
    EXPECT_TRUE(plan.MissingSlots.empty());

    header.PlanPresent = 1;
    header.CapacityCode = 800;
    ASSERT_TRUE(WritePlanFile(path, header, equip));
    QString error;
    // The same plan object still holds 1024 entries from the read above, so the empty table below
    // proves that a refusal clears it.
    EXPECT_FALSE(ReadPlanFile(path, plan, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("800")));
    EXPECT_TRUE(plan.Equip.empty());

    EXPECT_FALSE(ReadPlanFile(dir.filePath(QStringLiteral("none.pln11")), plan, &error));
}

}  // namespace
}  // namespace granary
