#pragma once
// Which members of a route stop with a failed one: from the failed item the
// trace goes against the flow to every member before it in the route that
// feeds it, directly or through others, leaves running what feeds an
// intermediate point (role 3), and keeps running what still feeds a junction
// through a healthy running branch.
#include <QtGlobal>
#include <vector>

namespace granary {

struct PlantContext;

using MemberList = std::vector<qint16>;

// Breadth-first from `start` against the flow: every member of `pool` whose
// successor links name a member reached so far (by full code or by index)
// moves from the pool to the result, nearest first. The start members are
// not part of the result.
MemberList CollectFedMembers(const PlantContext& plant, const MemberList& start, MemberList& pool);

// `a` without every value that occurs in `b`; `a` as it was when `b` is empty.
MemberList RemoveMembers(MemberList a, const MemberList& b);

// The codes to stop for the failure of the item at list position `position`
// of route `route`, in flow order (route gates and start conveyors once more
// at the end); the single value -1 when nothing is to be stopped (also for a
// position or route outside the tables).
MemberList TraceRouteGroups(const PlantContext& plant, int route, int position);

}  // namespace granary
