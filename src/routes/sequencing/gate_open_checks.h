#pragma once
// The route checks asked before a gate is opened by hand (the gate menu, the
// gate panel and the timed opening of the gate operation windows). Each
// returns true when the gate may be opened; a refusal tells the operator why
// through the main window's failure message.
//
// So far the station keeps no rule here and lets every opening through: the
// rules on working routes, their start conveyors, crops and gate systems come
// with the route sequencing.
namespace granary {

struct PlantContext;

// Asked only while crop control is on.
bool CheckGateRouteWork(PlantContext& plant, int index);
bool CheckGateInRoute(PlantContext& plant, int index);

}  // namespace granary
