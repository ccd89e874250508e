#include "routes/sequencing/route_cycle.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "model/tables.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_step.h"
#include "routes/sequencing/route_stop.h"

namespace granary {

namespace {

RouteRecord* RouteAt(Tables& tables, int route)
{
    if (route < 0 || route >= tables.RouteCount || static_cast<size_t>(route) >= tables.Routes.size())
        return nullptr;
    return &tables.Routes[static_cast<size_t>(route)];
}

}  // namespace

void SuperviseRoutes(PlantContext& plant)
{
    Tables& t = plant.tables;
    // At most one preparation ends per tick: the first route, in index order,
    // whose listed items all stand in place.
    for (int route = 0; route < t.RouteCount && size_t(route) < t.Routes.size(); ++route) {
        const RouteRecord& r = t.Routes[size_t(route)];
        if (r.PrepareDelay > 0 && r.PhasePrepare == 0
            && FindNextRouteEquip(plant, route, RouteListSel::Flaps, 1) == -1) {
            RoutePrepared(plant, route + 1);
            break;
        }
    }
}

void RouteStep(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return;
    if (RouteStartStep(plant, route) || RouteStopStep(plant, route))
        return;
    // Steps of neither half (11, no action) keep only their countdown.
    CountDown(r->Timer, plant.cycle.CycleTimeMs);
    if (r->Timer < 0)
        r->Timer = 0;
}

}  // namespace granary
