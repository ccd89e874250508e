#pragma once
// The colour a route gives a mimic line.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Line modes of a route drawing: 1 grey, 2 and 3 light green, 4 grey (kept as
// 1), 5 white, 6 yellow, 7 green.
inline constexpr qint16 LineModeFree = 1;
inline constexpr qint16 LineModeReset = 4;

// Draws mimic line `line` (0-based) in `mode` for route `route` (0-based) and
// keeps the mode as the line's state. Lines outside the plan are passed over.
void DrawRouteLink(PlantContext& plant, int line, qint16 mode, int route);

}  // namespace granary
