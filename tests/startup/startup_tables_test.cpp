/*
 * Checks what the startup functions write into a StartupTables the caller owns: channel bit masks
 * and their inverses in either byte order, the speed factor and the route bits.
 */
#include "model/settings.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(StartupTables, BitMasksForBothByteOrders)
{
    struct Case
    {
        bool litlEndian;
        int channel;
        quint32 mask;
    };
    // With litlEndian false, channels run from the top bit of each byte down, so channel 8 is bit
    // 15 (0x8000); with true, channel 8 is bit 8 (0x0100).
    const Case cases[] = {
        { false, 0, 0x80 },
        { false, 7, 0x01 },
        { false, 8, 0x8000 },
        { false, 15, 0x0100 },
        { false, 16, 0x800000 },
        { false, 23, 0x010000 },
        { false, 24, 0x80000000 },
        { false, 31, 0x01000000 },
        { true, 0, 0x01 },
        { true, 7, 0x80 },
        { true, 8, 0x0100 },
        { true, 31, 0x80000000 },
    };
    for (const Case& c : cases) {
        StartupTables t;
        InitBitMasks(t, c.litlEndian);
        EXPECT_EQ(quint32(t.BitMasks[c.channel]), c.mask) << c.litlEndian << " channel " << c.channel;
        EXPECT_EQ(quint32(t.BitMasksInv[c.channel]), ~c.mask) << c.litlEndian << " channel " << c.channel;
    }
    for (bool litlEndian : { false, true }) {
        StartupTables t;
        // Filled with -1 so that an entry left unwritten cannot pass for 0.
        t.BitMasks.fill(-1);
        t.BitMasksInv.fill(-1);
        InitBitMasks(t, litlEndian);
        quint32 all = 0;
        for (int k = 0; k < 32; ++k)
            all |= quint32(t.BitMasks[k]);
        EXPECT_EQ(all, 0xFFFFFFFFu) << "every bit is one channel's";
        // Past channel 31 the inverse is 0 as well, not ~0.
        for (int k = 32; k < 64; ++k) {
            EXPECT_EQ(t.BitMasks[k], 0) << k;
            EXPECT_EQ(t.BitMasksInv[k], 0) << k;
        }
    }
}

TEST(StartupTables, SpeedFactorAndRouteBits)
{
    StartupTables t;
    t.SpeedFactor = 10;
    EnableRealTimeDebug(t);
    EXPECT_EQ(t.SpeedFactor, 1);

    t.RouteBits.fill(-1);
    InitRouteBits(t);
    EXPECT_EQ(t.RouteBits[0], 1);
    EXPECT_EQ(t.RouteBits[29], 1 << 29);
    // Entries 30 and 31 must be cleared, though 1 << 30 would still fit an int.
    EXPECT_EQ(t.RouteBits[30], 0);
    EXPECT_EQ(t.RouteBits[31], 0);
}

}  // namespace
}  // namespace granary
