#include "routes/sequencing/route_cycle.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "model/tables.h"

namespace granary {

namespace {

RouteRecord* RouteAt(Tables& tables, int route)
{
    if (route < 0 || route >= tables.RouteCount || static_cast<size_t>(route) >= tables.Routes.size())
        return nullptr;
    return &tables.Routes[static_cast<size_t>(route)];
}

}  // namespace

void SuperviseRoutes(PlantContext&)
{
}

void RouteStep(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return;
    CountDown(r->Timer, plant.cycle.CycleTimeMs);
    // The step fires at 0; a countdown that ran out stays there until the step
    // arms it again, so it is not counted on for ever.
    if (r->Timer < 0)
        r->Timer = 0;
}

void PrepareRouteStep(PlantContext& plant, int routeNumber)
{
    if (RouteRecord* r = RouteAt(plant.tables, routeNumber - 1))
        r->PrepareDelay = 0;
}

void TickStartDelay(PlantContext&, int)
{
}
void TickStopDelay(PlantContext&, int)
{
}
void StepSequenceStart(PlantContext&, int)
{
}

}  // namespace granary
