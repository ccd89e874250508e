/*
 * Paints the plant mimic from two record sets, the fixed layout in elements_ and the changing
 * state in display_, and tells which element lies under a point. The display calls back on a
 * change, one timer shot gathers the changes of that turn, and Flush compares the present records
 * with what was noted at the last look, asking Qt to repaint just the areas that differ. That
 * works while painted_, paintedSegments_ and paintedMarks_ match the screen, so Snapshot has to
 * follow a new display or a fitted plan. Coordinates are kept in twips and turned into pixels
 * where they are used. ElementAt walks the stacking order of Paint backwards, so the two must be
 * changed together.
 */
#include "ui/main/mimic_canvas.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "ui/main/mimic_pictures.h"
#include "util/atomic_file.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPolygon>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace granary {

namespace {

constexpr int Margin = 20;  // pixels right and below the last element
constexpr int AreaPad = 2;  // pixels around an element that its outline may touch
const QColor Background(236, 233, 216);
const QColor ButtonFace(212, 208, 200);
const QColor RepairFrame(0, 128, 255);

// The visible frames of the selection marks, in pixels, each with its colour.
struct MarkFrame
{
    QRect area;
    QColor color;
};

// Whole pixels down from `twips`, on either side of the mimic's origin: a
// mark the scroll buttons moved left or above it keeps its size.
int FloorPixels(int twips)
{
    // One twip left of the origin gives pixel -1 here; integer division would round it towards
    // zero and give 0.
    return static_cast<int>(std::floor(twips / double(TwipsPerPixel)));
}

// Hidden marks are left out and the order is fixed, so Flush can compare two lists of areas to see
// whether a mark moved, appeared or went away. Without a display the list is empty.
std::vector<MarkFrame> MarkFrames(const MimicDisplay* display)
{
    std::vector<MarkFrame> frames;
    if (!display)
        return frames;
    const SelectionMarks& m = display->Marks;
    auto add = [&frames](const SelectionMark& mark, const QColor& color) {
        if (mark.Visible)
            frames.push_back({ QRect(FloorPixels(mark.Twips.x()), FloorPixels(mark.Twips.y()),
                                   mark.Twips.width() / TwipsPerPixel, mark.Twips.height() / TwipsPerPixel),
                color });
    };
    add(m.Selection, QColor(255, 0, 0));
    add(m.Search, QColor(0, 0, 255));
    // One colour for each entry of Single, taken by position; a longer Single needs more colours
    // here.
    const QColor single[] = { QColor(0, 160, 0), QColor(160, 0, 160), QColor(255, 128, 0), QColor(0, 160, 160) };
    for (size_t k = 0; k < m.Single.size(); ++k)
        add(m.Single[k], single[k]);
    for (const SelectionMark& mark : m.Keyboard)
        add(mark, QColor(255, 0, 255));
    return frames;
}

// Keeps the fractions of a pixel. Callers that need whole pixels use toAlignedRect, which rounds
// outwards, so the result covers the element fully.
QRectF ToPixels(const QRectF& twips)
{
    return QRectF(twips.x() / TwipsPerPixel, twips.y() / TwipsPerPixel, twips.width() / TwipsPerPixel,
        twips.height() / TwipsPerPixel);
}

QPointF ToPixels(const QPointF& twips)
{
    return QPointF(twips.x() / TwipsPerPixel, twips.y() / TwipsPerPixel);
}

// The area a segment's pen covers, in pixels.
QRect SegmentArea(const MimicLineSegment& s)
{
    // A segment may run leftwards or upwards, which gives a negative width or height until
    // normalized. A straight horizontal or vertical one has no height or width at all; the 3
    // pixels on each side cover the pen and keep the area from being empty, as an empty one would
    // never be repainted.
    return QRectF(ToPixels(s.From), ToPixels(s.To)).normalized().toAlignedRect().adjusted(-3, -3, 3, 3);
}

// The first colour that is not negative wins: the state's, then the layout's, then the fixed one.
// Negative means not set, while 0 is a real colour, so display -1 with fallback 0 gives the colour
// 0 and not `otherwise`.
QColor Color(qint32 display, qint32 fallback, const QColor& otherwise)
{
    if (display >= 0)
        return ToQColor(display);
    if (fallback >= 0)
        return ToQColor(fallback);
    return otherwise;
}

// Lower-cased once at the first call; a name must be lower-cased too before it is looked up here.
const QSet<QString>& OwnPictureNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const QString& n : MimicPictureNames())
            set.insert(n.toLower());
        return set;
    }();
    return names;
}

// Size and weight go together: without a font size of its own the element gets both defaults, and
// its Bold is ignored. The family is taken over separately.
QFont ElementFont(const MimicElementRecord& e, const QFont& base, int defaultSize, bool defaultBold)
{
    QFont font = base;
    if (!e.FontName.isEmpty())
        font.setFamily(e.FontName);
    font.setPointSize(e.FontSize > 0 ? e.FontSize : defaultSize);
    font.setBold(e.FontSize > 0 ? e.Bold : defaultBold);
    return font;
}

void Sunken(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(QColor(128, 128, 128));
    p.setBrush(fill);
    // A one-pixel outline covers one pixel more than the rectangle's width and height. Taking one
    // off keeps it inside: a box 20 wide is outlined on columns 0 to 19.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void Raised(QPainter& p, const QRectF& r, const QColor& face)
{
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRect(r);
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), QPointF(r.right() - 1, r.top()));
    p.drawLine(r.topLeft(), QPointF(r.left(), r.bottom() - 1));
    // The dark edges come after the white ones and so take the two corners that both share.
    p.setPen(QColor(64, 64, 64));
    p.drawLine(QPointF(r.left(), r.bottom() - 1), QPointF(r.right() - 1, r.bottom() - 1));
    p.drawLine(QPointF(r.right() - 1, r.top()), QPointF(r.right() - 1, r.bottom() - 1));
}

void SpinnerArrows(QPainter& p, const QRectF& r, bool enabled)
{
    const double half = r.height() / 2;
    Raised(p, QRectF(r.left(), r.top(), r.width(), half), ButtonFace);
    Raised(p, QRectF(r.left(), r.center().y(), r.width(), half), ButtonFace);
    // Built row by row in whole pixels: a spinner on the mimic is only some
    // 17 pixels high, and a smoothed or scaled polygon that small shrinks to
    // a dash. Rows of 1, 3, 5 ... pixels stay a triangle at any size.
    const int rows = std::max(2, std::min(int((half - 2) / 2), int((r.width() - 4) / 2)));
    // For a spinner 16 wide and 17 high at 0,0, half is 8.5 and rows is min(3, 6) = 3; the upper
    // arrow then starts at row 2 and the lower one at row 11.
    const int cx = int(std::floor(r.left() + r.width() / 2));
    const int upTop = int(std::floor(r.top() + (half - rows) / 2));
    const int downTop = int(std::floor(r.top() + half + (half - rows) / 2));
    const QColor arrow = enabled ? Qt::black : QColor(128, 128, 128);
    // The upper arrow widens downwards and the lower one is its mirror image: with three rows the
    // widths are 1, 3, 5 above and 5, 3, 1 below.
    for (int i = 0; i < rows; ++i) {
        p.fillRect(cx - i, upTop + i, 2 * i + 1, 1, arrow);
        const int w = rows - 1 - i;
        p.fillRect(cx - w, downTop + i, 2 * w + 1, 1, arrow);
    }
}

// A circle or square takes the smaller side of its box, centred in it.
QRectF Centred(const QRectF& box)
{
    const double side = std::min(box.width(), box.height());
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

}  // namespace

// What was painted for an element the last time it was asked for: a change
// of either record repaints the old and the new area.
struct MimicCanvas::Painted
{
    // The area is kept beside the records because the old place cannot be worked out any more once
    // the layout or the device panel has changed.
    MimicElementRecord layout;
    ElementDisplayRecord display;
    QRect area;
};

// The canvas keeps a reference to `elements`, which must outlive it. Until AttachDisplay is called
// there are no state records, and elements are painted as they were created.
MimicCanvas::MimicCanvas(const MimicElements& elements, QWidget* parent)
    : QWidget(parent)
    , elements_(elements)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Background);
    setPalette(p);
    // Qt no longer clears the widget before a paint event, so Paint has to fill the whole clip
    // itself before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The callback holds `this`, so it must be taken out before the canvas goes. The display therefore
// has to be alive still at this point.
MimicCanvas::~MimicCanvas()
{
    if (display_)
        display_->OnChange = nullptr;
}

// A display has a single OnChange: attaching it to a second canvas takes the notices away from the
// first.
void MimicCanvas::AttachDisplay(MimicDisplay& display)
{
    if (display_)
        display_->OnChange = nullptr;
    display_ = &display;
    display_->OnChange = [this] {
        // Many changes in one turn of the event loop end in one Flush; the flag stays set until
        // that Flush starts. With `this` as the timer's context, a canvas destroyed meanwhile gets
        // no call.
        if (flushPending_)
            return;
        flushPending_ = true;
        QTimer::singleShot(0, this, &MimicCanvas::Flush);
    };
    // Changes collected so far are dropped, since the snapshot and the full repaint below cover
    // them.
    display_->TakeChanged();
    Snapshot();
    update();
}

// Null both without a display and when the display has no record for the index; callers then fall
// back on the layout.
const ElementDisplayRecord* MimicCanvas::Display(int index) const
{
    return display_ ? display_->Find(index) : nullptr;
}

// Takes the present state as painted without asking for a repaint; where one is needed the caller
// requests it. painted_ gets the same size as the element list, by which Flush notices a reloaded
// plan, and entry 0 stays blank because elements count from 1.
void MimicCanvas::Snapshot()
{
    painted_.assign(elements_.Elements.size(), Painted {});
    for (size_t i = 1; i < elements_.Elements.size(); ++i) {
        painted_[i].layout = elements_.Elements[i];
        if (const ElementDisplayRecord* d = Display(int(i)))
            painted_[i].display = *d;
        painted_[i].area = ElementArea(int(i));
    }
    paintedSegments_.clear();
    for (size_t k = 0; k < elements_.Segments.size(); ++k) {
        const MimicLineSegment& s = elements_.Segments[k];
        // Segments are known by line and segment number, not by position; the position k is kept
        // as the painting order that Flush compares.
        paintedSegments_[{ s.Line, s.Segment }] = { s.Color, k, SegmentArea(s) };
    }
    paintedMarks_.clear();
    for (const MarkFrame& f : MarkFrames(display_))
        paintedMarks_.push_back(f.area);
}

// Notes the area in requests_ as well as passing it to Qt. The empty area of an element that does
// not exist is dropped.
void MimicCanvas::RequestUpdate(const QRect& area)
{
    if (area.isEmpty())
        return;
    requests_.push_back(area);
    update(area);
}

void MimicCanvas::Flush()
{
    // Cleared before the changes are taken, so that a change reported from here on schedules a new
    // Flush.
    flushPending_ = false;
    if (!display_)
        return;
    bool lines = false;
    const std::vector<int> changed = display_->TakeChanged(&lines);
    if (painted_.size() != elements_.Elements.size()) {
        // The plan was loaded again: everything is new.
        Snapshot();
        RequestUpdate(rect());
        return;
    }
    for (int index : changed) {
        if (index <= 0 || size_t(index) >= painted_.size())
            continue;
        Painted& was = painted_[size_t(index)];
        const MimicElementRecord& layout = elements_.Elements[size_t(index)];
        const ElementDisplayRecord* d = Display(index);
        // Stands for an element without a record. The blank entries of painted_ hold the same
        // defaults, so an element that still has no record does not count as changed.
        static const ElementDisplayRecord None;
        const ElementDisplayRecord& now = d ? *d : None;
        // An index is reported even when its value went back before this Flush; comparing the
        // records saves that repaint.
        if (was.layout == layout && was.display == now)
            continue;
        const QRect area = ElementArea(index);
        // One rectangle around the old and the new place: the old one is wiped and the new one
        // drawn in the same paint.
        RequestUpdate(was.area.united(area));
        was.layout = layout;
        was.display = now;
        was.area = area;
    }
    if (lines) {
        // Marks moved or shown: their old and new frames.
        std::vector<QRect> marks;
        for (const MarkFrame& f : MarkFrames(display_))
            marks.push_back(f.area);
        // The areas alone are compared. When one differs, the old and the new frames are all
        // repainted, each with the 2 pixels of margin that PaintMarks allows for.
        if (marks != paintedMarks_) {
            for (const QRect& r : paintedMarks_)
                RequestUpdate(r.adjusted(-2, -2, 2, 2));
            for (const QRect& r : marks)
                RequestUpdate(r.adjusted(-2, -2, 2, 2));
            paintedMarks_ = marks;
        }
    }
    // A different number of segments also leads to the comparison, even if the display reported no
    // change of lines.
    if (lines || paintedSegments_.size() != elements_.Segments.size()) {
        std::map<std::pair<int, int>, PaintedSegment> now;
        // The latest old place among the segments drawn so far: a segment
        // whose old place is earlier used to lie under one of them and now
        // lies over it.
        size_t latest = 0;
        for (size_t k = 0; k < elements_.Segments.size(); ++k) {
            const MimicLineSegment& s = elements_.Segments[k];
            const std::pair<int, int> key { s.Line, s.Segment };
            const QRect area = SegmentArea(s);
            const auto was = paintedSegments_.find(key);
            if (was == paintedSegments_.end()) {
                RequestUpdate(area);
            } else {
                const PaintedSegment& w = was->second;
                // Example: A, B, C had the places 0, 1, 2 and the order is now B, A, C. B raises
                // latest to 1, then A with its 0 is below it and is repainted, as it now lies over
                // B. C with 2 is left alone.
                const bool overtaken = w.order < latest;
                latest = std::max(latest, w.order);
                if (w.color != s.Color || overtaken || w.area != area) {
                    RequestUpdate(area);
                    if (w.area != area)
                        RequestUpdate(w.area);
                }
                // Matched segments are removed, so whatever is left after the loop no longer
                // exists in the plan.
                paintedSegments_.erase(was);
            }
            now[key] = { s.Color, k, area };
        }
        // Segments that are gone.
        for (const auto& [key, gone] : paintedSegments_)
            RequestUpdate(gone.area);
        paintedSegments_ = std::move(now);
    }
}

// The first text that is not blank: caption, then tool tip, then the name of the kind. Empty for
// an index without an element. It labels regulators and humidifiers that have no device panel.
QString MimicCanvas::BoxText(int index, const MimicElements& elements)
{
    const MimicElementRecord* e = elements.Element(index);
    if (!e)
        return {};
    if (!e->Caption.trimmed().isEmpty())
        return e->Caption.trimmed();
    if (!e->ToolTip.trimmed().isEmpty())
        return e->ToolTip.trimmed();
    return MimicElementKindName(e->Kind);
}

// Has to cover everything drawn for the element, its repair frame and device panel included: Paint
// skips elements by this area and Flush repaints by it, so anything drawn outside would be left
// behind or cut. An element that does not exist has an empty area.
QRect MimicCanvas::ElementArea(int index) const
{
    const MimicElementRecord* e = elements_.Element(index);
    if (!e || !e->Exists())
        return {};
    QRect area = ToPixels(QRectF(e->Twips)).toAlignedRect().adjusted(-AreaPad, -AreaPad, AreaPad, AreaPad);
    if (const ElementDisplayRecord* d = Display(index); d && d->RepairMarker.Visible)
        area = area.united(ToPixels(QRectF(d->RepairMarker.Twips)).toAlignedRect().adjusted(-2, -2, 2, 2));
    if (e->Kind == MimicElementKind::GrainRegulator || e->Kind == MimicElementKind::Humidifier) {
        // The callback may be unset, or have no panel for this device; the area is then that of
        // the element's box and repair frame.
        if (const auto panel = devicePanel ? devicePanel(index) : std::nullopt)
            area = area.united(
                ToPixels(QRectF(panel->Frame)).toAlignedRect().adjusted(-AreaPad, -AreaPad, AreaPad, AreaPad));
    }
    return area;
}

// Repaints without comparing records and leaves painted_ as it is. It covers the present area; the
// place an element has moved away from is left to Flush.
void MimicCanvas::RepaintElement(int index)
{
    RequestUpdate(ElementArea(index));
}

void MimicCanvas::FitToElements()
{
    // Starts at one pixel so that an empty plan still gives a size: right() and bottom() are 0 and
    // the canvas becomes 20 by 20. Elements left of or above the origin do not shift the others.
    QRect bounds(0, 0, 1, 1);
    for (const MimicElementRecord& e : elements_.Elements) {
        if (e.Exists() && e.Visible)
            bounds = bounds.united(e.Pixels());
    }
    for (const MimicLineSegment& s : elements_.Segments)
        bounds = bounds.united(QRectF(ToPixels(s.From), ToPixels(s.To)).normalized().toAlignedRect());
    resize(bounds.right() + Margin, bounds.bottom() + Margin);
    if (display_) {
        // The snapshot below already holds the pending changes, so they are taken and dropped.
        display_->TakeChanged();
        Snapshot();
    }
}

// Index of the topmost element under the pixel, 0 for none. The test uses the middle of the pixel,
// hence the 0.5, so a point on the edge between two neighbours belongs to one of them.
int MimicCanvas::ElementAt(QPoint pixel) const
{
    // The device panels lie in front of everything and answer first.
    const QPointF at = QPointF(pixel) + QPointF(0.5, 0.5);
    // Counts down from the last index to 1 and leaves out the unused entry 0. Without the callback
    // the loop does not run.
    for (size_t i = elements_.Elements.size(); devicePanel && i-- > 1;) {
        const MimicElementRecord& e = elements_.Elements[i];
        if (!e.Exists() || !e.Visible
            || (e.Kind != MimicElementKind::GrainRegulator && e.Kind != MimicElementKind::Humidifier))
            continue;
        if (const auto panel = devicePanel(int(i)); panel && ToPixels(QRectF(panel->Frame)).contains(at))
            return int(i);
    }
    // Front elements are painted after those sent to the back, each group in
    // index order; the topmost is found in the reverse order.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 looks at the front elements and pass 1 at those with Stacking 1, which are
        // painted first and so lie at the back.
        for (size_t i = elements_.Elements.size(); i-- > 1;) {
            const MimicElementRecord& e = elements_.Elements[i];
            if (!e.Exists() || !e.Visible || (e.Stacking == 1) != (pass == 1))
                continue;
            // A hidden element is not painted, so the press goes to whatever lies beneath it.
            if (const ElementDisplayRecord* d = Display(int(i)); d && d->Hidden)
                continue;
            if (ToPixels(QRectF(e.Twips)).contains(QPointF(pixel) + QPointF(0.5, 0.5)))
                return int(i);
        }
    }
    return 0;
}

void MimicCanvas::paintEvent(QPaintEvent* event)
{
    ++paints_;
    QPainter painter(this);
    Paint(painter, event->rect());
}

// The signal is sent for a hit alone, but the press goes on to QWidget in either case; that leaves
// it ignored, so the parent can still handle it.
void MimicCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (const int index = ElementAt(pos); index > 0)
        Q_EMIT elementPressed(index, event->button(), event->modifiers(), pos);
    QWidget::mousePressEvent(event);
}

bool MimicCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = ElementAt(help->pos());
        const MimicElementRecord* e = elements_.Element(index);
        // With the element's area given, Qt hides the tip as soon as the pointer leaves that area.
        // A point without an element or tip text takes away a tip that is still shown.
        if (index > 0 && e && !e->ToolTip.isEmpty())
            QToolTip::showText(help->globalPos(), e->ToolTip, this, ElementArea(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// The picture is drawn at the origin in its own size, not scaled to the canvas. A null image
// removes it.
void MimicCanvas::SetBackgroundPicture(const QImage& picture)
{
    backgroundPicture_ = picture;
    update();
}

// Draws from back to front: background, lines, repair frames, elements in three passes, marks.
// Later steps cover earlier ones, so the order of the steps is what stacks the mimic.
void MimicCanvas::Paint(QPainter& painter, const QRect& clip)
{
    painter.fillRect(clip, Background);
    if (!backgroundPicture_.isNull())
        painter.drawImage(QPoint(0, 0), backgroundPicture_);
    // Lines lie on the window itself, under every element.
    PaintLines(painter, clip);
    const size_t count = elements_.Elements.size();
    // Repair frames stand behind their elements.
    for (size_t i = 1; i < count; ++i) {
        const ElementDisplayRecord* d = Display(int(i));
        if (!d || !d->RepairMarker.Visible)
            continue;
        const QRectF r = ToPixels(QRectF(d->RepairMarker.Twips));
        if (!r.toAlignedRect().adjusted(-2, -2, 2, 2).intersects(clip))
            continue;
        painter.setPen(QPen(RepairFrame, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and reaches one pixel to each side of its path; moved in by one, the
        // frame stays inside the marker's area.
        painter.drawRect(r.adjusted(1, 1, -1, -1));
    }
    // A device panel is brought to the front when it is made: it comes last.
    auto isPanel = [this](int index, const MimicElementRecord& e) {
        // The kind is tested first, so the callback is asked about these two kinds of device
        // alone.
        return (e.Kind == MimicElementKind::GrainRegulator || e.Kind == MimicElementKind::Humidifier) && devicePanel
            && devicePanel(index).has_value();
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 1; i < count; ++i) {
            const MimicElementRecord& e = elements_.Elements[i];
            if (!e.Exists() || !e.Visible)
                continue;
            // Pass 0 takes the elements with Stacking 1, pass 1 the others, pass 2 the device
            // panels whatever their Stacking. A regulator without a panel is drawn in pass 0 or 1
            // like an ordinary element.
            if (pass == 2 ? !isPanel(int(i), e) : ((e.Stacking == 1) != (pass == 0) || isPanel(int(i), e)))
                continue;
            const ElementDisplayRecord* d = Display(int(i));
            if (d && d->Hidden)
                continue;
            if (!ElementArea(int(i)).intersects(clip))
                continue;
            PaintElement(painter, int(i), e, d);
        }
    }
    PaintMarks(painter, clip);
}

void MimicCanvas::PaintMarks(QPainter& painter, const QRect& clip)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (const MarkFrame& f : MarkFrames(display_)) {
        if (!f.area.adjusted(-2, -2, 2, 2).intersects(clip))
            continue;
        painter.setPen(QPen(f.color, 2));
        painter.drawRect(QRectF(f.area).adjusted(1, 1, -1, -1));
    }
}

// Segments are drawn in list order, a later one over an earlier one where they cross; Flush relies
// on this when it looks for overtaken segments.
void MimicCanvas::PaintLines(QPainter& painter, const QRect& clip)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const MimicLineSegment& s : elements_.Segments) {
        if (!SegmentArea(s).intersects(clip))
            continue;
        // Flat caps end the line at its end points, so it does not stick out beyond them by half
        // the pen.
        painter.setPen(QPen(ToQColor(s.Color), 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(ToPixels(s.From), ToPixels(s.To));
    }
}

QPixmap MimicCanvas::Picture(const MimicElementRecord& e, const ElementDisplayRecord* d, QSize size)
{
    // The state picture from the station's folder when it holds the file the
    // state asked for; else the mimic's own picture of that name; without a
    // state yet, the picture the element was created with.
    QString file = e.PicturePath;
    QString own;
    if (d && !d->StatePicture.isEmpty()) {
        // The slash makes the whole file name count: for the state picture `on.bmp` a path ending
        // in `/on.bmp` matches, one ending in `/balloon.bmp` does not.
        const bool fileMatches = !d->Picture.isEmpty()
            && d->Picture.endsWith(QLatin1Char('/') + d->StatePicture, Qt::CaseInsensitive);
        if (fileMatches)
            file = d->Picture;
        else if (OwnPictureNames().contains(d->StatePicture.toLower()))
            own = d->StatePicture;
        else if (!d->Picture.isEmpty())
            file = d->Picture;
    } else if (d && !d->Picture.isEmpty()) {
        file = d->Picture;
    }
    // The prefix keeps a built-in name apart from a file path of the same text. The size is part
    // of the key because the pixmap is stored already scaled; a built-in picture at 32 by 24 ends
    // in `|32x24`.
    const QString key = (own.isEmpty() ? QStringLiteral("f:") + file : QStringLiteral("o:") + own.toLower())
        + QStringLiteral("|%1x%2").arg(size.width()).arg(size.height());
    auto it = pictures_.constFind(key);
    // A null pixmap counts as a hit too, so a file that could not be read is not tried again at
    // each paint. For the same reason a file replaced under the same path is not noticed while its
    // entry is kept.
    if (it != pictures_.constEnd())
        return *it;
    QPixmap pixmap;
    if (!own.isEmpty()) {
        pixmap = QPixmap::fromImage(DrawMimicPicture(own, size));
    } else if (!file.isEmpty()) {
        QFile source(file);
        QImage image;
        if (OpenPlainFile(source) && image.load(&source, nullptr))
            pixmap = QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    pictures_.insert(key, pixmap);
    return pixmap;
}

// Draws one element within its box, by kind. A null caption in the display record means not
// written yet and leaves the created text; an empty one that is not null blanks it. Every case
// must leave the switch by break, because the painter's saved state is restored at the end.
void MimicCanvas::PaintElement(QPainter& p, int index, const MimicElementRecord& e, const ElementDisplayRecord* d)
{
    const QRectF frame = ToPixels(QRectF(e.Twips));
    const QRect box = frame.toAlignedRect();
    const qint32 back = d ? d->BackColor : -1;
    // The scan writes the texts of value elements; until then the element
    // shows the text it was created with.
    const QString text = d && !d->Caption.isNull() ? d->Caption : e.Caption;
    p.save();
    // Intersected with the clip already set, so that drawing stays within the area Paint asked
    // for. The one extra pixel leaves room for outlines.
    p.setClipRect(box.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, false);

    auto caption = [&](const QRectF& r, const QFont& font, const QColor& color, const QString& t) {
        if (t.isEmpty())
            return;
        p.setFont(font);
        p.setPen(color);
        // The text may run over its own rectangle, for instance a wide number in a narrow label;
        // the painter's clip then cuts it at the element's edge.
        p.drawText(r, Qt::AlignCenter | Qt::TextDontClip, t);
    };

    switch (e.Kind) {
    case MimicElementKind::PictureImage: {
        // Filled first, so the colour shows where the picture is transparent or could not be
        // loaded.
        p.fillRect(box, Color(back, e.BackColor, ButtonFace));
        const QPixmap pixmap = Picture(e, d, box.size());
        if (!pixmap.isNull())
            p.drawPixmap(box.topLeft(), pixmap);
        // The intake writes a platform's silo number over its picture.
        caption(frame, ElementFont(e, font(), 7, true), Color(e.ForeColor, -1, Qt::black), text);
        break;
    }
    case MimicElementKind::PictureBox:
        p.fillRect(box, Color(back, e.BackColor, QColor(192, 192, 192)));
        // Fewer than three corners enclose no area and are skipped. The corners are pixels counted
        // from the box's top left, so they are shifted but not converted from twips.
        if (d && d->FillPolygon.size() >= 3) {
            QPolygon polygon;
            for (const QPoint& c : d->FillPolygon)
                polygon << c + box.topLeft();
            p.setPen(Qt::black);
            p.setBrush(ToQColor(d->FillColor));
            p.drawPolygon(polygon);
        }
        break;
    case MimicElementKind::Analog:
    case MimicElementKind::GrainTank: {
        p.fillRect(box, Color(back, e.BackColor, ButtonFace));
        const bool tank = e.Kind == MimicElementKind::GrainTank;
        // A tank shows the caption it was created with, whatever the display record holds; an
        // analog value shows the scan's text.
        caption(frame, ElementFont(e, font(), tank ? 10 : 11, tank), Color(e.ForeColor, -1, Qt::black),
            tank ? e.Caption : text);
        break;
    }
    case MimicElementKind::SiloSelection: {
        // Its own picture stretched over the box, the top silo's name centred
        // on it (the selection object writes it into the display record).
        static const QImage picture = DrawSiloSelectionPicture();
        p.drawImage(QRectF(box), picture);
        caption(frame, ElementFont(e, font(), 10, true), Qt::black, d ? d->Caption : QString());
        break;
    }
    case MimicElementKind::GrainRegulator:
    case MimicElementKind::Humidifier:
        if (const auto panel = devicePanel ? devicePanel(index) : std::nullopt) {
            // The device's own frame: its caption over value labels.
            const QRectF f = ToPixels(QRectF(panel->Frame));
            // Replaces the clip to the element's box, since the panel has a frame of its own that
            // may lie outside it.
            p.setClipRect(f.toAlignedRect().adjusted(-1, -1, 1, 1));
            p.fillRect(f, ToQColor(panel->FrameBackColor));
            p.setPen(QColor(128, 128, 128));
            p.setBrush(Qt::NoBrush);
            p.drawRect(f.adjusted(0, 0, -1, -1));
            QFont bold(QStringLiteral("Arial"));
            bold.setPixelSize(11);
            bold.setBold(true);
            p.setFont(bold);
            p.setPen(Qt::black);
            p.drawText(f.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop, panel->Caption);
            for (const DevicePanelPaint::Label& label : panel->Labels) {
                // Label positions count from the panel's frame, not from the mimic's origin.
                const QRectF r = ToPixels(QRectF(label.Twips)).translated(f.topLeft());
                p.fillRect(r, ToQColor(label.BackColor));
                p.drawText(r.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, label.Caption);
            }
            break;
        }
        Sunken(p, frame, Color(back, e.BackColor, ButtonFace));
        caption(frame.adjusted(2, 2, -2, -2), ElementFont(e, font(), 7, false), Qt::black, BoxText(index, elements_));
        break;
    default: {
        // A frame with its children.
        const bool ownColour = e.Kind == MimicElementKind::Flap1 || e.Kind == MimicElementKind::Flap;
        if (e.BackColor >= 0 || (ownColour && back >= 0))
            p.fillRect(box, Color(ownColour ? back : -1, e.BackColor, Background));
        // False without a display record, so d may be used wherever this is true.
        const bool anyFlap3 = d && std::any_of(d->Flap3Visible.begin(), d->Flap3Visible.end(), [](bool v) { return v; });
        for (const MimicPart& part : e.Parts) {
            bool visible = part.Visible;
            // Once any of the flags is set they decide for all Flap3 parts, each by its Slot,
            // which must be a valid index. While none is set, the lines of that role are hidden
            // and its other parts keep their own visibility.
            if (part.Role == MimicPartRole::Flap3 && anyFlap3)
                visible = d->Flap3Visible[size_t(part.Slot)];
            else if (part.Role == MimicPartRole::Flap3 && part.Kind == MimicPartKind::Line)
                visible = false;
            if (!visible)
                continue;
            const QRectF r = ToPixels(part.Twips).translated(frame.topLeft());
            QColor fill = Color(-1, part.BackColor, ButtonFace);
            switch (part.Role) {
            case MimicPartRole::Shape1:
                fill = Color(d ? d->ShapeColor[0] : -1, part.BackColor, ButtonFace);
                break;
            case MimicPartRole::Shape2:
                fill = Color(d ? d->ShapeColor[1] : -1, part.BackColor, ButtonFace);
                break;
            case MimicPartRole::Text:
                fill = Color(ownColour ? -1 : back, part.BackColor, Qt::white);
                // A text colour of its own in the display record goes before the state's back
                // colour.
                if (d && d->TextBackColor >= 0)
                    fill = ToQColor(d->TextBackColor);
                break;
            case MimicPartRole::Button:
                fill = Color(back, part.BackColor, ButtonFace);
                break;
            default:
                break;
            }
            const QColor border = e.Kind == MimicElementKind::Vent ? Color(d ? d->BorderColor : -1, -1, Qt::black)
                                                                  : QColor(Qt::black);
            switch (part.Kind) {
            case MimicPartKind::Circle:
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setPen(border);
                p.setBrush(fill);
                // The smoothed one-pixel outline is moved in by half a pixel, so it runs along
                // pixel centres and stays sharp inside the square.
                p.drawEllipse(Centred(r).adjusted(0.5, 0.5, -0.5, -0.5));
                p.setRenderHint(QPainter::Antialiasing, false);
                break;
            case MimicPartKind::Square:
                p.setPen(border);
                p.setBrush(fill);
                p.drawRect(Centred(r).adjusted(0, 0, -1, -1));
                break;
            case MimicPartKind::Rectangle:
                p.setPen(border);
                p.setBrush(fill);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                break;
            case MimicPartKind::Line: {
                // Half the stored width, but at least one pixel: 4 gives 2, and 1 gives 1 instead
                // of 0.5.
                p.setPen(QPen(fill, std::max(1.0, part.LineWidth / 2.0)));
                p.drawLine(ToPixels(part.From) + frame.topLeft(), ToPixels(part.To) + frame.topLeft());
                break;
            }
            case MimicPartKind::TextBox:
            case MimicPartKind::Label: {
                if (part.Kind == MimicPartKind::TextBox)
                    Sunken(p, r, e.Enabled ? fill : ButtonFace);
                else
                    p.fillRect(r, fill);
                QString t;
                if (part.Role == MimicPartRole::Text) {
                    t = text;
                    // A spinner value of 0 counts as not set: with 0 in the display record and 5
                    // in the layout the box shows 5. Text from the scan, if any, goes before both.
                    if (t.isEmpty() && e.SpinBuddy)
                        t = QString::number(d && d->SpinnerValue != 0 ? d->SpinnerValue : e.SpinValue);
                }
                caption(r, ElementFont(e, font(), e.Kind == MimicElementKind::Vent ? 7 : 9,
                               e.Kind == MimicElementKind::Vent),
                    Color(e.ForeColor, -1, Qt::black), t);
                break;
            }
            case MimicPartKind::Spinner:
                // A silo's spinner follows its state; a pulse element's opens while selected.
                SpinnerArrows(p, r,
                    e.Kind == MimicElementKind::Silo ? (d ? d->SpinnerEnabled : true) : (d && d->InputsEnabled));
                break;
            case MimicPartKind::Button:
                Raised(p, r, fill);
                if (e.Kind == MimicElementKind::Control)
                    caption(r, ElementFont(e, font(), 8, false), Qt::black, e.Caption);
                break;
            }
        }
        // The outline comes after the parts so that none of them covers it; these three kinds are
        // shown without one.
        if (e.Kind != MimicElementKind::Vent && e.Kind != MimicElementKind::Silo
            && e.Kind != MimicElementKind::Control) {
            p.setPen(QColor(128, 128, 128));
            p.setBrush(Qt::NoBrush);
            p.drawRect(frame.adjusted(0, 0, -1, -1));
        }
        break;
    }
    }
    p.restore();
}

}  // namespace granary
