/*
 * Makes the local copy of a route follow an operation number taken from another station's record.
 * The dispatcher checks the route and variant before it changes anything, then replaces the
 * equipment list, rebuilds the start order and updates selection, flaps, labels and toolbar as the
 * operation requires. Preparing has its own helper because two operations share it. RemoteSet, the
 * toolbar fields and the redraw request are shared state, so the order of the writes around the
 * selection calls matters.
 */
#include "routes/sequencing/remote_route_commands.h"

#include "commands/gate_menu.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_selection.h"
#include "routes/building/route_variant_lookup.h"
#include "routes/sequencing/route_blocking.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_working.h"

namespace granary {

namespace {

// A route must lie within the configured count, the fixed maximum and the actual table, as the
// three can differ.
RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= MaxRouteCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

// The route toolbar is open on this route.
bool ToolbarOpenOn(const PlantContext& plant, int route)
{
    // CurRouteNum counts from 1, which leaves 0 free to mean that no route is open.
    return plant.routeCycle.CurRouteNum == route + 1;
}

// Leaves the button locks as they are; a release therefore unlocks them separately before closing.
void CloseToolbar(PlantContext& plant)
{
    RouteCycleState& rc = plant.routeCycle;
    rc.CurRouteNum = 0;
    rc.RemoteRouteFlag = 0;
    rc.Window.Toolbar1Visible = false;
}

// The toolbar stays open on a route another station drives, but its route
// choice buttons are locked.
void LockToolbar(PlantContext& plant, bool locked)
{
    RouteWindowDisplay& w = plant.routeCycle.Window;
    w.tbr1Select.Enabled = !locked;
    w.tbr1Prepare.Enabled = !locked;
    w.tbr1Unselect.Enabled = !locked;
}

// The silo box of a silo element at a route end shows the other station's text.
void SetSiloBox(PlantContext& plant, qint16 code, const QString& text)
{
    // List codes can carry a flap position as well as the equipment, so the code is reduced to an
    // index first. Elements that are not silos, or have no box on the mimic, are passed over.
    const qint32 e = plant.tables.CodeIndex(code);
    if (!IsEquipIndex(plant.tables, e) || plant.tables.Equip[size_t(e)].Mode != ElementMode::Silo)
        return;
    if (ElementDisplayRecord* box = plant.mimic.Element(e))
        box->Caption = text;
}

// List 4 becomes the variant's list and the start order follows it.
void TakeVariant(PlantContext& plant, int route, const RouteListRecord& variant)
{
    plant.tables.Routes[size_t(route)].Equipment = variant;
    ReverseRouteList(plant.tables, route);
}

// Needs n of at least 1, since the last item is read at n - 1. The dispatcher returns on an empty
// variant before any path gets here.
void TakeEnds(RouteRecord& r, int n)
{
    r.BegSyl = r.Equipment.Items[0];
    r.EndSyl = r.Equipment.Items[size_t(n - 1)];
}

// Takes over a route that is being prepared elsewhere: the flaps are set, the variant becomes the
// list and the route is selected, marked as remote and given its silo texts.
void Prepare(PlantContext& plant, int route, const RouteListRecord& variant, const QString& endText,
    const QString& begText)
{
    RouteRecord& r = plant.tables.Routes[size_t(route)];
    RouteCycleState& rc = plant.routeCycle;
    r.RemoteSet = -1;
    // The flaps of the list held so far, then those of the new one.
    SetManualFlaps(plant, route);
    plant.routeBuild.SelRouteEdit = qint16(route + 1);
    TakeVariant(plant, route, variant);
    SelectRoute(plant, route);
    TakeEnds(r, variant.ItemCount());
    SetManualFlaps(plant, route);
    rc.RemoteRouteFlag = -1;
    r.PrepareDelay = 1;
    // Written a second time after the selection calls, so the mark stands whatever they leave in
    // it.
    r.RemoteSet = -1;
    // The texts go crosswise: the box at the beginning of the route shows endText and the one at
    // its end begText.
    SetSiloBox(plant, r.BegSyl, endText);
    SetSiloBox(plant, r.EndSyl, begText);
    r.NumEndTerminal = endText;
    r.NumBegTerminal = begText;
    rc.RouteRedrawPending = true;
    if (ToolbarOpenOn(plant, route)) {
        rc.RemoteRouteFlag = -1;
        LockToolbar(plant, true);
    }
}

}  // namespace

// Operations 0 to 6 release, select, prepare (2 and 3), set working (4 and 5) and show stopping. A
// release needs no variant list, so for operation 0 the variant is tested only against the upper
// bound. With three variants, 0 to 2 can be followed, 3 is accepted only for a release and 4 is
// refused outright.
void ApplyRemoteRouteCommand(PlantContext& plant, int route, qint16 variant, qint16 operation, const QString& endText,
    const QString& begText)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r || variant > r->ComplPathNum)
        return;
    RouteCycleState& rc = plant.routeCycle;
    const RouteListRecord* list = nullptr;
    int n = 0;
    if (operation != 0) {
        // The variant at the count is the empty one past the last: nothing to follow.
        if (variant < 0 || variant >= r->ComplPathNum)
            return;
        list = RouteVariant(t, plant.settings, route, variant);
        n = list ? list->ItemCount() : 0;
        if (n == 0)
            return;
    }
    RouteLabelState& label = plant.mainWindow.RouteLabel(route + 1);
    // Without a shared record for this route, the station's own number is used, so no foreign mark
    // is added to the caption.
    const qint16 writer = size_t(route) < t.Commut.CommutRoutes.size() ? t.Commut.CommutRoutes[size_t(route)].Station
                                                                        : qint16(plant.settings.StationNumber);
    const bool otherStation = writer != plant.settings.StationNumber;
    switch (operation) {
    case 0:
        // The remote mark is held while the selection is cleared and dropped only afterwards,
        // since a marked route is not published back.
        r->RemoteSet = -1;
        rc.FaultWindowLoaded = false;
        r->Status = 0;
        ClearRouteSelection(plant, route);
        r->RemoteSet = 0;
        RemoveRemoteMark(plant, route);
        rc.RouteRedrawPending = true;
        if (ToolbarOpenOn(plant, route)) {
            LockToolbar(plant, false);
            CloseToolbar(plant);
        }
        break;
    case 1:
        rc.FaultWindowLoaded = false;
        ClearRouteSelection(plant, route);
        r->Status = 0;
        // Set after the old selection is cleared, so that the mark belongs to the new one.
        r->RemoteSet = -1;
        if (ToolbarOpenOn(plant, route))
            CloseToolbar(plant);
        plant.routeBuild.SelRouteEdit = qint16(route + 1);
        TakeVariant(plant, route, *list);
        SelectRoute(plant, route);
        TakeEnds(*r, n);
        r->NumEndTerminal = endText;
        r->NumBegTerminal = begText;
        rc.RouteRedrawPending = true;
        break;
    case 2:
        // Closing resets CurRouteNum, so Prepare then finds no open toolbar to lock. Operation 3
        // skips this and keeps the toolbar open but locked.
        if (ToolbarOpenOn(plant, route) && r->RemoteSet != 0)
            CloseToolbar(plant);
        Prepare(plant, route, *list, endText, begText);
        break;
    case 3:
        Prepare(plant, route, *list, endText, begText);
        break;
    case 4: {
        const QString crop = size_t(route) < t.Commut.CommutRoutes.size() ? t.Commut.CommutRoutes[size_t(route)].Label
                                                                           : QString();
        r->Equipment = *list;
        r->NumEndTerminal = endText;
        r->NumBegTerminal = begText;
        ReverseRouteList(t, route);
        SetManualFlaps(plant, route);
        MarkRouteEquip(t, route, 2, RouteListSel::Equipment);
        SetRouteWorking(plant, route, true);
        TakeEnds(*r, n);
        // Padded or cut to exactly 32 characters, so a 5-character label gets 27 blanks.
        r->CropName = crop.leftJustified(32, QLatin1Char(' '), true);
        SetSiloBox(plant, r->BegSyl, endText.trimmed());
        SetSiloBox(plant, r->EndSyl, begText.trimmed());
        if (otherStation)
            label.Caption += QStringLiteral(" $$$");
        rc.RouteRedrawPending = true;
        if (ToolbarOpenOn(plant, route)) {
            rc.RemoteRouteFlag = -1;
            LockToolbar(plant, true);
        }
        break;
    }
    case 5:
        // Unlike operation 4, this leaves the flaps, end points, silo texts and crop name as they
        // were.
        TakeVariant(plant, route, *list);
        MarkRouteEquip(t, route, 2, RouteListSel::Equipment);
        SetRouteWorking(plant, route, true);
        if (otherStation)
            label.Caption += QStringLiteral(" ---");
        rc.RouteRedrawPending = true;
        break;
    case 6:
        // The stopping station runs the stop; this one only shows it.
        r->RemoteSet = -1;
        r->Status = 6;
        rc.RouteRedrawPending = true;
        break;
    default:
        break;
    }
}

// Walks a copy of the list, so the flap commands cannot alter what is being walked. The divisor is
// tested first because every code is divided by it.
void SetManualFlaps(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    const RouteRecord* r = RouteAt(t, route);
    if (!r || t.EquipCodeDiv <= 0)
        return;
    const RouteListRecord list = r->Equipment;
    for (int k = 0; k < list.ItemCount(); ++k) {
        const qint16 code = list.Items[size_t(k)];
        const qint32 i = t.CodeIndex(code);
        // The quotient is the flap position. With a divisor of 1000, code 1015 gives 1 and moves
        // left, 2015 gives 2 and moves right, and 15 gives 0, meaning no position is asked for.
        const int position = code / t.EquipCodeDiv;
        if (position == 0 || !IsEquipIndex(t, i))
            continue;
        const EquipRecord& eq = t.Equip[size_t(i)];
        // Only flaps under local control are moved here; other elements in the list are passed
        // over.
        if ((eq.Mode != ElementMode::Flap1 && eq.Mode != ElementMode::Flap) || eq.LocalControl == 0)
            continue;
        if (position == 1)
            ExecFlapLeft(plant, i);
        else
            ExecFlapRight(plant, i);
        t.EquipState[size_t(i)].ManualSet = 1;
    }
}

// Removes every occurrence of the mark, then all blanks at the end, so "X $$$" becomes "X". The "
// ---" mark of operation 5 is not touched.
void RemoveRemoteMark(PlantContext& plant, int route)
{
    QString& caption = plant.mainWindow.RouteLabel(route + 1).Caption;
    caption.remove(QStringLiteral("$$$"));
    // The blank the mark was appended with goes too, or every take-over
    // would leave the caption one blank longer.
    while (caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
}

}  // namespace granary
