/*
 * Moves the mimic's contents by a scroll offset and works out scroll bar values. The button
 * handlers only change the offset in MimicScroll; ScrollMimic has to run afterwards to carry it to
 * elements, device panels, marks and the clock label. Route lines are not moved there:
 * RedrawOneLine and ReMoveAllLineDt place their segments from the point table with offsets given
 * by the caller. The last two functions are plain arithmetic on bar and window sizes.
 */
#include "ui/main/mimic_scroll.h"

#include "devices/device_collection.h"
#include "devices/panel_device.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/selection_marks.h"
#include "model/mimic_lines_table.h"
#include "model/tables.h"
#include "plant/plant_context.h"

#include <cmath>

namespace granary {

namespace {

QPointF Point(const MimicPointRecord& p, float dx, float dy)
{
    return QPointF(double(p.X) + dx, double(p.Y) + dy);
}

}  // namespace

void ScrollMimic(PlantContext& plant, MimicScroll& scroll)
{
    MimicElements* elements = plant.mimic.Layout;
    if (elements == nullptr)
        return;
    // Rounded once to whole twips, so everything moved below shifts by the same amount.
    const QPoint shift(
        static_cast<int>(std::lround(scroll.MimicScrollX)), static_cast<int>(std::lround(scroll.MimicScrollY)));
    const Tables& tables = plant.tables;
    // Records are 1-based, so slot 0 is skipped; the size test guards against a count larger than
    // the table.
    for (int i = 1; i <= tables.EquipCount && static_cast<size_t>(i) < tables.Equip.size(); ++i) {
        const EquipRecord& e = tables.Equip[static_cast<size_t>(i)];
        if (e.InUse == 0)
            continue;
        MimicElementRecord* r = elements->Element(i);
        if (!r || !r->Exists())
            continue;
        // Computed from the table's unscrolled position, not from the current one, so repeated
        // calls do not add up.
        const QPoint place(e.PosLeft + shift.x(), e.PosTop + shift.y());
        // Only elements that really move are marked as changed.
        if (r->Twips.topLeft() != place) {
            r->Twips.moveTo(place);
            plant.mimic.MarkChanged(i);
        }
        // A process device keeps its panel's frame itself, placed where its
        // element stands.
        if (auto* device = dynamic_cast<PanelDevice*>(plant.devices.Find(i)))
            device->MovePanel(place.x(), place.y());
    }
    // Marks and the clock have no unscrolled position here, so they move by the difference from
    // the last applied shift. With Placed at x = 300 and a new shift of 600 they move 300; a
    // second call moves them 0.
    const QPoint by = shift - scroll.Placed;
    MoveMarks(plant, by);
    // The clock label stands on the clock element.
    elements->ClockLeft += by.x();
    elements->ClockTop += by.y();
    // Must follow the moves above, as the next call measures its difference from it.
    scroll.Placed = shift;
}

void RedrawOneLine(const MimicLineTable& lines, MimicElements& elements, int line, float dx, float dy)
{
    if (line < 0 || static_cast<size_t>(line) >= lines.Lines.size() || static_cast<size_t>(line) >= lines.Points.size())
        return;
    const auto& points = lines.Points[static_cast<size_t>(line)];
    for (MimicLineSegment& s : elements.Segments) {
        // Segment k runs from point k to point k + 1, both counted from 1, so k + 1 must still be
        // a valid point slot.
        if (s.Line != line || s.Segment < 1 || s.Segment + 1 >= MimicLinePointSlots)
            continue;
        s.From = Point(points[static_cast<size_t>(s.Segment)], dx, dy);
        s.To = Point(points[static_cast<size_t>(s.Segment) + 1], dx, dy);
    }
}

void ReMoveAllLineDt(const MimicLineTable& lines, MimicElements& elements, float dx, float dy)
{
    for (size_t j = 0; j < lines.Lines.size(); ++j) {
        // Lines without points are skipped, leaving their segments as they are.
        if (lines.Lines[j].PointCount != 0)
            RedrawOneLine(lines, elements, static_cast<int>(j), dx, dy);
    }
}

// A smaller offset shifts the contents left, which brings the part further right into view.
void comRightScr_Click(MimicScroll& scroll)
{
    scroll.MimicScrollX -= ScrollButtonStepTwips;
}

void comLeftScr_Click(MimicScroll& scroll)
{
    scroll.MimicScrollX += ScrollButtonStepTwips;
}

void comUpScr_Click(MimicScroll& scroll)
{
    scroll.MimicScrollY -= ScrollButtonStepTwips;
}

void comDownScr_Click(MimicScroll& scroll)
{
    scroll.MimicScrollY += ScrollButtonStepTwips;
}

// Bar 1 sets the vertical position, any other the horizontal one, and the other axis is kept. A
// value of 40 at 15 twips per pixel gives -600. A hidden bar resets both axes.
QPoint PicClientPosition(QPoint current, int bar, bool barVisible, int value, int twipsPerPixel)
{
    if (!barVisible)
        return QPoint(0, 0);
    if (bar == 1)
        return QPoint(current.x(), -value * twipsPerPixel);
    return QPoint(-value * twipsPerPixel, current.y());
}

}  // namespace granary

namespace granary {

ScrollBarRange BarRangeFor(int mimicPixels, int clientPixels)
{
    ScrollBarRange r;
    if (clientPixels <= 0) {
        r.skip = true;
        return r;
    }
    const int d = mimicPixels - clientPixels;
    // An overhang of up to 20 pixels is tolerated without a bar.
    if (d <= 20)
        return r;
    r.visible = true;
    r.max = d;
    // Divides the range into equal pages shorter than the window: 1000 against 300 pixels gives d
    // = 700, 700 / 300 + 1 = 3 pages and a step of 233.
    r.largeChange = d / (d / clientPixels + 1);
    return r;
}

}  // namespace granary
