#include "mimic/route_links.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/vb_color.h"

namespace granary {

namespace {

qint32 LineModeColor(qint16 mode)
{
    switch (mode) {
    case 2:
    case 3:
        return VbRgb(128, 255, 128);
    case 5:
        return VbRgb(255, 255, 255);
    case 6:
        return VbRgb(255, 255, 0);
    case 7:
        return VbRgb(0, 255, 0);
    default:
        return VbRgb(128, 128, 128);
    }
}

}  // namespace

void DrawRouteLink(PlantContext& plant, int line, qint16 mode, int /*route*/)
{
    if (line < 0 || line >= plant.tables.MimicLineCount)
        return;
    if (mode == LineModeReset)
        mode = LineModeFree;
    MimicDisplay& mimic = plant.mimic;
    if (size_t(line) >= mimic.LineModes.size())
        mimic.LineModes.resize(size_t(line) + 1, 0);
    mimic.LineModes[size_t(line)] = mode;
    mimic.MarkLinesChanged();
    if (mimic.Layout) {
        for (MimicLineSegment& segment : mimic.Layout->Segments) {
            if (segment.Line == line)
                segment.Color = LineModeColor(mode);
        }
    }
    if (plant.settings.Site.HasLineLampPanel())
        mimic.LineLinkList += QString::number(line) + QLatin1Char('/');
}

}  // namespace granary
