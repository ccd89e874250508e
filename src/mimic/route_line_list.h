#pragma once
// The mimic lines of a route: the lines attached to its equipment, chosen by
// each item's kind and position, with the lines that continue them. The route
// drawing and the recolouring of route lines read the list.
#include "model/equip_record.h"

#include <QtGlobal>

namespace granary {

struct Tables;

// An element names up to 24 attached lines (numbers from 1, 0 = none): twelve
// in Lines and twelve more in the words that follow them in the plan record.
inline constexpr int AttachedLineSlots = 24;
qint16 AttachedLine(const EquipRecord& eq, int slot);

// A walk along the continuation links of the mimic lines stops after this
// many links, so that lines linked in a cycle end.
inline constexpr int LineChainLimit = 16;

// Rebuilds LineList of route `route` (0-based) from its equipment list: a
// reversible machine gives its first line (second for a code of two code bases
// or more), a flap the line of its position, any other item all its lines;
// each line with its continuations. Every line stands once, the list holds at
// most 128 lines, and numbers that name no mimic line are passed over.
// LineMode is left alone.
void BuildRouteLineList(Tables& tables, int route);

}  // namespace granary
