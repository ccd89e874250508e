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
struct RouteRecord;

// Planned stop of route `route` (0-based).
void StopRoutePlanned(PlantContext& plant, int route);
// Immediate stop of route `route` (0-based).
void StopRouteNow(PlantContext& plant, int route);

// Whether the route is in its planned stop: switching its machines off,
// purging, releasing its source silos, or held at any of these by
// "ПРИОСТ.". The route keeps its working status meanwhile.
bool InPlannedStop(const RouteRecord& r);
// "ПРИОСТ." on a route in its planned stop: the stop stands where it stands
// (the route's machines still to be stopped run on, watched for failures)
// and the route's label says so; "СТОП" gives it again, the immediate stop
// ends it.
void HoldPlannedStop(PlantContext& plant, int route);

// The end of the stopped hold of route `route` (0-based), done now: the gates
// its silo-selection head chose are cleared, its record in the shared table
// says it free, and it is at rest. Nothing when the route is not in the hold.
// The hold counts down to it; a route composed anew does it at once, before
// its new lists replace those the hold's end reads.
void EndStoppedHold(PlantContext& plant, int route);

// One step of the stop half; false when the route's step is not one of it.
bool RouteStopStep(PlantContext& plant, int route);

// The stop delays the sequencer counts down: never 0, since the cycle steps a
// route only while its countdown runs.
int StopStepDelayMs(const PlantContext& plant);

}  // namespace granary
