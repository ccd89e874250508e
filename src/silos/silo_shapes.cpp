/*
 * Turns a silo's kind and twip size into pixel geometry and paints it. SilageShape does all the
 * sizing without a painter and returns a description holding clip region, outline and centre mark;
 * DrawSilageShape and DrawCentreMark work from that description alone, so one result can be
 * painted repeatedly. The draw functions do not apply the clip themselves, which leaves that to
 * the caller.
 */
#include "silos/silo_shapes.h"

#include "util/vb.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace granary {

namespace {

// Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
int Round(double v)
{
    return int(RoundHalfEven(v));
}

QRect ToRect(const CornerRect& c)
{
    // Built from width and height because the right and bottom corners are excluded: corners 0 and
    // 10 give a width of 10, covering pixels 0 to 9.
    return QRect(c.Left, c.Top, c.Right - c.Left, c.Bottom - c.Top);
}

QRegion EllipseRegion(const CornerRect& c)
{
    return QRegion(ToRect(c), QRegion::Ellipse);
}

// Angle of `p` on the ellipse inscribed in `r`, degrees counter-clockwise
// from three o'clock with y growing downwards.
double AngleOn(const QRectF& r, QPointF p)
{
    const QPointF c = r.center();
    const double rx = r.width() / 2;
    const double ry = r.height() / 2;
    // Dividing by the radii maps the ellipse onto a unit circle, so the angle does not depend on
    // the proportions of the box.
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
}

}  // namespace

SilageShapeGeometry SilageShape(int kind, int widthTwips, int heightTwips, double tx, double ty)
{
    SilageShapeGeometry g;
    g.Kind = kind;
    g.W = Round(widthTwips / tx);
    g.H = Round(heightTwips / ty);
    const int w = g.W;
    const int h = g.H;
    const int x0 = Round(w / 3.0);
    const int y0 = Round(h / 3.0);
    // The same rounded third is taken off both sides: for w = 100, x0 is 33 and the mark runs from
    // 33 to 67.
    g.CentreMark = { x0, y0, w - x0, h - y0 };

    switch (kind) {
    case 0:
        g.Outline = SilageOutline::Rectangle;
        g.OutlineRect = { 0, 0, w, h };
        break;
    case 1:
        g.Clipped = true;
        // One pixel larger than the outline rectangle, since a line drawn around a width of w
        // reaches pixel w and would be cut there.
        g.Clip = EllipseRegion({ 0, 0, w + 1, h + 1 });
        g.Outline = SilageOutline::Ellipse;
        g.OutlineRect = { 0, 0, w, h };
        break;
    case 2: {
        // The 1 is added before rounding, so W is not simply g.W + 1: at 12 twips per pixel, 30
        // twips give 2.5 and g.W = 2, but 3.5 and W = 4.
        const int W = Round(widthTwips / tx + 1);
        const int H = Round(heightTwips / ty + 1);
        const int a = Round(W / 2.0);
        const int b = Round(H / 2.0);
        const int A = Round(1.5 * W);
        const int B = Round(1.5 * H);
        // The star is what remains of the box after four ellipses centred on its corners are
        // removed. For W = H = 20 their centres are (0,0), (20,20), (20,0) and (0,20), each
        // reaching 10 pixels to the middles of the sides.
        QRegion clip(0, 0, W, H);
        for (const CornerRect& corner : { CornerRect { -a, -b, a, b }, CornerRect { a, b, A, B },
                 CornerRect { a, -b, A, b }, CornerRect { -a, b, a, B } })
            clip = clip.subtracted(EllipseRegion(corner));
        // A box too small to keep anything of its star stays rectangular and
        // gets no outline.
        if (clip.isEmpty())
            break;
        g.Clipped = true;
        g.Clip = clip;
        g.Outline = SilageOutline::Arcs;
        g.Arcs = { {
            { { -a - 1, -b, a - 1, b }, { -1, b }, { a - 1, 0 } },
            { { a, -b, A, b }, { a, 0 }, { W, b } },
            { { a - 1, b, A - 1, B }, { W - 1, b }, { a - 1, H } },
            { { -a, b, a, B }, { a, H }, { 0, b } },
        } };
        break;
    }
    case 3: {
        // The 3/8 and 5/8 points are formed in whole twips first.
        const int x38 = Round(Round(widthTwips * 3.0 / 4 / 2) / tx);
        // The two roundings matter: 100 twips at 15 per pixel give 37.5, then 38, then 2.53 and
        // finally 3, while 37.5 / 15 = 2.5 rounded once would give 2.
        const int y38 = Round(Round(heightTwips * 3.0 / 4 / 2) / ty);
        const int x58 = Round(Round(widthTwips * (1.0 / 2 + 3.0 / 4) / 2) / tx);
        const int y58 = Round(Round(heightTwips * (1.0 / 2 + 3.0 / 4) / 2) / ty);
        const int xm = Round(widthTwips / 2.0 / tx);
        const int ym = Round(heightTwips / 2.0 / ty);
        // Tips and inner points alternate clockwise from the left tip; another order would make
        // the edges cross.
        g.Polygon = QPolygon(
            { { 0, ym }, { x38, y38 }, { xm, 0 }, { x58, y38 }, { w, ym }, { x58, y58 }, { xm, h }, { x38, y58 } });
        g.Clipped = true;
        g.Clip = QRegion(g.Polygon, Qt::OddEvenFill);
        g.Outline = SilageOutline::Polygon;
        break;
    }
    default:
        break;
    }
    return g;
}

void DrawSilageShape(QPainter& p, const SilageShapeGeometry& shape, int penWidth, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, penWidth, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    switch (shape.Outline) {
    case SilageOutline::Rectangle:
        p.drawRect(ToRect(shape.OutlineRect));
        break;
    case SilageOutline::Ellipse:
        p.drawEllipse(ToRect(shape.OutlineRect));
        break;
    case SilageOutline::Arcs:
        for (const SilageArc& arc : shape.Arcs) {
            const QRectF r = ToRect(arc.Bounds);
            const double start = AngleOn(r, arc.Start);
            double span = AngleOn(r, arc.End) - start;
            // Angles from atan2 lie between -180 and 180, so the difference can come out negative.
            // For W = H = 20 the bottom right arc starts at 90 and ends at -180; -270 plus 360
            // gives the wanted quarter turn of 90.
            while (span <= 0)
                span += 360;
            // QPainter takes arc angles in sixteenths of a degree, so a quarter turn is passed as
            // 1440.
            p.drawArc(r, int(std::lround(start * 16)), int(std::lround(span * 16)));
        }
        break;
    case SilageOutline::Polygon:
        p.drawPolygon(shape.Polygon);
        break;
    case SilageOutline::None:
        break;
    }
    p.restore();
}

void DrawCentreMark(QPainter& p, const SilageShapeGeometry& shape, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, 6, Qt::SolidLine));
    p.setBrush(colour);
    p.drawEllipse(ToRect(shape.CentreMark));
    p.restore();
}

}  // namespace granary
