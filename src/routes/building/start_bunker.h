#pragma once
// A further start bunker for the selected route: the variant from the new
// start point to the route's end that shares most of its tail with the
// route's current variant adds its missing items to the route.
#include <QString>

namespace granary {

struct PlantContext;
struct Tables;
struct Settings;

// Works on the composed route; in branch mode the branch addition runs instead.
void AddStartBunker(PlantContext& plant);

// Of the variants in `text` (numbers each followed by ","), the one whose
// items, read from the end, agree with variant `current` at most positions;
// a later variant wins a tie. -1 when the text names none.
int BestTailVariant(const Tables& tables, const Settings& settings, int route, const QString& text, int current);

// Appends to list 4 the codes of variant `variant` it lacks, in variant
// order, as far as the list has room.
void MergeRouteVariant(const Settings& settings, Tables& tables, int route, int variant);

// Puts list 4 into flow order: from the end points upstream over the items
// that feed them, then written from the furthest source down to the end.
// Items the walk does not reach follow in their old order, so the list keeps
// every item once. Without an end point the list stays as it is.
void OrderRouteEquip(Tables& tables, int route);

}  // namespace granary
