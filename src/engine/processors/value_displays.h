#pragma once
// The small value displays of the scan: the weigher gate and bottom pictures,
// the weigher totals, the dosing sums and the distributor position codes.
#include "plant/io_address.h"

#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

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
