#pragma once
// Routes from a silo-selection element with several chosen bottom silos: the
// variants found for the two points that pass a chosen silo are merged into
// candidates that draw from all of them at once (every distinct item before
// the silos, then one common remainder).
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Fills the candidate table from the variants found for route `route`, and
// merges it by source silo when the start has chosen silos. With no variant
// found the table is emptied. A variant number outside the table, or a merged
// candidate longer than a route list, empties the table.
void CollectCandidateVariants(PlantContext& plant, int route);

// Keeps the candidates that pass a chosen silo and merges them: one candidate
// per distinct remainder after the silo, each beginning with every distinct
// item that stands before a chosen silo in any of them. False when a merged
// candidate would not fit a route list (the table is then left as it was).
bool MergeSiloVariants(PlantContext& plant);

// Puts candidate `slot` into route `route` as the composed route's variant,
// as the variant spinner does for ordinary variants. Returns the highest
// route status among its equipment before the route marked it; a slot
// outside the table changes nothing and returns 0.
int ApplySiloVariant(PlantContext& plant, int route, int slot);

}  // namespace granary
