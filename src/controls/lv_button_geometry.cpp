/*
 * Computes the button's outlines, content band, picture size and bevel points from plain numbers,
 * without touching a widget. RectangularShapeRegion builds the outline and reports the limits its
 * slants leave; ComputeContentBand turns those limits into the strip for caption and picture, and
 * EdgePoints uses them to lay the bevel along the slants. The side-cut shapes expect a width that
 * SideCutWidth has already widened. CachePictureShape supplies the background runs from which a
 * picture shape's outline is cut.
 */
#include "controls/lv_button_geometry.h"

#include "util/vb.h"

#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace granary {

namespace {

QRegion Pixel(int x, int y)
{
    return QRegion(x, y, 1, 1);
}

QRegion Triangle(QPoint a, QPoint b, QPoint c)
{
    return QRegion(QPolygon({ a, b, c }), Qt::WindingFill);
}

// The corner pieces a style removes on one side.
QRegion CornerCuts(int style, bool enabled, int w, int h, bool left)
{
    QRegion cut;
    switch (style) {
    case 1:
        cut = left ? Pixel(0, 0) + Pixel(0, h - 1) : Pixel(w - 1, h - 1) + Pixel(w - 1, 0);
        break;
    case 2:
    case 7:
        // The cut is two pixels long at the top corner and three at the bottom one.
        if (left) {
            cut = Triangle({ 0, 0 }, { 2, 0 }, { 0, 2 }) + Triangle({ 0, h }, { 3, h }, { 0, h - 3 });
        } else {
            cut = Triangle({ w, 0 }, { w - 2, 0 }, { w, 2 }) + Triangle({ w, h }, { w - 3, h }, { w, h - 3 });
        }
        break;
    case 3:
        // The etched style shows its lit corner only while it can be pressed.
        if (enabled)
            cut = left ? Pixel(0, h - 1) : Pixel(w - 1, 0);
        break;
    default:
        break;
    }
    return cut;
}

}  // namespace

int SideCutWidth(int width, int height)
{
    // For width 20 and height 24 the slant takes 25, so the width grows to 25 and then to 30,
    // where 5 pixels are left. A width that is already enough comes back unchanged.
    const int d = height + 1;
    while (width - d < 5)
        width += 5;
    return width;
}

QRegion RectangularShapeRegion(int shape, int style, bool enabled, int w, int h, int& contentLeft,
    int& contentRight)
{
    contentLeft = 0;
    contentRight = w;
    QRegion region;
    bool cutLeft = true;
    bool cutRight = true;
    if (shape >= 1 && shape <= 3) {
        // The slant runs as far sideways as the outline is high, which makes it 45 degrees. Shape
        // 1 moves the bottom left point inwards, shape 2 the top right one, and shape 3 both.
        const int d = h + 1;
        QPoint p1(0, h + 1);
        QPoint p3(w + 1, 0);
        if (shape == 1 || shape == 3) {
            p1 = QPoint(d, h + 1);
            contentLeft = d;
            cutLeft = false;
        }
        if (shape == 2 || shape == 3) {
            p3 = QPoint(w - d + 1, 0);
            contentRight = w - d;
            cutRight = false;
        }
        region = QRegion(QPolygon({ QPoint(0, 0), p1, QPoint(w + 1, h + 1), p3 }), Qt::WindingFill);
    } else {
        region = QRegion(0, 0, w + 1, h + 1);
    }
    // A slanted side has no square corners, so the style's cuts apply to straight sides alone.
    if (cutLeft)
        region -= CornerCuts(style, enabled, w, h, true);
    if (cutRight)
        region -= CornerCuts(style, enabled, w, h, false);
    // A slant as wide as the button (w equal to h + 1) would leave a right limit of 0; the full
    // width is used instead.
    if (contentRight == 0)
        contentRight = w;
    return region;
}

QRegion RoundRectRegion(int x1, int y1, int x2, int y2, int ew, int eh)
{
    const int w = x2 - x1;
    const int h = y2 - y1;
    if (w <= 0 || h <= 0)
        return {};
    QRegion region(x1, y1, w, h);
    // Capping the ellipse at the rectangle's size keeps opposite corners from overlapping.
    const double rx = std::min(ew, w) / 2.0;
    const double ry = std::min(eh, h) / 2.0;
    if (rx <= 0 || ry <= 0)
        return region;
    // Each row of a corner loses what lies outside its quarter ellipse.
    for (int r = 0; r < static_cast<int>(std::ceil(ry)); ++r) {
        // Measured at the middle of the pixel row, as a fraction of the vertical radius. With ew =
        // eh = 6 the three rows get insets of 2, 1 and 0.
        const double dy = (ry - (r + 0.5)) / ry;
        const double inside = dy >= 1 ? 0 : rx * std::sqrt(1 - dy * dy);
        // The 0.05 keeps a sliver of that width or less from costing a whole pixel.
        const int inset = static_cast<int>(std::ceil(rx - inside - 0.05));
        if (inset <= 0)
            continue;
        region -= QRegion(x1, y1 + r, inset, 1);
        region -= QRegion(x2 - inset, y1 + r, inset, 1);
        region -= QRegion(x1, y2 - 1 - r, inset, 1);
        region -= QRegion(x2 - inset, y2 - 1 - r, inset, 1);
    }
    return region;
}

LvContentBand ComputeContentBand(int shape, int w, int contentLeft, int contentRight)
{
    LvContentBand band;
    switch (shape) {
    case 1:
        // Content may reach a third of the way into the slant, less 3 pixels: a left limit of 25
        // gives 25 - 8 + 3 = 20. On the right, a limit of 35 in a width of 60 gives 35 + 25 / 3 =
        // 43.
        band.Left = contentLeft - contentLeft / 3 + 3;
        band.Right = w;
        band.Width = w - band.Left;
        break;
    case 2:
        band.Left = 0;
        band.Right = contentRight + (w - contentRight) / 3;
        band.Width = band.Right;
        break;
    case 3:
        band.Left = contentLeft - contentLeft / 3 + 3;
        band.Right = contentRight + (w - contentRight) / 3;
        band.Width = band.Right - band.Left;
        break;
    case 7:
    case 8:
        band.Left = 3;
        band.Right = band.Width = contentRight - 3;
        break;
    default:
        band.Left = 0;
        band.Right = w;
        band.Width = contentRight;
        break;
    }
    return band;
}

QSize FitPictureSize(QSize picture, int boxWidth, int boxHeight)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return QSize(0, 0);
    // The smaller ratio wins so that both sides fit: 40 x 20 in a box of 100 x 30 is scaled by 1.5
    // to 60 x 30.
    const double r = std::min(static_cast<double>(boxWidth) / picture.width(),
        static_cast<double>(boxHeight) / picture.height());
    return QSize(static_cast<int>(RoundHalfEven(picture.width() * r)),
        static_cast<int>(RoundHalfEven(picture.height() * r)));
}

LvPictureShape CachePictureShape(const QImage& picture, int width, int height)
{
    LvPictureShape shape;
    // The null Image of this result tells the caller that there is nothing to cache.
    if (picture.isNull() || width <= 0 || height <= 0)
        return shape;
    // RGB32 lets the rows be read as QRgb below. The fast scaling picks existing pixels instead of
    // blending them, so no mixed colours arise between background and picture.
    shape.Image = picture.convertToFormat(QImage::Format_RGB32)
                      .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    shape.Key = shape.Image.pixel(0, 0);
    const int kr = qRed(shape.Key);
    const int kg = qGreen(shape.Key);
    const int kb = qBlue(shape.Key);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shape.Image.scanLine(y));
        int runStart = -1;
        // Goes one step past the last pixel, where match stays false, so that a run touching the
        // right edge is closed as well.
        for (int x = 0; x <= width; ++x) {
            bool match = false;
            if (x < width) {
                const QRgb p = row[x];
                match = std::abs(qRed(p) - kr) <= 3 && std::abs(qGreen(p) - kg) <= 3 && std::abs(qBlue(p) - kb) <= 3;
                if (match)
                    row[x] = shape.Key;
            }
            if (match && runStart < 0) {
                runStart = x;
            } else if (!match && runStart >= 0) {
                shape.Background += QRegion(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    return shape;
}

std::array<QPoint, 16> EdgePoints(int shape, int w, int h, int cl, int cr)
{
    // 1 for a slanted side and 0 for a straight one, so the offsets below drop out on straight
    // sides.
    const int l = (shape == 1 || shape == 3) ? 1 : 0;
    const int r = (shape == 2 || shape == 3) ? 1 : 0;
    std::array<QPoint, 16> p;
    // The first five points go from bottom left over the top to bottom right and back, ending one
    // pixel left of the start. A line walk that leaves out its end point, as ForEachLinePixel
    // does, thus still covers the starting corner.
    p[0] = QPoint(cl + 2 - 4 * l, h - 3);
    p[1] = QPoint(2 * l + 2, 2);
    p[2] = QPoint(cr - 3 + 3 * r, 2);
    p[3] = QPoint(w - 3 - 3 * r, h - 3);
    p[4] = QPoint(cl + 1 - 4 * l, h - 3);
    // The middle ring is derived from the inner one, so points 0 to 4 must be set first. For shape
    // 0 at 20 x 10, point 0 is (2, 7) and point 5 is (1, 8).
    p[5] = QPoint(p[0].x() + l - 1, p[0].y() + 1);
    p[6] = QPoint(p[1].x() - l - 1, p[1].y() - 1);
    p[7] = QPoint(p[2].x() + 1 - r, p[2].y() - 1);
    p[8] = QPoint(p[3].x() + r + 1, p[3].y() + 1);
    p[9] = QPoint(p[4].x() - 1, p[4].y() + 1);
    p[10] = QPoint(cl - l, h - 1 + l);
    p[11] = QPoint(0, 0);
    // Points 10 to 14 form the outer ring in the same order; on a straight left side point 14 has
    // x = -1, just off the button.
    p[12] = QPoint(cr - 1 + r, 0);
    p[13] = QPoint(w - 1, h - 1 + r);
    p[14] = QPoint(cl - 1 - 2 * l, h - 1);
    p[15] = QPoint(w - 1, h - 1);
    return p;
}

}  // namespace granary
