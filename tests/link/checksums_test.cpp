/*
 * Pins the checksum tables and functions to fixed values, so that a changed entry or a shifted
 * length shows up. The CRC-8 tests share one table with an altered entry, which the functions must
 * reproduce too. The Modbus sums and BitIndex are checked independently of it.
 */
#include "link/checksums.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace granary {
namespace {

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(Crc8Table, HoldsTheDallasEntriesWithTheAlteredOne)
{
    // Samples of eight entries; the altered one, 0xE1, ends the second row at 0x38 + 7 = 0x3F.
    const struct
    {
        int first;
        const char* entries;
    } rows[] = { { 0x00, "005EBCE2613FDD83" }, { 0x38, "7C22C09E1D43A1E1" }, { 0xF8, "B6E80A54D7896B35" } };
    for (const auto& row : rows) {
        const QByteArray want = Hex(row.entries);
        for (int i = 0; i < want.size(); ++i)
            EXPECT_EQ(Crc8Table[row.first + i], static_cast<quint8>(want[i])) << "entry " << row.first + i;
    }
}

TEST(Crc8, KnownValues)
{
    EXPECT_EQ(Crc8("123456789", 9), 0xA1);
    EXPECT_EQ(Crc8("abc", 3), 0x42);
    // The published table would give 0xFF here; the devices expect the altered entry.
    EXPECT_EQ(Crc8(Hex("3F"), 1), 0xE1);
    EXPECT_EQ(Crc8("123", 0), 0);
    // A count past the data covers the data only.
    EXPECT_EQ(Crc8("123456789", 200), 0xA1);
}

TEST(ComputeCrc8, LastIndexCountsFromZero)
{
    const QByteArray record = Hex("0102030405060708090A0B0C0D0E0F10");
    // Last index 14 covers fifteen bytes and leaves the sixteenth out; -1 covers none and gives 0.
    EXPECT_EQ(ComputeCrc8(14, record), Crc8(record, 15));
    EXPECT_NE(ComputeCrc8(14, record), Crc8(record, 16));
    EXPECT_EQ(ComputeCrc8(-1, record), 0);
    EXPECT_EQ(Crc8Step(0x3F, 0), 0xE1);
}

TEST(ModbusCrc16, KnownValuesInWireOrder)
{
    quint8 high = 0;
    quint8 low = 0;
    // The first argument is a last index, not a count: 8 covers all nine digits.
    ModbusCrc16(8, "123456789", high, low);
    EXPECT_EQ(high, 0x4B);
    EXPECT_EQ(low, 0x37);
    ModbusCrc16(5, Hex("010300000001"), high, low);
    EXPECT_EQ(high, 0x0A);
    EXPECT_EQ(low, 0x84);
    const QByteArray lowStart = Hex("00C1814001C08041");
    const QByteArray highStart = Hex("00C0C101C30302C2");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ModbusCrcLowTable[i], static_cast<quint8>(lowStart[i]));
        EXPECT_EQ(ModbusCrcHighTable[i], static_cast<quint8>(highStart[i]));
    }
}

TEST(BitIndex, SingleBitsAndEverythingElse)
{
    // Only a single set bit yields its position. Zero and mixed values give 0, the same result as
    // for value 1.
    const struct
    {
        qint16 value;
        qint16 index;
    } cases[] = { { 1, 0 }, { 2, 1 }, { 8, 3 }, { 0x4000, 14 }, { -32768, 15 }, { 0, 0 }, { 3, 0 }, { -1, 0 },
        { 0x0180, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(BitIndex(c.value), c.index) << "value " << c.value;
}

}  // namespace
}  // namespace granary
