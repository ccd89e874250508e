/*
 * Checks how the bell and start-signal lists of a project become ready-made output frames. Each
 * test writes a list file into a temporary station folder, runs a reader on the common base path
 * and compares the resulting table and frames byte by byte. The readers fill separate parts of one
 * BellTables, so reading one list must leave the flags of the other alone. Absent or odd input
 * leaves the defaults in place.
 */
#include "startup/bells.h"

#include "link/controller_frame.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Blanks in the text are skipped by fromHex, so the frames can be written in readable byte groups.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

class BellsTest : public ::testing::Test
{
protected:
    // The path has no extension: each reader adds its own ending, such as "_bellcoll.txt" or
    // ".bel".
    QString Base() const { return station.FilePath(QStringLiteral("DATA/proj")); }

    test::TempStation station;
    BellTables bells;
};

TEST_F(BellsTest, OneBellGivesTheOutputFrames)
{
    ASSERT_TRUE(station.WriteLines("DATA/proj_bellcoll.txt", { QStringLiteral("Звонок№1,5,2,3") }));
    ReadDataBell(Base(), bells);

    EXPECT_TRUE(bells.MultiBell);
    EXPECT_EQ(bells.BellCount, 1);
    EXPECT_EQ(bells.BellCollTable[0].Controller, 5);
    // Card 2 in the high half and channel 3 in the low half: 0x23. Check bytes XOR a3, sum 59.
    EXPECT_EQ(WithChecksums(bells.BellFrameOn), Hex("d0 05 00 04 01 55 01 05 23 01 a3 59"));
    // The second byte counts the bytes from 55 to the end, here 55 01 05 23 = 4. The off frame has
    // no value byte per bell, so it is one shorter than the on frame without its checksums.
    EXPECT_EQ(bells.BellFrameOff, Hex("d0 04 00 04 04 55 01 05 23"));
    EXPECT_EQ(bells.BellFrame3, Hex("d0 09 00 04 02 55 01 0a 07 00 07 00 05 23"));
    EXPECT_FALSE(bells.StartSignalSerial);
}

TEST_F(BellsTest, TwoBellsInNumberOrder)
{
    // The lines stand in reverse order on purpose: the number after № decides the place in the
    // table and in the frames.
    ASSERT_TRUE(station.WriteLines(
        "DATA/proj_bellcoll.txt", { QStringLiteral("Звонок№2,6,1,8"), QStringLiteral("Звонок№1,5,2,3") }));
    ReadDataBell(Base(), bells);
    EXPECT_EQ(bells.BellCount, 2);
    EXPECT_EQ(bells.BellFrameOn, Hex("d0 08 00 04 01 55 02 05 23 01 06 18 01"));
    // Each further bell adds two bytes here (9 + 2) and to BellFrame3 (14 + 2), but three to the
    // on frame, which carries a value too.
    EXPECT_EQ(bells.BellFrameOff.size(), 11);
    EXPECT_EQ(bells.BellFrame3.size(), 16);
}

TEST_F(BellsTest, OddListsStayInsideTheTable)
{
    QStringList lines = {
        QStringLiteral("Звонок,1,5"),  // three pieces: ignored
        QStringLiteral("Звонок№3,1,1,1"),
        QStringLiteral("Звонок№3,7,1,2"),  // repeated: overwrites, counted once
        QStringLiteral("Звонок№24,9,3,4"),  // gap from 3 to 24
        QStringLiteral("Звонок№25,1,1,1"),  // no such bell
        QStringLiteral("Звонок№0,1,1,1"),
        QStringLiteral("Звонок№x,1,1,1"),
        QStringLiteral("Звонок№5,300,1,1"),  // not a byte
        QStringLiteral("Звонок№6,1,16,1"),  // card and channel share one byte
        QStringLiteral("Звонок№7,1,1,16"),
    };
    for (int i = 0; i < 40; ++i)  // more lines than the table has entries
        lines << QStringLiteral("Звонок№24,9,3,4");
    ASSERT_TRUE(station.WriteLines("DATA/proj_bellcoll.txt", lines));
    ReadDataBell(Base(), bells);

    EXPECT_EQ(bells.BellCount, 2);
    EXPECT_EQ(bells.BellCollTable[2].Controller, 7);
    // Entries sit at number - 1, so this is bell 1, and entry 5 below is bell 6, whose line was
    // refused.
    EXPECT_EQ(bells.BellCollTable[0].Controller, 0);
    EXPECT_EQ(bells.BellCollTable[5].Controller, 0);
    // Only the filled entries are sent: bell 3 as 07 12 and bell 24 as 09 34, with nothing for the
    // gap between them.
    EXPECT_EQ(bells.BellFrameOn, Hex("d0 08 00 04 01 55 02 07 12 01 09 34 01"));
    EXPECT_EQ(bells.BellFrameOff, Hex("d0 06 00 04 04 55 02 07 12 09 34"));
}

TEST_F(BellsTest, StartSignalFramesDifferInTheLastByte)
{
    ASSERT_TRUE(station.WriteLines(
        "DATA/proj_startphase.txt", { QStringLiteral("Пуск№1,4,1,2"), QStringLiteral("Пуск№2,4,1,3") }));
    ReadDataStartChann(Base(), bells);
    EXPECT_TRUE(bells.StartSignalSerial);
    EXPECT_EQ(bells.StartSignalCount, 2);
    EXPECT_EQ(bells.StartSignalFrameOn, Hex("d0 08 00 04 01 55 02 04 12 01 04 13 01"));
    // Unlike the bells, the off frame keeps the layout of the on frame, and the value byte after
    // each address turns from 01 to 00.
    EXPECT_EQ(bells.StartSignalFrameOff, Hex("d0 08 00 04 01 55 02 04 12 00 04 13 00"));
    EXPECT_FALSE(bells.MultiBell);
}

TEST_F(BellsTest, ExtraOutputsAndMissingFiles)
{
    ReadBells(Base(), bells);
    ReadDataBell(Base(), bells);
    ReadDataStartChann(Base(), bells);
    EXPECT_EQ(bells.BellExtra[0], ByteAddrRecord {});
    EXPECT_FALSE(bells.MultiBell);
    EXPECT_FALSE(bells.StartSignalSerial);
    EXPECT_TRUE(bells.BellFrameOn.isEmpty());
    EXPECT_TRUE(bells.StartSignalFrameOff.isEmpty());

    QByteArray bel;
    // Each record is four bytes, and its second byte carries the record number so that a shifted
    // read would show.
    for (int k = 0; k < 24; ++k)
        bel.append(char(0x80)).append(char(k + 1)).append(char(2)).append(char(3));
    ASSERT_TRUE(station.WriteBytes("DATA/proj.bel", bel.left(23 * 4 + 2)));  // record 24 cut short
    ReadBells(Base(), bells);
    EXPECT_EQ(bells.BellExtra[0], (ByteAddrRecord { 0x80, 1, 2, 3 }));
    EXPECT_EQ(bells.BellExtra[22], (ByteAddrRecord { 0x80, 23, 2, 3 }));
    EXPECT_EQ(bells.BellExtra[23], ByteAddrRecord {});
}

}  // namespace
}  // namespace granary
