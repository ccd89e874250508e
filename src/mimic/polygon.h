#pragma once
// CPolygon: filled polygons on a drawing surface whose corners are given in
// the surface's own scale (twips or a user scale) and drawn in pixels. The
// main window keeps one to paint the fill of a bunker with a measuring
// system (a plain picture box) up to where the operator clicked.
#include <QPoint>
#include <array>
#include <functional>
#include <vector>

namespace granary {

struct PlantContext;

// What CPolygon needs of a surface: its scale (left and top of the inner
// area, and its width and height in scale units; a user scale may run
// upwards with a negative height), its inner size in pixels, and where a
// polygon goes (corners in pixels).
struct PolygonSurface
{
    float ScaleLeft = 0;
    float ScaleTop = 0;
    float ScaleWidth = 0;
    float ScaleHeight = 0;
    int PixelWidth = 0;
    int PixelHeight = 0;
    std::function<void(const std::vector<QPoint>& corners)> Polygon;
};

class CPolygon
{
public:
    // Binds the surface and computes pixels per scale unit. A surface of
    // width or height 0 gets factors of 0 instead of a division by zero.
    void Device(PolygonSurface surface);
    // Appends a corner to the growing list.
    void POINT(float x, float y);
    // Stores a corner in fixed slot `indx` (0..5); false and nothing stored outside.
    bool Point_(float x, float y, int indx);
    // Draws the growing list and empties it; false (nothing drawn) when it is
    // empty or no surface is bound.
    bool Draw();
    // The pentagon of fixed slots 0..4, the quadrilateral of slots 0..3; the
    // slots keep their corners. False without a surface.
    bool Draw_();
    bool Draw_4();

    float FactorX() const { return factorX_; }
    float FactorY() const { return factorY_; }
    QPoint FixedPoint(int k) const { return fixed_[size_t(k)]; }

private:
    int ToPixelX(float x) const;
    int ToPixelY(float y) const;
    bool Send(std::vector<QPoint> corners) const;

    PolygonSurface surface_;
    bool bound_ = false;
    float originX_ = 0;
    float originY_ = 0;
    float factorX_ = 0;
    float factorY_ = 0;
    std::vector<QPoint> list_;
    std::array<QPoint, 6> fixed_ {};
};

// The main window's use: binds `polygon` to the plain picture box of bunker
// `index` and draws a green quadrilateral from 40 twips above its bottom up
// to `clickY` (twips inside the box), 40 twips in from each side. The fill
// is kept in the element's display record for the mimic to paint.
void DrawBunkerFill(PlantContext& plant, CPolygon& polygon, int index, float clickY);

}  // namespace granary
