/*
 * Works out the colors and geometry for painting a button, without drawing on a widget. Colors are
 * integers with red in the low byte, then green, then blue; the color helpers split them into
 * channels, compute per channel and pack the result again. A gradient is first built as a
 * one-dimensional ramp, then spread over an image by a pixel index that must agree with the ramp's
 * length. The layout code places picture and caption from measured sizes. The functions here keep
 * no state between calls.
 */
#include "controls/kxbutton_draw.h"

#include "util/vb.h"
#include "util/vb_color.h"

#include <algorithm>
#include <cmath>

namespace granary {

namespace {

constexpr int SystemColorCount = 31;

int Red(qint32 c)
{
    return c & 0xFF;
}
int Green(qint32 c)
{
    // Division truncates toward zero, so this matches the byte only for non-negative colors: -1
    // gives green 0 but red 255. System colors must go through ResolveColor first.
    return (c / 256) & 0xFF;
}
int Blue(qint32 c)
{
    return (c / 65536) & 0xFF;
}
qint32 Rgb(int r, int g, int b)
{
    return r + g * 256 + b * 65536;
}

}  // namespace

// A set high bit marks a system color whose index is in the low byte. An index of 31 or more, or
// stray bits between, gives -1; 0x8000000F passes as index 15. Other values return unchanged.
qint32 ResolveColor(qint32 color)
{
    const quint32 v = static_cast<quint32>(color);
    if (v & 0x80000000u) {
        if ((v & 0x7FFFFF00u) != 0 || (v & 0xFFu) >= SystemColorCount)
            return -1;
        return FromQColor(ToQColor(color));
    }
    return color;
}

qint32 ShadeColor(qint32 color, float factor)
{
    const float step = factor * 255.0f;
    const auto shade = [&](int c) {
        const float v = static_cast<float>(c) + step;
        int r = static_cast<int>(std::nearbyint(v));  // the default mode rounds half to even
        // Clamping one side is enough, since a channel starts within 0 to 255. With factor 0.5 the
        // step is 127.5, so 100 becomes 228 and 200 stops at 255.
        if (factor > 0)
            r = std::min(r, 255);
        else
            r = std::max(r, 0);
        return r;
    };
    return Rgb(shade(Red(color)), shade(Green(color)), shade(Blue(color)));
}

qint32 BlendColors(qint32 c1, qint32 c2)
{
    const auto mean = [](int a, int b) { return static_cast<int>(RoundHalfEven((a + b) / 2.0)); };
    return Rgb(mean(Red(c1), Red(c2)), mean(Green(c1), Green(c2)), mean(Blue(c1), Blue(c2)));
}

std::vector<qint32> GradientRamp(int w, int h, qint32 c1, qint32 c2, int direction)
{
    if (w <= 0 || h <= 0)
        return {};
    // n is the last index, not the count: a 4 by 3 diagonal has n = 5 and six entries.
    int n = 0;
    switch (direction) {
    case 0: n = w - 1; break;
    case 1: n = h - 1; break;
    default: n = w + h - 2; break;
    }
    std::vector<qint32> ramp(static_cast<size_t>(n) + 1);
    // A single entry would divide by zero below, so it takes the middle color instead. Halving
    // before adding drops odd bits: 255 and 255 give 254.
    if (n == 0) {
        ramp[0] = Rgb(Red(c1) / 2 + Red(c2) / 2, Green(c1) / 2 + Green(c2) / 2, Blue(c1) / 2 + Blue(c2) / 2);
        return ramp;
    }
    for (int i = 0; i <= n; ++i) {
        // Multiplying before dividing keeps the precision and makes both ends exact. From 0 to 255
        // with n = 2, the middle entry is 127.
        const auto at = [&](int a, int b) { return a + (b - a) * i / n; };
        ramp[static_cast<size_t>(i)]
            = Rgb(at(Red(c1), Red(c2)), at(Green(c1), Green(c2)), at(Blue(c1), Blue(c2)));
    }
    return ramp;
}

QImage GradientImage(int w, int h, qint32 c1, qint32 c2, int direction)
{
    const std::vector<qint32> ramp = GradientRamp(w, h, c1, c2, direction);
    if (ramp.empty())
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    for (int r = 0; r < h; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int j = 0; j < w; ++j) {
            int i = 0;
            switch (direction) {
            case 0: i = j; break;
            case 1: i = r; break;
            case 2: i = r + j; break;
            // Runs from the bottom left corner to the top right, where the index reaches w + h -
            // 2, the ramp's last entry.
            default: i = (h - 1 - r) + j; break;
            }
            const qint32 c = ramp[static_cast<size_t>(i)];
            line[j] = qRgb(Red(c), Green(c), Blue(c));
        }
    }
    return image;
}

int HalfBand(int height)
{
    return static_cast<int>(RoundHalfEven(height / 2.0));
}

KxBands WarmBands(int height)
{
    // Both edges are measured from the top: height 20 gives 7 and 13.
    const double third = height / 2.7;
    return { static_cast<int>(RoundHalfEven(third)), static_cast<int>(RoundHalfEven(height - third)) };
}

KxContentLayout LayoutContent(const KxContentInput& in)
{
    const int W = in.Width;
    const int H = in.Height;
    const int tw = in.TextWidth;
    const int th = in.TextHeight;
    // The picture counts as a square of side p, capped at 48, so p also serves as its width below.
    const int p = std::min(in.PictureHeight, 48);
    int px = 0;
    int py = 0;
    int cx = 0;
    int cy = 0;
    switch (in.PictureAlign) {
    case 0:
        px = 4;
        py = (H - p) / 2;
        cx = std::max(W / 2 + p / 2 - tw / 2, p + 8);
        cy = H / 2 - th / 2;
        break;
    case 1:
        // Centers picture and caption as a group. With W = 100, tw = 40 and p = 16, px is 22 and
        // cx is 41, leaving 3 pixels between them.
        px = std::max((W - tw - p) / 2, 4);
        py = (H - p) / 2;
        cx = std::max(W / 2 + p / 2 - tw / 2 + 3, p + 8);
        cy = H / 2 - th / 2;
        break;
    case 2:
        px = W - p - 4;
        py = (H - p) / 2;
        cx = W - tw - p - 4;
        cy = H / 2 - th / 2;
        break;
    case 3:
        px = std::min((W - p + tw) / 2, W - p - 4);
        py = (H - p) / 2;
        cx = W / 2 - tw / 2 - p / 2 - 3;
        if (cx < 0)
            cx = W - tw - p - 4;
        cy = H / 2 - th / 2;
        break;
    case 4:
        px = (W - p) / 2;
        py = (H - p) / 2;
        cx = W / 2 - tw / 2;
        cy = H / 2 - th / 2;
        break;
    case 5:
    case 6:
        px = (W - p) / 2;
        py = in.PictureAlign == 5 ? 4 : std::max((H - th - p) / 2, 4);
        cx = W / 2 - tw / 2;
        cy = H / 2 + p / 2 - th / 2 + 2;
        break;
    case 7:
    case 8:
        px = (W - p) / 2;
        py = in.PictureAlign == 7 ? H - p - 4 : std::min((H - p + th) / 2, H - p - 4);
        cx = W / 2 - tw / 2;
        cy = H / 2 - p / 2 - th / 2 - 2;
        break;
    default:
        break;
    }

    // Without a picture, only CaptionAlign decides the caption's place.
    if (p == 0) {
        px = py = 0;
        cy = H / 2 - th / 2;
        if (in.CaptionAlign == 0)
            cx = 4;
        else if (in.CaptionAlign == 1)
            cx = W / 2 - tw / 2;
        else if (in.CaptionAlign == 2)
            cx = W - tw - 4;
    } else if (in.CaptionAlign == 0) {
        switch (in.PictureAlign) {
        case 0: cx = p + 8; break;
        case 1: cx = px + p + 4; break;
        case 2: cx = cx < 4 ? cx : 4; break;
        case 3:
            cx = 4;
            px = tw + 4;
            break;
        default: cx = 4; break;
        }
    } else if (in.CaptionAlign == 1) {
        if (in.PictureAlign == 2 && cx >= 0)
            cx = W / 2 - tw / 2;
    } else if (in.CaptionAlign == 2) {
        switch (in.PictureAlign) {
        case 2: cx = W - tw - p - 4; break;
        case 3: break;
        case 0: cx = std::max(W - tw - 4, p + 4); break;
        case 1:
            cx = W - tw - 4;
            px = cx - p - 4;
            break;
        default: cx = W - tw - 4; break;
        }
    }

    // Comes after alignment, so the text box and focus rectangle shift together while the picture
    // stays put.
    if (in.HasAccessKey)
        cx += 3;

    KxContentLayout out;
    out.P = p;
    const bool pressed = in.DrawState == 2;
    const int style = in.ButtonStyle;
    if ((style == 0 || style == 1 || style == 8) && pressed) {
        px += 1;
        py += 1;
        out.TextBox = { cx + 1, cy + 1, cx + tw + 1, cy + th + 1 };
    } else if (style == 5 && pressed) {
        px += 2;
        py += 2;
        out.TextBox = { cx + 1, cy + 2, cx + tw + 1, cy + th + 1 };
    } else if (style == 5) {
        px -= 1;
        py -= 1;
        out.TextBox = { cx - 2, cy - 2, cx + tw - 2, cy + th - 2 };
    } else {
        out.TextBox = { cx, cy, cx + tw, cy + th };
    }
    // Style 5 and pressed faces leave CaptionFocusRect uncomputed; SetsFocusRect tells the caller
    // whether it holds a result.
    if (!pressed && style != 5) {
        out.SetsFocusRect = true;
        out.CaptionFocusRect = { cx - 2, cy, cx + tw + 1, cy + th + 1 };
    }
    out.Px = px;
    out.Py = py;
    return out;
}

}  // namespace granary
