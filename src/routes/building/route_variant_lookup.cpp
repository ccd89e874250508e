#include "routes/building/route_variant_lookup.h"

#include "model/main_window_display.h"
#include "model/routes.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/remote_route_commands.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_silos.h"
#include "util/vb_color.h"

#include <algorithm>
#include <vector>

namespace granary {

namespace {

bool IsRoute(const Tables& tables, int route)
{
    return route >= 0 && size_t(route) < tables.Routes.size();
}

// A stored variant without items, or claiming more than it holds, has no
// last point: it joins nothing.
bool Joins(const RouteListRecord& v, int start, int end)
{
    if (v.Head < 0 || v.Count < 1 || v.Count > RouteListCapacity)
        return false;
    return v.Items[0] == start && v.Items[size_t(v.Count - 1)] == end;
}

bool HoldsInside(const RouteListRecord& v, int code)
{
    for (int i = 1; i < v.Count - 1; ++i) {
        if (v.Items[size_t(i)] == code)
            return true;
    }
    return false;
}

}  // namespace

void ForgetRoutePoints(PlantContext& plant, int route)
{
    RouteBuildState& b = plant.routeBuild;
    RouteRecord& r = plant.tables.Routes[size_t(route)];
    b.RouteStartPoint = 0;
    b.RouteEndPoint = 0;
    r.BegSyl = 0;
    r.EndSyl = 0;
    b.SelRouteVar1 = 0;
    b.SelRouteVar2 = 0;
    r.BegSylList = BlankText(32);
}

QString FindRouteVariants(PlantContext& plant, int route, int start, int end)
{
    if (plant.routeBuild.BranchMode == 1)
        return FindBranchVariants(plant, route, start, end);
    if (!IsRoute(plant.tables, route))
        return QString();
    QString text;
    const int variants = plant.tables.Routes[size_t(route)].ComplPathNum;
    for (int v = 0; v < variants; ++v) {
        const RouteListRecord* list = RouteVariant(plant.tables, plant.settings, route, v);
        if (!list)
            break;
        if (Joins(*list, start, end))
            text += QString::number(v) + QLatin1Char(',');
    }
    return text;
}

QString FindBranchVariants(PlantContext& plant, int route, int start, int end)
{
    const RouteBuildState& b = plant.routeBuild;
    if (b.ViaPoint1 == 0 || !IsRoute(plant.tables, route))
        return QString();
    QString text;
    const int variants = plant.tables.Routes[size_t(route)].ComplPathNum;
    for (int v = 0; v < variants; ++v) {
        const RouteListRecord* list = RouteVariant(plant.tables, plant.settings, route, v);
        if (!list)
            break;
        if (!Joins(*list, start, end) || !HoldsInside(*list, b.ViaPoint1))
            continue;
        // A branch must also pass the second via point, which no key sets
        // yet: until one does, the branch search finds nothing.
        if (b.ViaPoint2 <= 0 || !HoldsInside(*list, b.ViaPoint2))
            continue;
        if (b.ViaPoint3 > 0 && !HoldsInside(*list, b.ViaPoint3))
            continue;
        text += QString::number(v) + QLatin1Char(',');
    }
    return text;
}

void ClearRouteSelection(PlantContext& plant, int route)
{
    RouteBuildState& b = plant.routeBuild;
    if (route < 0)
        return;
    b.RouteStartPoint = 0;
    b.RouteEndPoint = 0;
    b.SelRouteNum = 0;
    b.SelRouteFlag = 0;
    if (!IsRoute(plant.tables, route))
        return;
    RouteRecord& r = plant.tables.Routes[size_t(route)];
    if (r.RemoteSet == 0 && r.Status > 2)
        return;
    if (r.Selected > 0) {
        r.Status = 0;
        // Read while the route's marks still tell what ran for it.
        const std::vector<int> ranForRoute = ItemsRunForRoute(plant, route);
        // What another route holds keeps its marks and its drawing: only
        // what this route alone had is marked and drawn free.
        UnmarkRouteEquip(plant.tables, route, RouteListSel::Equipment);
        UnmarkRouteEquip(plant.tables, route, RouteListSel::SourceSilos);
        DrawUnselectedRoute(plant, route);
        // What ran for the route and runs on for no route once it is given
        // up is left released: the suspend and the immediate stop reach it.
        // A machine it was only composed over stays as it was.
        ReleaseRunningEquip(plant, route, ranForRoute);
    }
    r.Selected = 0;
    b.SelRouteEdit = 0;
    r.BegSyl = 0;
    r.EndSyl = 0;
    b.SelRouteVar1 = 0;
    b.SelRouteVar2 = 0;
    r.FlagPanel = 0;
    r.Label = BlankText(32);
    RouteLabelState& label = plant.mainWindow.RouteLabel(route + 1);
    label.BackColor = VbRgb(128, 128, 128);
    label.ToolTipText.clear();
    r.RemoteSet = 0;
    RemoveRemoteMark(plant, route);
    LeaveRoutePreparation(plant, route);
}

}  // namespace granary
