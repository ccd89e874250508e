/*
 * Forwards the two failure-stop hooks of a route to the site objects, which decide whether they
 * apply.
 */
#include "sites/site_route_hooks.h"

#include "plant/plant_context.h"
#include "sites/site_hooks.h"

namespace granary {

void StopRouteAuxMotors(PlantContext& plant, int route)
{
    plant.sites.ob_Kelmada.StopRouteAuxMotors(plant, route);
}

void SiteRouteStopStep(PlantContext& plant, int route)
{
    plant.sites.ob_dorv2.SiteRouteStopStep(plant, route);
}

}  // namespace granary
