// The faces of the eight button styles, composed on the off-screen surface.
#include "controls/lv_button_colors.h"
#include "controls/lv_button_painter_p.h"
#include "controls/lv_buttons.h"
#include "util/vb.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>

namespace granary {

namespace {

// Composes a button's face on surface_ and copies it to the screen when Qt asks for a paint.
// RedrawButton runs one PaintStyle method, which goes through PaintBackground and
// PrepareShapeFrame for clip and fill, then draws picture and caption, then edges for shapes 0 to
// 3, and last the focus cue. The style methods hand results back through three references: the
// edge colours, a state number and a frame code. For shapes from 4 up, RedrawButton turns the
// frame code and edge entry 12 into outlineRegion_ and outlineColour_, which paintEvent draws over
// the copied surface.
constexpr qint32 White = 0xFFFFFF;
constexpr qint32 Grey = 0x808080;
constexpr qint32 Black = 0;
// A negative colour means "not set": DrawEdges skips such an entry, while 0 is a real colour,
// black.
constexpr qint32 NoLine = -1;

// Screen y grows downwards, so -1 is up: direction 3 moves up and left. ApplyCustomClickOffset
// adds the result on the press and subtracts it on the release. Codes outside 1 to 8 give no
// shift.
QPoint CustomClickOffset(int direction)
{
    switch (direction) {
    case 1:
        return { 0, -1 };
    case 2:
        return { 1, -1 };
    case 3:
        return { -1, -1 };
    case 4:
        return { 1, 1 };
    case 5:
        return { -1, 1 };
    case 6:
        return { 1, 0 };
    case 7:
        return { 0, 1 };
    case 8:
        return { -1, 0 };
    default:
        return { 0, 0 };
    }
}

// Entries are edge numbers from 1 to 12 as used in DrawEdges; entry 0 belongs to no segment. There
// is no range check, so a number above 12 would write past the array.
void SetEntries(std::array<qint32, 13>& c, std::initializer_list<int> entries, qint32 colour)
{
    for (int e : entries)
        c[static_cast<size_t>(e)] = colour;
}

}  // namespace

// Both flags are required, so a press held while the mouse is off the button counts as not pressed
// and the face is drawn raised again.
bool lvButtons_H::Pressed() const
{
    return (buttonState_ & StatePressed) && (buttonState_ & StateMouseOver);
}

// Rebuilds the face from the current member values, so it has to run after a change to them;
// paintEvent by itself only copies the last result.
void lvButtons_H::RedrawButton()
{
    // The style range check is what lets the default branch of the switch below stand for style 7.
    if (drawingDelayed_ || buttonStyle_ < 0 || buttonStyle_ > 7)
        return;
    // The surface is kept at least one pixel in each direction, since PaintBackground divides by
    // its height.
    if (surface_.size() != QSize(std::max(width(), 1), std::max(height(), 1)))
        PrepareOffscreen();
    EdgeColours c;
    // Styles fill in just the entries they need, and whatever stays at NoLine is left undrawn.
    c.fill(NoLine);
    int state = 0;
    // Frame codes: 0 means nothing was painted, 1 means no shape outline, and 3 or 4, set by
    // PrepareShapeFrame, allow one for shapes 4 and up.
    int frame = 1;
    {
        // The inner block ends the painter's life, and with it the QPainter on surface_, before
        // the outline is worked out and the repaint is requested.
        Painter p(surface_);
        switch (buttonStyle_) {
        case 0:
            PaintStyle0(p, c, state, frame);
            break;
        case 1:
            PaintStyle1(p, c, state, frame);
            break;
        case 2:
            PaintStyle2(p, c, state, frame);
            break;
        case 3:
            PaintStyle3(p, c, state, frame);
            break;
        case 4:
            PaintStyle4(p, c, state, frame);
            break;
        case 5:
            PaintStyle5(p, c, state, frame);
            break;
        case 6:
            PaintStyle6(p, c, state, frame);
            break;
        default:
            PaintStyle7(p, c, state, frame);
            break;
        }
    }
    // Entry 12 serves twice: it is the last outer edge segment for shapes 0 to 3 and the outline
    // colour for the shapes above.
    qint32 colour = c[12];
    // Frame 0: the press just moved the window; it shows the face it had.
    if (frame == 0)
        return;
    outlineRegion_ = QRegion();
    if (frame > 1 && buttonShape_ >= 4) {
        // Shapes 4 and 5 can reach this point with frame above 1 only in style 2, because the
        // other styles reset frame to 1 for shapes below 6.
        if (buttonShape_ <= 6) {
            if (buttonStyle_ == 2 && !Pressed())
                outlineRegion_ = insetRegion1_;
            else if (buttonShape_ == 6)
                outlineRegion_ = windowRegion_;
        } else if (hoverActive_ && !Pressed()) {
            if (buttonStyle_ != 2)
                colour = faceColors_.HoverFace;
            // Outside style 2, a hover colour equal to the button's own back colour gets no
            // outline.
            if (!(colour == TranslateColor(backColor_) && buttonStyle_ != 2))
                outlineRegion_ = windowRegion_;
        } else if (buttonState_ & StateDefault) {
            outlineRegion_ = buttonShape_ == 8 ? insetRegion2_ : insetRegion1_;
            if (value_ && buttonStyle_ != 2)
                colour = ShiftColor(faceColors_.DownFace, -32);
        }
    }
    outlineColour_ = colour;
    update();
}

void lvButtons_H::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
    // A pixel belongs to inner when its left, right, upper and lower neighbours all lie in the
    // region. Subtracting inner leaves a border one pixel wide: a 10 by 10 square keeps 36 of its
    // 100 pixels. It is drawn on the widget, so surface_ stays unchanged.
    if (!outlineRegion_.isEmpty()) {
        const QRegion inner = outlineRegion_.translated(1, 0) & outlineRegion_.translated(-1, 0)
            & outlineRegion_.translated(0, 1) & outlineRegion_.translated(0, -1);
        for (const QRect& r : outlineRegion_ - inner)
            painter.fillRect(r, ToQColor(outlineColour_));
    }
}

// Moves the widget once per press and back once on release, with StateShifted remembering that the
// move is in effect. With direction 4 a button at (10,10) goes to (11,11) and later returns to
// (10,10). True is returned only for the move on the press, and the caller then skips painting;
// the move back lets painting go on.
bool lvButtons_H::ApplyCustomClickOffset()
{
    if (customClick_ == 0 || mode_ != ModeCommand)
        return false;
    const QPoint offset = CustomClickOffset(customClick_);
    // Without the StateShifted test, each redraw during one press would move the button a further
    // pixel.
    if (Pressed() && !(buttonState_ & StateShifted)) {
        move(pos() + offset);
        buttonState_ |= StateShifted;
        update();
        return true;
    }
    if (!Pressed() && (buttonState_ & StateShifted)) {
        move(pos() - offset);
        buttonState_ &= ~StateShifted;
    }
    return false;
}

// Sets the clip for the face and returns the frame code: 0 when the button was just moved, 1 for
// no clip, 3 after clipping to insetRegion1_, 4 after painting a shaded ring and clipping to
// insetRegion2_. The clip stays on the painter, so the background, picture and caption drawn
// afterwards are held inside it too.
int lvButtons_H::PrepareShapeFrame(Painter& p)
{
    if (ApplyCustomClickOffset())
        return 0;
    int r = 1;
    // An idle style 5 button is flat: no ring, no clip and no outline.
    if (buttonStyle_ == 5 && !hoverActive_ && !Pressed() && !value_) {
        p.ClearClip();
        return r;
    }
    // PaintGradient takes its direction from gradientMode_, so the member is borrowed for the
    // rings and must be restored before PaintBackground reads it for the face.
    const int savedMode = gradientMode_;
    p.ClearClip();
    // Only the oval and picture shapes have inset regions; for the others
    // clipping to them means no clip at all.
    auto clipTo = [&](const QRegion& inset) {
        if (hasInsetRegions_)
            p.SetClip(inset);
        else
            p.ClearClip();
    };
    bool ringed = false;
    // The ring is what remains visible of a full gradient, white at the top and grey at the
    // bottom, once the face has been painted inside insetRegion2_.
    if (buttonStyle_ == 5 && (value_ || (buttonShape_ != 6 && buttonShape_ != 7))) {
        gradientMode_ = 3;
        PaintGradient(p, White, Grey);
        clipTo(insetRegion2_);
        r = 4;
        ringed = true;
    }
    // The reversed shading, grey to white, marks a pressed or set button. In style 5 this can
    // follow the block above; it is clipped to insetRegion1_ first, so the part of the earlier
    // ring outside that region survives.
    if ((Pressed() || value_) && buttonShape_ != 6 && buttonShape_ != 7) {
        clipTo(insetRegion1_);
        gradientMode_ = 3;
        PaintGradient(p, Grey, White);
        clipTo(insetRegion2_);
        r = 4;
        ringed = true;
    }
    if (!ringed) {
        if (buttonShape_ == 7 || (buttonShape_ == 6 && hoverActive_)) {
            p.FrameRegion(windowRegion_, buttonShape_ == 6 ? Black : TranslateColor(backColor_));
            clipTo(insetRegion1_);
            r = 3;
        } else if (buttonShape_ != 6) {
            clipTo(insetRegion1_);
            r = 3;
        }
    }
    gradientMode_ = savedMode;
    return r;
}

// Picks the state number and fills the face, unless the frame code is 0. It must come before any
// other drawing, because it covers the whole clipped area and sets the clip for what follows.
// Negative gradientEnd and hover values fall back to face and are written back to the caller.
void lvButtons_H::PaintBackground(Painter& p, qint32 face, int& state, int& frame, qint32& gradientEnd, qint32& hover)
{
    frame = PrepareShapeFrame(p);
    if (frame == 0)
        return;
    // States are 2 for pressed, 1 for StateDefault and 0 for neither; the style methods may
    // renumber them before choosing edge colours.
    state = Pressed() ? 2 : ((buttonState_ & StateDefault) ? 1 : 0);
    if (hover < 0)
        hover = face;
    // A command button loses the hover fill while pressed, the other modes lose it while value_ is
    // set.
    const bool hoverFill
        = hoverActive_ && ((mode_ == ModeCommand && !Pressed()) || (mode_ > ModeCommand && !value_));
    const qint32 fill = hoverFill ? hover : face;
    const int w = p.Width();
    const int h = p.Height();
    // Set buttons and shapes 7 and up get no gradient and fall through to the plain fills.
    if (gradientMode_ != 0 && !value_ && buttonShape_ < 7) {
        // Hovering replaces the gradient with a solid fill, except when the hover colour equals
        // the gradient colour; then the gradient stays.
        if (hoverActive_ && !Pressed() && gradientColor_ != hoverBackColor_) {
            p.Rectangle(0, 0, w, h, hover);
        } else {
            if (gradientEnd < 0)
                gradientEnd = face;
            PaintGradient(p, face, gradientEnd);
        }
        return;
    }
    if (buttonStyle_ == 2 && (isEnabled() || mode_ > ModeCommand)) {
        const int rows = static_cast<int>(RoundHalfEven(h));
        // Each row is shifted further from the fill colour, down to about -25 at the bottom. With
        // h = 25, row 0 is unshifted, row 10 gets -10 and row 24 gets -24. The extra pass at i = h
        // lies below the surface and shows nothing.
        for (int i = 0; i <= rows; ++i)
            p.Rectangle(0, i, w, i + 1, ShiftColor(fill, static_cast<int>(RoundHalfEven(-25.0 * i / h)), true));
        return;
    }
    p.Rectangle(0, 0, w, h, fill);
}

// Modes 1 and 2 run across in columns, 3 and 4 run down in rows. Odd modes go from a to b, even
// modes read the same colours backwards. Any other mode paints nothing.
void lvButtons_H::PaintGradient(Painter& p, qint32 a, qint32 b)
{
    const int mode = gradientMode_;
    if (mode < 1 || mode > 4)
        return;
    const bool columns = mode <= 2;
    const int w = p.Width();
    const int h = p.Height();
    const int span = columns ? w : h;
    if (span <= 0)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the assumed span gives a ratio of exactly 4, which selects one-pixel stripes.
    const int screenSpan = screen ? (columns ? screen->size().width() : screen->size().height()) : 4 * span;
    // A button wider than a quarter of the screen gets stripes of two pixels.
    const int step = screenSpan / span < 4 ? 2 : 1;
    const int n = span / step;
    if (n <= 0)
        return;
    const std::vector<qint32> colours = BuildGradientColours(n, a, b);
    const bool forward = (mode % 2) == 1;
    for (int i = 0; i < n; ++i) {
        const qint32 colour = colours[static_cast<size_t>(forward ? i : n - 1 - i)];
        if (columns)
            p.Rectangle(i * step, 0, i * step + step, h, colour);
        else
            p.Rectangle(0, i * step, w, i * step + step, colour);
    }
}

// Draws up to three rings from one point list: points 0 to 4 take entries 1 to 4, points 5 to 9
// take entries 5 to 8, and points 10 to 14 take entries 9 to 12. Points 14 to 15 add a closing
// line. The list therefore needs at least 16 points.
void lvButtons_H::DrawEdges(Painter& p, const EdgePointList& pts, const EdgeColours& c, int outerStyle)
{
    struct Segment
    {
        int from;
        int entry;
        bool outer;
    };
    // Point and entry numbers drift apart because each ring of four segments uses five points; the
    // jumps from 3 to 5 and from 8 to 10 keep the rings from being joined.
    static constexpr Segment segments[] = { { 0, 1, false }, { 1, 2, false }, { 2, 3, false }, { 3, 4, false },
        { 5, 5, false }, { 6, 6, false }, { 7, 7, false }, { 8, 8, false }, { 10, 9, true }, { 11, 10, true },
        { 12, 11, true }, { 13, 12, true } };
    qint32 penColour = p.PenColour();
    bool penDotted = false;
    for (const Segment& s : segments) {
        const qint32 colour = c[static_cast<size_t>(s.entry)];
        if (colour < 0)
            continue;
        // Colour and dotting change together, so a segment in the colour already selected keeps
        // the current line style.
        if (colour != penColour) {
            penColour = colour;
            penDotted = s.outer && outerStyle == 2;
        }
        p.Line(pts[static_cast<size_t>(s.from)], pts[static_cast<size_t>(s.from + 1)], penColour, penDotted);
    }
    // This line has no entry of its own and takes the pen last used. If all entries were NoLine,
    // that is the colour p held on entry, which Painter::Rectangle sets to its latest fill.
    if (p.Width() > 1)
        p.Line(pts[14], pts[15], penColour, penDotted);
    p.SetPenColour(penColour);
}

// Draws the picture first and the caption over it. A negative text means that the caller chose no
// colour. face is used only to derive the relief colours, and singlePass only matters for a
// disabled button.
void lvButtons_H::DrawCaptionAndPicture(Painter& p, qint32 face, qint32 text, bool offset, bool singlePass)
{
    QRect caption = captionRect_;
    QRect picture = pictureRect_;
    // The content moves with the press, diagonally for shapes 0 to 3 and straight down for the
    // others. Style 3 keeps it still.
    if ((offset || Pressed()) && buttonStyle_ != 3) {
        const QPoint d = buttonShape_ <= 3 ? QPoint(1, 1) : QPoint(0, 1);
        caption.translate(d);
        picture.translate(d);
    }
    // A picture shape swaps its picture for the caption while value_ is set; the next test hides
    // the caption of shapes above 4 the rest of the time.
    if (!(value_ && IsPictureShape(buttonShape_)))
        DrawButtonPicture(p, picture);
    if (caption_.isEmpty() || (buttonShape_ > 4 && !value_))
        return;
    const int align = captionAlign_ == AlignLeft ? Qt::AlignLeft
        : captionAlign_ == AlignRight            ? Qt::AlignRight
                                                 : Qt::AlignHCenter;
    const int flags = Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::AlignTop | align;
    const QString shown = CaptionText();
    QPainter& qp = p.Qp();
    qp.setFont(captionFont_);
    auto draw = [&](qint32 colour, const QRect& r) {
        qp.setPen(ToQColor(colour));
        qp.drawText(r, flags, shown);
    };
    qint32 colour = text;
    if (!isEnabled()) {
        // Prepares an embossed look: white text one pixel down and right here, then grey text at
        // the original place in the second pass below. A gradient forces this even if the caller
        // asked for a single pass.
        if (text < 0 || gradientMode_ != 0) {
            colour = White;
            caption.translate(1, 1);
            singlePass = false;
        }
    } else {
        if (hoverActive_ && !Pressed())
            colour = TranslateColor(hoverForeColor_);
        else if (gradientMode_ != 0 && !value_)
            colour = TranslateColor(foreColor_);
        else
            colour = buttonStyle_ == 7 ? text : TranslateColor(foreColor_);
        // The relief is two extra copies on either side of the text. From the original place they
        // land at (-1,0) and (1,2), and the text itself at (0,1), so each copy is one pixel away
        // from it diagonally.
        if (captionStyle_ != 0) {
            const int d = captionStyle_ == 2 ? 40 : -40;
            caption.translate(-1, 0);
            draw(ShiftColor(face, d), caption);
            caption.translate(2, 2);
            draw(ShiftColor(face, -d), caption);
            caption.translate(-1, -1);
        }
    }
    draw(colour, caption);
    if (!isEnabled() && !singlePass) {
        caption.translate(-1, -1);
        draw(Grey, caption);
    }
}

// Draws nothing without StateDefault or for shapes 7 and 8. Callers run it last, since the dotted
// frame ends and restarts the QPainter, which drops its clip, pen and font. The colour matters
// only for solid lines; a negative one becomes black.
void lvButtons_H::DrawFocusCue(Painter& p, qint32 colour, bool solid, bool aroundCaption)
{
    if (!(buttonState_ & StateDefault) || buttonShape_ > 6)
        return;
    if (buttonShape_ >= 4) {
        if (buttonStyle_ == 2)
            return;
        aroundCaption = true;
    }
    const int w = width();
    const int h = height();
    const int cl = contentLeft_;
    const int cr = contentRight_;
    if (buttonShape_ >= 1 && buttonShape_ <= 3) {
        const int lc = cl != 0 ? 1 : 0;
        // Follows the slanted sides and is solid whatever the caller passed. With straight sides,
        // w = 100, h = 30, contentLeft_ = 0 and contentRight_ = 100, the points are (4,25), (4,4),
        // (95,4), (95,25) and (3,25). The last x is one less than the first because Line leaves
        // out its end point.
        const int rc = w > cr ? 1 : 0;
        const QPoint pts[] = { { cl + 4 - 6 * lc, h - 5 }, { lc ? 8 : 4, 4 }, { cr + 4 * rc - 5, 4 },
            { w - 5 - 6 * rc, h - 5 }, { cl + 3 - 4 * lc, h - 5 } };
        const qint32 c = colour < 0 ? Black : colour;
        for (int i = 0; i < 4; ++i)
            p.Line(pts[i], pts[i + 1], c);
        return;
    }
    if (colour < 0)
        colour = Black;
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    if (aroundCaption) {
        QRect base = captionRect_;
        // With no caption the frame goes around the picture, held four pixels inside the right and
        // bottom sides.
        if (caption_.isEmpty()) {
            base = pictureRect_;
            base.setRight(std::min(base.right(), w - 5));
            base.setBottom(std::min(base.bottom(), h - 5));
        }
        l = base.left();
        t = base.top();
        // Computed from the width because QRect::right() is one less than left plus width; r and b
        // are exclusive edges from here on.
        r = base.left() + base.width();
        b = base.top() + base.height();
        const int capRight = captionRect_.left() + captionRect_.width();
        // The gap is two pixels when the caption leaves room on both sides, otherwise one.
        const int e = (capRight < cr - 4 && captionRect_.left() > cl + 4) ? 2 : 1;
        l -= e;
        t -= e;
        r += e;
        b += e;
        // Follows the moved caption, with the far edges going twice as far. For a caption from x =
        // 20 to 60 with a gap of 2, the frame spans 18 to 62, and 19 to 64 once pressed in shapes
        // 0 to 3.
        if ((Pressed() || value_) && buttonStyle_ != 3) {
            const QPoint d = buttonShape_ <= 3 ? QPoint(1, 1) : QPoint(0, 1);
            l += d.x();
            t += d.y();
            r += 2 * d.x();
            b += 2 * d.y();
        }
    } else {
        l = cl + 4;
        t = 4;
        r = cr - 4;
        b = h - 4;
    }
    if (!solid) {
        p.InvertDottedFrame(QRect(l, t, r - l, b - t));
        return;
    }
    const QPoint corners[] = { { l, t }, { r - 1, t }, { r - 1, b - 1 }, { l, b - 1 }, { l, t } };
    for (int i = 0; i < 4; ++i)
        p.Line(corners[i], corners[i + 1], colour);
    p.SetPixel(l, t, colour);
}

// Common ending for styles 0, 1, 3, 4, 5 and 6. Setting frame to 1 tells RedrawButton to draw no
// shape outline; in the remaining cases entry 12 is given a colour, black, because the style
// methods fill edge entries only for shapes 0 to 3.
void lvButtons_H::FinishStandardStyle(Painter& p, EdgeColours& c, int, int& frame, qint32 focusColour, bool solid,
    bool aroundCaption, int outerStyle)
{
    if (buttonShape_ <= 3)
        DrawEdges(p, EdgePoints(buttonShape_, width(), height(), contentLeft_, contentRight_), c, outerStyle);
    if (buttonShape_ < 6 || (buttonShape_ == 6 && !hoverActive_ && !Pressed()))
        frame = 1;
    else
        c[12] = Black;
    DrawFocusCue(p, focusColour, solid, aroundCaption);
}

// The face, background, caption and picture that styles 0, 1, 4, 5 and 6
// share. False when only the background is painted (no frame).
bool lvButtons_H::PaintStandardFace(Painter& p, int& state, int& frame, qint32& face, qint32& text)
{
    face = (mode_ > 0 && value_) ? faceColors_.CheckedFace : faceColors_.Face;
    // -1 leaves the choice to DrawCaptionAndPicture: ForeColor or the hover colour when enabled,
    // the embossed pair when disabled.
    text = (!isEnabled() && mode_ > 0) ? Grey : -1;
    qint32 gradientEnd = TranslateColor(gradientColor_);
    qint32 hover = faceColors_.HoverFace;
    PaintBackground(p, face, state, frame, gradientEnd, hover);
    if (frame == 0)
        return false;
    DrawCaptionAndPicture(p, face, text, value_, mode_ > 0);
    return true;
}

// Focus rectangle colour of those styles (style 5 has its own).
qint32 lvButtons_H::StandardFocus(qint32 face, qint32 text) const
{
    // text may be -1 here, which DrawFocusCue turns into black.
    return OnOrHeld() ? Black : (buttonShape_ >= 1 && buttonShape_ <= 3) ? ShiftColor(face, -48) : text;
}

void lvButtons_H::PaintStyle0(Painter& p, EdgeColours& c, int& state, int& frame)
{
    qint32 f = 0;
    qint32 t = 0;
    if (!PaintStandardFace(p, state, frame, f, t))
        return;
    const qint32 focus = StandardFocus(f, t);
    if (buttonShape_ <= 3) {
        const qint32 light = VbRgb(233, 233, 233);
        qint32 m = Pressed() ? f : light;
        if (OnOrHeld()) {
            state = 3;
            // State 3 exists only in this style and stands for a button for which OnOrHeld() is
            // true.
            m = light;
        }
        switch (state) {
        case 0:
            SetEntries(c, { 5, 6 }, m);
            SetEntries(c, { 7, 8 }, Grey);
            SetEntries(c, { 9, 10 }, White);
            SetEntries(c, { 11, 12 }, Black);
            break;
        case 1:
            // The same rings as in state 0, each moved one ring inwards: the colours of 5 to 12 go
            // to 1 to 8, which frees 9 to 12 for an all-black border.
            SetEntries(c, { 1, 2 }, m);
            SetEntries(c, { 3, 4 }, Grey);
            SetEntries(c, { 5, 6 }, White);
            SetEntries(c, { 7, 8, 9, 10, 11, 12 }, Black);
            break;
        case 2:
            SetEntries(c, { 7, 8 }, Grey);
            SetEntries(c, { 9, 10 }, (buttonState_ & StateDefault) ? Black : White);
            SetEntries(c, { 11, 12 }, Black);
            break;
        default:
            SetEntries(c, { 7, 8 }, m);
            SetEntries(c, { 9, 10 }, Black);
            SetEntries(c, { 11, 12 }, White);
            break;
        }
    }
    FinishStandardStyle(p, c, state, frame, focus, value_, false);
}

void lvButtons_H::PaintStyle1(Painter& p, EdgeColours& c, int& state, int& frame)
{
    qint32 f = 0;
    qint32 t = 0;
    if (!PaintStandardFace(p, state, frame, f, t))
        return;
    const qint32 focus = StandardFocus(f, t);
    if (buttonShape_ <= 3) {
        // Leaves just two cases, 2 for down and 1 for everything else; the two inner rings swap
        // white and grey between them.
        if (OnOrHeld())
            state = 2;
        else if (state < 2)
            state = 1;
        SetEntries(c, { 1, 2, 5, 6 }, state == 2 ? Grey : White);
        SetEntries(c, { 3, 4, 7, 8 }, state == 2 ? White : Grey);
        SetEntries(c, { 9, 10, 11, 12 }, Black);
    }
    FinishStandardStyle(p, c, state, frame, focus, value_, false);
}

void lvButtons_H::PaintStyle2(Painter& p, EdgeColours& c, int& state, int& frame)
{
    // base stays the untouched face and feeds the edge colours, so the edges do not shift when f
    // changes for a pressed or disabled command button.
    const qint32 base = (mode_ > 0 && value_) ? faceColors_.CheckedFace : faceColors_.Face;
    qint32 f = base;
    if (mode_ == ModeCommand) {
        if (Pressed() && gradientMode_ == 0)
            f = faceColors_.DownFace;
        else if (!isEnabled())
            f = ShiftColor(base, -24, true);
    }
    const qint32 t = !isEnabled() ? ShiftColor(f, -104, true) : ((!isEnabled() && mode_ > 0) ? Grey : -1);
    qint32 e = gradientMode_ != 0 ? ShiftColor(TranslateColor(gradientColor_), 48, true) : f;
    qint32 hover = faceColors_.HoverFace;
    PaintBackground(p, f, state, frame, e, hover);
    if (frame == 0)
        return;
    DrawCaptionAndPicture(p, f, t, value_, true);
    if (buttonShape_ >= 4) {
        // For these shapes entry 12 is only the outline colour for RedrawButton: blue for
        // StateDefault, orange under the mouse, which wins, and no outline otherwise.
        if ((buttonState_ & StateDefault) && !hoverActive_)
            c[12] = VbRgb(107, 130, 239);
        else if (hoverActive_)
            c[12] = VbRgb(231, 150, 0);
        else
            frame = 1;
        return;
    }
    auto s = [](qint32 colour, int step) { return ShiftColor(colour, step, true); };
    // Ends in one of four columns of the table: 0 plain, 1 StateDefault, 2 down, 3 mouse over
    // without a press. Hover is tested last and overrides the others, and without showFocusRect_
    // column 1 becomes column 0.
    if (isEnabled()) {
        if (OnOrHeld())
            state = (buttonState_ & StateDefault) ? 1 : 2;
        if ((buttonState_ & StateMouseOver) && !(buttonState_ & StatePressed))
            state = 3;
        else if (state == 1 && !showFocusRect_)
            state = 0;
        SetEntries(c, { 9, 10, 11, 12 }, VbRgb(0, 60, 115));
        // Rows are edge entries 1 to 8, columns the state. In state 3, entry 1 takes row 0, column
        // 3: VbRgb(255, 203, 107). Row numbers are one lower than entries because entry 0 is
        // unused.
        const std::array<std::array<qint32, 4>, 8> table = { {
            { s(base, -10), VbRgb(181, 209, 240), s(base, -22), VbRgb(255, 203, 107) },
            { s(base, 10), VbRgb(189, 215, 247), s(base, -24), VbRgb(255, 219, 140) },
            { s(base, -24), VbRgb(181, 209, 240), base, VbRgb(255, 203, 107) },
            { s(base, -32), VbRgb(140, 174, 231), s(base, 10), VbRgb(255, 178, 49) },
            { s(base, -5), VbRgb(140, 174, 231), s(base, -32), VbRgb(255, 178, 49) },
            { s(base, 16), VbRgb(191, 223, 255), s(base, -32), VbRgb(255, 233, 166) },
            { s(base, -36), VbRgb(140, 174, 231), s(base, 5), VbRgb(255, 178, 49) },
            { s(base, -48), VbRgb(107, 130, 239), s(base, 16), VbRgb(231, 150, 0) },
        } };
        for (size_t entry = 0; entry < table.size(); ++entry)
            c[entry + 1] = table[entry][static_cast<size_t>(std::clamp(state, 0, 3))];
    } else {
        SetEntries(c, { 9, 10, 11, 12 }, s(base, -84));
    }
    DrawEdges(p, EdgePoints(buttonShape_, width(), height(), contentLeft_, contentRight_), c, -1);
    const int w = width();
    const int h = height();
    // Adds a border-coloured pixel just inside each corner, which rounds it. A side is treated
    // this way only when the content reaches the widget's edge there.
    if (contentLeft_ == 0) {
        p.SetPixel(1, h - 2, c[9]);
        p.SetPixel(1, 1, c[9]);
    }
    if (w == contentRight_) {
        p.SetPixel(w - 2, h - 2, c[9]);
        p.SetPixel(w - 2, 1, c[9]);
    }
}

void lvButtons_H::PaintStyle3(Painter& p, EdgeColours& c, int& state, int& frame)
{
    qint32 f = faceColors_.Face;
    if (mode_ == ModeCommand && Pressed())
        f = faceColors_.DownFace;
    else if (mode_ > 0 && value_)
        f = faceColors_.CheckedFace;
    const qint32 t = isEnabled() ? Grey : ShiftColor(Grey, -16);
    qint32 e = TranslateColor(gradientColor_);
    qint32 hover = faceColors_.HoverFace;
    PaintBackground(p, f, state, frame, e, hover);
    if (frame == 0)
        return;
    DrawCaptionAndPicture(p, f, t, false, true);
    if (buttonShape_ <= 3) {
        const qint32 d = ShiftColor(Grey, -26);
        if (isEnabled() || mode_ > 0) {
            // Modes other than command ignore the pressed state and use 2 for set or held and 3
            // for not; only state 2 changes the colours below.
            if (mode_ > 0)
                state = (value_ || heldButton_) ? 2 : 3;
            if (state < 2)
                state = 1;
            SetEntries(c, { 5, 6 }, state == 2 ? f : White);
            SetEntries(c, { 7, 8, 9, 10 }, d);
            SetEntries(c, { 11, 12 }, White);
        } else {
            SetEntries(c, { 1, 2, 3, 4, 5, 6, 7, 8 }, f);
            SetEntries(c, { 9, 10, 11, 12 }, d);
        }
    }
    // Style 3 passes its own focus colour and asks for a solid frame around the caption, unlike
    // the other callers.
    FinishStandardStyle(p, c, state, frame, VbRgb(153, 153, 204), true, true);
}

void lvButtons_H::PaintStyle4(Painter& p, EdgeColours& c, int& state, int& frame)
{
    qint32 f = 0;
    qint32 t = 0;
    if (!PaintStandardFace(p, state, frame, f, t))
        return;
    const qint32 focus = StandardFocus(f, t);
    if (buttonShape_ <= 3) {
        // This style fills only the outer ring; the inner entries stay at NoLine.
        if (OnOrHeld())
            state = 2;
        else if (state < 2)
            state = 1;
        SetEntries(c, { 9, 10 }, state == 2 ? Grey : White);
        SetEntries(c, { 11, 12 }, state == 2 ? White : Grey);
    }
    FinishStandardStyle(p, c, state, frame, focus, value_, false);
}

void lvButtons_H::PaintStyle5(Painter& p, EdgeColours& c, int& state, int& frame)
{
    qint32 f = 0;
    qint32 t = 0;
    if (!PaintStandardFace(p, state, frame, f, t))
        return;
    const qint32 focus = (f == faceColors_.Face && buttonShape_ > 0) ? ShiftColor(containerBackColor_, -32) : Black;
    // Edges appear only with the mouse over the button or value_ set. Otherwise all entries stay
    // at NoLine and DrawEdges is left with its closing line.
    if (buttonShape_ <= 3 && ((buttonState_ & StateMouseOver) || value_)) {
        if (OnOrHeld())
            state = 2;
        else if (state < 2)
            state = 1;
        SetEntries(c, { 9, 10 }, state == 2 ? Grey : White);
        SetEntries(c, { 11, 12 }, state == 2 ? White : Grey);
    }
    FinishStandardStyle(p, c, state, frame, focus, value_, false);
}

void lvButtons_H::PaintStyle6(Painter& p, EdgeColours& c, int& state, int& frame)
{
    qint32 f = 0;
    qint32 t = 0;
    if (!PaintStandardFace(p, state, frame, f, t))
        return;
    const qint32 focus = StandardFocus(f, t);
    if (buttonShape_ <= 3) {
        const qint32 light = ShiftColor(0xDFDFDF, 8);
        state = (OnOrHeld() || Pressed()) ? 1 : 0;
        SetEntries(c, { 5, 6, 9, 10 }, state == 0 ? light : Grey);
        SetEntries(c, { 7, 8, 11, 12 }, state == 0 ? Grey : light);
    }
    FinishStandardStyle(p, c, state, frame, focus, value_, false);
}

void lvButtons_H::PaintStyle7(Painter& p, EdgeColours& c, int& state, int& frame)
{
    const bool pressedCommand = mode_ == ModeCommand && Pressed();
    qint32 f = faceColors_.Face;
    qint32 focus = Black;
    if (mode_ == ModeCommand) {
        f = Pressed() ? faceColors_.DownFace : faceColors_.Face;
        focus = buttonShape_ > 0 ? ShiftColor(f, -64) : Black;
    } else if (value_) {
        f = faceColors_.CheckedFace;
        focus = ShiftColor(Grey, -32);
    }
    qint32 e = f;
    // With a gradient the start colour goes back to Face even while pressed. The focus colour was
    // already taken from DownFace above and keeps that value.
    if (!value_ && gradientMode_ != 0) {
        e = ShiftColor(TranslateColor(gradientColor_), 31);
        if (Pressed())
            f = faceColors_.Face;
    }
    qint32 t = -1;
    // Down or set buttons write in the Face colour on the darker fill. A disabled command button
    // that is neither keeps -1 and so gets the embossed caption.
    if (pressedCommand || value_)
        t = (!isEnabled() && value_) ? ShiftColor(f, -32, true) : faceColors_.Face;
    else if (!isEnabled() && mode_ > 0)
        t = Grey;
    else if (isEnabled())
        t = TranslateColor(foreColor_);
    qint32 hover = faceColors_.HoverFace;
    PaintBackground(p, f, state, frame, e, hover);
    if (frame == 0)
        return;
    // The hover text colour shows only where it was set apart from ForeColor.
    const qint32 savedHoverFore = hoverForeColor_;
    // DrawCaptionAndPicture reads hoverForeColor_ itself, so t is passed through the member and
    // the real value is put back right after the call.
    if (hoverForeColor_ == foreColor_ || value_)
        hoverForeColor_ = t;
    DrawCaptionAndPicture(p, f, t, value_, mode_ > 0);
    hoverForeColor_ = savedHoverFore;
    if (buttonShape_ <= 3) {
        if (OnOrHeld())
            state = value_ ? 2 : 0;
        qint32 hi = White;
        qint32 light = ShiftColor(f, 31, true);
        qint32 dark = ShiftColor(f, -64, true);
        // A set button is shaded from Grey, or from Face with a gradient, instead of from the
        // fill; f is replaced too, as entries 3 and 4 and some corner pixels use it.
        if (state == 2) {
            const qint32 base = gradientMode_ != 0 ? faceColors_.Face : Grey;
            f = base;
            hi = ShiftColor(base, -32);
            light = ShiftColor(base, -64);
            dark = ShiftColor(base, -16);
        }
        SetEntries(c, { 1, 2 }, hi);
        SetEntries(c, { 3, 4 }, f);
        SetEntries(c, { 5, 6 }, light);
        SetEntries(c, { 7, 8 }, dark);
        SetEntries(c, { 9, 10, 11, 12 }, Black);
        DrawEdges(p, EdgePoints(buttonShape_, width(), height(), contentLeft_, contentRight_), c, -1);
        const int w = width();
        const int h = height();
        // Touches up the corners over the finished edges, so it must follow DrawEdges. As in style
        // 2, a side whose content stops short of the widget's edge is left out.
        if (contentLeft_ == 0) {
            p.SetPixel(3, 3, hi);
            p.SetPixel(1, h - 3, f);
            p.SetPixel(2, 2, light);
            p.SetPixel(1, h - 2, Black);
            p.SetPixel(1, 1, Black);
        }
        if (w == contentRight_) {
            p.SetPixel(w - 4, h - 4, f);
            p.SetPixel(w - 3, 1, f);
            p.SetPixel(w - 3, h - 3, dark);
            p.SetPixel(w - 2, h - 2, Black);
            p.SetPixel(w - 2, 1, Black);
        }
    }
    // Same outline rule as FinishStandardStyle, repeated here because the corner pixels have to
    // come between the edges and the focus cue.
    if (buttonShape_ < 6 || (buttonShape_ == 6 && !hoverActive_ && !Pressed()))
        frame = 1;
    else
        c[12] = Black;
    DrawFocusCue(p, focus, value_, true);
}

}  // namespace granary
