#pragma once
// The four outlines of a silo on the selection panel, as geometry in pixels
// of the silo's box: the region its box is clipped to (clicks outside it
// fall through to the layout behind), the outline drawn over it, and the
// centre mark. Rectangles are given by their corners, right and bottom edge
// excluded, as the plan's drawing calls take them.
#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QRegion>
#include <array>

class QPainter;

namespace granary {

struct CornerRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const CornerRect&, const CornerRect&) = default;
};

// A quarter-ellipse arc, drawn counter-clockwise from Start to End on the
// ellipse inscribed in Bounds.
struct SilageArc
{
    CornerRect Bounds;
    QPoint Start;
    QPoint End;
    friend bool operator==(const SilageArc&, const SilageArc&) = default;
};

enum class SilageOutline { None, Rectangle, Ellipse, Arcs, Polygon };

struct SilageShapeGeometry
{
    int Kind = 0;
    int W = 0;  // box in pixels
    int H = 0;
    bool Clipped = false;  // false: the box stays rectangular
    QRegion Clip;
    SilageOutline Outline = SilageOutline::None;
    CornerRect OutlineRect;  // Rectangle, Ellipse
    std::array<SilageArc, 4> Arcs {};  // top left, top right, bottom right, bottom left
    QPolygon Polygon;  // 8 points, tips at the middles of the sides
    CornerRect CentreMark;  // the filled ellipse over the middle third
};

// Kinds 0 rectangle, 1 ellipse, 2 curved star, 3 pointed star; any other kind
// is neither clipped nor outlined. Sizes are twips, converted with the
// screen's twips per pixel, halves to even.
SilageShapeGeometry SilageShape(
    int kind, int widthTwips, int heightTwips, double twipsPerPixelX = 15, double twipsPerPixelY = 15);

// Draws the outline with a solid pen of `penWidth` and no fill.
void DrawSilageShape(QPainter& p, const SilageShapeGeometry& shape, int penWidth, const QColor& colour);
// Draws the centre mark filled and outlined in `colour` (pen width 6).
void DrawCentreMark(QPainter& p, const SilageShapeGeometry& shape, const QColor& colour);

}  // namespace granary
