#include "routes/sequencing/route_drawing.h"

#include "mimic/element_display.h"
#include "mimic/position_display.h"
#include "mimic/route_links.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "mimic/route_line_list.h"

namespace granary {

namespace {

bool NamesMimicLine(const Tables& tables, qint32 line)
{
    return line >= 1 && line <= tables.MimicLineCount && size_t(line - 1) < tables.MimicLines.Lines.size();
}

// One attached line and everything that continues it; each chain counts its
// links afresh.
void DrawLineWithChain(PlantContext& plant, qint16 line, int lineMode, int route)
{
    if (!NamesMimicLine(plant.tables, line))
        return;
    DrawRouteLink(plant, line - 1, qint16(lineMode), route);
    int depth = 0;
    DrawLineChain(plant, line, lineMode, route, depth);
}

}  // namespace

void DrawLineChain(PlantContext& plant, int line, int lineMode, int route, int& depth)
{
    if (!NamesMimicLine(plant.tables, line))
        return;
    // A copy: the recursion reads other lines of the same table.
    const auto next = plant.tables.MimicLines.Lines[size_t(line - 1)].LinkedLines;
    for (qint16 c : next) {
        if (!NamesMimicLine(plant.tables, c))
            continue;
        DrawRouteLink(plant, c - 1, qint16(lineMode), route);
        if (++depth > LineChainLimit)
            return;
        DrawLineChain(plant, c, lineMode, route, depth);
    }
}

void DrawRoute(PlantContext& plant, int route, int pictureState, int lineMode, int flapFlag, int list)
{
    Tables& t = plant.tables;
    const bool lampPanel = plant.settings.Site.HasLineLampPanel();
    if (lampPanel)
        plant.mimic.LineLinkList = QStringLiteral("22/");
    if (list == RouteListSel::None)
        return;
    RouteListRecord* items = SelectRouteList(t, route, list, true);
    if (!items)
        return;
    for (int k = 0; k < items->ItemCount(); ++k) {
        const qint16 code = items->Items[size_t(k)];
        const qint32 index = t.CodeIndex(code);
        if (!IsEquipIndex(t, index))
            continue;
        const qint32 position = code > t.EquipCodeDiv ? t.CodePosition(code) : 0;
        const EquipRecord& eq = t.Equip[size_t(index)];
        // A two-way flap the route does not set is not part of the drawing.
        if (position == 0 && ModeTraits(eq.Mode).twoPositionFlap)
            continue;
        const bool pointBunker = (eq.PointRole == 1 || eq.PointRole == 2) && eq.PictureType == PictureKind::Bunker;
        if (!pointBunker && t.EquipState[size_t(index)].InRepair == 0)
            ShowEquipState(plant, index, pictureState);
        if (eq.Reverse != 0) {
            DrawLineWithChain(plant, AttachedLine(eq, code < 2 * qint32(t.EquipCodeBase) ? 0 : 1), lineMode, route);
        } else if (list == 1 && position > 0) {
            ShowFlapState(plant, index, flapFlag > 0 ? position + 1 : 1);
        } else if (position == 0) {
            for (int s = 0; s < AttachedLineSlots; ++s)
                DrawLineWithChain(plant, AttachedLine(eq, s), lineMode, route);
        } else if (position <= 3) {
            DrawLineWithChain(plant, AttachedLine(eq, position - 1), lineMode, route);
        }
    }
    // The lamp panel's drawing ends early when the route drew no line.
    if (lampPanel && plant.mimic.LineLinkList == QStringLiteral("22/"))
        return;
    if (size_t(route) < t.Routes.size())
        t.Routes[size_t(route)].LineList.LineMode = qint16(lineMode);
}

}  // namespace granary
