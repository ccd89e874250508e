#pragma once
// The service side of the route variant table: a variant of a route is shown
// on the mimic as a selected route, and a variant can be marked removed (bit
// 15 of its head word), in memory and in its record of <ProjectBase>.pta, so
// that route building skips it.
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

inline constexpr qint16 VariantRemovedBit = qint16(0x8000);
inline constexpr int VariantRecordSize = 260;

// Record number (from 1) of variant `variant` of route `route` (both 0-based)
// in a table of `variantCount` + 1 variants a route.
qint64 VariantRecordNumber(int route, int variant, int variantCount);

// Shows variant `variant` of route `route` (0-based) on the mimic as the
// route's selection, unless equipment of it is held: then the failure line
// says why and the route's points are cleared.
void ValidateEditedRoute(PlantContext& plant, int route, int variant);
// Takes the shown variant of route `route` off the mimic.
void ClearEditedRoute(PlantContext& plant, int route);
// Marks variant `variant` of route `route` removed (`removed` != 0) or in use
// again, in memory and in the variant table file. False when the file could
// not be rewritten (the change in memory stays).
bool SaveRouteParams(PlantContext& plant, int route, int variant, int removed);

// "start name  -  end name" of the points the editor shows (32-character names).
QString EditedRouteNames(const PlantContext& plant);

}  // namespace granary
