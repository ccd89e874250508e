#pragma once
// The route checks asked before a gate is opened by hand (the gate menu, the
// gate panel and the timed opening of the gate operation windows), the gate
// supervision of a running route, and the closing of a route's gates. A check
// returns true when the gate may be opened; a refusal tells the operator why
// through the failure line.
#include <QtGlobal>

namespace granary {

struct EquipRecord;
struct PlantContext;

// Asked only while crop control is on: a gate of a route's start conveyors
// opens only while that route works, its conveyor runs and the crop matches.
bool CheckGateRouteWork(PlantContext& plant, int index);
// A gate of a gate system that another route holds stays closed unless its
// flags allow it.
bool CheckGateInRoute(PlantContext& plant, int index);

// Gate `gate` is one of the start gates of route `route`, which is not free.
bool IsRouteGate(const PlantContext& plant, int route, int gate);
// A foreign gate of the route's gate system that is commanded open (the last
// one in table order), 0 = none.
qint16 FindOpenSystemGate(const PlantContext& plant, int route);
// A gate watched by one of the route's input channels that is commanded
// closed; with the channel's alarm pending it is reported once. 0 = none.
qint16 ReportOpenedChannelGate(PlantContext& plant, int route);
// Reports once per opening an open start gate of the route that feeds an item
// holding another crop.
void ReportGateCropMismatch(PlantContext& plant, int route);

// A start gate: a gate the route's failure and stop close (CloseRouteGates).
bool IsStartGate(const EquipRecord& eq);
// Closes the route's start gates.
void CloseRouteGates(PlantContext& plant, int route);
// Closes the gates item `index` feeds.
void CloseLinkedGates(PlantContext& plant, int index);

}  // namespace granary
