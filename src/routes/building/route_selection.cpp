#include "routes/building/route_selection.h"

#include "exchange/commut_records.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "mimic/route_line_list.h"
#include "routes/building/route_link_lists.h"
#include "routes/building/route_names.h"
#include "routes/building/route_on_file.h"
#include "routes/building/route_variant_lookup.h"
#include "routes/building/silo_variants.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"

#include <QStringList>

namespace granary {

namespace {

bool IsRoute(const Tables& tables, int route)
{
    return route >= 0 && size_t(route) < tables.Routes.size();
}

// Marked, shown and linked as a selected route from the chosen points.
void ShowSelected(PlantContext& plant, int route)
{
    RouteBuildState& b = plant.routeBuild;
    RouteRecord& r = plant.tables.Routes[size_t(route)];
    MarkRouteEquip(plant.tables, route, 1, RouteListSel::Equipment);
    r.Selected = 1;
    b.SelRouteEdit = qint16(route + 1);
    DrawRoute(plant, route, 5, 5, 1, RouteListSel::Equipment);
    r.BegSyl = b.RouteStartPoint;
    r.EndSyl = b.RouteEndPoint;
    FillRouteLinks(plant.tables, route);
    if (r.SourceSilos.Count > 0)
        DrawRoute(plant, route, 5, 5, 1, RouteListSel::SourceSilos);
}

}  // namespace

void PublishRouteSelection(PlantContext& plant, int route, int variant)
{
    if (route < 0 || route >= MaxRouteCount)
        return;
    CommutRecord& c = plant.tables.Commut.CommutRoutes[size_t(route)];
    c.Label = BlankText(24);
    c.Station = qint16(plant.settings.StationNumber);
    c.Operation = 1;
    c.EndTerminal = BlankText(32);
    c.BegTerminal = BlankText(32);
    c.Variant = qint16(variant);
    SaveCommutRecord(plant.settings, plant.tables.Commut, route);
}

void EmptyPointLoop() { }

void SelectRoute(PlantContext& plant, int route)
{
    if (!IsRoute(plant.tables, route))
        return;
    RouteRecord& r = plant.tables.Routes[size_t(route)];
    MarkRouteEquip(plant.tables, route, 1, RouteListSel::Equipment);
    r.Status = 1;
    r.Selected = 1;
    CountComposition(plant.routeBuild, route);
    plant.routeBuild.SelRouteEdit = qint16(route + 1);
    DrawRoute(plant, route, 5, 5, 1, RouteListSel::Equipment);
    r.BegSyl = plant.routeBuild.RouteStartPoint;
    r.EndSyl = plant.routeBuild.RouteEndPoint;
    FillRouteLinks(plant.tables, route);
    if (r.SourceSilos.Count > 0)
        DrawRoute(plant, route, 5, 5, 1, RouteListSel::SourceSilos);
    EmptyPointLoop();
    r.BegSylList = QString::number(r.BegSyl).leftJustified(32, QLatin1Char(' '), true);
    if (r.RemoteSet != 0 || route >= MaxRouteCount)
        return;
    PublishRouteSelection(plant, route, plant.routeBuild.RouteVariantNo[size_t(route)]);
}

void UpdateVariantSelector(PlantContext& plant, int n)
{
    VariantSelectorDisplay& sel = plant.mainWindow.routeBuilding.variantSelector;
    const int selRoute = plant.routeBuild.SelRouteNum;
    if (n == 0 || selRoute == 0) {
        sel.Visible = false;
        return;
    }
    for (int k = 0; k < n; ++k) {
        if (ApplyRouteVariant(plant, selRoute - 1, k) == 0)
            break;
    }
    if (n < 2) {
        sel.Visible = false;
        return;
    }
    sel.Value = 1;
    sel.Max = n;
    sel.Visible = true;
    sel.Enabled = true;
    sel.UpDownEnabled = true;
}

int ApplyVariantList(PlantContext& plant, int route, int variant, const RouteListRecord& list, bool askJoin)
{
    RouteBuildState& b = plant.routeBuild;
    const qint16 start = b.RouteStartPoint;
    const qint16 end = b.RouteEndPoint;
    const qint16 selNum = b.SelRouteNum;
    const qint16 selFlag = b.SelRouteFlag;
    ClearRouteSelection(plant, route);
    b.RouteStartPoint = start;
    b.RouteEndPoint = end;
    b.SelRouteNum = selNum;
    b.SelRouteFlag = selFlag;
    b.SelRouteVar1 = start;
    b.SelRouteVar2 = end;

    plant.mainWindow.routeBuilding.variantSelector.txtNumVar = QString::number(variant);
    RouteRecord& r = plant.tables.Routes[size_t(route)];
    r.Equipment = list;
    // Read before the route marks the list itself: what other routes hold.
    const int held = MaxListEquipStatus(plant.tables, route, RouteListSel::Equipment);
    // Another variant leaves a question still open about the route open:
    // its preparation waits for the answer all the same.
    r.JoinUnanswered = r.JoinUnanswered || (askJoin && held != 0);
    if (r.JoinUnanswered) {
        b.IntakeCommand = 1;
        plant.mainWindow.routeBuilding.JoinQuestionPending = true;
    }
    ShowSelected(plant, route);
    r.Status = 1;
    CountComposition(b, route);
    const QString names = RouteEquipNames(plant.tables, route);
    BuildRouteLineList(plant.tables, route);
    r.VariantNo = qint16(variant);
    WriteRouteOnFile(plant, variant, names);
    if (r.RemoteSet == 0 && route < MaxRouteCount) {
        b.RouteVariantNo[size_t(route)] = qint16(variant);
        PublishRouteSelection(plant, route, variant);
    }
    return held;
}

int ApplyRouteVariant(PlantContext& plant, int route, int position)
{
    if (route < 0)
        return 0;
    if (plant.routeBuild.SourceSilosSet)
        return ApplySiloVariant(plant, route, position);
    if (!IsRoute(plant.tables, route))
        return 0;
    const QStringList numbers = plant.routeBuild.RouteVariantText.split(QLatin1Char(','));
    if (position < 0 || position >= numbers.size())
        return 0;
    bool ok = false;
    const int variant = numbers[position].trimmed().toInt(&ok);
    const RouteListRecord* list = ok ? RouteVariant(plant.tables, plant.settings, route, variant) : nullptr;
    if (!list)
        return 0;
    const RouteListRecord copy = *list;
    return ApplyVariantList(plant, route, variant, copy, plant.settings.JointFeedVariant < 1);
}

void ShowEquipBusyMsg(PlantContext& plant, int status)
{
    if (status <= 0)
        return;
    QString text;
    switch (status) {
    case 1:
        text = QStringLiteral("Часть машин находится в выборе другого маршрута!");
        break;
    case 2:
        text = QStringLiteral("Часть машин находится в выбранном состоянии для другого маршрута!");
        break;
    case 3:
        text = QStringLiteral("Маршрут недопустим!Часть машин находится в подготовке для другого маршрута!");
        break;
    case 4:
    case 5:
        text = QStringLiteral("Маршрут недопустим!Часть машин находится в пуске для другого маршрута!");
        break;
    case 6:
    case 16:
        text = QStringLiteral("Маршрут недопустим!Часть машин находится в другом работающем маршруте!");
        break;
    case 7:
        text = QStringLiteral("Маршрут недопустим!Часть машин находится в другом останавливающемся маршруте!");
        break;
    default:
        break;
    }
    ShowFailureMsg(plant, text);
}

}  // namespace granary
