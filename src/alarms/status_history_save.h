#pragma once
// Saving the status history "HistStatus.dt" in the data folder: the run-state
// record of every equipment slot, then the route blocks (status, route lists,
// terminals, crop text, failure words) and the time of the save. Only the
// run-state records are read back at start-up; the rest is for other readers.
#include <QByteArray>

namespace granary {

struct PlantContext;
struct Tables;

// Size of the route blocks per route: status, six route lists, two terminal
// numbers, the crop text, the accident and the failed item.
inline constexpr int StatusHistoryRouteSize = 2 + 6 * 260 + 2 + 2 + 24 + 2 + 2;

// The file's bytes: EquipCount + 1 run-state records (slots 0..EquipCount),
// then the route blocks of routes 0..RouteCount - 1 and the time `oleNow`.
QByteArray PackStatusHistory(const Tables& tables, double oleNow);

// Writes the status history. The file is replaced whole, so a reader (or the
// next start) never finds half a save; a file that cannot be written keeps
// its last complete state.
void SaveStatusHistory(PlantContext& plant);

}  // namespace granary
