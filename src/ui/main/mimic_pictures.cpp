/*
 * Draws small state pictures with QPainter, choosing the drawing from the picture's name.
 * DrawMimicPicture reduces a name to its bare base, then tries it as a level, as a valve position
 * and last as a machine state from the States table, which supplies the colours and the glyph. A
 * name that matches none of these yields a null image. MimicPictureNames builds its list from the
 * same tables, so a state added to States is listed and drawn without further code unless it needs
 * a new glyph. The silo picture is separate and has a fixed size.
 */
#include "ui/main/mimic_pictures.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace granary {

namespace {

// One machine state: the name that selects it, the colour of its box, and the colour and kind of
// sign put on it. Glyph switches on the character, so a new one needs a case there or nothing is
// drawn.
struct StateLook
{
    const char* base;  // name without ".bmp"
    QColor body;
    QColor mark;
    char glyph;  // '>' running, '!' failure, 'x' repair, 's' selected, '.' preparing, 'r' remote, 'h' manual,
                 // 'd' sensor, 'e' empty, 'l' rule, 'b' bell, ' ' none
};

// The base names must stay in lower case, because Base lowers the requested name before the
// comparison. The row order is also the order in which MimicPictureNames lists them.
const StateLook States[] = {
    { "норма", QColor(153, 204, 153), QColor(40, 80, 40), ' ' },
    { "ручной", QColor(0, 220, 0), QColor(0, 70, 0), 'h' },
    { "авария", QColor(255, 0, 0), QColor(255, 255, 255), '!' },
    { "ремонт", QColor(0, 128, 255), QColor(255, 255, 255), 'x' },
    { "выбор", QColor(3, 150, 18), QColor(255, 255, 255), 's' },
    { "подгот", QColor(192, 192, 192), QColor(60, 60, 60), '.' },
    { "работа", QColor(0, 255, 0), QColor(0, 90, 0), '>' },
    { "дистанц", QColor(0, 255, 0), QColor(0, 0, 160), 'r' },
    { "датчик", QColor(255, 160, 0), QColor(90, 0, 0), 'd' },
    { "пустой", QColor(255, 255, 255), QColor(120, 120, 120), 'e' },
    { "логика", QColor(255, 255, 128), QColor(120, 0, 120), 'l' },
    { "звонок", QColor(255, 255, 0), QColor(160, 0, 0), 'b' },
};

// States that also exist with an arrow to the left or right. Each entry must repeat a base name
// from States, since the arrow picture takes its colours from that row.
const char* const Directional[] = { "ручной", "работа", "дистанц" };

// Lowers the case before testing the extension, so "Норма.BMP" and "норма" both give "норма".
QString Base(const QString& name)
{
    QString n = name.toLower();
    if (n.endsWith(QStringLiteral(".bmp")))
        n.chop(4);
    return n;
}

// Fills a triangle whose tip is 15% of the width from the edge it points to. In a 60 by 20 box h
// is 12 and w is min(18, 12) = 12, so a right arrow has its tip at x = 51 and its back at 39, a
// left one at 9 and 21.
void Arrow(QPainter& p, const QRectF& r, bool left, const QColor& color)
{
    const double h = r.height() * 0.6;
    const double w = std::min(r.width() * 0.3, h);
    const double cy = r.center().y();
    const double tip = left ? r.left() + r.width() * 0.15 : r.right() - r.width() * 0.15;
    const double back = left ? tip + w : tip - w;
    QPainterPath path;
    path.moveTo(tip, cy);
    path.lineTo(back, cy - h / 2);
    path.lineTo(back, cy + h / 2);
    path.closeSubpath();
    p.fillPath(path, color);
}

// Sizes scale with the shorter side of the box, so the sign keeps its shape in a long, flat
// element. The pen never gets thinner than 1, which keeps the sign visible in tiny ones. A blank
// glyph falls to the default case and draws nothing.
void Glyph(QPainter& p, const QRectF& r, char glyph, const QColor& color)
{
    const double s = std::min(r.width(), r.height());
    const QPointF c = r.center();
    QPen pen(color, std::max(1.0, s / 8));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case '!':
        p.drawLine(QPointF(c.x(), c.y() - s * 0.3), QPointF(c.x(), c.y() + s * 0.05));
        p.drawPoint(QPointF(c.x(), c.y() + s * 0.28));
        break;
    case 'x':  // repair: crossed out
        p.drawLine(QPointF(c.x() - s * 0.3, c.y() - s * 0.3), QPointF(c.x() + s * 0.3, c.y() + s * 0.3));
        p.drawLine(QPointF(c.x() + s * 0.3, c.y() - s * 0.3), QPointF(c.x() - s * 0.3, c.y() + s * 0.3));
        break;
    case '.': {  // preparing: a dot in each corner, clear of the machine's name in the middle
        // The inset grows with the pen, so the thick round dots stay inside the box: with s = 16
        // the pen is 2 wide and the dots sit 3 from each edge.
        const double d = 1 + std::max(1.0, s / 8);
        for (const QPointF& corner : { QPointF(r.left() + d, r.top() + d), QPointF(r.right() - d, r.top() + d),
                 QPointF(r.left() + d, r.bottom() - d), QPointF(r.right() - d, r.bottom() - d) })
            p.drawPoint(corner);
        break;
    }
    case '>':  // running or taken by a route: a frame along the edge, clear of the machine's name in the middle
    case 's':
    case 'h':
    case 'r': {
        const double w = std::max(1.0, s / 8);
        QPen edge(color, w, glyph == 'r' ? Qt::DashLine : Qt::SolidLine);
        edge.setJoinStyle(Qt::MiterJoin);
        p.setPen(edge);
        // A stroke is centred on its rectangle, hence the half pen width on top of the 1 that
        // leaves the body's outline visible. With w = 2 the inset is 2 and the frame covers 1 to
        // 3.
        p.drawRect(r.adjusted(1 + w / 2, 1 + w / 2, -1 - w / 2, -1 - w / 2));
        break;
    }
    case 'd':  // sensor tripped: a sensor head
        p.drawRect(QRectF(c.x() - s * 0.15, c.y() - s * 0.3, s * 0.3, s * 0.45));
        p.drawLine(QPointF(c.x(), c.y() + s * 0.15), QPointF(c.x(), c.y() + s * 0.35));
        break;
    case 'e':  // empty
        p.drawLine(QPointF(c.x() - s * 0.3, c.y() + s * 0.2), QPointF(c.x() + s * 0.3, c.y() + s * 0.2));
        break;
    case 'l':  // stopped by a rule: an L
        p.drawLine(QPointF(c.x() - s * 0.15, c.y() - s * 0.3), QPointF(c.x() - s * 0.15, c.y() + s * 0.3));
        p.drawLine(QPointF(c.x() - s * 0.15, c.y() + s * 0.3), QPointF(c.x() + s * 0.2, c.y() + s * 0.3));
        break;
    case 'b': {  // bell
        QPainterPath bell;
        bell.moveTo(c.x() - s * 0.3, c.y() + s * 0.2);
        bell.quadTo(c.x() - s * 0.25, c.y() - s * 0.35, c.x(), c.y() - s * 0.35);
        bell.quadTo(c.x() + s * 0.25, c.y() - s * 0.35, c.x() + s * 0.3, c.y() + s * 0.2);
        bell.closeSubpath();
        p.setBrush(color);
        p.drawPath(bell);
        p.drawPoint(QPointF(c.x(), c.y() + s * 0.3));
        break;
    }
    default:
        break;
    }
}

// The half-pixel inset centres the 1-wide outline on the border pixels, so antialiasing does not
// smear it over two rows.
void Body(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(fill);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void DrawState(QPainter& p, const QRectF& r, const StateLook& look, int direction)
{
    Body(p, r, look.body);
    // The arrow replaces the glyph: "работа_л" has the colours of "работа" but no frame.
    if (direction != 0) {
        Arrow(p, r, direction < 0, look.mark);
        return;
    }
    Glyph(p, r, look.glyph, look.mark);
}

// A level picture: a bin filled to level/7 of its height.
void DrawLevel(QPainter& p, const QRectF& r, int level)
{
    Body(p, r, QColor(235, 235, 235));
    // Measured up from the bottom: level 3 in a box 21 high fills 9. The fill covers part of the
    // outline drawn by Body, so the outline is drawn again afterwards.
    const double fill = r.height() * level / 7.0;
    p.fillRect(QRectF(r.left() + 1, r.bottom() - fill, r.width() - 2, fill), QColor(214, 170, 60));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// A valve by position: closed red bar across, open green bar along, undefined yellow.
void DrawValve(QPainter& p, const QRectF& r, int position)
{
    // Indexed by position: 0 undefined, 1 closed, 2 open. There is no range check, so callers must
    // pass one of these three.
    const QColor colors[] = { QColor(255, 220, 0), QColor(255, 0, 0), QColor(0, 220, 0) };
    Body(p, r, QColor(224, 224, 224));
    const double s = std::min(r.width(), r.height());
    const QPointF c = r.center();
    QPen pen(colors[position], std::max(2.0, s / 5));
    p.setPen(pen);
    if (position == 1)
        p.drawLine(QPointF(c.x(), r.top() + s * 0.15), QPointF(c.x(), r.bottom() - s * 0.15));
    else if (position == 2)
        p.drawLine(QPointF(r.left() + s * 0.15, c.y()), QPointF(r.right() - s * 0.15, c.y()));
    else
        p.drawLine(QPointF(c.x() - s * 0.3, c.y() + s * 0.3), QPointF(c.x() + s * 0.3, c.y() - s * 0.3));
}

}  // namespace

// Gives 29 names: 12 states, 6 arrow variants, 8 levels and 3 valve positions.
QStringList MimicPictureNames()
{
    QStringList names;
    for (const StateLook& s : States)
        names << QString::fromUtf8(s.base) + QStringLiteral(".bmp");
    for (const char* d : Directional) {
        names << QString::fromUtf8(d) + QStringLiteral("_л.bmp");
        names << QString::fromUtf8(d) + QStringLiteral("_п.bmp");
    }
    for (int v = 0; v <= 7; ++v)
        names << QStringLiteral("уровень%1.bmp").arg(v);
    names << QStringLiteral("закрыто.bmp") << QStringLiteral("открыто.bmp") << QStringLiteral("неопределено.bmp");
    return names;
}

// Compares the whole name including ".bmp", so a bare base name or one with a folder gives false
// here, although DrawMimicPicture accepts both.
bool IsMimicPictureName(const QString& name)
{
    return MimicPictureNames().contains(name, Qt::CaseInsensitive);
}

QImage DrawSiloSelectionPicture()
{
    QImage image(SiloSelectionPictureWidth, SiloSelectionPictureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(228, 224, 212));
    QPainter p(&image);
    p.setPen(QColor(96, 96, 96));
    p.drawRect(0, 0, SiloSelectionPictureWidth - 1, SiloSelectionPictureHeight - 1);
    // Three silos with their cone outlets, the middle one filled with grain.
    for (int k = 0; k < 3; ++k) {
        // The silos start at x = 6, 23 and 40 and are 12 wide, so the last ends at 52 within the
        // 58 pixels.
        const int left = 6 + k * 17;
        const QRect body(left, 3, 12, 11);
        p.setBrush(k == 1 ? QColor(214, 180, 96) : QColor(250, 250, 246));
        p.setPen(QColor(64, 64, 64));
        p.drawRect(body);
        p.drawPolygon(QPolygon({ { left, 14 }, { left + 12, 14 }, { left + 6, 18 } }));
    }
    // Ends painting before the image is handed out, so the painter no longer holds it.
    p.end();
    return image;
}

QImage DrawMimicPicture(const QString& name, QSize size)
{
    const QString base = Base(QFileInfo(name).fileName());
    // Returns before a painter is opened, since QPainter cannot paint on an image without pixels.
    if (size.width() < 1 || size.height() < 1)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());

    // The word has seven letters, so a length of 8 leaves exactly one digit at index 7. "уровень8"
    // fails the last test, matches no state further down and ends as a null image.
    if (base.startsWith(QStringLiteral("уровень")) && base.size() == 8 && base[7].isDigit()
        && base[7].digitValue() <= 7) {
        DrawLevel(p, r, base[7].digitValue());
        return image;
    }
    if (base == QStringLiteral("закрыто") || base == QStringLiteral("открыто")
        || base == QStringLiteral("неопределено")) {
        DrawValve(p, r, base == QStringLiteral("закрыто") ? 1 : base == QStringLiteral("открыто") ? 2 : 0);
        return image;
    }
    int direction = 0;
    QString state = base;
    // Only the two-character suffix is cut, leaving the base name to look up in States: "ручной_л"
    // becomes "ручной" with direction -1.
    if (state.endsWith(QStringLiteral("_л"))) {
        direction = -1;
        state.chop(2);
    } else if (state.endsWith(QStringLiteral("_п"))) {
        direction = 1;
        state.chop(2);
    }
    for (const StateLook& s : States) {
        if (state == QString::fromUtf8(s.base)) {
            // An arrow is refused for states outside Directional, so "авария_л.bmp" gives a null
            // image, in agreement with MimicPictureNames.
            if (direction != 0
                && std::none_of(std::begin(Directional), std::end(Directional),
                    [&](const char* d) { return state == QString::fromUtf8(d); }))
                break;
            DrawState(p, r, s, direction);
            return image;
        }
    }
    p.end();
    return {};
}

}  // namespace granary
