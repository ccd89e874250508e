#include "routes/building/route_creation.h"

#include "model/equip_index.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "mimic/route_line_list.h"
#include "routes/building/route_link_lists.h"
#include "routes/building/route_names.h"
#include "routes/building/route_on_file.h"
#include "routes/building/route_selection.h"
#include "routes/building/route_variant_lookup.h"
#include "routes/building/silo_variants.h"
#include "routes/building/start_bunker.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_stop.h"
#include "silos/silo_selection_state.h"

namespace granary {

namespace {

const QString NoSourceSilos = QStringLiteral(" НЕ УСТАНОВЛЕНЫ НОМЕРА СИЛОСОВ-ИСТОЧНИКОВ !!");
const QString NoTopSilo = QStringLiteral(" НЕ УСТАНОВЛЕН НОМЕР СИЛОСА-ПРИЕМНИКА !!");
const QString TripperElsewhere
    = QStringLiteral(" ПОЗИЦИЯ СБРАСЫВАЮЩЕЙ ТЕЛЕЖКИ НЕ СООТВЕТСТВУЕТ НОМЕРУ ЗАДАННОГО СИЛОСА-ПРИЕМНИКА !!");
const QString NoVariants = QStringLiteral("НЕ СУЩЕСТВУЕТ МАРШРУТА  МЕЖДУ ВЫБРАННЫМИ ТОЧКАМИ !!");
const QString NoVariantBetween = QStringLiteral("НЕ СУЩЕСТВУЕТ МАРШРУТА  МЕЖДУ ВЫБРАННЫМИ ТОЧКАМИ!!");
const QString CropMismatch = QStringLiteral("ПЕРЕМЕЩЕНИЕ ВЫПОЛНИТЬ НЕЛЬЗЯ-НЕСОВПАДЕНИЕ КУЛЬТУР!");

// The composed list given up before it is composed afresh: what another
// route holds keeps its marks and its drawing.
void ShowListFree(PlantContext& plant, int route)
{
    UnmarkRouteEquip(plant.tables, route, RouteListSel::Equipment);
    UnmarkRouteEquip(plant.tables, route, RouteListSel::SourceSilos);
    DrawUnselectedRoute(plant, route);
}

// Steps 5..7: the points' copies and the silo checks. False when refused.
bool CheckSilos(PlantContext& plant)
{
    RouteBuildState& b = plant.routeBuild;
    const Tables& t = plant.tables;
    b.PrevEndPoint = b.RouteEndPoint;
    b.PrevStartPoint = b.RouteStartPoint;
    b.SourceSilosSet = false;
    b.SourceSiloCount = 0;
    if (!IsEquipIndex(t, b.RouteStartPoint) || !IsEquipIndex(t, b.RouteEndPoint))
        return false;
    const EquipRecord& start = t.Equip[size_t(b.RouteStartPoint)];
    if (start.Mode == ElementMode::SiloSelection) {
        int n = 0;
        for (int slot = 0; slot < SiloSelectionSlots; ++slot) {
            if (SiloSelectionView(start).BottomSiloChosen(slot)) {
                b.SourceSiloNums[size_t(n++)] = SiloSelectionView(start).BottomSilo(slot);
                b.SourceSilosSet = true;
            }
        }
        if (n == 0) {
            ShowFailureMsg(plant, NoSourceSilos);
            return false;
        }
        b.SourceSiloCount = qint16(n);
    }
    const EquipRecord& end = t.Equip[size_t(b.RouteEndPoint)];
    const EquipStateRecord& endState = t.EquipState[size_t(b.RouteEndPoint)];
    if (end.Mode == ElementMode::SiloSelection && plant.settings.TripperControl && endState.InRepair == 0) {
        const qint16 top = SiloSelectionState(endState).TopSilo();
        if (top == 0) {
            ShowFailureMsg(plant, NoTopSilo);
            return false;
        }
        if (SiloSelectionView(end).TripperCar() > 0 && SiloSelectionState(endState).TopSiloDirect() == 0
            && SiloSelectionState(endState).TripperSilo() != top) {
            ShowFailureMsg(plant, TripperElsewhere);
            return false;
        }
    }
    return true;
}

qint16 CropOf(const Tables& t, int index)
{
    return IsEquipIndex(t, index) ? t.Equip[size_t(index)].CropIdx : 0;
}

// Steps 9..15 with the stored points.
void SelectComposedRoute(PlantContext& plant)
{
    RouteBuildState& b = plant.routeBuild;
    Tables& t = plant.tables;
    const int r = b.SelRouteNum - 1;
    if (r < 0 || r >= t.RouteCount || size_t(r) >= t.Routes.size())
        return;
    RouteRecord& route = t.Routes[size_t(r)];

    if (b.SelRouteEdit == b.SelRouteNum) {
        if (b.RouteClickMode == 2) {
            AddStartBunker(plant);
            b.RouteClickMode = 0;
            b.RouteStartPoint = 0;
            UpdateVariantSelector(plant, 0);
            FillRouteLinks(t, r);
            BuildRouteLineList(t, r);
            if (route.SourceSilos.Count > 0)
                DrawRoute(plant, r, 5, 5, 1, RouteListSel::SourceSilos);
            return;
        }
        ShowListFree(plant, b.SelRouteEdit - 1);
        route.Selected = 0;
        b.SelRouteEdit = 0;
    } else {
        b.RouteClickMode = 0;
    }

    if (route.ComplPathNum == 0) {
        ShowFailureMsg(plant, NoVariants);
        b.RouteStartPoint = 0;
        b.RouteEndPoint = 0;
        route.BegSyl = 0;
        route.BegSylList = BlankText(32);
        UpdateVariantSelector(plant, 0);
        return;
    }
    b.RouteVariantText = FindRouteVariants(plant, r, b.RouteStartPoint, b.RouteEndPoint);
    if (b.RouteVariantText.isEmpty()) {
        ShowFailureMsg(plant, NoVariantBetween);
        UpdateVariantSelector(plant, 0);
        ForgetRoutePoints(plant, r);
        return;
    }

    if (plant.settings.CropControlEnabled && CropOf(t, b.RouteStartPoint) != CropOf(t, b.RouteEndPoint)) {
        ShowListFree(plant, r);
        route.Selected = 0;
        b.SelRouteEdit = 0;
        b.PrevStartPoint = 0;
        b.RouteStartPoint = 0;
        b.PrevEndPoint = 0;
        b.RouteEndPoint = 0;
        UpdateVariantSelector(plant, 0);
        ShowFailureMsg(plant, CropMismatch);
        return;
    }

    b.RouteVariantNums = b.RouteVariantText.split(QLatin1Char(','));
    CollectCandidateVariants(plant, r);

    RouteListRecord chosen;
    int v = 0;
    // A silo start whose candidates could not be built goes on with the
    // variants as found.
    if (b.SourceSilosSet && !b.SiloRouteVariants.empty()) {
        const int candidates = int(b.SiloRouteVariants.size());
        b.RouteVariantNums.clear();
        for (qint16 w : b.SiloRouteVariants)
            b.RouteVariantNums << QString::number(w);
        b.RouteVariantNums << QString();
        v = b.SiloRouteVariants.front();
        UpdateVariantSelector(plant, candidates < 2 ? 0 : candidates);
        chosen = b.SiloRouteLists.front();
    } else {
        b.SourceSilosSet = false;
        const int found = int(b.RouteVariantNums.size()) - 1;
        v = b.RouteVariantNums.front().toInt();
        const RouteListRecord* list = RouteVariant(t, plant.settings, r, v);
        if (!list)
            return;
        chosen = *list;
        UpdateVariantSelector(plant, found < 2 ? 0 : found);
    }
    if (r < MaxRouteCount)
        b.RouteVariantNo[size_t(r)] = qint16(v);
    b.SelRouteVar1 = b.RouteStartPoint;
    b.SelRouteVar2 = b.RouteEndPoint;
    // The selector may have passed on to a later variant; its marks must not
    // stay on items the first variant does not hold.
    if (route.Selected > 0 && route.Equipment != chosen)
        ShowListFree(plant, r);
    route.Equipment = chosen;
    route.VariantNo = qint16(v);

    // The items the route shares with a route that is ready or starting may
    // show a selection made over them since (this route's own, composed
    // before), not what that route does with them: that route's marks still
    // tell that it holds them. A question still open about the route holds it
    // through a composition made anew meanwhile (a silo number typed, other
    // points picked): no preparation goes on under a question nobody has
    // answered.
    const bool held = MaxListEquipStatus(t, r, RouteListSel::Equipment) > 1
        || ListHeldByOtherRoute(t, r, RouteListSel::Equipment);
    route.JoinUnanswered = route.JoinUnanswered || (held && plant.settings.JointFeedCreate == 0);
    if (route.JoinUnanswered) {
        b.IntakeCommand = 1;
        plant.mainWindow.routeBuilding.JoinQuestionPending = true;
    }
    BuildRouteLineList(t, r);
    SelectRoute(plant, r);
    const QString names = RouteEquipNames(t, r);
    WriteRouteOnFile(plant, r < MaxRouteCount ? b.RouteVariantNo[size_t(r)] : v, names);
}

}  // namespace

void CreateRoute(PlantContext& plant, int equip)
{
    RouteBuildState& b = plant.routeBuild;
    const Tables& t = plant.tables;
    // A route shown stopped is at rest to be composed again: the hold that
    // ends its stop is done now, before the picks replace the lists it
    // reads, and the composition is the workplace's to give up.
    EndStoppedHold(plant, b.SelRouteNum - 1);
    if (b.BranchMode == 1) {
        PickRoutePoint(plant, equip);
        return;
    }
    b.SourceSiloNums.fill(0);
    const quint8 role = IsEquipIndex(t, equip) ? t.Equip[size_t(equip)].PointRole : 0;
    if (role == 2) {
        b.RouteEndPoint = qint16(equip);
    } else if (role == 1) {
        b.RouteStartPoint = qint16(equip);
        if (b.RouteClickMode == 2) {
            SelectComposedRoute(plant);
            return;
        }
    } else {
        if (b.RouteClickMode == 1)
            SelectComposedRoute(plant);
        return;
    }
    if (b.RouteStartPoint < 1 || b.RouteEndPoint < 1)
        return;
    if (!CheckSilos(plant))
        return;
    if (b.SelRouteNum == 0 || b.SelRouteNum > t.RouteCount)
        return;
    SelectComposedRoute(plant);
}

}  // namespace granary
