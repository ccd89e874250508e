#pragma once
// The equipment lists of a route and the four operations the sequencer, the
// route builder and the route toolbar share on them. A list is chosen by its
// selector number:
//   1 RouteList2, 2 RouteList1 (the two numbers are crossed), 3 RouteList3,
//   4 Equipment (flow order), 5 SourceSilos, 6 StartOrder (against the flow),
//   7 AspList, 8 Flaps, 9 LinkList2 for the searches and DrawList (the chosen
//   variant) for marking and drawing. 0 and anything else name no list.
#include "model/routes.h"

#include <QtGlobal>

namespace granary {

struct PlantContext;
struct Tables;

namespace RouteListSel {
inline constexpr int None = 0;
inline constexpr int Equipment = 4;
inline constexpr int SourceSilos = 5;
inline constexpr int StartOrder = 6;
inline constexpr int AspList = 7;
inline constexpr int Flaps = 8;
inline constexpr int Links = 9;
}  // namespace RouteListSel

// The list `selector` names for route `route` (0-based), nullptr for none or a
// route outside the table. `forMarking` picks the selector-9 list of marking
// and drawing.
RouteListRecord* SelectRouteList(Tables& tables, int route, int selector, bool forMarking);

// Position of the first item of the list that still needs work, or -1. Mode 1
// looks for the next item to start, open or set to its position; mode 0 for
// the next item to stop. The list's Head receives the code found (for a plain
// machine its equipment index), 0 when none, or -1 when a machine was passed
// over because an item linked to it runs.
int FindNextRouteEquip(PlantContext& plant, int route, int selector, int mode);

// What the start search (mode 1) makes of item `index` asked for position
// `position`, after the rules every search shares: passed over, found (the
// code goes to the list's Head, or the index for a plain machine), or passed
// over because an item linked to a started machine runs. The failure search
// does not ask the regulators and humidifiers whether they are active
// (`askDevices` false): they are judged as plain machines. On a plant that
// hands diverter flaps over between routes, a flap that waits for its
// hand-over to route `route` (0-based) is passed over.
enum class StartOffer { Pass, Found, FoundIndex, Blocked };
StartOffer StartSearchOffer(PlantContext& plant, int index, qint32 position, bool askDevices, int route);

// Whether the reversible machine a route lists under `code` runs against the
// way that route takes it (its feedback of the other way is on). A start and
// the failure watch take such a machine as out of the route's state; any
// other item never runs against its route.
bool RunsAgainstRouteWay(const Tables& tables, qint32 code);

// Whether item `index`, in repair, stands in the way of route `route`
// (0-based): a machine or fan taken into repair is switched off and runs no
// more for the route, so a start stands at it (and "ПУСК" is refused) and a
// working route fails at it as at a machine that stops. A pipe, its
// outlets, the flaps and the gates in repair stay as they are and hold no
// route up, and a route whose project lets it run with devices in repair
// passes over every item in repair.
bool RepairStandsInRoute(const Tables& tables, int route, int index);

// Whether that machine runs against the route's way because it was turned
// so: commanded the other way (from its menu, for one) or run so by hand,
// not merely running out the stop or the turn a start gave it.
bool TurnedAgainstRouteWay(const Tables& tables, qint32 code);

// Writes route status `status` into the run state of the list's items (the
// last item of the start-order and aspiration lists excepted). An item that a
// working route holds keeps RouteState 6; a running item a route has
// released (RouteState -1) keeps it through a composition or preparation
// (statuses 1 to 3).
void MarkRouteEquip(Tables& tables, int route, int status, int selector);

// Clears route `route`'s marks on the items of list `selector` as it gives
// the list up: an item no other route holds is marked free (RouteState 0),
// one another route holds keeps its run state and that route's marks.
void UnmarkRouteEquip(Tables& tables, int route, int selector);

// Highest RouteState among the list's items, gate elements not counted; -1 for
// selector 0.
int MaxListEquipStatus(const Tables& tables, int route, int selector);

// Whether another route holds an item of the list, gate elements not
// counted: its marks stand on the item from its readiness until it lets the
// item go, whatever run state a later selection wrote over it.
bool ListHeldByOtherRoute(const Tables& tables, int route, int selector);

// The codes of `a` whose equipment index no item of `b` has, in `a`'s order.
RouteListRecord SubtractEquipList(const RouteListRecord& a, const RouteListRecord& b, qint32 codeBase);

}  // namespace granary
