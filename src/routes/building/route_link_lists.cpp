/*
 * Derives a route's secondary lists from its equipment list and plans which flaps it takes over
 * from other routes. The gathering step empties the lists and refills them from the machines'
 * links, so silos added by hand are lost when it runs again. The add and remove calls edit the
 * silo list in place, rebuild its reversed copy and then update the mimic. The hand-over plan
 * works apart from these, on the equipment list, the flaps' state records and the countdowns of
 * both routes.
 */
#include "routes/building/route_link_lists.h"

#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"

#include <algorithm>

namespace granary {

namespace {

// Flaps, gates, fans, pipes and silos have no links of their own to give.
bool GivesLinks(qint16 mode)
{
    // A range test on the mode's number: it relies on the modes to be left out lying between Flap1
    // and Flap3 in the enumeration.
    return mode < ElementMode::Flap1 || mode > ElementMode::Flap3;
}

bool Holds(const RouteListRecord& list, qint16 code)
{
    // The search ends at the item count, since places past it may still hold items of an earlier,
    // longer list.
    const auto end = list.Items.begin() + list.ItemCount();
    return std::find(list.Items.begin(), end, code) != end;
}

// Distinct links in the order met; past the list's room the rest is dropped.
void AddDistinct(RouteListRecord& list, qint16 link)
{
    if (list.Count < RouteListCapacity && !Holds(list, link))
        list.Items[size_t(list.Count++)] = link;
}

// Writes `from` backwards into `to`: 3, 7, 9 becomes 9, 7, 3. The two must be different records,
// or the first half would be overwritten before it is read.
void Reverse(const RouteListRecord& from, RouteListRecord& to)
{
    const int n = from.ItemCount();
    for (int t = 0; t < n; ++t)
        to.Items[size_t(t)] = from.Items[size_t(n - 1 - t)];
    to.Count = qint16(n);
}

bool IsRoute(const Tables& tables, int route)
{
    return route >= 0 && size_t(route) < tables.Routes.size();
}

}  // namespace

void FillRouteLinks(Tables& tables, int route)
{
    if (!IsRoute(tables, route))
        return;
    RouteRecord& r = tables.Routes[size_t(route)];
    r.SourceSilos.Count = 0;
    r.AspList.Count = 0;
    r.LinkList1.Count = 0;
    r.LinkList2.Count = 0;
    // A reader of the whole record sees no stale links in list 5's first places.
    std::fill(r.SourceSilos.Items.begin(), r.SourceSilos.Items.begin() + 32, qint16(0));
    for (int k = 0; k < r.Equipment.ItemCount(); ++k) {
        // List items are codes and need CodeIndex; the links read below are used as table indices
        // directly.
        const qint32 e = tables.CodeIndex(r.Equipment.Items[size_t(k)]);
        if (!IsEquipIndex(tables, e))
            continue;
        const EquipRecord& eq = tables.Equip[size_t(e)];
        if (!GivesLinks(eq.Mode))
            continue;
        for (qint16 link : eq.PrevLinks) {
            if (link != 0 && IsEquipIndex(tables, link) && tables.Equip[size_t(link)].InUse != 0)
                AddDistinct(r.SourceSilos, link);
        }
        for (qint16 link : eq.AspLinks) {
            if (link != 0 && IsEquipIndex(tables, link) && tables.Equip[size_t(link)].InUse != 0)
                AddDistinct(r.LinkList1, link);
        }
    }
    // Reversed only once gathering is complete, because the last link found has to come first.
    Reverse(r.SourceSilos, r.AspList);
    Reverse(r.LinkList1, r.LinkList2);
}

void AddRouteSilo(PlantContext& plant, int route, int equip)
{
    Tables& t = plant.tables;
    if (!IsRoute(t, route))
        return;
    RouteRecord& r = t.Routes[size_t(route)];
    const int n = r.SourceSilos.ItemCount();
    // A silo already listed, or a full list, ends the call before the display is touched.
    if (Holds(r.SourceSilos, qint16(equip)) || n >= RouteListCapacity)
        return;
    r.SourceSilos.Items[size_t(n)] = qint16(equip);
    r.SourceSilos.Count = qint16(n + 1);
    Reverse(r.SourceSilos, r.AspList);
    ShowEquipState(plant, equip, 5);
}

void RemoveRouteSilo(PlantContext& plant, int route, int equip)
{
    Tables& t = plant.tables;
    if (!IsRoute(t, route))
        return;
    RouteRecord& r = t.Routes[size_t(route)];
    const int n = r.SourceSilos.ItemCount();
    if (n == 0)
        return;
    if (r.SourceSilos.Items[size_t(n - 1)] == equip)
        r.SourceSilos.Count = qint16(n - 1);
    Reverse(r.SourceSilos, r.AspList);
    ShowEquipState(plant, equip, 1);
}

bool PlanFlapHandOver(Tables& tables, int route)
{
    if (!IsRoute(tables, route))
        return false;
    RouteRecord& r = tables.Routes[size_t(route)];
    int i = 0;
    int other = -1;
    // A route index is used both in RouteMarks and in Routes, so the loop stays within the smaller
    // of the two as well as the route count.
    const int routes = std::min<int>({ int(tables.RouteCount), RouteMarkCount, int(tables.Routes.size()) });
    for (int k = 0; k < r.Equipment.ItemCount(); ++k) {
        const qint16 c = r.Equipment.Items[size_t(k)];
        if (c <= tables.EquipCodeDiv)
            continue;
        const qint32 e = tables.CodeIndex(c);
        if (!IsEquipIndex(tables, e) || tables.Equip[size_t(e)].PictureType != PictureKind::Flap)
            continue;
        const EquipStateRecord& st = tables.EquipState[size_t(e)];
        // The wait flag is set by the preparation that found the flap held.
        if (st.RouteWait != 1)
            continue;
        for (int o = 0; o < routes; ++o) {
            // One entry per route that holds the flap; past the list's room
            // the countdowns are still armed.
            if (o == route || st.RouteMarks[size_t(o)] <= 0 || st.SensorWarn == st.SensorWarn2)
                continue;
            if (i < RouteListCapacity)
                r.Flaps.Items[size_t(i++)] = c;
            // Seconds to milliseconds in 32 bits: a TimeParam of 40 gives 40000, too much for 16.
            // The other route then counts 40000 and this one 41200.
            const qint32 travelMs = qint32(tables.Equip[size_t(e)].TimeParam) * 1000;
            r.JointTimer = travelMs + 1200;
            tables.Routes[size_t(o)].JointTimer = travelMs;
            other = o;
        }
    }
    // Written even when nothing was found, so flaps of an earlier plan do not linger. Head keeps
    // its old value in that case and means something only after a true result.
    r.Flaps.Count = qint16(i);
    if (other < 0)
        return false;
    r.Flaps.Head = qint16(other);
    return true;
}

}  // namespace granary
