/*
 * Checks how LoadMimicLines fills a MimicLineTable from two packed files with a common base path:
 * .lis holds one header per line, .lin nine points per line. LineRecord and Points build the
 * bytes, and the fixture's temporary station stores them. The fixture first sets each point to
 * 7.5, so a test can tell a point that was read from one left alone.
 */
#include "startup/mimic_lines.h"

#include "support/temp_station.h"
#include "util/packed.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// A record takes 40 bytes: the count in four, then 36 where offset 4 + i holds seed + i. With seed
// 90, offset 18 holds 90 + 14 = 104.
QByteArray LineRecord(qint32 pointCount, quint8 seed)
{
    QByteArray out;
    PackedWriter w(out);
    w.I32(pointCount);
    for (int i = 0; i < 36; ++i)  // every other byte distinct, so a shifted field shows
        w.U8(quint8(seed + i));
    return out;
}

QByteArray Points(int lines)
{
    QByteArray out;
    PackedWriter w(out);
    for (int n = 0; n < lines; ++n) {
        for (int k = 1; k <= 9; ++k) {
            w.F32(float(n * 100 + k));
            w.F32(float(-k));
        }
    }
    return out;
}

class MimicLinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.Size(256);
        // Points a line does not use keep what they held.
        for (auto& points : table.Points)
            points.fill({ 7.5f, 7.5f });
    }
    QString Base() const { return station.FilePath(QStringLiteral("DATA/proj")); }

    test::TempStation station;
    MimicLineTable table;
};

TEST_F(MimicLinesTest, ReadsHeadersAndOwnPointsOfEachLine)
{
    ASSERT_TRUE(station.WriteBytes("DATA/proj.lis", LineRecord(2, 10) + LineRecord(0, 50) + LineRecord(3, 90)));
    ASSERT_TRUE(station.WriteBytes("DATA/proj.lin", Points(3)));
    LoadMimicLines(Base(), 256, table);

    const MimicLineRecord& line = table.Lines[2];
    EXPECT_EQ(line.PointCount, 3);
    EXPECT_EQ(line.LinkedLines[0], qint16(90 | 91 << 8));
    EXPECT_EQ(line.LinkedLines[3], qint16(96 | 97 << 8));
    EXPECT_EQ(line.ColorR, 104);  // offset 18
    EXPECT_EQ(line.ColorSet, 107);
    EXPECT_EQ(line.LinkValue1, qint16(108 | 109 << 8));
    EXPECT_EQ(line.LinkValue2, qint16(110 | 111 << 8));
    EXPECT_EQ(line.LinkValue3, 120);  // offset 34
    EXPECT_EQ(line.LinkKind, 121);
    // This is the record's last byte, 90 + 35 at offset 39.
    EXPECT_EQ(line.Reserved3[3], 125);

    // Line 2 owns .lin records 19..27; it reads three of them.
    EXPECT_FLOAT_EQ(table.Points[2][1].X, 201);
    EXPECT_FLOAT_EQ(table.Points[2][3].X, 203);
    EXPECT_FLOAT_EQ(table.Points[2][3].Y, -3);
    EXPECT_FLOAT_EQ(table.Points[2][4].X, 7.5f);
    EXPECT_FLOAT_EQ(table.Points[0][2].X, 2);
    EXPECT_FLOAT_EQ(table.Points[1][1].X, 7.5f);  // no points for an empty record

    // Lines past the end of the short .lis stay empty.
    EXPECT_EQ(table.Lines[3].PointCount, 0);
    EXPECT_EQ(table.Lines[255].PointCount, 0);
}

TEST_F(MimicLinesTest, PointCountBeyondNineEndsTheLoad)
{
    ASSERT_TRUE(station.WriteBytes("DATA/proj.lis", LineRecord(1, 0) + LineRecord(10, 0) + LineRecord(2, 0)));
    ASSERT_TRUE(station.WriteBytes("DATA/proj.lin", Points(3)));
    LoadMimicLines(Base(), 256, table);
    EXPECT_EQ(table.Lines[0].PointCount, 1);
    EXPECT_EQ(table.Lines[1].PointCount, 0);
    EXPECT_EQ(table.Lines[2].PointCount, 0);
    EXPECT_FLOAT_EQ(table.Points[1][9].X, 7.5f);
}

TEST_F(MimicLinesTest, MissingFilesLeaveNoLines)
{
    LoadMimicLines(Base(), 256, table);
    for (const MimicLineRecord& line : table.Lines)
        ASSERT_EQ(line.PointCount, 0);
    EXPECT_FALSE(station.Exists("DATA/proj.lis"));
}

}  // namespace
}  // namespace granary
