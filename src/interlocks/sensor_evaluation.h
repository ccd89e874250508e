#pragma once
// The steps every sensor evaluation shares: the start permission, the running
// supervision and the sensor-element checks read an input, decide its trip
// level and count trip delays the same way, or a sensor would trip by one rule
// and block a start by another.
#include <QtGlobal>
#include <optional>

namespace granary {

struct EquipStateRecord;
struct PlantContext;
struct SensorRecord;

// Demonstration with the sensors switched off: no sensor trips.
bool SensorsOff(const PlantContext& plant);
bool IsBinarySensor(const SensorRecord& sensor);
// Input level at which a binary sensor trips. A period-measuring sensor (kind
// 4) is judged by its controller, which reports 0 on a fault, so it trips on 0
// whatever its NormLow says, at a start as well as while running.
int BinaryTripLevel(const SensorRecord& sensor);
// Input `a` (0..2) of `sensor` on item `equip`; nothing for an address that
// fails its check or lies outside its image (the sensor then counts as at rest).
std::optional<int> ReadSensorAddr(PlantContext& plant, int equip, const SensorRecord& sensor, int a);
// Combination code of a two- or three-input sensor (first input the highest
// bit); nothing when one of its addresses is invalid.
std::optional<int> CombinedSensorCode(PlantContext& plant, int equip, const SensorRecord& sensor);
// The state word of combination `code` counts as a trip: NormLow is ignored
// there, a word in repair (negative) or 0 is a normal state.
bool IsTripStateWord(qint16 word);
// Trip delay of the sensor in `slot`, seconds.
qint16 SensorTripDelay(const PlantContext& plant, int equip, int slot);
// The pulse monitor of a binary sensor: its input must change within the trip
// delay. 1 when it stood still for longer, else 0.
qint16 RunPulseMonitor(PlantContext& plant, int equip, int slot, int level);

// Where a level check keeps its trip: the item's SensorTrip (bunkers) or the
// slot's mark (sensor elements).
enum class TripKeeper { Item, Mark };
// The level check of a bunker or sensor element: like the running evaluation
// of a binary sensor but without latch, and a trip already kept is reported
// again at once. Sets SensorNormHigh.
qint16 CheckSensorLevel(PlantContext& plant, int index, int slot, TripKeeper keeper);

// The shown state of an item with a tripped sensor (its sensor-trip picture).
inline constexpr qint16 SensorTripState = 9;
// Shows the sensor-trip picture on item `equip`.
void ShowSensorTripState(PlantContext& plant, int equip);
// The slot SensorTrip names (without the switch-off mark), or -1.
int TrippedSlot(const EquipStateRecord& st);

}  // namespace granary
