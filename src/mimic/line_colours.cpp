/*
 * Recolours the drawn segments of mimic lines and leaves the line table untouched. The colouring
 * functions end in ColorLineValue, which paints a line's segments, moves them to the end of the
 * shared segment list and marks the lines changed. Table links and lists hold line numbers from 1,
 * while the painting functions take indices from 0, hence the repeated "- 1".
 */
#include "mimic/line_colours.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/vb_color.h"

#include <algorithm>

namespace granary {

namespace {

constexpr int LinkedLineLimit = 16;

// Checks the stored count as well as the vector size, since the two may differ.
bool IsLine(const PlantContext& plant, int line)
{
    return line >= 0 && line < plant.tables.MimicLineCount && size_t(line) < plant.tables.MimicLines.Lines.size();
}

}  // namespace

qint32 LineModeColor(int mode)
{
    switch (mode) {
    case 1:
    case 4:
        return VbRgb(128, 128, 128);
    case 2:
    case 3:
        return VbRgb(128, 255, 0);
    case 5:
        return VbRgb(255, 255, 255);
    case 6:
        return VbRgb(200, 200, 0);
    case 7:
        return VbRgb(0, 255, 0);
    default:
        return 0;
    }
}

void ColorLineValue(PlantContext& plant, int line, qint32 color)
{
    if (!IsLine(plant, line) || plant.mimic.Layout == nullptr)
        return;
    std::vector<MimicLineSegment>& segments = plant.mimic.Layout->Segments;
    for (MimicLineSegment& s : segments) {
        if (s.Line == line)
            s.Color = color;
    }
    // In front of the other lines: drawn last.
    std::stable_partition(
        segments.begin(), segments.end(), [line](const MimicLineSegment& s) { return s.Line != line; });
    plant.mimic.MarkLinesChanged();
}

void ColorLine(PlantContext& plant, int line, int red, int green, int blue)
{
    ColorLineValue(plant, line, VbRgb(red, green, blue));
}

void ColorLinkedLines(PlantContext& plant, int lineNumber, int red, int green, int blue, int& linkedCount)
{
    if (!IsLine(plant, lineNumber - 1))
        return;
    // Copied, so the loop does not depend on the table while the recursion runs.
    const auto links = plant.tables.MimicLines.Lines[size_t(lineNumber - 1)].LinkedLines;
    for (qint16 link : links) {
        if (link < 1)
            continue;
        ColorLine(plant, link - 1, red, green, blue);
        // The counter is shared by the whole descent. Two lines linked to each other are painted
        // in turn until it reaches 17, and the descent ends there. Callers further up may still
        // paint one more link each before they return, so 16 bounds the depth rather than the
        // exact total.
        if (++linkedCount > LinkedLineLimit)
            return;
        ColorLinkedLines(plant, link, red, green, blue, linkedCount);
    }
}

int BrightenComponent(int c)
{
    // Own colour (100, 0, 200) becomes (160, 0, 200). The highest raised value, 194, gives 254, so
    // a component stays within a byte.
    return c >= 1 && c <= 194 ? c + 60 : c;
}

void ColorSequenceLines(PlantContext& plant, std::span<const qint16> sequence)
{
    const Tables& t = plant.tables;
    for (qint16 e : sequence) {
        if (!IsEquipIndex(t, e))
            continue;
        for (qint16 lineNumber : t.Equip[size_t(e)].Lines) {
            if (lineNumber <= 0 || !IsLine(plant, lineNumber - 1))
                continue;
            // The colour comes from the table, not from the segments, so repeating the call does
            // not brighten a line further.
            const MimicLineRecord& own = t.MimicLines.Lines[size_t(lineNumber - 1)];
            const int r = BrightenComponent(own.ColorR);
            const int g = BrightenComponent(own.ColorG);
            const int b = BrightenComponent(own.ColorB);
            ColorLine(plant, lineNumber - 1, r, g, b);
            // Starts afresh for every line, so one long chain does not use up the allowance of the
            // next.
            int count = 0;
            ColorLinkedLines(plant, lineNumber, r, g, b, count);
        }
    }
}

void ColorRouteLines(PlantContext& plant, int route, qint32 color)
{
    const Tables& t = plant.tables;
    if (route < 0 || size_t(route) >= t.Routes.size())
        return;
    const LineListRecord& list = t.Routes[size_t(route)].LineList;
    // A negative count gives no lines, and one beyond the array is cut to its size.
    const int count = std::clamp<int>(list.Count, 0, int(list.Lines.size()));
    for (int k = 0; k < count; ++k) {
        if (list.Lines[size_t(k)] >= 1)
            ColorLineValue(plant, list.Lines[size_t(k)] - 1, color);
    }
}

void ColorRouteLinesByState(PlantContext& plant, int route, int mode)
{
    ColorRouteLines(plant, route, LineModeColor(mode));
}

}  // namespace granary
