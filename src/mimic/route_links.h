#pragma once
// The colour a route gives a mimic line.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Line modes of a route drawing: 1 grey, 2 and 3 yellow-green, 4 grey (kept
// as 1), 5 white, 6 olive, 7 green.
inline constexpr qint16 LineModeFree = 1;
inline constexpr qint16 LineModeReset = 4;

// Draws mimic line `line` (0-based) in `mode` for route `route` (0-based) and
// keeps the mode as the line's shown mode (LinkKind). A line showing green
// (7) is not overdrawn by modes 2, 5, 6, nor by 4 unless the route is driven
// by another station; one showing olive (6) not by 5. Mode 4 is drawn grey
// and becomes 1 for the caller. On the plant with a line lamp panel, modes 1
// and 7 also switch the line's lamps and note them in LineLinkList. False
// when nothing was drawn: a line outside the plan, a route without
// equipment, or a mode the line's shown mode keeps out.
bool DrawRouteLinkMode(PlantContext& plant, int line, qint16& mode, int route);
// The same for callers that keep their mode.
void DrawRouteLink(PlantContext& plant, int line, qint16 mode, int route);
// Switches outputs `first` and `second` (counted from 1; second 0 = none) of
// plant controller `controller` to `value`, each frame twice; nothing unless
// line lamps are on, the controller is 1..31 and the first output 1..127.
void SendLineLamps(PlantContext& plant, int controller, int first, int second, int value);

}  // namespace granary
