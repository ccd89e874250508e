#pragma once
// What the route toolbar asks of the sequencer around a rebuild: the gates a
// rebuilt route gives up are closed unless another route holds them. The rest
// of the hand-over lives with the route's silos (route_silos.h), its
// supervision (route_supervision.h) and the mill sequences (mill_sequences.h).
#include "routes/sequencing/mill_sequences.h"
#include "routes/sequencing/route_silos.h"
#include "routes/sequencing/route_supervision.h"

namespace granary {

struct PlantContext;

// Closes the gates of the route's `Gates` list (the gates a rebuild dropped)
// that no other route holds.
void SwitchRouteGates(PlantContext& plant, int route);

}  // namespace granary
