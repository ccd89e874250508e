/*
 * Closes the gates listed in a route's Gates, passing over those that carry another route's mark.
 * SwitchRouteGates turns each code into an equipment index, filters it and closes the gate in the
 * way the current mode needs.
 */
#include "routes/sequencing/route_handover.h"

#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/gate_commands.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_lists.h"

#include <algorithm>

namespace granary {

namespace {

RouteRecord* RouteAt(Tables& t, int route)
{
    // The route number also indexes RouteMarks, so it must stay below RouteMarkCount as well as
    // inside the table.
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

void CloseGateItem(PlantContext& plant, int index)
{
    // In work mode the gate gets a timed move, a TimeParam of 30 giving 300; otherwise its outputs
    // are switched off.
    if (plant.settings.WorkMode)
        GateClose(plant, index, plant.tables.Equip[size_t(index)].TimeParam * 10, GateMoveCode::Move);
    else
        StopEquipOutputs(plant, index);
}

// A gate the rebuild dropped may have been taken by another route since;
// closing it would put that route into failure.
bool HeldByOtherRoute(const Tables& t, int route, int index)
{
    const int routes = std::min<int>(t.RouteCount, RouteMarkCount);
    const EquipStateRecord& st = t.EquipState[size_t(index)];
    // The route's own mark is skipped, or it would keep its own gate from closing.
    for (int i = 0; i < routes; ++i)
        if (i != route && st.RouteMarks[size_t(i)] > 0)
            return true;
    return false;
}

}  // namespace

void SwitchRouteGates(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    for (int k = 0; k < r->Gates.ItemCount(); ++k) {
        const int e = t.CodeIndex(r->Gates.Items[size_t(k)]);
        if (IsEquipIndex(t, e) && t.Equip[size_t(e)].PictureType == PictureKind::Gate && !HeldByOtherRoute(t, route, e))
            CloseGateItem(plant, e);
    }
}

}  // namespace granary
