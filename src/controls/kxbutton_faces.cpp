// The faces of the multi-style button: drawing primitives over the surface,
// the window region, and one painter per style; then caption and picture.
#include "controls/kxbutton.h"
#include "controls/lv_button_geometry.h"
#include "util/vb.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace granary {

namespace {

// A VB colour holds red in its lowest byte and blue in the third, so the channels are picked apart
// here: 0x0097E5 gives red 0xE5, green 0x97, blue 0x00, an orange. The top byte is ignored, so a
// system colour has to go through ResolveColor first.
QRgb ToRgb(qint32 c)
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

enum EdgeKind { EdgeRaised = 5, EdgeThinRaised = 4, EdgeSunken = 10 };

}  // namespace

// The primitives draw into the surface image pixel by pixel, so that every
// face comes out the same on every platform style.
class kxbutton::Painter
{
public:
    // Keeps a reference to the image, so the surface has to outlive the painter and must not be
    // replaced while one is in use.
    explicit Painter(QImage& surface)
        : s_(surface)
    {
    }

    // Expects a colour that is already resolved; the callers resolve once and then set many
    // pixels.
    void Pixel(int x, int y, qint32 c)
    {
        // Drops points outside the surface. Line, Box, Corners and Ring rely on this on very small
        // buttons, and some faces draw a box one pixel too large on purpose to lose its right or
        // bottom side.
        if (x >= 0 && y >= 0 && x < s_.width() && y < s_.height())
            s_.setPixel(x, y, ToRgb(c));
    }

    // One-pixel line, end point not drawn.
    void Line(int x1, int y1, int x2, int y2, qint32 c)
    {
        c = Resolve(c);
        ForEachLinePixel(QPoint(x1, y1), QPoint(x2, y2), [&](int x, int y) { Pixel(x, y, c); });
    }

    // Frame of (x, y)-(x + w, y + h), right and bottom excluded.
    void Box(int x, int y, int w, int h, qint32 c)
    {
        // Box takes a width and height, while Fill and FocusBox take right and bottom edges.
        // Box(4, 4, W - 7, H - 7) on a button 40 wide therefore spans x = 4 to 36.
        c = Resolve(c);
        if (w <= 0 || h <= 0)
            return;
        for (int i = x; i < x + w; ++i) {
            Pixel(i, y, c);
            Pixel(i, y + h - 1, c);
        }
        for (int j = y; j < y + h; ++j) {
            Pixel(x, j, c);
            Pixel(x + w - 1, j, c);
        }
    }

    // Right and bottom are edges, excluded, not sizes. The loop bounds are cut to the surface,
    // which is why setPixel can be called here without the check in Pixel.
    void Fill(int l, int t, int r, int b, qint32 c)
    {
        c = Resolve(c);
        for (int y = std::max(t, 0); y < std::min(b, s_.height()); ++y)
            for (int x = std::max(l, 0); x < std::min(r, s_.width()); ++x)
                s_.setPixel(x, y, ToRgb(c));
    }

    // Vertical ramp from c1 at the top to c2 at the bottom. The third and fourth arguments are a
    // size, so a ramp that starts lower down with nearly the full height runs past the surface and
    // its last rows are cut off.
    void Grad(int x, int y, int w, int h, qint32 c1, qint32 c2)
    {
        const QImage g = GradientImage(w, h, Resolve(c1), Resolve(c2), 1);
        if (g.isNull())
            return;
        // The painter ends with this call, so the next primitive can write pixels directly again.
        QPainter p(&s_);
        p.drawImage(x, y, g);
    }

    // Tints the four pixels one step diagonally inside the corners, not the corner pixels
    // themselves: for 40 × 24 these are (1, 1), (1, 22), (38, 1) and (38, 22). Frames drawn at an
    // inset of 1 cover the same pixels, so this has to come after them.
    void Corners(int W, int H, qint32 c)
    {
        Pixel(1, 1, Resolve(c));
        Pixel(1, H - 2, Resolve(c));
        Pixel(W - 2, 1, Resolve(c));
        Pixel(W - 2, H - 2, Resolve(c));
    }

    // Builds a 3D edge from one or two one-pixel rings. A raised edge has its light colours at the
    // top left, a sunken one has them at the bottom right; an unlisted kind draws nothing.
    void Edge(const KxRect& r, int kind)
    {
        const qint32 hilight = ResolveColor(static_cast<qint32>(0x80000014u));
        const qint32 light = ResolveColor(static_cast<qint32>(0x80000016u));
        const qint32 shadow = ResolveColor(static_cast<qint32>(0x80000010u));
        const qint32 dark = ResolveColor(static_cast<qint32>(0x80000015u));
        if (kind == EdgeThinRaised) {
            Ring(r, hilight, shadow);
        } else if (kind == EdgeRaised) {
            Ring(r, light, dark);
            Ring({ r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1 }, hilight, shadow);
        } else if (kind == EdgeSunken) {
            Ring(r, shadow, hilight);
            Ring({ r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1 }, dark, light);
        }
    }

    // Dotted focus frame drawn by inverting every other pixel.
    void FocusBox(int l, int t, int r, int b)
    {
        // The parity of x + y picks the dots, so the pattern runs on evenly around the corners.
        // Inverting the same pixel twice restores it, which is why each frame pixel must be
        // visited once.
        const auto invert = [&](int x, int y) {
            if ((x + y) % 2 != 0 || x < 0 || y < 0 || x >= s_.width() || y >= s_.height())
                return;
            const QRgb p = s_.pixel(x, y);
            s_.setPixel(x, y, qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)));
        };
        if (r - l < 1 || b - t < 1)
            return;
        for (int x = l; x < r; ++x) {
            invert(x, t);
            // In a box one pixel high the top and bottom rows are the same, and a second inversion
            // would wipe out the first. The check on the columns below does the same for a box one
            // pixel wide.
            if (b - 1 != t)
                invert(x, b - 1);
        }
        // Starts below the top row and stops above the bottom row, because the horizontal pass has
        // already inverted the corners.
        for (int y = t + 1; y < b - 1; ++y) {
            invert(l, y);
            if (r - 1 != l)
                invert(r - 1, y);
        }
    }

    // Lets PaintContent open a QPainter on the image the face was drawn into.
    QImage& Surface() { return s_; }

private:
    // The top bit marks a system colour and makes the value negative, so the sign is enough to
    // tell the two kinds apart.
    static qint32 Resolve(qint32 c) { return c < 0 ? ResolveColor(c) : c; }

    // Top and left in one colour, bottom and right in the other.
    void Ring(const KxRect& r, qint32 topLeft, qint32 bottomRight)
    {
        // The top and left sides stop one pixel short; the top right and bottom left corners
        // belong to the bottom right colour.
        for (int x = r.Left; x < r.Right - 1; ++x)
            Pixel(x, r.Top, topLeft);
        for (int y = r.Top; y < r.Bottom - 1; ++y)
            Pixel(r.Left, y, topLeft);
        for (int x = r.Left; x < r.Right; ++x)
            Pixel(x, r.Bottom - 1, bottomRight);
        for (int y = r.Top; y < r.Bottom; ++y)
            Pixel(r.Right - 1, y, bottomRight);
    }

    QImage& s_;
};

// Sets the window mask for the current size and style. The faces that use it call it in their
// normal or disabled state, so hovering and pressing keep the mask already set. The default case
// sets a full rectangle, which also removes a rounded mask left by an earlier style.
void kxbutton::ApplyButtonRegion()
{
    const int W = width();
    const int H = height();
    switch (buttonStyle_) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 8: setMask(RoundRectRegion(0, 0, W + 1, H + 1, 3, 3)); break;
    case 10: setMask(RoundRectRegion(0, 0, W + 1, H + 1, 4, 4)); break;
    default: setMask(QRegion(0, 0, W, H)); break;
    }
}

// Redraws the whole button into surface_ and then asks Qt for a repaint. Any change to state,
// colour, caption or size shows up only after a call to this method, since update() by itself
// draws nothing new into the surface.
void kxbutton::PaintButton()
{
    w_ = width();
    h_ = height();
    // At least one pixel each way: an image of zero size is null and no QPainter can be opened on
    // it.
    surface_ = QImage(std::max(w_, 1), std::max(h_, 1), QImage::Format_RGB32);
    surface_.fill(ToRgb(ResolveColor(windowBackColor_)));
    faceRect_ = { 0, 0, w_, h_ };
    // A checked check box takes the pressed look, overriding the state set by the hover handling.
    // The value stays in drawState_ after the paint. The three styles left out keep their own
    // state here.
    if (checkBoxMode_ && value_ && buttonStyle_ != 0 && buttonStyle_ != 3 && buttonStyle_ != 9)
        drawState_ = 2;
    Painter p(surface_);
    // The face goes first because the caption and picture lie on top of it, and because some
    // styles set foreColor_ there, which PaintContent then uses for the text.
    PaintFace(p);
    PaintContent(p);
    update();
}

// Draws the background, edges and focus marks of one style. State 0 is normal, 1 hovered and 2
// pressed. Within a style the order of calls matters, since later primitives overwrite earlier
// ones, and several branches return early for a checked or disabled button.
void kxbutton::PaintFace(Painter& p)
{
    const int W = w_;
    const int H = h_;
    const qint32 b = ResolveColor(backColor_);
    // Shades relative to the face colour. S(0.02f) adds 0.02 × 255 = 5.1, rounded to 5, to each
    // channel, so a channel of 200 becomes 205.
    const auto S = [b](float f) { return ShadeColor(b, f); };
    const bool toggled = checkBoxMode_ && value_;
    // The button shows its default look when it has the focus or is marked as the default button.
    const bool cue = hasFocus_ || showAsDefault_;
    const int st = drawState_;
    const KxRect face { 0, 0, W, H };
    const auto fill = [&](qint32 c) { p.Fill(0, 0, W, H, c); };

    switch (buttonStyle_) {
    case StyleStandard:
    case StyleThinEdge:
    case StyleFlatRaised:
    case StyleFlatThin: {
        const int style = buttonStyle_;
        // The checked look takes precedence over hover and pressed in these four styles, so
        // drawState_ is not consulted.
        if (toggled) {
            fill(S(0.02f));
            if (style == StyleFlatThin)
                return;
            p.Edge(face, EdgeSunken);
            if (showFocusRect_ && hasFocus_ && style == StyleStandard)
                p.Box(4, 4, W - 7, H - 7, SysAppWorkspace);
            return;
        }
        if (st == 0) {
            ApplyButtonRegion();
            fill(b);
            // The two flat styles get no edge at rest; theirs appears in the hover state below.
            if (style == StyleStandard)
                p.Edge(face, EdgeRaised);
            else if (style == StyleThinEdge)
                p.Edge(face, EdgeThinRaised);
        } else if (st == 1) {
            fill(b);
            p.Edge(face, style == StyleThinEdge || style == StyleFlatThin ? EdgeThinRaised : EdgeRaised);
        } else if (st == 2) {
            fill(b);
            if (style == StyleStandard) {
                p.Box(1, 1, W - 2, H - 2, 0x99A8AC);
                p.Box(0, 0, W, H, 0x000000);
            } else if (style == StyleFlatRaised) {
                p.Edge(face, EdgeSunken);
            } else {
                // The grey frame is one pixel larger than the button, so its right and bottom
                // sides fall off the surface. Grey stays at the top and left, white at the right
                // and bottom, which gives a thin sunken edge.
                p.Box(0, 0, W, H, 0xFFFFFF);
                p.Box(0, 0, W + 1, H + 1, SysGrayText);
            }
        }
        if (cue) {
            if (showFocusRect_ && userMode_) {
                // The inset follows the edge: 4 where the raised edge has two rings, 3 where it
                // has one. With W = 40 and an inset of 4 the frame covers x = 4 to 35.
                const int m = (style == StyleStandard || style == StyleFlatRaised) ? 4 : 3;
                if (parentActive_)
                    p.FocusBox(m, m, W - m, H - m);
            }
            // The order builds the default frame. The edge is one pixel smaller than the button,
            // the second call covers its outer ring, and the black frame then covers the top and
            // left of that. What remains is black outside, a workspace-coloured line at the right
            // and bottom, and the inner ring of the edge.
            if (st != 2 && style == StyleStandard) {
                p.Edge({ 0, 0, W - 1, H - 1 }, EdgeRaised);
                p.Box(0, 0, W - 1, H - 1, SysAppWorkspace);
                p.Box(0, 0, W, H, 0x000000);
            }
        }
        return;
    }
    case StyleRoundedGradient: {
        // Disabled is settled before the state is looked at, so a leftover hover or pressed state
        // does not show.
        if (!enabled_) {
            ApplyButtonRegion();
            fill(S(0.03f));
            p.Box(0, 0, W, H, S(-0.1f));
            p.Corners(W, H, S(0.2f));
            return;
        }
        // Halfway between white and the face colour, for the light lines on the left: a channel of
        // 192 gives 223.5, rounded to the even 224.
        const qint32 half = BlendColors(0xFFFFFF, b);
        if (st == 0) {
            ApplyButtonRegion();
            p.Grad(0, 0, W, H, S(0.07f), b);
            // A lighter ramp laid over the first five rows of the full-height one, as a sheen
            // along the top.
            p.Grad(0, 0, W, 5, S(0.2f), S(0.08f));
            p.Line(1, H - 2, W - 2, H - 2, S(-0.09f));
            p.Line(1, H - 3, W - 2, H - 3, S(-0.05f));
            p.Line(1, H - 4, W - 2, H - 4, S(-0.01f));
            p.Line(W - 2, 2, W - 2, H - 2, S(-0.08f));
            p.Line(1, 1, 1, H - 2, half);
            p.Line(2, 2, 2, H - 2, half);
        } else if (st == 1) {
            p.Grad(0, 0, W, H, S(0.07f), b);
            p.Grad(0, 0, W, 5, S(0.2f), S(0.08f));
            // The hover ring uses fixed colours that do not follow backColor_: light at the top
            // and turning to orange at the bottom, 0x0097E5 being red 0xE5, green 0x97, blue 0.
            p.Line(1, 2, W - 2, 2, 0x89D8FD);
            p.Line(1, 1, W - 2, 1, 0xCFF0FF);
            p.Line(1, 1, 1, H - 2, 0x49BDF9);
            p.Line(W - 2, 2, W - 2, H - 2, 0x49BDF9);
            p.Line(2, 2, 2, H - 3, 0x7AD2FC);
            p.Line(W - 3, 3, W - 3, H - 3, 0x7AD2FC);
            p.Line(2, H - 3, W - 2, H - 3, 0x30B3F8);
            p.Line(2, H - 2, W - 2, H - 2, 0x0097E5);
        } else if (st == 2) {
            // Pressed turns the light around: dark lines at the top and left, lighter ones at the
            // bottom and right.
            fill(S(-0.05f));
            p.Line(1, 1, W - 2, 1, S(-0.16f));
            p.Line(1, 2, W - 2, 2, S(-0.1f));
            p.Line(1, H - 2, W - 2, H - 2, S(0.07f));
            p.Line(1, 1, 1, H - 2, S(-0.16f));
            p.Line(2, 2, 2, H - 2, S(-0.1f));
            p.Line(W - 2, 2, W - 2, H - 2, S(0.04f));
        }
        // A blue ring marks the focused or default button, in the normal state only. Hovering
        // keeps the orange ring and pressing keeps the dark lines.
        if (parentActive_ && cue && st == 0) {
            p.Line(1, 2, W - 2, 2, 0xF6D4BC);
            p.Line(1, 1, W - 2, 1, 0xFFE7CE);
            p.Line(1, 1, 1, H - 2, 0xE6AF8E);
            p.Line(W - 2, 2, W - 2, H - 2, 0xE6AF8E);
            p.Line(2, 2, 2, H - 3, 0xF4D1B8);
            p.Line(W - 3, 3, W - 3, H - 3, 0xF4D1B8);
            p.Line(2, H - 3, W - 2, H - 3, 0xE4AD89);
            p.Line(2, H - 2, W - 2, H - 2, 0xEE8269);
        }
        if (parentActive_ && showFocusRect_ && cue)
            p.FocusBox(2, 2, W - 2, H - 2);
        // The frame and its corner pixels come last and are shared by the three states, so they
        // cover whatever the ramps left on the border.
        p.Box(0, 0, W, H, 0x743C00);
        p.Corners(W, H, ShadeColor(0x743C00, 0.3f));
        return;
    }
    case StyleRoundedFlat: {
        // PaintButton fills the surface with this colour before the face is drawn, so a new value
        // shows from the next paint on.
        windowBackColor_ = ambientBackColor_;
        if (toggled) {
            p.Fill(0, 0, W, H, S(0.2f));
            // Overwrites the field itself, not a local copy; PaintContent reads it right
            // afterwards for the caption.
            foreColor_ = ResolveColor(SysButtonText);
            p.Box(0, 0, W, H, S(-0.3f));
            p.Corners(W, H, S(-0.1f));
            if (isOver_) {
                p.Line(W - 2, 1, W - 2, H - 2, S(-0.04f));
                p.Line(1, H - 2, W - 2, H - 2, S(-0.07f));
                p.Line(1, H - 3, W - 2, H - 3, S(-0.04f));
            }
            return;
        }
        if (st == 0) {
            ApplyButtonRegion();
            fill(b);
        } else if (st == 1) {
            // The hovered face is one row shorter than the button, leaving the last row for a
            // darker line that reads as a thin shadow below it.
            p.Grad(0, 0, W, H - 1, S(0.03f), b);
            p.Grad(0, 0, W, 5, S(0.11f), S(0.04f));
            p.Line(W - 2, 1, W - 2, H - 2, S(-0.06f));
            p.Line(0, H - 5, W - 3, H - 5, S(-0.01f));
            p.Line(0, H - 3, W - 3, H - 3, S(-0.06f));
            p.Line(0, H - 4, W - 3, H - 4, S(-0.04f));
            p.Line(1, H - 1, W - 1, H - 1, S(-0.17f));
            p.Line(0, 1, 1, H - 4, S(0.04f));
            p.Box(0, 0, W, H - 1, S(-0.15f));
            p.Corners(W, H, S(-0.1f));
        } else if (st == 2) {
            fill(S(-0.05f));
            p.Line(1, 1, W - 2, 1, S(-0.12f));
            p.Line(1, 2, W - 2, 2, S(-0.08f));
            p.Line(1, H - 2, W - 2, H - 2, S(-0.01f));
            p.Line(1, H - 1, W - 2, H - 1, S(-0.02f));
            p.Box(0, 0, W, H, S(-0.3f));
            p.Corners(W, H, S(-0.1f));
        }
        // The caption is white while pressed, whatever ForeColor was set to.
        foreColor_ = st == 2 ? 0xFFFFFF : ResolveColor(SysButtonText);
        return;
    }
    case StyleTwoBand: {
        // The row where the lower band starts: H = 25 gives 12.5 and so 12, H = 27 gives 13.5 and
        // so 14.
        const int h2 = HalfBand(H);
        if (st == 0) {
            ApplyButtonRegion();
            p.Grad(1, 1, W - 1, H, S(0.05f), b);
            // Painted over the first ramp from row h2 down. With H = 24 the ramp is 22 rows high
            // but starts at row 12, so its first 12 rows are visible.
            p.Grad(1, h2, W - 2, H - 2, S(-0.02f), S(-0.15f));
            p.Box(0, 0, W, H, 0x707070);
            p.Box(1, 1, W - 2, H - 2, 0xFFFFFF);
        } else if (st == 1) {
            p.Grad(1, 1, W - 2, H, ShadeColor(0xFFF7E3, 0.02f), 0xFEE6B9);
            p.Grad(1, h2, W - 2, H - 2, 0xFEE6B9, 0xFEE6B9);
            p.Box(0, 0, W, H, 0xA77532);
            p.Box(1, 1, W - 2, H - 2, 0xFFFFFF);
        } else if (st == 2) {
            p.Grad(1, 1, W - 1, H, 0xF9EDD5, 0xE6C483);
            p.Grad(1, h2, W - 2, H - 2, 0xE6C483, ShadeColor(0xE6C483, -0.03f));
            p.Box(0, 0, W, H, 0x8B622C);
            // The height H pushes the lower side of this inner frame off the surface, so a pressed
            // face has no inner line at the bottom.
            p.Box(1, 1, W - 2, H, ShadeColor(0xBAB09E, 0.02f));
        }
        if (parentActive_) {
            if (cue && st == 0) {
                p.Box(0, 0, W, H, 0xA77532);
                p.Box(1, 1, W - 2, H - 2, 0xF0CD3D);
            }
            // Needs the real focus. A default button without it gets the blue frames above but no
            // dotted one.
            if (showFocusRect_ && hasFocus_)
                p.FocusBox(2, 2, W - 2, H - 2);
        }
        // After the inner frames, which run through the same four pixels.
        p.Corners(W, H, ShadeColor(0x707070, 0.3f));
        return;
    }
    case StyleShadowed: {
        if (st == 0 || st == 1) {
            if (st == 0)
                ApplyButtonRegion();
            windowBackColor_ = ambientBackColor_;
            // The shadow is drawn from the inside out, dark to light, and the face then covers all
            // but its right and bottom sides. With W = 40 the face border ends at x = 35 and the
            // three shadow columns are 36, 37 and 38.
            p.Box(6, 6, W - 9, H - 9, 0x808080);
            p.Box(5, 5, W - 7, H - 7, 0xA0A0A0);
            p.Box(4, 4, W - 5, H - 5, 0xC0C0C0);
            p.Fill(0, 0, W - 5, H - 5, b);
            p.Box(0, 0, W - 4, H - 4, S(0.3f));
        } else if (st == 2) {
            windowBackColor_ = ambientBackColor_;
            // Pressed moves the face 3 pixels right and down and leaves the shadow out, so the
            // button seems to sink onto its background.
            p.Fill(3, 3, W, H, b);
            p.Box(3, 3, W - 3, H - 3, S(0.3f));
        }
        if (parentActive_ && showFocusRect_ && cue) {
            // The dotted frame moves by the same 3 pixels as the face.
            if (st == 2)
                p.FocusBox(6, 6, W - 3, H - 3);
            else
                p.FocusBox(3, 3, W - 6, H - 6);
        }
        return;
    }
    case StyleWhiteTop: {
        const int h2 = HalfBand(H);
        // A disabled button is painted as in the normal state, whatever drawState_ holds.
        const int state = enabled_ ? st : 0;
        const auto base = [&] {
            p.Grad(0, 0, W, h2, 0xFFFFFF, b);
            p.Grad(0, h2, W, H, b, b);
            p.Box(1, 1, W - 2, H, 0xFFFFFF);
        };
        if (state == 0 || state == 1) {
            if (state == 0) {
                ApplyButtonRegion();
                faceRect_ = face;
            }
            base();
            p.Box(0, 0, W, H, S(-0.2f));
            p.Line(2, H - 1, W - 2, H - 1, S(-0.25f));
        } else if (state == 2) {
            p.Grad(0, 0, W, h2, 0xFFFFFF, S(-0.1f));
            p.Grad(0, h2, W, H, S(-0.1f), S(-0.05f));
            p.Box(1, 1, W - 2, H, 0xFFFFFF);
            p.Box(0, 0, W, H, S(-0.23f));
            p.Corners(W, H, S(-0.1f));
            p.Line(2, H - 1, W - 2, H - 1, S(-0.4f));
        }
        p.Corners(W, H, S(0.05f));
        if (parentActive_ && showFocusRect_ && cue) {
            // This frame surrounds the caption, not the face. The rectangle comes from
            // PaintContent, which runs after this method, so it is the one stored by an earlier
            // unpressed paint; a pressed paint leaves it unchanged.
            const KxRect& r = captionFocusRect_;
            p.FocusBox(r.Left, r.Top, r.Right, r.Bottom);
        }
        return;
    }
    case StyleWarmGradient: {
        // About H / 2.7 for the upper band and the rest for the lower one; H = 27 gives roughly 10
        // and 17. H2 is a true height here, so the second ramp starts where the first ends.
        const KxBands band = WarmBands(H);
        const int h1 = band.H1;
        const int h2 = band.H2;
        if (toggled) {
            p.Grad(0, 0, W, h1, 0xA9D9FF, 0x6FC0FF);
            p.Grad(0, h1, W, h2, 0x3FABFF, 0x75E1FF);
            p.Box(0, 0, W, H, S(-0.34f));
            // A checked button under the pointer gets the same ramps as a pressed one, painted
            // over the checked ones. The frame has to be drawn again because the ramps cover it.
            if (isOver_) {
                p.Grad(0, 0, W, h1, 0x58C1FF, 0x51AFFF);
                p.Grad(0, h1, W, h2, 0x468FFF, 0x5FD3FF);
                p.Box(0, 0, W, H, S(-0.34f));
            }
            return;
        }
        if (st == 0) {
            fill(b);
            p.Grad(0, 0, W, h1, BlendColors(S(0.09f), 0xFFFFFF), BlendColors(S(0.07f), b));
            p.Grad(0, h1, W, h2, b, S(0.03f));
        } else if (st == 1) {
            p.Grad(0, 0, W, h1, 0xE1FFFF, 0xACEAFF);
            p.Grad(0, h1, W, h2, 0x67D7FF, 0x99E4FF);
        } else if (st == 2) {
            p.Grad(0, 0, W, h1, 0x58C1FF, 0x51AFFF);
            p.Grad(0, h1, W, h2, 0x468FFF, 0x5FD3FF);
        }
        if (st >= 0 && st <= 2)
            p.Box(0, 0, W, H, S(-0.34f));
        return;
    }
    case StyleToolbar: {
        if (!enabled_) {
            fill(b);
            p.Corners(W, H, b);
            return;
        }
        const qint32 rim = ShadeColor(0xCA9E61, 0.3f);
        if (st == 0) {
            ApplyButtonRegion();
            p.Fill(0, 0, W, H, b);
        } else if (st == 1) {
            // The flat lower band starts at H / 1.7: for H = 24 that is 14.1, so row 14.
            const int h3 = static_cast<int>(RoundHalfEven(H / 1.7));
            p.Grad(1, 1, W - 2, H - 2, 0xFDF9F1, 0xF8ECD0);
            p.Grad(1, h3, W - 2, H - 2, 0xF8ECD0, 0xF8ECD0);
            p.Box(0, 0, W, H, 0xCA9E61);
            p.Box(1, 1, W - 2, H - 2, 0xFFFFFF);
            p.Corners(W, H, rim);
        } else if (st == 2) {
            p.Grad(1, 1, W - 2, H - 2, 0xF1DEB0, 0xF9F1DB);
            p.Box(0, 0, W, H, 0xCA9E61);
            p.Box(1, 1, W - 2, H - 2, 0xFFFFFF);
            p.Corners(W, H, rim);
        }
        return;
    }
    case StyleFlatHighlight: {
        if (enabled_ && toggled) {
            fill(0xE8E6E1);
            p.Box(0, 0, W, H, ShadeColor(0x6F4B4B, 0.05f));
            return;
        }
        if (enabled_ && st == 1) {
            fill(0xEED2C1);
            p.Box(0, 0, W, H, 0xC56A31);
        } else if (enabled_ && st == 2) {
            fill(0xE2B598);
            p.Box(0, 0, W, H, 0x6F4B4B);
        } else if (!enabled_ || st == 0) {
            // Disabled lands here for any state, checked included, because the branches above all
            // ask for enabled_.
            p.Grad(0, 0, W, H, BlendColors(S(0.26f), 0xFFFFFF), b);
        }
        return;
    }
    case StyleGlass: {
        const qint32 white = 0xFFFFFF;
        if (st == 0) {
            ApplyButtonRegion();
            p.Fill(0, 0, W, H, b);
            // The sheen covers rows 0 to 4 and the lower ramp starts at row 6. Row 5 keeps the
            // plain fill from the line above as a seam between them.
            p.Grad(0, 0, W, 5, ShadeColor(BlendColors(b, white), 0.1f), b);
            p.Grad(0, 6, W, H - 1, S(-0.05f), BlendColors(white, S(0.1f)));
            p.Box(0, 0, W, H, S(-0.33f));
        } else if (st == 1) {
            p.Fill(0, 0, W, H, S(0.05f));
            p.Grad(0, 0, W, 5, ShadeColor(BlendColors(S(0.05f), white), 0.15f), S(0.05f));
            p.Grad(0, 6, W, H - 1, b, BlendColors(white, S(0.15f)));
            p.Box(0, 0, W, H, S(-0.28f));
        } else if (st == 2) {
            p.Fill(0, 0, W, H, S(-0.03f));
            p.Grad(0, 0, W, 5, ShadeColor(BlendColors(b, white), 0.1f), b);
            p.Grad(0, 6, W, H - 1, S(-0.08f), BlendColors(white, S(0.07f)));
            p.Box(0, 0, W, H, S(-0.36f));
        }
        p.Corners(W, H, S(-0.5f));
        return;
    }
    // An unknown style leaves the window background; the caption and picture are still drawn.
    default: return;
    }
}

namespace {

// The picture in grey, g = (blue + green + red) / 3; an icon keeps its alpha.
QImage Grayed(const QImage& picture)
{
    // Works on a converted copy, so the stored picture keeps its colours. The 32-bit format lets
    // each scan line be read as an array of QRgb. Red 200, green 100 and blue 30 give 330 / 3 =
    // 110.
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = (qBlue(line[x]) + qGreen(line[x]) + qRed(line[x])) / 3;
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return grey;
}

// The pixels of one colour made transparent.
QImage Keyed(const QImage& picture, QRgb key)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Alpha is masked out of the comparison, so only the colour decides. Zero is fully
        // transparent black.
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == (key & 0xFFFFFFu))
                line[x] = 0;
    }
    return out;
}

}  // namespace

// Measures the caption, has LayoutContent work out the places, then draws the picture and the
// caption over the finished face.
void kxbutton::PaintContent(Painter& p)
{
    const QFontMetrics metrics(font());
    KxContentInput in;
    in.Width = w_;
    in.Height = h_;
    // The caption is measured as stored, with the ampersand of an access key counted in;
    // HasAccessKey tells the layout that there is one.
    in.TextWidth = metrics.horizontalAdvance(caption_);
    in.TextHeight = metrics.height();
    in.PictureHeight = picture_.IsNull() ? 0 : picture_.Image.height();
    in.PictureAlign = pictureAlign_;
    in.CaptionAlign = captionAlign_;
    in.HasAccessKey = !accessKeys_.isEmpty();
    in.ButtonStyle = buttonStyle_;
    in.DrawState = drawState_;
    const KxContentLayout layout = LayoutContent(in);
    // Other paints keep the last stored rectangle, which PaintFace reads for its focus frame.
    if (layout.SetsFocusRect)
        captionFocusRect_ = layout.CaptionFocusRect;

    QPainter painter(&p.Surface());
    const int size = layout.P;
    const QRect box(layout.Px, layout.Py, size, size);
    if (!picture_.IsNull()) {
        const QImage& image = picture_.Image;
        if (!enabled_) {
            QImage grey = Grayed(image);
            // Greying has changed the colours, so maskColor_ no longer fits; the grey of the top
            // left pixel serves as the key instead.
            if (picture_.Type == KxPicture::Bitmap && useMaskColor_)
                grey = Keyed(grey, grey.pixel(0, 0));
            else if (picture_.Type == KxPicture::Bitmap)
                grey = grey.convertToFormat(QImage::Format_RGB32);
            painter.drawImage(box, grey);
        } else if (picture_.Type == KxPicture::Icon) {
            // An icon is drawn in its own size with its own alpha, while a plain bitmap below is
            // scaled to the square box.
            painter.drawImage(layout.Px, layout.Py, image);
        } else if (useMaskColor_) {
            // Cut to the box rather than scaled, so the key colour is compared with the original
            // pixels and not with blended ones.
            painter.drawImage(layout.Px, layout.Py, Keyed(image.copy(0, 0, size, size), ToRgb(maskColor_)));
        } else {
            painter.drawImage(box, image.convertToFormat(QImage::Format_RGB32));
        }
    }

    // PaintFace may have just replaced foreColor_, so it has to be read here, after the face.
    const qint32 text = ResolveColor(enabled_ ? foreColor_ : SysGrayText);
    painter.setPen(QColor::fromRgb(ToRgb(text)));
    painter.setFont(font());
    const KxRect& t = layout.TextBox;
    const QRect textRect(t.Left, t.Top, t.Right - t.Left, t.Bottom - t.Top);
    // A caption longer than its box is cut off at the edge of the box.
    painter.setClipRect(textRect);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, caption_);
}

}  // namespace granary
