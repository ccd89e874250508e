#pragma once
// The one reader of a sensor's input: the trip reactions of a running item
// and the start permission must see the same value, or a sensor would trip by
// one rule and block a start by another.
#include <optional>

namespace granary {

struct ChanRecord;
struct EquipRecord;
struct PlantContext;
struct SensorRecord;

// The value of input `addr` of `sensor` on item `equip`; nothing when the
// address fails its check or lies outside the image it reads. Items of the
// second branch read their boards whatever the source says. Source 0 reads the
// unpacked own inputs; the register sources read a Modbus image word at
// (device - 1, register) and give 1 when it shares a bit with the mask:
// 2 holding registers at card (mask = channel), 3 coils at card + InpRegShift
// (mask = channel), and with the zero-based card and channel - 1 as the mask,
// 4 holding registers, 5 register image D, 6 discrete inputs, 7 coils. Source
// 1 (and any other) has no image in this station and no value.
std::optional<int> ReadSensorInput(
    const PlantContext& plant, const EquipRecord& equip, const SensorRecord& sensor, const ChanRecord& addr);

}  // namespace granary
