#pragma once
// The stop half of the route sequencer: the planned stop, machine by machine
// with the flow, each after its own stop delay, then the purge and the
// release of the source silos with their delayed switch-off; the immediate
// stop that ends a preparation under way and switches everything off in one
// call; and the stopped hold.
//   step 4 (countdown running) transport stop, 5 release of the source silos,
//   6 stopped hold, 7 switch-off of the source silos, 10 failed item shown.

namespace granary {

struct PlantContext;

// Planned stop of route `route` (0-based).
void StopRoutePlanned(PlantContext& plant, int route);
// Immediate stop of route `route` (0-based).
void StopRouteNow(PlantContext& plant, int route);

// One step of the stop half; false when the route's step is not one of it.
bool RouteStopStep(PlantContext& plant, int route);

// The stop delays the sequencer counts down: never 0, since the cycle steps a
// route only while its countdown runs.
int StopStepDelayMs(const PlantContext& plant);

}  // namespace granary
