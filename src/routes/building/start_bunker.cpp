/*
 * Extends an already composed route with a further start point. AddStartBunker looks up variants
 * from the new start to the route's end, BestTailVariant picks the one closest to the current
 * variant, MergeRouteVariant appends its missing items, and OrderRouteEquip restores flow order.
 * The route is then drawn and marked. The start and end points travel through the route build
 * state and are cleared at the end of a successful run.
 */
#include "routes/building/start_bunker.h"

#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_branch.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_variant_lookup.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"

#include <QStringList>
#include <algorithm>

namespace granary {

namespace {

qint16 CropOf(const Tables& t, int index)
{
    // An index outside the table yields crop 0, so two such points compare as equal.
    return IsEquipIndex(t, index) ? t.Equip[size_t(index)].CropIdx : 0;
}

}  // namespace

int BestTailVariant(const Tables& tables, const Settings& settings, int route, const QString& text, int current)
{
    QStringList candidates = text.split(QLatin1Char(','));
    // Splitting "4,7," gives "4", "7" and an empty piece, which is dropped here. The text must
    // therefore end in a comma, or its last number is lost. An empty text leaves no candidates.
    candidates.removeLast();
    if (candidates.isEmpty())
        return -1;
    // A reference outside the table compares as an empty list.
    const RouteListRecord* ref = RouteVariant(tables, settings, route, current);
    const int m = ref ? ref->ItemCount() : 0;
    int best = 0;
    int result = -1;
    for (const QString& c : candidates) {
        bool ok = false;
        const int w = c.trimmed().toInt(&ok);
        const RouteListRecord* list = ok ? RouteVariant(tables, settings, route, w) : nullptr;
        // Unlike the candidate table for silos, an unusable number is only skipped and the others
        // still compete.
        if (!list)
            continue;
        const int l = list->ItemCount();
        if (l == 0)
            continue;
        int count = 0;
        // Both lists are aligned at their ends, and a mismatch does not stop the count. Against a
        // reference {1, 5, 6, 7}, the list {2, 6, 7} scores 2. Without a reference m is 0, so ref
        // is not dereferenced.
        for (int i = 0; i < std::min(l, m); ++i) {
            if (list->Items[size_t(l - 1 - i)] == ref->Items[size_t(m - 1 - i)])
                ++count;
        }
        // Since best starts at 0, a list with no match at all is still accepted; -1 remains only
        // if no candidate has a non-empty list.
        if (count >= best) {
            best = count;
            result = w;
        }
    }
    return result;
}

void MergeRouteVariant(const Settings& settings, Tables& tables, int route, int variant)
{
    if (route < 0 || size_t(route) >= tables.Routes.size())
        return;
    const RouteListRecord* v = RouteVariant(tables, settings, route, variant);
    if (!v)
        return;
    RouteListRecord& list = tables.Routes[size_t(route)].Equipment;
    const int n = list.ItemCount();
    int count = n;
    // New codes go to the end regardless of flow: {1, 5, 6} merged with {2, 5, 6} becomes {1, 5,
    // 6, 2}. This is why OrderRouteEquip has to run afterwards.
    for (int i = 0; i < v->ItemCount() && count < RouteListCapacity; ++i) {
        const qint16 code = v->Items[size_t(i)];
        const auto end = list.Items.begin() + n;
        if (std::find(list.Items.begin(), end, code) == end)
            list.Items[size_t(count++)] = code;
    }
    list.Count = qint16(count);
}

void OrderRouteEquip(Tables& tables, int route)
{
    if (route < 0 || size_t(route) >= tables.Routes.size())
        return;
    RouteListRecord& list = tables.Routes[size_t(route)].Equipment;
    std::vector<qint16> pending(list.Items.begin(), list.Items.begin() + list.ItemCount());
    std::vector<qint16> ordered;
    std::vector<qint16> frontier;
    for (auto it = pending.begin(); it != pending.end();) {
        const qint32 i = tables.CodeIndex(*it);
        // Items with PointRole 2 are the end points that seed the walk; they leave pending so that
        // they cannot join again.
        if (IsEquipIndex(tables, i) && tables.Equip[size_t(i)].PointRole == 2) {
            ordered.push_back(*it);
            frontier.push_back(*it);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    // Nothing has been written back yet, so the list keeps its old order.
    if (frontier.empty())
        return;
    // Upstream from the end points: an item joins once it feeds an item
    // already ordered.
    while (!frontier.empty()) {
        // Each pass takes one level of feeders. Joined items are erased from pending, so the walk
        // ends even if the links form a loop.
        std::vector<qint16> next;
        for (qint16 h : frontier) {
            const qint32 target = tables.CodeIndex(h);
            for (auto it = pending.begin(); it != pending.end();) {
                const qint32 i = tables.CodeIndex(*it);
                // Links are compared by table index rather than by raw code, and a link of 0
                // counts as empty.
                const bool feeds = i >= 0 && size_t(i) < tables.Equip.size()
                    && std::any_of(tables.Equip[size_t(i)].NextLinks.begin(), tables.Equip[size_t(i)].NextLinks.end(),
                        [&](qint16 l) { return l != 0 && tables.CodeIndex(l) == target; });
                if (feeds) {
                    ordered.push_back(*it);
                    next.push_back(*it);
                    it = pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        frontier = std::move(next);
    }
    // The walk's order reversed, then what it did not reach: every item stays
    // in the list once and the count is unchanged.
    int k = 0;
    // For {1, 5, 6, 2}, where 1 and 2 feed 5, and 5 feeds end point 6, the walk gives 6, 5, 1, 2
    // and the list becomes {2, 1, 5, 6}.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        list.Items[size_t(k++)] = *it;
    for (qint16 code : pending)
        list.Items[size_t(k++)] = code;
}

void AddStartBunker(PlantContext& plant)
{
    RouteBuildState& b = plant.routeBuild;
    if (b.BranchMode == 1) {
        AddRouteBranch(plant);
        return;
    }
    Tables& t = plant.tables;
    b.RouteEndPoint = b.PrevEndPoint;
    // SelRouteNum counts from 1, so 0 gives -1 and is rejected below.
    const int r = b.SelRouteNum - 1;
    if (r < 0 || size_t(r) >= t.Routes.size())
        return;
    RouteRecord& route = t.Routes[size_t(r)];
    if (plant.settings.CropControlEnabled && CropOf(t, b.RouteStartPoint) != CropOf(t, b.RouteEndPoint)) {
        // The remembered end point is dropped as well, since the next call would otherwise copy it
        // back into RouteEndPoint.
        b.PrevEndPoint = 0;
        b.RouteEndPoint = 0;
        ShowFailureMsg(plant, QStringLiteral("ДОБАВИТЬ НАЧАЛЬНЫЙ БУНКЕР К МАРШРУТУ НЕЛЬЗЯ-НЕСОВПАДЕНИЕ КУЛЬТУР!"));
        return;
    }
    // A route with no completed path has nothing to extend; the chosen points are discarded, but
    // PrevEndPoint is kept.
    if (route.ComplPathNum == 0) {
        b.RouteStartPoint = 0;
        b.RouteEndPoint = 0;
        route.BegSyl = 0;
        return;
    }
    const QString text = FindRouteVariants(plant, r, b.RouteStartPoint, b.RouteEndPoint);
    if (text.isEmpty()) {
        ForgetRoutePoints(plant, r);
        return;
    }
    // The route's present VariantNo is the reference for the comparison; this method does not
    // change it when the new items are merged.
    const int v = BestTailVariant(t, plant.settings, r, text, route.VariantNo);
    MergeRouteVariant(plant.settings, t, r, v);
    // Ordering comes before drawing and marking, which both work on the Equipment list.
    OrderRouteEquip(t, r);
    route.Selected = 1;
    b.SelRouteEdit = qint16(r + 1);
    DrawRoute(plant, r, 5, 5, 1, RouteListSel::Equipment);
    MarkRouteEquip(t, r, 1, RouteListSel::Equipment);
    // The points are stored in the route before the build state is reset; after the reset they
    // would be 0.
    route.BegSyl = b.RouteStartPoint;
    route.EndSyl = b.RouteEndPoint;
    b.RouteStartPoint = 0;
    b.RouteEndPoint = 0;
    b.SelRouteVar1 = 0;
    b.SelRouteVar2 = 0;
}

}  // namespace granary
