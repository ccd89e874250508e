#include "ui/main/mimic_scroll.h"

#include "mimic/display_record.h"
#include "model/mimic_lines_table.h"
#include "model/tables.h"

#include <cmath>

namespace granary {

namespace {

// Families whose widget the scroll buttons move (EquipRecord.Mode): the
// pictures, flaps, gates, fans, pipes, silos, analog and text labels, pulse,
// scale and value frames, and the two process devices.
bool MovesWithButtons(qint16 mode)
{
    return (mode >= 1 && mode <= 14) || mode == 130 || mode == 131;
}

QPointF Point(const MimicPointRecord& p, float dx, float dy)
{
    return QPointF(double(p.X) + dx, double(p.Y) + dy);
}

}  // namespace

void ScrollMimic(const Tables& tables, MimicElements& elements, const MimicScroll& scroll)
{
    const int dx = static_cast<int>(std::lround(scroll.MimicScrollX));
    const int dy = static_cast<int>(std::lround(scroll.MimicScrollY));
    for (int i = 1; i <= tables.EquipCount && static_cast<size_t>(i) < tables.Equip.size(); ++i) {
        const EquipRecord& e = tables.Equip[static_cast<size_t>(i)];
        if (e.InUse == 0 || !MovesWithButtons(e.Mode))
            continue;
        MimicElementRecord* r = elements.Element(i);
        if (!r || !r->Exists())
            continue;
        r->Twips.moveTo(e.PosLeft + dx, e.PosTop + dy);
    }
}

void RedrawOneLine(const MimicLineTable& lines, MimicElements& elements, int line, float dx, float dy)
{
    if (line < 0 || static_cast<size_t>(line) >= lines.Lines.size() || static_cast<size_t>(line) >= lines.Points.size())
        return;
    const auto& points = lines.Points[static_cast<size_t>(line)];
    for (MimicLineSegment& s : elements.Segments) {
        if (s.Line != line || s.Segment < 1 || s.Segment + 1 >= MimicLinePointSlots)
            continue;
        s.From = Point(points[static_cast<size_t>(s.Segment)], dx, dy);
        s.To = Point(points[static_cast<size_t>(s.Segment) + 1], dx, dy);
    }
}

void ReMoveAllLineDt(const MimicLineTable& lines, MimicElements& elements, float dx, float dy)
{
    for (size_t j = 0; j < lines.Lines.size(); ++j) {
        if (lines.Lines[j].PointCount != 0)
            RedrawOneLine(lines, elements, static_cast<int>(j), dx, dy);
    }
}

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
    if (d <= 20)
        return r;
    r.visible = true;
    r.max = d;
    r.largeChange = d / (d / clientPixels + 1);
    return r;
}

}  // namespace granary
