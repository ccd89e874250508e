#pragma once
// Per-project additions to the failure stop of a route. Each returns at once
// for every other project.
namespace granary {

struct PlantContext;

// "Кельмаданка": a failure of route index 1 also stops the auxiliary motors
// among the route's first items.
void StopRouteAuxMotors(PlantContext& plant, int route);
// "dorv2": the site's own step of a failure stop, before and after the items
// upstream of the failed one are stopped.
void SiteRouteStopStep(PlantContext& plant, int route);

}  // namespace granary
