/*
 * Converts corners from a surface's own scale to pixels and hands them to the surface as a
 * polygon. Device must come first, because a corner is converted when it is stored, with the
 * origin and factors of that moment; binding another surface later does not convert it again. The
 * growing list and the fixed slots both end in Send. The bunker fill uses the fixed slots and
 * leaves its corners in the element's display record.
 */
#include "mimic/polygon.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "plant/plant_context.h"
#include "util/twips.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <cmath>

namespace granary {

void CPolygon::Device(PolygonSurface surface)
{
    surface_ = std::move(surface);
    bound_ = true;
    originX_ = surface_.ScaleLeft;
    originY_ = surface_.ScaleTop;
    const float right = surface_.ScaleWidth + originX_;
    const float bottom = surface_.ScaleHeight + originY_;
    factorX_ = right != originX_ ? float(surface_.PixelWidth) / (right - originX_) : 0.0f;
    // A scale running upwards gives a negative factor: with top 100, height -100 and 50 pixels it
    // is -0.5, so y = 100 gives pixel 0 and y = 0 pixel 50.
    factorY_ = bottom != originY_ ? float(surface_.PixelHeight) / (bottom - originY_) : 0.0f;
}

int CPolygon::ToPixelX(float x) const
{
    return int(RoundHalfEven(double((x - originX_) * factorX_)));
}

int CPolygon::ToPixelY(float y) const
{
    return int(RoundHalfEven(double((y - originY_) * factorY_)));
}

void CPolygon::POINT(float x, float y)
{
    list_.push_back(QPoint(ToPixelX(x), ToPixelY(y)));
}

bool CPolygon::Point_(float x, float y, int indx)
{
    if (indx < 0 || indx >= int(fixed_.size()))
        return false;
    fixed_[size_t(indx)] = QPoint(ToPixelX(x), ToPixelY(y));
    return true;
}

bool CPolygon::Send(std::vector<QPoint> corners) const
{
    if (!bound_)
        return false;
    if (surface_.Polygon)
        surface_.Polygon(corners);
    return true;
}

bool CPolygon::Draw()
{
    if (list_.empty())
        return false;
    std::vector<QPoint> corners;
    // The swap empties the list before Send, so the corners are gone even when no surface is
    // bound.
    corners.swap(list_);
    return Send(std::move(corners));
}

bool CPolygon::Draw_()
{
    return Send(std::vector<QPoint>(fixed_.begin(), fixed_.begin() + 5));
}

bool CPolygon::Draw_4()
{
    return Send(std::vector<QPoint>(fixed_.begin(), fixed_.begin() + 4));
}

void DrawBunkerFill(PlantContext& plant, CPolygon& polygon, int index, float clickY)
{
    if (plant.mimic.Layout == nullptr)
        return;
    const MimicElementRecord* box = plant.mimic.Layout->Element(index);
    if (box == nullptr || box->Kind != MimicElementKind::PictureBox || box->Twips.width() <= 0
        || box->Twips.height() <= 0)
        return;
    MimicDisplay& mimic = plant.mimic;
    PolygonSurface surface;
    surface.ScaleWidth = float(box->Twips.width());
    surface.ScaleHeight = float(box->Twips.height());
    surface.PixelWidth = TwipsToPixels(box->Twips.width());
    surface.PixelHeight = TwipsToPixels(box->Twips.height());
    // The polygon keeps this callback after the function returns, so the display it refers to must
    // outlive any later draw.
    surface.Polygon = [&mimic, index](const std::vector<QPoint>& corners) {
        if (ElementDisplayRecord* d = mimic.Element(index)) {
            // The box is cleared before each fill: only the latest one shows.
            d->FillPolygon = corners;
            d->FillColor = VbRgb(0, 255, 0);
        }
    };
    polygon.Device(std::move(surface));
    const float w = float(box->Twips.width());
    const float h = float(box->Twips.height());
    // Slots 0 to 3 run bottom left, top left, top right, bottom right, so Draw_4 gets the corners
    // in outline order and the sides do not cross.
    polygon.Point_(40, h - 40, 0);
    polygon.Point_(w - 40, h - 40, 3);
    polygon.Point_(w - 40, clickY, 2);
    polygon.Point_(40, clickY, 1);
    polygon.Draw_4();
}

}  // namespace granary
