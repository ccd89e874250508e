/*
 * Turns the variants found for a route into a table of candidate equipment lists and puts a chosen
 * one into the route. The table is two parallel vectors in the route build state, lists and
 * variant numbers, matched by slot. CollectCandidateVariants refills it and, when source silos are
 * set, lets MergeSiloVariants replace it with merged candidates. ApplySiloVariant then reads one
 * slot, so collecting has to come first.
 */
#include "routes/building/silo_variants.h"

#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_selection.h"

#include <algorithm>

namespace granary {

namespace {

void ClearCandidates(RouteBuildState& b)
{
    b.SiloRouteLists.clear();
    b.SiloRouteVariants.clear();
    b.SiloRouteCount = 0;
}

}  // namespace

void CollectCandidateVariants(PlantContext& plant, int route)
{
    RouteBuildState& b = plant.routeBuild;
    // The last entry of RouteVariantNums is never read: three entries give two candidates, and one
    // entry or none leaves the table empty.
    const int a = int(b.RouteVariantNums.size()) - 1;
    // Without variants found the table of an earlier composition must not be
    // merged into this one.
    ClearCandidates(b);
    if (a <= 0)
        return;
    for (int i = 0; i < a; ++i) {
        bool ok = false;
        const int v = b.RouteVariantNums[i].trimmed().toInt(&ok);
        const RouteListRecord* list = ok ? RouteVariant(plant.tables, plant.settings, route, v) : nullptr;
        // One unreadable or unknown number discards the whole table, including candidates already
        // added, so a partial set is never offered.
        if (!list) {
            ClearCandidates(b);
            return;
        }
        b.SiloRouteVariants.push_back(qint16(v));
        b.SiloRouteLists.push_back(*list);
    }
    // Set before the merge, because MergeSiloVariants uses this count to bound its loop.
    b.SiloRouteCount = qint16(a);
    if (b.SourceSilosSet && b.SourceSiloCount > 0 && !MergeSiloVariants(plant))
        ClearCandidates(b);
}

bool MergeSiloVariants(PlantContext& plant)
{
    RouteBuildState& b = plant.routeBuild;
    const int n = std::min<int>(b.SiloRouteCount, int(b.SiloRouteLists.size()));
    const auto silos = b.SourceSiloNums.begin();
    // Clamping keeps the end iterator inside SourceSiloNums even if the stored count is negative
    // or too large.
    const auto silosEnd = silos + std::clamp<int>(b.SourceSiloCount, 0, int(b.SourceSiloNums.size()));
    auto isSilo = [&](qint16 code) { return std::find(silos, silosEnd, code) != silosEnd; };

    struct Tail
    {
        std::vector<qint16> codes;
        qint16 variant;
    };
    std::vector<Tail> tails;
    std::vector<qint16> heads;
    for (int i = 0; i < n; ++i) {
        const RouteListRecord& c = b.SiloRouteLists[size_t(i)];
        const auto begin = c.Items.begin();
        const auto end = begin + c.ItemCount();
        // The first chosen silo in the list splits it; a list without one is dropped from the
        // merge.
        const auto silo = std::find_if(begin, end, isSilo);
        if (silo == end)
            continue;
        // The silo itself belongs to the heads. With silos 11 and 12 chosen, {11, 20, 30} and {12,
        // 20, 30} give heads {11, 12} and one tail {20, 30}, so the single result is {11, 12, 20,
        // 30}.
        for (auto it = begin; it <= silo; ++it) {
            if (std::find(heads.begin(), heads.end(), *it) == heads.end())
                heads.push_back(*it);
        }
        std::vector<qint16> tail(silo + 1, end);
        const bool seen = std::any_of(tails.begin(), tails.end(), [&](const Tail& t) { return t.codes == tail; });
        // Candidates with equal tails collapse into one, which keeps the variant number of the
        // first.
        if (!seen)
            tails.push_back({ std::move(tail), b.SiloRouteVariants[size_t(i)] });
    }
    // No candidate passes a chosen silo: this counts as success and the unmerged table stays.
    if (tails.empty())
        return true;
    std::vector<RouteListRecord> lists;
    std::vector<qint16> variants;
    for (const Tail& t : tails) {
        // Checked before copying into the fixed-size list; the results are built aside, so
        // returning here leaves the table untouched.
        if (heads.size() + t.codes.size() > size_t(RouteListCapacity))
            return false;
        RouteListRecord list;
        std::copy(heads.begin(), heads.end(), list.Items.begin());
        std::copy(t.codes.begin(), t.codes.end(), list.Items.begin() + qsizetype(heads.size()));
        list.Count = qint16(heads.size() + t.codes.size());
        lists.push_back(list);
        variants.push_back(t.variant);
    }
    b.SiloRouteLists = std::move(lists);
    b.SiloRouteVariants = std::move(variants);
    return true;
}

int ApplySiloVariant(PlantContext& plant, int route, int slot)
{
    RouteBuildState& b = plant.routeBuild;
    if (route < 0 || size_t(route) >= plant.tables.Routes.size())
        return 0;
    if (slot < 0 || size_t(slot) >= b.SiloRouteVariants.size() || size_t(slot) >= b.SiloRouteLists.size())
        return 0;
    const RouteListRecord list = b.SiloRouteLists[size_t(slot)];
    return ApplyVariantList(plant, route, b.SiloRouteVariants[size_t(slot)], list, true);
}

}  // namespace granary
