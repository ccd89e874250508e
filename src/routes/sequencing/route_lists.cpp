#include "routes/sequencing/route_lists.h"

#include "devices/device_collection.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

// EquipRecord.Flags: the item is never offered by the list searches.
constexpr qint16 NeverOfferedFlag = 2;
// Route status of an item held by a working route.
constexpr qint16 WorkingState = 6;
// Route states of an item: let go running by a route (ПРИОСТ. switches it
// off), and the highest a composition or preparation gives.
constexpr qint16 ReleasedState = -1;
constexpr qint16 PreparingState = 3;

RouteListRecord* PerRoute(std::vector<RouteListRecord>& lists, int route)
{
    return size_t(route) < lists.size() ? &lists[size_t(route)] : nullptr;
}

bool IsOn(qint16 command)
{
    return command == 1 || command == 3;
}

using Offer = StartOffer;

// A route takes a reversible machine listed at position 2 or more its second
// way (rows 2 and 3), any other its first way (rows 0 and 1).
constexpr qint32 SecondWayPosition = 2;

// The running feedback of the way the route does not take is on.
bool RunsOtherWay(const EquipStateRecord& st, bool secondWay)
{
    return (secondWay ? st.InBits[1] : st.InBits[3]) == 1;
}

// A started machine is offered again while its value is above 128, unless an
// item linked to it runs: then it is passed over and the search reports -1.
Offer OfferStartedMachine(const Tables& t, const EquipRecord& eq, const EquipStateRecord& st)
{
    if (!IsOn(st.RunState))
        return Offer::FoundIndex;
    if (st.SensorTrip <= 128)
        return Offer::Pass;
    for (qint16 link : eq.SeqLinks) {
        if (link > 0 && IsEquipIndex(t, link) && IsOn(t.EquipState[size_t(link)].RunState))
            return Offer::Blocked;
    }
    return Offer::FoundIndex;
}

// Rules for one item of a start search (mode 1), after the common passes.
Offer StartRule(PlantContext& plant, int route, int index, qint32 position, bool askDevices)
{
    const Tables& t = plant.tables;
    const EquipRecord& eq = t.Equip[size_t(index)];
    const EquipStateRecord& st = t.EquipState[size_t(index)];
    const qint16 s = st.RunState;
    if (eq.PictureType == PictureKind::Flap) {
        // The flap stands where the route that holds it wants it until the
        // hand-over moves it: neither route may call that a fault.
        if (plant.settings.Site.Id() == SiteId::Gurtelev && route >= 0 && size_t(route) < t.Routes.size()
            && t.Routes[size_t(route)].Joint > 0 && st.RouteWait > 0)
            return Offer::Pass;
        if (position == 1)
            return s == 1 ? Offer::Pass : Offer::Found;
        if (position == 2)
            return s == 2 ? Offer::Pass : Offer::Found;
    }
    if (eq.PictureType == PictureKind::PneumaticGate)
        return s == 2 ? Offer::Pass : Offer::Found;
    if (eq.Mode == ElementMode::GrainRegulator && (eq.Flags & NeverOfferedFlag) != 0)
        return Offer::Pass;
    if (eq.PictureType == PictureKind::Gate || eq.PictureType == PictureKind::MarkerGate) {
        if ((eq.Flags & NeverOfferedFlag) != 0)
            return Offer::Pass;
        if (position == 1)
            return s == 1 ? Offer::Pass : Offer::Found;
        if (position == 0)
            return s > 0 ? Offer::Found : Offer::Pass;
    }
    if (eq.Reverse != 0) {
        if (!IsOn(s))
            return Offer::Found;
        // Running the other way it carries the grain away from the route:
        // as out of the route's state as one that stands.
        if (RunsOtherWay(st, position >= SecondWayPosition))
            return Offer::Found;
        return st.SensorTrip > 128 ? Offer::Found : Offer::Pass;
    }
    if (eq.Mode == ElementMode::Flap3) {
        // Position inputs 4..7 read as one number, weights 8, 4, 2, 1.
        const int bits = 8 * (st.InBits[4] != 0) + 4 * (st.InBits[5] != 0) + 2 * (st.InBits[6] != 0)
            + (st.InBits[7] != 0);
        static constexpr int atPosition[] = { 6, 9, 10 };
        if (position >= 1 && position <= 3)
            return bits == atPosition[position - 1] ? Offer::Pass : Offer::Found;
    }
    if (askDevices && (eq.Mode == ElementMode::GrainRegulator || eq.Mode == ElementMode::Humidifier)) {
        const ProcessDevice* device = plant.devices.Find(index);
        return device && device->IsActiveMode() ? Offer::Pass : Offer::Found;
    }
    return OfferStartedMachine(t, eq, st);
}

Offer StopRule(const EquipRecord& eq, const EquipStateRecord& st, qint32 position)
{
    if (eq.Mode == ElementMode::Tube)
        return Offer::Pass;
    if (eq.Mode == ElementMode::Machine && eq.Reverse != 0)
        return st.RunState == 0 ? Offer::Pass : Offer::Found;
    return position < 1 && st.RunState != 0 ? Offer::Found : Offer::Pass;
}

}  // namespace

StartOffer StartSearchOffer(PlantContext& plant, int index, qint32 position, bool askDevices, int route)
{
    if (!IsEquipIndex(plant.tables, index))
        return StartOffer::Pass;
    return StartRule(plant, route, index, position, askDevices);
}

bool RepairStandsInRoute(const Tables& tables, int route, int index)
{
    if (!IsEquipIndex(tables, index) || tables.EquipState[size_t(index)].InRepair == 0)
        return false;
    if (route >= 0 && size_t(route) < tables.Toolbars.NoRepairCheck.size() && tables.Toolbars.NoRepairCheck[size_t(route)])
        return false;
    const qint16 m = tables.Equip[size_t(index)].Mode;
    return m != ElementMode::Tube && m != ElementMode::TubeG && m != ElementMode::Flap1 && m != ElementMode::Flap
        && m != ElementMode::Gate;
}

bool RunsAgainstRouteWay(const Tables& tables, qint32 code)
{
    const int e = tables.CodeIndex(code);
    if (!IsEquipIndex(tables, e) || tables.Equip[size_t(e)].Reverse == 0)
        return false;
    return RunsOtherWay(tables.EquipState[size_t(e)], tables.CodePosition(code) >= SecondWayPosition);
}

bool TurnedAgainstRouteWay(const Tables& tables, qint32 code)
{
    if (!RunsAgainstRouteWay(tables, code))
        return false;
    // A start switches off a machine it finds running against it, and
    // commands it the route's way once it stands: until the scan reads that
    // done, it runs out the command with no command of the other way, and
    // nobody has turned it. One run the other way with no command at all
    // (by hand at the machine) is as much against the route.
    const bool secondWay = tables.CodePosition(code) >= SecondWayPosition;
    const EquipStateRecord& st = tables.EquipState[size_t(tables.CodeIndex(code))];
    const qint16 commanded = MachineRunState(st).Direction();
    if (commanded == (secondWay ? 2 : 1))
        return false;
    return commanded != 0 || st.Countdown <= 0;
}

RouteListRecord* SelectRouteList(Tables& tables, int route, int selector, bool forMarking)
{
    if (route < 0 || size_t(route) >= tables.Routes.size())
        return nullptr;
    RouteRecord& r = tables.Routes[size_t(route)];
    switch (selector) {
    case 1:
        return PerRoute(tables.RouteList2, route);
    case 2:
        return PerRoute(tables.RouteList1, route);
    case 3:
        return PerRoute(tables.RouteList3, route);
    case RouteListSel::Equipment:
        return &r.Equipment;
    case RouteListSel::SourceSilos:
        return &r.SourceSilos;
    case RouteListSel::StartOrder:
        return &r.StartOrder;
    case RouteListSel::AspList:
        return &r.AspList;
    case RouteListSel::Flaps:
        return &r.Flaps;
    case RouteListSel::Links:
        return forMarking ? &r.DrawList : &r.LinkList2;
    default:
        return nullptr;
    }
}

int FindNextRouteEquip(PlantContext& plant, int route, int selector, int mode)
{
    Tables& t = plant.tables;
    if (selector == RouteListSel::None)
        return -1;
    RouteListRecord* list = SelectRouteList(t, route, selector, false);
    if (!list)
        return -1;
    const RouteRecord& r = t.Routes[size_t(route)];
    qint16 cell = 0;
    int found = -1;
    for (int i = 0; i < list->ItemCount() && found < 0; ++i) {
        const qint16 code = list->Items[size_t(i)];
        const qint32 index = t.CodeIndex(code);
        // Index 0 names no item, and a code beyond the plan names none either.
        if (!IsEquipIndex(t, index))
            continue;
        const qint32 position = t.CodePosition(code);
        const EquipRecord& eq = t.Equip[size_t(index)];
        EquipStateRecord& st = t.EquipState[size_t(index)];
        if (eq.Mode == ElementMode::Gate && eq.LocalControl != 0)
            continue;
        if (ModeTraits(eq.Mode).twoPositionFlap && r.Status > 2 && st.Blocked != 0)
            continue;
        if (eq.Mode == ElementMode::Machine) {
            if (eq.PictureType == PictureKind::BucketElevatorN || (eq.Flags & NeverOfferedFlag) != 0)
                continue;
            if (eq.Chan[0].Controller <= 0 && eq.Chan[1].Controller <= 0) {
                // A scale without outputs counts as set once the route reaches it.
                if (eq.PictureType == PictureKind::Scale)
                    st.RunState = 3;
                continue;
            }
        }
        // A start cannot run a machine or fan in repair (its switch-on is
        // refused, and its run state is no longer read): it is found at
        // once, whatever it last ran, and the start stands at it.
        const bool repairStands = mode == 1 && RepairStandsInRoute(t, route, index);
        if (!repairStands && (st.InRepair != 0 || (r.Status != 3 && st.Blocked != 0)))
            continue;
        if (eq.Mode == ElementMode::Silo)
            continue;
        if (eq.PictureType == PictureKind::Scale) {
            st.RunState = 3;
            continue;
        }
        if (eq.PointRole == 1 || eq.PointRole == 2)
            continue;
        Offer offer = Offer::Pass;
        if (repairStands)
            offer = Offer::FoundIndex;
        else if (mode == 1)
            offer = StartRule(plant, route, index, position, true);
        else if (mode == 0)
            offer = StopRule(eq, st, position);
        switch (offer) {
        case Offer::Pass:
            break;
        case Offer::Blocked:
            cell = -1;
            break;
        case Offer::Found:
            cell = code;
            found = i;
            break;
        case Offer::FoundIndex:
            cell = qint16(index);
            found = i;
            break;
        }
    }
    list->Head = cell;
    return found;
}

void MarkRouteEquip(Tables& tables, int route, int status, int selector)
{
    RouteListRecord* list = SelectRouteList(tables, route, selector, true);
    // The run state holds one mark per route: 24 routes at most.
    if (!list || route >= RouteMarkCount)
        return;
    int n = list->ItemCount();
    // The last entry of these two lists is not the route's to mark.
    if (selector == RouteListSel::StartOrder || selector == RouteListSel::AspList)
        n -= 1;
    const int routes = std::min<int>(tables.RouteCount, RouteMarkCount);
    for (int i = 0; i < n; ++i) {
        const qint16 code = list->Items[size_t(i)];
        const qint32 index = tables.CodeIndex(code);
        if (!IsEquipIndex(tables, index))
            continue;
        EquipStateRecord& st = tables.EquipState[size_t(index)];
        st.OwnerRoute = qint16(route + 1);
        if (status == 2)
            st.RouteMarks[size_t(route)] = code;
        if (status == 0 || status == -1) {
            st.RouteMarks[size_t(route)] = 0;
            st.OwnerRoute = 0;
        }
        bool heldWorking = false;
        for (int j = 0; j < routes && !heldWorking; ++j)
            heldWorking = st.RouteMarks[size_t(j)] > 0 && st.RouteState == WorkingState;
        // A machine a route let go running stays released while a route is
        // composed or prepared over it: only a start takes it over. Marked
        // otherwise, ПРИОСТ. would miss it, and the preparation's drawing
        // would have it logged as started by the route.
        const bool running = st.RunState == 1 || st.RunState == 3;
        const bool keepsRelease = st.RouteState == ReleasedState && running && status >= 1 && status <= PreparingState;
        if (!heldWorking && !keepsRelease)
            st.RouteState = qint16(status);
    }
}

void UnmarkRouteEquip(Tables& tables, int route, int selector)
{
    RouteListRecord* list = SelectRouteList(tables, route, selector, true);
    if (!list || route >= RouteMarkCount)
        return;
    int n = list->ItemCount();
    if (selector == RouteListSel::StartOrder || selector == RouteListSel::AspList)
        n -= 1;
    const int routes = std::min<int>(tables.RouteCount, RouteMarkCount);
    for (int i = 0; i < n; ++i) {
        const qint32 index = tables.CodeIndex(list->Items[size_t(i)]);
        if (!IsEquipIndex(tables, index))
            continue;
        EquipStateRecord& st = tables.EquipState[size_t(index)];
        st.RouteMarks[size_t(route)] = 0;
        st.OwnerRoute = 0;
        bool heldElsewhere = false;
        for (int j = 0; j < routes && !heldElsewhere; ++j)
            heldElsewhere = st.RouteMarks[size_t(j)] > 0;
        if (!heldElsewhere)
            st.RouteState = 0;
    }
}

int MaxListEquipStatus(const Tables& tables, int route, int selector)
{
    if (selector == RouteListSel::None)
        return -1;
    const RouteListRecord* list = SelectRouteList(const_cast<Tables&>(tables), route, selector, false);
    if (!list || selector == RouteListSel::Links)
        return 0;
    int max = 0;
    for (int i = 0; i < list->ItemCount(); ++i) {
        const qint32 index = tables.CodeIndex(list->Items[size_t(i)]);
        if (!IsEquipIndex(tables, index))
            continue;
        const qint16 state = tables.EquipState[size_t(index)].RouteState;
        if (state > max && tables.Equip[size_t(index)].Mode != ElementMode::Gate)
            max = state;
    }
    return max;
}

bool ListHeldByOtherRoute(const Tables& tables, int route, int selector)
{
    const RouteListRecord* list = SelectRouteList(const_cast<Tables&>(tables), route, selector, false);
    if (!list || selector == RouteListSel::Links)
        return false;
    const int routes = std::min<int>(tables.RouteCount, RouteMarkCount);
    for (int i = 0; i < list->ItemCount(); ++i) {
        const qint32 index = tables.CodeIndex(list->Items[size_t(i)]);
        if (!IsEquipIndex(tables, index) || tables.Equip[size_t(index)].Mode == ElementMode::Gate)
            continue;
        const EquipStateRecord& st = tables.EquipState[size_t(index)];
        for (int j = 0; j < routes; ++j)
            if (j != route && st.RouteMarks[size_t(j)] > 0)
                return true;
    }
    return false;
}

RouteListRecord SubtractEquipList(const RouteListRecord& a, const RouteListRecord& b, qint32 codeBase)
{
    RouteListRecord result;
    for (int i = 0; i < a.ItemCount(); ++i) {
        const qint32 index = CodeIndex(a.Items[size_t(i)], codeBase);
        bool inB = false;
        for (int k = 0; k < b.ItemCount() && !inB; ++k)
            inB = CodeIndex(b.Items[size_t(k)], codeBase) == index;
        if (!inB)
            result.Items[size_t(result.Count++)] = a.Items[size_t(i)];
    }
    return result;
}

}  // namespace granary
