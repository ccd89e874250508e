#pragma once
// Which members of a route stop with a failed one: from the failed item the
// trace follows the feed links through the members before it in the route,
// drops branches cut off at points of role 3, and keeps running a branch that
// still feeds a junction together with a healthy running branch.
#include <QtGlobal>
#include <vector>

namespace granary {

struct PlantContext;

using MemberList = std::vector<qint16>;

// Breadth-first from `start` along the successor links: every member of `pool`
// reached (by full code or by index) moves from the pool to the result. The
// start members are not part of the result.
MemberList CollectFedMembers(const PlantContext& plant, const MemberList& start, MemberList& pool);

// `a` without every value that occurs in `b`; `a` as it was when `b` is empty.
MemberList RemoveMembers(MemberList a, const MemberList& b);

// The codes to stop for the failure of the item at list position `position`
// of route `route`, in the order they were reached; the single value -1 when
// nothing is to be stopped (also for a position or route outside the tables).
MemberList TraceRouteGroups(const PlantContext& plant, int route, int position);

}  // namespace granary
