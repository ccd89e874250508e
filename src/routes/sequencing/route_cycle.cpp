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
