/*
 * Works on a route's equipment list through the shared equipment state: one function writes the
 * block flag, two count it and one derives the start order. Codes that lead to no equipment are
 * skipped when writing and counting, and an unknown route changes nothing and counts as 0.
 */
#include "routes/sequencing/route_blocking.h"

#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"

namespace granary {

namespace {

const RouteRecord* RouteAt(const Tables& tables, int route)
{
    return route >= 0 && size_t(route) < tables.Routes.size() ? &tables.Routes[size_t(route)] : nullptr;
}

// Counts list entries, so equipment listed twice counts twice.
int CountWithFlag(const Tables& tables, int route, quint8 flag)
{
    const RouteRecord* r = RouteAt(tables, route);
    if (!r)
        return 0;
    int count = 0;
    for (int i = 0; i < r->Equipment.ItemCount(); ++i) {
        const qint32 index = tables.CodeIndex(r->Equipment.Items[size_t(i)]);
        if (!IsEquipIndex(tables, index))
            continue;
        const EquipRecord& eq = tables.Equip[size_t(index)];
        if (tables.EquipState[size_t(index)].Blocked == flag && eq.PictureType != PictureKind::BucketElevatorN
            && eq.PointRole != 1 && eq.PointRole != 2)
            ++count;
    }
    return count;
}

}  // namespace

// Also writes to the end points and elevators that the counts leave out, so a count can be smaller
// than the number of items changed.
void SetRouteBlock(Tables& tables, int route, quint8 value)
{
    const RouteRecord* r = RouteAt(tables, route);
    if (!r)
        return;
    for (int i = 0; i < r->Equipment.ItemCount(); ++i) {
        const qint32 index = tables.CodeIndex(r->Equipment.Items[size_t(i)]);
        if (IsEquipIndex(tables, index))
            tables.EquipState[size_t(index)].Blocked = value;
    }
}

int CountRouteBlocked(const Tables& tables, int route)
{
    return CountWithFlag(tables, route, 0);
}

int CountRouteDeblocked(const Tables& tables, int route)
{
    return CountWithFlag(tables, route, 1);
}

// Must be run again after each change of the equipment list, as StartOrder is a separate copy.
// Items 5, 7, 9 become 9, 7, 5.
void ReverseRouteList(Tables& tables, int route)
{
    if (route < 0 || size_t(route) >= tables.Routes.size())
        return;
    RouteRecord& r = tables.Routes[size_t(route)];
    const int n = r.Equipment.ItemCount();
    r.StartOrder.Count = qint16(n);
    for (int i = 0; i < n; ++i)
        r.StartOrder.Items[size_t(i)] = r.Equipment.Items[size_t(n - 1 - i)];
}

}  // namespace granary
