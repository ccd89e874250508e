#pragma once
// What the route toolbar asks of the sequencer around a rebuild and a start:
// the items a rebuilt route gives up are switched off or closed, machines that
// run for no route are stopped, a route's items are shown in their own states
// again; and the requests to a mill route's start/stop sequence.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Closes every gate of the route's `Gates` list (the gates a rebuild dropped).
void SwitchRouteGates(PlantContext& plant, int route);
// Switches off the items of the route's `SharedEquip` list that no other
// route holds.
void StopRouteShared(PlantContext& plant, int route);
// Switches off every running machine that belongs to no route; gates, flaps,
// pipes, bunkers and the other kinds that never run on their own are left.
void StopFreeEquip(PlantContext& plant);
// Shows the route's items in the state each of them is in.
void RecolorRoute(PlantContext& plant, int route);

// A mill route's start/stop sequence: the request is noted in the route's
// sequence state (start delay, stop delay, idle), which the sequence's own
// steps take up.
void StartSequence(PlantContext& plant, int route);
void StopSequence(PlantContext& plant, int route);
void EmergencyStopSequence(PlantContext& plant, int route);
// The interlocks of a mill route released (true) or in force (false).
void BlockSequence(PlantContext& plant, int route, bool deblocked);

}  // namespace granary
