#pragma once
// Geometry of the owner-drawn button that needs no widget: the outline of
// each shape, the corner cuts of each style, the band left for caption and
// picture, and the bevel's points.
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <array>
#include <cstdlib>

namespace granary {

// The pixels of a one-pixel line from a towards b, b itself left out, in
// drawing order: plot(x, y) for each.
template <typename Plot> void ForEachLinePixel(QPoint a, QPoint b, Plot plot)
{
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Shapes whose picture gives the outline.
constexpr bool IsPictureShape(int shape)
{
    return shape == 7 || shape == 8;
}

// The width a side-cut shape (1..3) needs: its slant takes H + 1 pixels and
// at least 5 must stay straight, so the width grows in steps of 5.
int SideCutWidth(int width, int height);

// The outline of the rectangular and side-cut shapes (0..3) with the
// corner cuts of the style; contentLeft and contentRight come back as the
// limits the slants leave.
QRegion RectangularShapeRegion(int shape, int style, bool enabled, int width, int height, int& contentLeft,
    int& contentRight);

// A rectangle (x1, y1)-(x2, y2), right and bottom excluded, whose corners
// are cut by quarter ellipses of ew × eh.
QRegion RoundRectRegion(int x1, int y1, int x2, int y2, int ew, int eh);

// Horizontal band of caption and picture.
struct LvContentBand
{
    int Left = 0;
    int Right = 0;
    int Width = 0;
};
LvContentBand ComputeContentBand(int shape, int width, int contentLeft, int contentRight);

// The picture scaled to fit the box, aspect kept (small pictures grow).
QSize FitPictureSize(QSize picture, int boxWidth, int boxHeight);

// The picture at its drawn size with every pixel within 3 of the top-left
// corner's colour (per channel) set to exactly that colour, and the runs of
// such pixels, which the picture shapes cut out of their outline.
struct LvPictureShape
{
    QImage Image;
    QRgb Key = 0;
    QRegion Background;
};
LvPictureShape CachePictureShape(const QImage& picture, int width, int height);

// The 16 points of the bevel (rings 2, 1 and 0 pixels inside the edge; the
// slanted sides of shapes 1..3 follow their cut).
std::array<QPoint, 16> EdgePoints(int shape, int width, int height, int contentLeft, int contentRight);

}  // namespace granary
