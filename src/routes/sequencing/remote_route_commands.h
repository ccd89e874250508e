#pragma once
// A route command another station published in the shared route records
// makes this station's copy of the route follow: select, prepare, working,
// stopping or released. A route taken over this way is marked as driven by
// another station (RemoteSet), so this station does not publish it back.
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Follows operation `operation` of route `route` (index from 0) with
// variant `variant`; `endText` and `begText` are the record's texts of the
// route's two silo boxes. The station exchange calls it for records it has
// checked; a route outside the tables, a variant the route does not have
// (above the variant count, the empty one at the count, or negative for an
// operation other than 0) or an unknown operation changes nothing.
void ApplyRemoteRouteCommand(PlantContext& plant, int route, qint16 variant, qint16 operation, const QString& endText,
    const QString& begText);

// Moves the hand-operated flaps of route `route`'s list to the positions the
// list gives them, as the operator's flap commands on the mimic do.
void SetManualFlaps(PlantContext& plant, int route);

// Route `route`'s status label no longer carries the mark of a route another
// station drives ("$$$"): the workplace's own caption is left.
void RemoveRemoteMark(PlantContext& plant, int route);

}  // namespace granary
