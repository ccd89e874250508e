#pragma once
// Releasing what a route holds and bringing it to its stopped state: the stop
// cursor over its equipment and source silos, the switch-off of the silos it
// alone holds, its start and end point texts, the stopped state itself, the
// gates a silo-selection element chose for it, and the sluices (rotary
// valves) under its machines and silos.
#include <QtGlobal>

namespace granary {

struct EquipStateRecord;
struct PlantContext;
struct Tables;

// Routes holding item `index` (its route mark above 0), counted over the route table.
int HoldCount(const Tables& t, int index);
// The machine runs (state 1 or 3).
bool IsOn(const EquipStateRecord& st);

namespace ReleaseMode {
inline constexpr int Equipment = 0;
inline constexpr int SourceSilos = 1;
}  // namespace ReleaseMode

// Walks list `mode` (0 equipment, 1 source silos) of route `route` from
// StopIndex, clearing the route's hold on each item it passes (mode 1 also on
// the silo's sluices), and returns the first item this route alone holds,
// leaving StopIndex on it: the equipment code in mode 0, the silo index in
// mode 1 (never a silo under local control). -1 when the walk passes the end,
// 0 for any other mode or a route outside the table.
qint16 ReleaseRouteSilos(PlantContext& plant, int route, int mode);

// Switches off (1500 ms) every running source silo that only this route holds.
void SwitchOffRouteSilos(PlantContext& plant, int route);

// Empties the silo boxes of the route's start and end point that no other
// route holds, and forgets both points.
void ClearRouteSiloTexts(PlantContext& plant, int route);

// The stopped state: label "M<n>:ОСТ.", grey status label, toolbar back to
// selection, the equipment marks cleared, the route drawn free and the stop
// record "ОСТАНОВЛЕН М<n>:/..." in the route archive. Step 6 for 7000 ms.
void FinishRouteStop(PlantContext& plant, int route);

// The route toolbar's composition buttons ("ВЫБОР", "ПОДГ.", "ОТМЕНА")
// enabled as route `route` comes to rest, while the toolbar holds that route
// or none. Another route open there keeps what its own state gave it: one
// that starts or works is not composed or prepared again.
void EnableSelectionAfterStop(PlantContext& plant, int route);

// The gates the silo-selection element at the head of the route chose: hidden
// and unbound, the element's rows freed.
void ClearSelectionGates(PlantContext& plant, int route);

// Starts the sluices under `index` for the route; returns how many it switched on.
qint16 StartSiloSluices(PlantContext& plant, int route, int index);
// One sluice: 1 when this call switched it on, else 0. A sluice the route
// starts is held by it (mark 1) until released; one found running is held too.
qint16 TakeSluice(PlantContext& plant, int route, int sluice);
// Releases the sluices under `index`; each that no route holds any more gets
// its delayed stop.
void ReleaseSluices(PlantContext& plant, int route, int index);
void ReleaseSluice(PlantContext& plant, int route, int sluice);

// The purge wait before the transport start: the sluices under the route's
// source silos lose their route state.
void MarkRouteSilos(PlantContext& plant, int route);
// The route's hold on its source silos is withdrawn; sluices of a silo no other
// route holds are released too.
void UnmarkRouteSilos(PlantContext& plant, int route);

}  // namespace granary
