#pragma once
// The controller address check every image index and frame goes through:
// the scan, the bells, the commands and the route start lists all ask it
// before they touch a channel.
#include <QtGlobal>

namespace granary {

struct ControllerTable;
struct PlantContext;

namespace IoAddressKind {
inline constexpr int ControllerIo = 0;  // controller, card and channel of the I/O map
inline constexpr int ControllerChannel = 3;  // controller and channel; the card is not looked at
}  // namespace IoAddressKind

// 1 when (controller, card, channel) can be used, -1 when it must not be, 0 for
// a kind without a check. Kind 0 needs controller 1..31, card
// 1..MaxNumSlots and channel 1..MaxNumChannInSlot; kind 3 controller 1..31 and
// a channel other than 0. The address comes as bytes: values outside 0..255
// (a plan slot holds 16-bit words) are invalid.
qint16 CheckIoAddress(const ControllerTable& controllers, int controller, int card, int channel, int kind);
qint16 CheckIoAddress(const PlantContext& plant, int controller, int card, int channel, int kind);

}  // namespace granary
