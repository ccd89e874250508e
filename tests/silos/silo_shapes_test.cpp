// The four silo outlines of an 825-twip box at 15 twips per pixel: the
// region that takes the clicks, the outline and the centre mark.
#include "silos/silo_shapes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace granary {
namespace {

// In pixels the box is 825 / 15 = 55 on each side.
constexpr int Box = 825;

TEST(SilageShape, AnEllipseIsClippedOnePixelWiderThanItsOutline)
{
    const SilageShapeGeometry g = SilageShape(1, Box, Box);
    EXPECT_EQ(g.W, 55);
    ASSERT_TRUE(g.Clipped);
    // QRect takes a width and height, here 55 + 1, whereas CornerRect holds left, top, right and
    // bottom, so the two sets of numbers are not interchangeable.
    EXPECT_EQ(g.Clip, QRegion(QRect(0, 0, 56, 56), QRegion::Ellipse));
    EXPECT_EQ(g.Outline, SilageOutline::Ellipse);
    EXPECT_EQ(g.OutlineRect, (CornerRect { 0, 0, 55, 55 }));
}

TEST(SilageShape, TheCurvedStarLosesItsCornersToFourEllipses)
{
    const SilageShapeGeometry g = SilageShape(2, Box, Box);
    ASSERT_TRUE(g.Clipped);
    ASSERT_EQ(g.Outline, SilageOutline::Arcs);
    // W = H = 56, a = b = 28, A = B = 84.
    EXPECT_EQ(g.Arcs[1].Bounds, (CornerRect { 28, -28, 84, 28 }));
    EXPECT_EQ(g.Arcs[1].End, QPoint(56, 28));
    // The left-hand ellipse sits one pixel further left, centred on x = -1 and not 0.
    EXPECT_EQ(g.Arcs[0].Bounds, (CornerRect { -29, -28, 27, 28 }));
    EXPECT_EQ(g.Arcs[2].Start, QPoint(55, 28));
    EXPECT_EQ(g.Arcs[3].End, QPoint(0, 28));
    // A click near a corner falls through; the middle and the tips take it.
    for (QPoint corner : { QPoint(1, 1), QPoint(54, 1), QPoint(1, 54), QPoint(54, 54) })
        EXPECT_FALSE(g.Clip.contains(corner)) << corner.x() << "," << corner.y();
    for (QPoint inside : { QPoint(28, 28), QPoint(28, 1), QPoint(1, 28) })
        EXPECT_TRUE(g.Clip.contains(inside)) << inside.x() << "," << inside.y();
}

TEST(SilageShape, ThePointedStarsPointsAreRoundedInTwipsFirst)
{
    const SilageShapeGeometry g = SilageShape(3, Box, Box);
    // The middle of 55 is 27.5 and lands on 28, so the inner points at 21 and 34 lie 7 and 6
    // pixels from it. The star is not quite symmetric, and evening it out would break this
    // comparison.
    const QPolygon points(
        { { 0, 28 }, { 21, 21 }, { 28, 0 }, { 34, 21 }, { 55, 28 }, { 34, 34 }, { 28, 55 }, { 21, 34 } });
    EXPECT_EQ(g.Polygon, points);
    ASSERT_TRUE(g.Clipped);
    EXPECT_EQ(g.Clip, QRegion(points, Qt::OddEvenFill));
    EXPECT_FALSE(g.Clip.contains(QPoint(3, 3)));
}

TEST(SilageShape, OtherKindsStayRectangular)
{
    const SilageShapeGeometry rect = SilageShape(0, Box, Box);
    EXPECT_FALSE(rect.Clipped);
    EXPECT_EQ(rect.Outline, SilageOutline::Rectangle);
    EXPECT_EQ(rect.OutlineRect, (CornerRect { 0, 0, 55, 55 }));
    // Kinds outside 0 to 3, negative ones included, get neither a clip nor an outline, whereas
    // kind 0 still has its rectangle.
    for (int kind : { 4, 7, -1 }) {
        const SilageShapeGeometry g = SilageShape(kind, Box, Box);
        EXPECT_FALSE(g.Clipped) << kind;
        EXPECT_EQ(g.Outline, SilageOutline::None) << kind;
    }
}

TEST(SilageShape, TheCentreMarkCoversTheMiddleThird)
{
    const SilageShapeGeometry g = SilageShape(0, Box, Box);
    // A third of 55 is 18.33 and two thirds 36.67, rounded to 18 and 37.
    EXPECT_EQ(g.CentreMark, (CornerRect { 18, 18, 37, 37 }));
    QImage image(55, 55, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawCentreMark(p, g, Qt::red);
    DrawSilageShape(p, SilageShape(1, Box, Box), 6, Qt::black);
    // Painting has to be finished before the pixels are read.
    p.end();
    // The outline is drawn after the mark, so red here and white between mark and outline show
    // that the ellipse is not filled.
    EXPECT_EQ(image.pixelColor(27, 27), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(27, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(27, 1), QColor(Qt::black));
}

}  // namespace
}  // namespace granary
