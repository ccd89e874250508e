/*
 * Builds the drawable segments of the mimic lines from the line and point tables. Both entry
 * points go through AppendLine, which adds nothing for a line whose point count is out of range.
 */
#include "mimic/line_links.h"

#include "util/vb_color.h"

#include <algorithm>

namespace granary {

namespace {

void AppendLine(MimicElements& plant, const MimicLineTable& lines, size_t n)
{
    const MimicLineRecord& line = lines.Lines[n];
    // The points live in nine slots per line; a count beyond them names
    // no points of this line.
    if (line.PointCount < 2 || line.PointCount > MimicLineMaxPoints)
        return;
    const qint32 color = line.ColorSet != 0 ? VbRgb(line.ColorR, line.ColorG, line.ColorB) : VbRgb(128, 128, 128);
    const auto& points = lines.Points[n];
    // Point slots are read from 1, slot 0 is not used: a PointCount of 4 gives segments 1-2, 2-3
    // and 3-4.
    for (int j = 1; j < line.PointCount; ++j) {
        const MimicPointRecord& a = points[size_t(j)];
        const MimicPointRecord& b = points[size_t(j) + 1];
        plant.Segments.push_back(MimicLineSegment { int(n), j, QPointF(a.X, a.Y), QPointF(b.X, b.Y), color });
    }
}

}  // namespace

void CreateAllLineLinks(MimicElements& plant, const MimicLineTable& lines)
{
    plant.Segments.clear();
    // Lines and points are parallel tables, so a line without a point row is passed over.
    const size_t count = std::min(lines.Lines.size(), lines.Points.size());
    for (size_t n = 0; n < count; ++n)
        AppendLine(plant, lines, n);
}

void CreateLineLinks(MimicElements& plant, const MimicLineTable& lines, int line)
{
    if (line < 0 || size_t(line) >= std::min(lines.Lines.size(), lines.Points.size()))
        return;
    // Removed first so that no segment is doubled; the new ones go to the end of the list.
    std::erase_if(plant.Segments, [line](const MimicLineSegment& s) { return s.Line == line; });
    AppendLine(plant, lines, size_t(line));
}

}  // namespace granary
