/*
 * Records clicked start and end points and finds the variant of a route that passes through a
 * given set of points. Points tied together by sequence links are first gathered into groups, and
 * one member stands for its group in the search. The variant found is copied into the route's
 * equipment list, and the remaining members are then spliced in beside that one. A failed search
 * leaves the equipment list as it was.
 */
#include "routes/building/route_point_search.h"

#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"

#include <QStringList>
#include <algorithm>

namespace granary {

namespace {

// The working room of one splice: a chain around a group's first point and
// the items inserted for one further member.
constexpr int ChainRoom = 5;
constexpr int InsertRoom = 5;

// Null for an index outside the table. The helpers below treat that as an item without links, so
// callers may pass on an unresolved index unchecked.
const EquipRecord* Item(const Tables& t, qint32 index)
{
    return IsEquipIndex(t, index) ? &t.Equip[size_t(index)] : nullptr;
}

bool HasAuxLink(const Tables& t, qint32 index)
{
    const EquipRecord* eq = Item(t, index);
    return eq && std::any_of(eq->SeqLinks.begin(), eq->SeqLinks.end(), [](qint16 l) { return l > 0; });
}

bool FeedsTo(const Tables& t, qint32 index, qint16 target)
{
    const EquipRecord* eq = Item(t, index);
    return eq && std::find(eq->NextLinks.begin(), eq->NextLinks.end(), target) != eq->NextLinks.end();
}

// First link of `from` naming an item that `test` accepts, 0 when none.
template <class Test> qint16 FirstAuxLink(const Tables& t, qint32 from, Test test)
{
    const EquipRecord* eq = Item(t, from);
    if (!eq)
        return 0;
    for (qint16 v : eq->SeqLinks) {
        if (v > 0 && test(v))
            return v;
    }
    return 0;
}

// Inserts the group's other members next to its first one, f. The chain is f with its list
// neighbours that have sequence links, and insertion starts right behind it. In the list 1, p, f,
// q, 9 with both neighbours linked, insPos is 1 and the chain has 3 items, so members go in at
// index 4, before 9. With neither linked, insPos is 2 and they go in at 3, right after f.
void SpliceGroup(const Tables& t, RouteListRecord& list, const std::vector<qint16>& group)
{
    const qint16 f = group.front();
    std::vector<qint16> chain;
    bool linkAfter = false;
    bool startsBefore = false;
    int insPos = 0;
    for (int j = 0; j < list.ItemCount(); ++j) {
        if (list.Items[size_t(j)] != f)
            continue;
        if (j > 0) {
            const qint16 p = qint16(t.CodeIndex(list.Items[size_t(j - 1)]));
            if (HasAuxLink(t, p)) {
                if (chain.empty())
                    chain.push_back(p);
                else
                    chain[0] = p;
                insPos = j - 1;
                startsBefore = true;
            }
        }
        if (int(chain.size()) < ChainRoom)
            chain.push_back(f);
        if (!startsBefore)
            insPos = j;
        if (j < list.ItemCount() - 1) {
            const qint16 q = qint16(t.CodeIndex(list.Items[size_t(j + 1)]));
            if (HasAuxLink(t, q)) {
                if (int(chain.size()) < ChainRoom)
                    chain.push_back(q);
                linkAfter = true;
            }
        }
    }
    // The first member is not in the list, so there is no place to splice at.
    if (chain.empty())
        return;
    const int at = insPos + int(chain.size());
    for (size_t m = 1; m < group.size(); ++m) {
        const qint16 s = qint16(t.CodeIndex(group[m]));
        std::vector<qint16> ins;
        size_t used = 0;
        if (linkAfter) {
            // A link of the chain's first item that s feeds goes in front of s; below, a link of a
            // later chain item that feeds s goes behind it.
            const qint16 v = FirstAuxLink(t, t.CodeIndex(chain[0]), [&](qint16 v) { return FeedsTo(t, s, v); });
            if (v > 0) {
                ins.push_back(v);
                used = 1;
            }
        }
        ins.push_back(s);
        ++used;
        if (used < chain.size()) {
            const qint16 v = FirstAuxLink(t, t.CodeIndex(chain[used]), [&](qint16 v) { return FeedsTo(t, v, s); });
            if (v > 0 && int(ins.size()) < InsertRoom)
                ins.push_back(v);
        }
        // The length is read anew for each member, as the previous one may have lengthened the
        // list. The insertion place stays fixed, so a later member lands in front of an earlier
        // one. A member that does not fit is left out, and the next is still tried.
        const int n = list.ItemCount();
        if (at > n || n + int(ins.size()) > RouteListCapacity)
            continue;
        // The tail overlaps its new place further right, so it must be moved from its end
        // backwards.
        std::move_backward(list.Items.begin() + at, list.Items.begin() + n, list.Items.begin() + n + qsizetype(ins.size()));
        std::copy(ins.begin(), ins.end(), list.Items.begin() + at);
        list.Count = qint16(n + int(ins.size()));
    }
}

}  // namespace

// Role 2 sets the end point and role 1 the start point; an item with another role changes neither.
void SetRoutePoint(PlantContext& plant, int equip)
{
    const EquipRecord* eq = Item(plant.tables, equip);
    if (!eq)
        return;
    if (eq->PointRole == 2)
        plant.routeBuild.RouteEndPoint = qint16(equip);
    else if (eq->PointRole == 1)
        plant.routeBuild.RouteStartPoint = qint16(equip);
}

// Returns the first variant with the given ends that holds the wanted points between them, in
// whatever order, or -1. The text must end with a comma: "12,15," splits into 12, 15 and an empty
// part, which is dropped. Without the last comma, 15 would be dropped instead.
int FindVariantByPoints(PlantContext& plant, int route, int start, int end, const QString& points)
{
    const Tables& t = plant.tables;
    if (route < 0 || size_t(route) >= t.Routes.size())
        return -1;
    QStringList parts = points.split(QLatin1Char(','));
    parts.removeLast();
    std::vector<int> wanted;
    for (const QString& p : parts)
        wanted.push_back(p.toInt());
    const int variants = t.Routes[size_t(route)].ComplPathNum;
    for (int v = 0; v < variants; ++v) {
        const RouteListRecord* list = RouteVariant(t, plant.settings, route, v);
        if (!list)
            break;
        if (list->Head < 0 || list->Count < 1 || list->Count > RouteListCapacity)
            continue;
        if (list->Items[0] != start || list->Items[size_t(list->Count - 1)] != end)
            continue;
        const auto inner = list->Items.begin() + 1;
        // The end points do not count as inner ones: with 5 items, indices 1 to 3 are searched.
        // For a single item the maximum keeps the range empty instead of letting its end fall
        // before its beginning.
        const auto innerEnd = list->Items.begin() + std::max(1, list->Count - 1);
        const bool all = std::all_of(
            wanted.begin(), wanted.end(), [&](int p) { return std::find(inner, innerEnd, p) != innerEnd; });
        if (all)
            return v;
    }
    return -1;
}

// Returns 1 on success, not the variant's number, and -1 when fewer than two points are given or
// no variant fits.
int FindRouteByPoints(PlantContext& plant, int route, int start, int end, const std::vector<qint16>& points)
{
    Tables& t = plant.tables;
    const int n = int(points.size());
    if (n < 2 || route < 0 || size_t(route) >= t.Routes.size())
        return -1;
    std::vector<bool> taken(size_t(n), false);
    std::vector<std::vector<qint16>> groups;
    for (int b = 0; b < n; ++b) {
        if (taken[size_t(b)])
            continue;
        std::vector<qint16> group;
        if (const EquipRecord* eq = Item(t, points[size_t(b)])) {
            for (qint16 l : eq->SeqLinks) {
                if (l == 0)
                    continue;
                for (int k = 0; k < n; ++k) {
                    if (!taken[size_t(k)] && points[size_t(k)] == l) {
                        group.push_back(points[size_t(k)]);
                        taken[size_t(k)] = true;
                    }
                }
            }
        }
        if (!group.empty()) {
            // The point whose links formed the group goes in last, so a linked point stands at the
            // front. With points 10, 20, 30 and 10 linked to 30, the group is 30, 10 and the
            // search text becomes "20,30,".
            group.push_back(points[size_t(b)]);
            taken[size_t(b)] = true;
            groups.push_back(std::move(group));
        }
    }
    QString text;
    for (int k = 0; k < n; ++k) {
        if (!taken[size_t(k)])
            text += QString::number(points[size_t(k)]) + QLatin1Char(',');
    }
    for (const auto& g : groups)
        text += QString::number(g.front()) + QLatin1Char(',');
    const int v = FindVariantByPoints(plant, route, start, end, text);
    if (v < 0)
        return -1;
    RouteListRecord& list = t.Routes[size_t(route)].Equipment;
    // Needs no null check: the search above has just obtained this same variant. The splices then
    // alter the route's list, not the variant record.
    list = *RouteVariant(t, plant.settings, route, v);
    for (const auto& g : groups)
        SpliceGroup(t, list, g);
    return 1;
}

}  // namespace granary
