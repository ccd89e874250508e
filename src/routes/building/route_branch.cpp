/*
 * Looks up stored variants between the chosen start and the previous end point, copies the first
 * one found into the route's DrawList and drops its first pipe. Drawing and marking then use that
 * list. In click mode 2 its new codes are also merged into Equipment, before the graph, the names
 * and the route file are made from it. The selected route and its points come from the shared
 * RouteBuildState.
 */
#include "routes/building/route_branch.h"

#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_graph.h"
#include "routes/building/route_names.h"
#include "routes/building/route_on_file.h"
#include "routes/building/route_variant_lookup.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"

#include <QStringList>
#include <algorithm>

namespace granary {

namespace {

// A merged list stays below this many items; a larger branch is not merged.
constexpr int BranchMergeLimit = 31;

bool IsPipe(const Tables& t, qint16 code)
{
    const qint32 i = t.CodeIndex(code);
    if (!IsEquipIndex(t, i))
        return false;
    const qint16 mode = t.Equip[size_t(i)].Mode;
    return mode == ElementMode::Tube || mode == ElementMode::TubeG;
}

// The new codes of the branch go in after list 4's item at the branch
// position of the first of them, or in front when that is the first place.
void MergeBranch(RouteListRecord& list, RouteListRecord& branch)
{
    const int n = list.ItemCount();
    std::vector<qint16> fresh;
    int p = -1;
    for (int i = 0; i < branch.ItemCount(); ++i) {
        const qint16 code = branch.Items[size_t(i)];
        if (std::find(list.Items.begin(), list.Items.begin() + n, code) != list.Items.begin() + n)
            continue;
        if (p < 0)
            p = i;
        fresh.push_back(code);
    }
    // Both lists stay as they are when nothing is new or the total would pass 31; 28 items plus 3
    // new ones still fit.
    const int k = int(fresh.size());
    if (k == 0 || k + n > BranchMergeLimit)
        return;
    // With 5 items in the list and the first new code at branch index 2, the new codes start at
    // index 3 and old items 3 and 4 move up by k. The cap at n keeps a longer branch from leaving
    // a gap.
    const int at = p == 0 ? 0 : std::min(p + 1, n);
    std::move_backward(list.Items.begin() + at, list.Items.begin() + n, list.Items.begin() + n + k);
    std::copy(fresh.begin(), fresh.end(), list.Items.begin() + at);
    list.Count = qint16(n + k);
    branch.Head = list.Head;
}

}  // namespace

void AddRouteBranch(PlantContext& plant)
{
    RouteBuildState& b = plant.routeBuild;
    Tables& t = plant.tables;
    const int r = b.SelRouteNum - 1;
    b.RouteEndPoint = b.PrevEndPoint;
    if (r < 0 || size_t(r) >= t.Routes.size())
        return;
    RouteRecord& route = t.Routes[size_t(r)];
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
    const QStringList parts = text.split(QLatin1Char(','));
    // The text "3,7," splits into "3", "7" and an empty part, so v is 3; text without a comma
    // selects variant 0.
    const int v = parts.size() > 1 ? parts.front().toInt() : 0;
    const RouteListRecord* variant = RouteVariant(t, plant.settings, r, v);
    if (!variant)
        return;
    // The new start point joins the text of the route's start points.
    route.BegSylList = (route.BegSylList.trimmed() + QLatin1Char(',') + QString::number(b.RouteStartPoint))
                           .leftJustified(32, QLatin1Char(' '), true);

    // The variant is copied, so taking the pipe out below leaves the stored table unchanged.
    RouteListRecord& branch = route.DrawList;
    branch = *variant;
    for (int i = 0; i < branch.ItemCount(); ++i) {
        if (!IsPipe(t, branch.Items[size_t(i)]))
            continue;
        std::move(branch.Items.begin() + i + 1, branch.Items.begin() + branch.ItemCount(), branch.Items.begin() + i);
        branch.Count = qint16(branch.ItemCount() - 1);
        break;
    }
    route.Selected = 1;
    b.SelRouteEdit = qint16(r + 1);
    DrawRoute(plant, r, 5, 5, 1, RouteListSel::Links);
    MarkRouteEquip(t, r, 1, RouteListSel::Links);
    if (b.RouteClickMode == 2)
        MergeBranch(route.Equipment, branch);
    MarkRouteEquip(t, r, 1, RouteListSel::Equipment);
    BuildRouteGraph(t, r);
    const QString names = RouteEquipNames(t, r);
    // RouteVariantNo has MaxRouteCount entries, so a route beyond them is composed but not
    // written.
    if (r < MaxRouteCount)
        WriteRouteOnFile(plant, b.RouteVariantNo[size_t(r)], names);
}

}  // namespace granary
