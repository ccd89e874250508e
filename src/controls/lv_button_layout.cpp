// Outline, off-screen surface, caption and picture places of the button.
#include "controls/lv_button_colors.h"
#include "controls/lv_button_painter_p.h"
#include "controls/lv_buttons.h"

#include <QFontMetrics>
#include <algorithm>

namespace granary {

namespace {

// Shared by the layout and sizeHint, so both measure the caption under the same rules for wrapping
// and for the & that marks the access key.
constexpr int TextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;

}  // namespace

QString lvButtons_H::CaptionText() const
{
    QString text = caption_;
    // "Save||all" is measured as two lines.
    text.replace(QLatin1String("||"), QLatin1String("\n"));
    return text;
}

LvContentBand lvButtons_H::ContentBand() const
{
    // Uses the limits left by the last BuildButtonRegion, so the outline has to be up to date
    // before the band is asked for.
    return ComputeContentBand(buttonShape_, width(), contentLeft_, contentRight_);
}

void lvButtons_H::PrepareOffscreen()
{
    // A QImage without width or height is null and cannot be painted on, so an empty widget still
    // gets one pixel.
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (surface_.size() != size) {
        surface_ = QImage(size, QImage::Format_RGB32);
        // The pixels of a new QImage are uninitialised, so it is filled before anything is drawn.
        // If the size has not changed, the old drawing stays.
        surface_.fill(ToQColor(TranslateColor(backColor_)));
    }
    RefreshPropertyCache(QStringLiteral("Font"));
}

void lvButtons_H::ResizeHandling()
{
    PrepareOffscreen();
    // While drawing is delayed just the surface follows the new size. BuildButtonRegion relies on
    // this when it resizes the widget itself.
    if (drawingDelayed_)
        return;
    // The order matters: the outline sets the content limits, the layout places caption and
    // picture within them, and the redraw shows the result.
    BuildButtonRegion();
    LayoutButtonContent(false);
    RedrawButton();
}

void lvButtons_H::BuildButtonRegion()
{
    int w = width();
    int h = height();
    contentLeft_ = 0;
    contentRight_ = w;
    insetRegion1_ = QRegion();
    insetRegion2_ = QRegion();
    hasInsetRegions_ = false;
    QRegion region;
    if (buttonShape_ <= 3) {
        if (buttonShape_ >= 1) {
            const int wide = SideCutWidth(w, h);
            if (wide != w) {
                // The resize must not rebuild the outline it is part of.
                const bool delayed = drawingDelayed_;
                drawingDelayed_ = true;
                resize(wide, h);
                // The resize event may arrive later for a widget that is not shown yet, so the
                // surface is matched to the new size here.
                PrepareOffscreen();
                drawingDelayed_ = delayed;
                // Read back instead of taking wide, since the widget's size limits may have held
                // it to another width.
                w = width();
            }
        }
        region = RectangularShapeRegion(buttonShape_, buttonStyle_, isEnabled(), w, h, contentLeft_, contentRight_);
    } else if (buttonShape_ <= 6) {
        region = QRegion(0, 0, w, h, QRegion::Ellipse);
        if (buttonStyle_ != 5) {
            Painter p(surface_);
            if (buttonShape_ == 6) {
                p.Qp().setPen(QPen(Qt::black, 1));
                p.Qp().setBrush(Qt::NoBrush);
                p.Qp().drawEllipse(QRect(0, 0, w - 1, h - 1));
            } else {
                const int saved = gradientMode_;
                // PaintGradient is not passed a mode, so the member is switched for this one call
                // and put back afterwards.
                gradientMode_ = 3;
                PaintGradient(p, 0xFFFFFF, 0x808080);
                gradientMode_ = saved;
            }
        }
        // The same ellipse drawn 1 and 2 pixels further in.
        insetRegion1_ = QRegion(1, 1, w - 2, h - 2, QRegion::Ellipse);
        insetRegion2_ = QRegion(2, 2, w - 4, h - 4, QRegion::Ellipse);
        hasInsetRegions_ = true;
    } else {
        // Without a picture the outline stays as it was.
        if (pictureWidth_ == 0 || pictureHeight_ == 0)
            return;
        // Fitting the widget to the picture resizes it, which would otherwise come back here
        // through ResizeHandling.
        const bool delayed = drawingDelayed_;
        drawingDelayed_ = true;
        const QSize fitted = FitPictureSize(QSize(pictureWidth_, pictureHeight_), w, h);
        if (!fitted.isEmpty() && fitted != size())
            resize(fitted);
        PrepareOffscreen();
        drawingDelayed_ = delayed;
        w = width();
        h = height();
        contentRight_ = w;
        region = QRegion(0, 0, w, h);
        // Takes the picture's background out of the region, so it has to run before the frame is
        // drawn along that region. An icon is not cut and keeps the full rectangle.
        CacheButtonPicture(w, h, &region);
        Painter p(surface_);
        if (buttonShape_ == 8) {
            const int saved = gradientMode_;
            gradientMode_ = 3;
            PaintGradient(p, 0xFFFFFF, 0x808080);
            gradientMode_ = saved;
        } else {
            p.FrameRegion(region, TranslateColor(backColor_));
        }
    }
    // The mouse handlers test this same region, so the area that reacts matches the area that
    // shows.
    windowRegion_ = region;
    setMask(region);
    update();
    if (contentRight_ == 0)
        contentRight_ = w;
}

void lvButtons_H::CacheButtonPicture(int width, int height, QRegion* region)
{
    if (picture_.isNull())
        return;
    // Dropped before the attempt, so a picture that cannot be converted leaves no outdated cache
    // behind. Icons stop here because they are drawn straight from picture_.
    pictureCache_ = QImage();
    if (pictureKind_ == PictureIcon)
        return;
    const LvPictureShape shape = CachePictureShape(picture_.toImage(), width, height);
    if (shape.Image.isNull())
        return;
    // CachePictureShape has set the near-background pixels to exactly the key colour, so a plain
    // comparison finds them; 0 makes them fully transparent.
    QImage cache = shape.Image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cache.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(cache.scanLine(y));
        for (int x = 0; x < cache.width(); ++x) {
            if ((row[x] & 0xFFFFFFu) == (shape.Key & 0xFFFFFFu))
                row[x] = 0;
        }
    }
    pictureCache_ = cache;
    // Calls from the layout and from drawing pass null: they renew the cached picture and leave
    // outline and insets as they are.
    if (region) {
        const QRect whole(0, 0, this->width(), this->height());
        insetRegion1_ = QRegion(whole);
        insetRegion2_ = QRegion(whole);
        *region -= shape.Background;
        // Growing each background run by 1 and 2 pixels before removing it moves the two inset
        // outlines that far into the picture.
        for (const QRect& run : shape.Background) {
            insetRegion1_ -= QRegion(run.adjusted(-1, -1, 1, 1));
            insetRegion2_ -= QRegion(run.adjusted(-2, -2, 2, 2));
        }
        hasInsetRegions_ = true;
    }
}

void lvButtons_H::LayoutButtonContent(bool recache)
{
    const int w = width();
    const int h = height();
    const LvContentBand band = ContentBand();
    const int cl = band.Left;
    const int cr = band.Right;
    const int cw = band.Width;
    const bool hasPicture = pictureWidth_ + pictureHeight_ > 0;
    const int box = pictureBox_;
    int lw = 0;
    int rw = 0;
    int tp = 0;
    int bp = 0;
    // At most one of the four strips is non-zero. Boxes above 32 reserve none, so the caption is
    // placed as if there were no picture beside it.
    if (hasPicture && box <= 32) {
        if (pictureAlign_ <= 1)
            lw = box;
        else if (pictureAlign_ <= 3)
            rw = box;
        else if (pictureAlign_ == 4)
            tp = box;
        else
            bp = box;
    }

    // Caption rectangle as (left, top, right, bottom), right and bottom exclusive.
    int capL = 0;
    int capT = 0;
    int capR = 0;
    int capB = 0;
    int tw = 0;
    int th = 0;
    const bool hasCaption = !caption_.isEmpty();
    if (hasCaption) {
        // 4 pixels stay free on both sides, and a reserved picture strip is taken off as well.
        const int boxW = cw - 8 - ((lw || rw) ? box : 0);
        const int boxH = h - 8 - ((tp || bp) ? box : 0);
        const QRect measured = QFontMetrics(captionFont_).boundingRect(
            QRect(0, 0, std::max(boxW, 0), std::max(boxH, 0)), TextFlags | Qt::AlignLeft | Qt::AlignTop, CaptionText());
        tw = measured.width() + (captionStyle_ != 0 ? 2 : 0);
        th = measured.height() + (captionStyle_ != 0 ? 2 : 0);
        int dx = 0;
        if (captionAlign_ == AlignLeft) {
            dx = cl + 4 + lw + (lw > 0 ? 4 : 0);
        } else if (captionAlign_ == AlignRight) {
            dx = cr - rw - 4 - tw - (rw > 0 ? 4 : 0);
        } else if (pictureAlign_ == 1 && lw > 0) {
            // Centres picture and caption as one group: with a band of 100 from 0, text 40 and box
            // 16, the caption starts at 20 + 4 + 16 = 40 and the picture below at 40 - 4 - 16 =
            // 20, so the pair fills 20 to 80.
            dx = (cw - (tw + lw + 4)) / 2 + cl + 4 + lw;
        } else if (pictureAlign_ == 3 && rw > 0) {
            dx = (cw - (tw + rw + 4)) / 2 + cl;
        } else {
            // Centred in what the picture strip leaves: the same numbers with alignment 0 give
            // (100 - 16 - 40) / 2 + 16 = 38.
            dx = (cw - (rw + lw) - tw) / 2 + cl + lw;
        }
        capL = dx;
        capR = dx + tw;
        // The vertical places still count from 0 here; down is added once the picture's alignment
        // is known.
        capB = th;
    }

    int picL = 0;
    int picT = 0;
    int picR = 0;
    int picB = 0;
    int down = 0;
    if (hasPicture) {
        int px = 0;
        int py = 0;
        switch (pictureAlign_) {
        case 0:
            px = cl + 4;
            break;
        case 1:
            px = hasCaption ? capL - 4 - lw : cl + 4;
            break;
        case 2:
            px = cr - 4 - rw;
            break;
        case 3:
            px = hasCaption ? capR + 4 : cr - 4 - rw;
            break;
        default:
            break;
        }
        if (pictureAlign_ <= 3) {
            down = (h - th) / 2;
            py = (h - box) / 2;
        } else if (pictureAlign_ == 4) {
            // Picture above caption, with 2 pixels between them: height 60, text 20 and box 16 put
            // the picture at 12 to 28 and the caption at 30 to 50.
            py = (h - (th + tp)) / 2;
            down = py + tp + 2;
        } else {
            // The same numbers with the picture below put the caption at 14 to 34 and the picture
            // at 36 to 52.
            const int v = (h - (th + bp)) / 2;
            py = v + th + 4;
            down = v + 2;
        }
        if (pictureAlign_ >= 4)
            px = (cw - box) / 2 + cl;
        picL = px;
        picT = py;
        picR = px + box;
        picB = py + box;
    } else {
        down = (h - th) / 2;
    }
    capT += down;
    capB += down;

    // Caption and picture keep 4 pixels off the face's edges.
    auto clampInside = [&](int& l, int& t, int& r, int& b) {
        // The edges are trimmed one by one and the rectangle is not moved, so content that is too
        // large gets smaller.
        t = std::max(t, 4);
        l = std::max(l, cl + 4);
        r = std::min(r, cr - 4);
        b = std::min(b, h - 5);
    };
    clampInside(capL, capT, capR, capB);
    // QRect built from two points includes both of them, hence the 1 taken off the exclusive right
    // and bottom edges.
    captionRect_ = QRect(QPoint(capL, capT), QPoint(capR - 1, capB - 1));

    if (box <= 32) {
        clampInside(picL, picT, picR, picB);
    } else if (box == 40) {
        const int inset = buttonShape_ == 6 ? 1 : 3;
        picL = picT = inset;
        picR = w - inset;
        picB = h - inset;
        // This picture rectangle follows the widget's size, so the scaled cache has to be renewed
        // with every layout.
        recache = true;
    } else if (IsPictureShape(buttonShape_)) {
        picL = picT = 0;
        picR = w;
        picB = h;
    } else if (hasPicture) {
        // Keeps 6 pixels free on each side of the band and scales the picture to the rest without
        // distorting it.
        const QSize fitted = FitPictureSize(QSize(pictureWidth_, pictureHeight_), cw - 12, h - 12);
        picL = (cw - fitted.width()) / 2 + cl;
        picT = (h - fitted.height()) / 2;
        picR = picL + fitted.width();
        picB = picT + fitted.height();
        recache = true;
    }
    pictureRect_ = QRect(QPoint(picL, picT), QPoint(picR - 1, picB - 1));
    if (recache && hasPicture)
        CacheButtonPicture(pictureRect_.width(), pictureRect_.height(), nullptr);
}

void lvButtons_H::DrawButtonPicture(Painter& p, QRect rect)
{
    if (picture_.isNull())
        return;
    // Built at the first drawing if the layout has not already done so.
    if (pictureCache_.isNull() && pictureKind_ == PictureBitmap)
        CacheButtonPicture(rect.width(), rect.height(), nullptr);
    if (IsPictureShape(buttonShape_)) {
        // The picture is the button here, so the layout's rectangle gives way to the whole widget;
        // a pressed one is drawn a pixel smaller on each side.
        rect = QRect(0, 0, width(), height());
        if (Pressed())
            rect.adjust(1, 1, -1, -1);
    }
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    if (isEnabled()) {
        if (pictureKind_ == PictureIcon)
            p.Qp().drawPixmap(rect, picture_);
        else
            p.Qp().drawImage(rect, pictureCache_);
        return;
    }
    // Disabled: whatever of the picture is not white shows as a flat grey
    // silhouette on the face.
    QImage drawn(rect.size(), QImage::Format_RGB32);
    // On a white ground the transparent parts of the picture read as white and so drop out of the
    // silhouette.
    drawn.fill(Qt::white);
    {
        // The inner block ends this painter before the image's pixels are read.
        QPainter tp(&drawn);
        if (pictureKind_ == PictureIcon)
            tp.drawPixmap(QRect(QPoint(0, 0), rect.size()), picture_);
        else
            tp.drawImage(QRect(QPoint(0, 0), rect.size()), pictureCache_);
    }
    QImage silhouette(rect.size(), QImage::Format_ARGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(silhouette.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            dst[x] = (src[x] & 0xFFFFFFu) == 0xFFFFFFu ? 0u : qRgb(0x80, 0x80, 0x80);
    }
    p.Qp().drawImage(rect.topLeft(), silhouette);
}

QSize lvButtons_H::sizeHint() const
{
    const QSize text = QFontMetrics(captionFont_).size(TextFlags, CaptionText());
    // Text of 50 x 14 with a box of 16 asks for 50 + 16 + 20 = 86 by 16 + 16 = 32. The height
    // follows the taller of text and picture.
    return QSize(text.width() + 16 + (pictureWidth_ > 0 ? pictureBox_ + 4 : 0),
        std::max(text.height(), pictureWidth_ > 0 ? pictureBox_ : 0) + 16);
}

}  // namespace granary
