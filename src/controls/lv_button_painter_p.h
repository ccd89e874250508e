#pragma once
// Drawing on the button's off-screen face with the old GDI conventions:
// rectangles exclude their right and bottom edge, lines leave out their end
// point. Private to the button's own sources.
#include "controls/lv_button_geometry.h"
#include "controls/lv_buttons.h"
#include "util/vb_color.h"

#include <QPainter>

namespace granary {

class lvButtons_H::Painter
{
public:
    explicit Painter(QImage& surface)
        : image_(surface)
        , painter_(&surface)
    {
    }

    QPainter& Qp() { return painter_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    void SetClip(const QRegion& region) { painter_.setClipRegion(region); }
    void ClearClip() { painter_.setClipping(false); }

    // Filled rectangle (left, top, right, bottom exclusive); an outline of
    // its own colour when outline is not negative.
    void Rectangle(int left, int top, int right, int bottom, qint32 fill, qint32 outline = -1)
    {
        if (right <= left || bottom <= top)
            return;
        painter_.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(fill));
        penColour_ = outline >= 0 ? outline : fill;
        if (outline >= 0) {
            const QColor c = ToQColor(outline);
            painter_.fillRect(QRect(left, top, right - left, 1), c);
            painter_.fillRect(QRect(left, bottom - 1, right - left, 1), c);
            painter_.fillRect(QRect(left, top, 1, bottom - top), c);
            painter_.fillRect(QRect(right - 1, top, 1, bottom - top), c);
        }
    }

    // The colour of the pen last selected: lines drawn without choosing one
    // take it, as on the old drawing surface.
    qint32 PenColour() const { return penColour_; }
    void SetPenColour(qint32 colour) { penColour_ = colour; }

    void SetPixel(int x, int y, qint32 colour) { painter_.fillRect(QRect(x, y, 1, 1), ToQColor(colour)); }

    // A one-pixel line from a towards b, b itself left out; dotted draws
    // every other pixel.
    void Line(QPoint a, QPoint b, qint32 colour, bool dotted = false)
    {
        const QColor c = ToQColor(colour);
        int n = 0;
        ForEachLinePixel(a, b, [&](int x, int y) {
            // Every other pixel of a dotted line.
            if (!dotted || (n++ % 2) == 0)
                painter_.fillRect(QRect(x, y, 1, 1), c);
        });
    }

    // A frame one pixel wide along the inside of the region.
    void FrameRegion(const QRegion& region, qint32 colour)
    {
        const QRegion inner = region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1)
            & region.translated(0, -1);
        const QColor c = ToQColor(colour);
        for (const QRect& r : region - inner)
            painter_.fillRect(r, c);
    }

    // Inverts every other pixel of a rectangle's outline: the dotted focus
    // frame, visible on any face.
    void InvertDottedFrame(QRect r)
    {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        painter_.end();
        auto flip = [this](int x, int y) {
            if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
                image_.setPixel(x, y, image_.pixel(x, y) ^ 0x00FFFFFFu);
        };
        int n = 0;
        const int right = r.left() + r.width() - 1;
        const int bottom = r.top() + r.height() - 1;
        for (int x = r.left(); x <= right; ++x, ++n)
            if (n % 2 == 0)
                flip(x, r.top());
        for (int y = r.top() + 1; y <= bottom; ++y, ++n)
            if (n % 2 == 0)
                flip(right, y);
        for (int x = right - 1; x >= r.left() && bottom > r.top(); --x, ++n)
            if (n % 2 == 0)
                flip(x, bottom);
        for (int y = bottom - 1; y > r.top() && right > r.left(); --y, ++n)
            if (n % 2 == 0)
                flip(r.left(), y);
        painter_.begin(&image_);
    }

private:
    QImage& image_;
    QPainter painter_;
    qint32 penColour_ = 0;
};

}  // namespace granary
