#pragma once
// The controller address check every image index and frame goes through, and
// the small value displays of the scan: the weigher gate and bottom pictures,
// the weigher totals, the dosing sums and the distributor position codes.
#include <QString>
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

// Machine element flagged 0x100 (bottom) or 0x200 (gate) of weigher 1..5.
void ShowScaleGatePicture(PlantContext& plant, int index);
// Scale-total element: a weigher or counter total, cut to three decimals,
// written to the shift totals whenever it changes.
void ShowScaleTotal(PlantContext& plant, int index);
// Dosing-sum element: the counter totals of the linked text fields, in kg.
void ShowDosingSum(PlantContext& plant, int index);
// Text field flagged 0x1: which silo a distributor points at, from the six-bit
// position code of its controller input word.
void ShowPositionCode(PlantContext& plant, int index);
// Name (5 characters) of the silo with `code` in the silo group of element
// `link`, or the silo-selection element's picture text; "" when none.
QString GetSiloCodeText(const PlantContext& plant, int link, int code);

}  // namespace granary
