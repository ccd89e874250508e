/*
 * Checks that CreateAllLineLinks turns a table of polylines into one segment for each pair of
 * neighbouring points, numbered from 1 within its line, and replaces the segments that were there
 * before.
 */
#include "mimic/line_links.h"

#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(CreateAllLineLinksTest, SegmentsJoinNeighbouringPointsInTheLineColour)
{
    MimicLineTable lines;
    lines.Size(4);
    auto setLine = [&lines](int n, qint32 count, std::initializer_list<QPointF> points) {
        lines.Lines[size_t(n)].PointCount = count;
        // Points are stored from slot 1, so slot 0 stays unused. The count is passed separately
        // from the points so that a case can make the two disagree.
        size_t k = 1;
        for (const QPointF& p : points)
            lines.Points[size_t(n)][k++] = MimicPointRecord { float(p.x()), float(p.y()) };
    };
    setLine(0, 3, { { 0, 0 }, { 900, 0 }, { 900, 450 } });
    lines.Lines[0].ColorSet = 1;
    lines.Lines[0].ColorR = 255;
    lines.Lines[0].ColorB = 64;
    setLine(1, 1, { { 5, 5 } });  // one point: no segment
    setLine(2, 10, {});  // a count beyond the nine point slots names no points
    setLine(3, 2, { { 15, 30 }, { 45, 60 } });  // no colour set: grey

    MimicElements mimic;
    mimic.Segments.push_back({});  // earlier segments are dropped
    CreateAllLineLinks(mimic, lines);

    ASSERT_EQ(mimic.Segments.size(), 3u);
    const MimicLineSegment& first = mimic.Segments[0];
    EXPECT_EQ(first.Line, 0);
    EXPECT_EQ(first.Segment, 1);
    EXPECT_EQ(first.From, QPointF(0, 0));
    EXPECT_EQ(first.To, QPointF(900, 0));
    EXPECT_EQ(first.Color, VbRgb(255, 0, 64));
    EXPECT_EQ(mimic.Segments[1].Segment, 2);
    EXPECT_EQ(mimic.Segments[1].To, QPointF(900, 450));
    EXPECT_EQ(mimic.Segments[2].Line, 3);
    EXPECT_EQ(mimic.Segments[2].Color, VbRgb(128, 128, 128));
}

}  // namespace
}  // namespace granary
