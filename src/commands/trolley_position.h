#pragma once
// The tripper trolley's side of the counter-correction window and the
// trolley state window: in demonstration mode the operator puts a trolley at
// one of its stops by hand, and the state window asks the trolley's
// controller for its positions every two seconds.
#include <QStringList>
#include <QtGlobal>
#include <array>

namespace granary {

struct EquipRecord;
struct PlantContext;

// Bit 0 of the element's Flags: a tripper trolley whose position is typed in.
bool IsTrolleyElement(const EquipRecord& eq);

// The stops the trolley of element `index` can be put at (silo numbers as
// the station writes them); empty unless the plant has fixed tripper stops.
QStringList TrolleyPositions(const PlantContext& plant, int index);

// Demonstration: puts the trolley at stop `posIndex` (its simulated position
// input) standing at silo `posValue`. Refused while the controller network
// runs, and for a trolley whose input word lies outside the images.
bool SetTrolleyPosition(PlantContext& plant, int index, int posIndex, qint16 posValue);

// Demonstration: one pulse on the counter the counting element shows.
bool SimulateCounterPulse(PlantContext& plant, int index);

// The trolley state request to the element's controller; false (nothing
// sent) for a controller outside 1..31.
bool RequestTrolleyState(PlantContext& plant, int index);

// Required, before-previous, previous and current positions as the
// controller last reported them; clears the table's change flag.
std::array<qint16, 4> TakeTrolleyPositions(PlantContext& plant, int index);

}  // namespace granary
