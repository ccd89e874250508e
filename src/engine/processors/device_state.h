#pragma once
// The equipment state of a process-device item (grain-stream regulator,
// humidifier): its two inputs give one of four input states, which set the
// shown state, the daily log, the equipment-event archive, the bells and the
// failure message. The device's own exchange is the device host's.
namespace granary {

struct PlantContext;

// Codes of the equipment-event archive written for a device item.
namespace DeviceEvent {
inline constexpr int Off = 0x0000;
inline constexpr int OnByHand = 0x4800;
inline constexpr int StarterFailure = 0x8000;
inline constexpr int OnRemotely = 0x5000;
inline constexpr int OnByRoute = 0x6000;
}  // namespace DeviceEvent

// One scan of device item `index` (element modes 130 and 131).
void UpdateDeviceEquipState(PlantContext& plant, int index);

}  // namespace granary
