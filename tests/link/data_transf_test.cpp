/*
 * Pins byte-level number conversions to exact values by calling static functions, with no state
 * carried between checks.
 */
#include "link/data_transf.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(CDataTransf, Conversions)
{
    using A = std::array<quint8, 4>;
    // Bytes come out lowest first in two's complement, so -2 (0xFFFFFFFE) starts with 0xFE.
    EXPECT_EQ(CDataTransf::LongToByte(-2), (A { 0xFE, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(CDataTransf::LongToByte(32767), (A { 0xFF, 0x7F, 0x00, 0x00 }));
    EXPECT_EQ(CDataTransf::uLongToDouble(0, 0, 0, 0), 0.0);
    // A set top bit adds 2^31 and is not taken as a sign.
    EXPECT_EQ(CDataTransf::uLongToDouble(0, 0, 0, 0x80), 2147483648.0);
    EXPECT_EQ(CDataTransf::uLongToDouble(0xFF, 0xFF, 0xFF, 0xFF), 4294967295.0);
    // The first argument is the lowest byte: 1 + 2*256 + 3*65536 + 4*16777216 = 67305985.
    EXPECT_EQ(CDataTransf::uLongToDouble(0x01, 0x02, 0x03, 0x04), 67305985.0);
    EXPECT_EQ(CDataTransf::dblLongToDouble(0, 0, 0, 0, 1), 4294967296.0);
    EXPECT_EQ(CDataTransf::dblLongToDouble(0xFF, 0xFF, 0xFF, 0xFF, 0xFF), 1099511627775.0);
    EXPECT_EQ(CDataTransf::LongToULong(-1), 4294967295.0);
    EXPECT_EQ(CDataTransf::LongToULong(5), 5.0);
}

TEST(CDataTransf, BitOrderReversal)
{
    EXPECT_EQ(CDataTransf::Transform_MSB_LSB(0x01), 0x80);
    EXPECT_EQ(CDataTransf::Transform_MSB_LSB(0x12), 0x48);
    EXPECT_EQ(CDataTransf::Transform_MSB_LSB(0x0F), 0xF0);
    // Reversing twice must give back the same byte.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(CDataTransf::Transform_MSB_LSB(CDataTransf::Transform_MSB_LSB(static_cast<quint8>(b))), b);
}

}  // namespace
}  // namespace granary
