#pragma once
// The lists a selected route gathers from the links of its machines: the
// silos and sluices that feed it (list 5, and list 7 reversed) and the
// aspiration items (LinkList1, and LinkList2 reversed); the operator's silo
// additions to list 5; and the hand-over of diverter flaps that another route
// still holds in another position.
#include <QtGlobal>

namespace granary {

struct PlantContext;
struct Tables;

// Rebuilds lists 5 and 7 from the upstream links and the aspiration lists
// from the aspiration links of route `route`'s items other than flaps, gates,
// fans, pipes and silos. Each link stands once, in route order, and a link
// naming an empty slot is left out. A list keeps at most 128 links: further
// ones are dropped.
void FillRouteLinks(Tables& tables, int route);

// Appends silo `equip` to list 5 (when it is not there yet and the list has
// room), rebuilds list 7 and shows the silo as added.
void AddRouteSilo(PlantContext& plant, int route, int equip);
// Takes `equip` off list 5 when it is the last item there, rebuilds list 7,
// and shows `equip` free either way.
void RemoveRouteSilo(PlantContext& plant, int route, int equip);

// Puts into list 8 of route `route` the diverter flaps of its list that wait
// for a hand-over while another route holds them in another position, and
// arms both routes' hand-over countdowns (the flap's travel time, plus 1.2 s
// for this route). True when some flap is to be handed over; list 8's Head
// then names the other route (index).
bool PlanFlapHandOver(Tables& tables, int route);

}  // namespace granary
