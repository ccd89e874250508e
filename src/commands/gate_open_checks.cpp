/*
 * Decides whether a gate may be opened by hand, watches the gates of a running route, and closes
 * gates in bulk. The checks read routes, equipment and states from the plant's tables and pass an
 * index outside the equipment table, since they find nothing to object to. The two report
 * functions also write RouteFlag in the equipment state, and this flag keeps a standing fault from
 * being announced on each call. Closing goes through CloseGate, which acts differently in and
 * outside work mode.
 */
#include "commands/gate_open_checks.h"

#include "alarms/alarm_bells.h"
#include "commands/demo_switching.h"
#include "commands/gate_commands.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"

#include <algorithm>

namespace granary {

namespace {

constexpr qint16 OutsideRouteAfterCropCheck = 256;
constexpr qint16 AlwaysOpen = 512;

// Gives null for a number that fails any of the bounds, so callers may pass an unchecked route.
// RouteMarkCount is one of them because route numbers also index an item's RouteMarks.
const RouteRecord* RouteAt(const Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

// Run states 1 and 3 both count as running. State 2 does not, so a conveyor in it makes
// CheckGateRouteWork refuse.
bool IsOn(const EquipStateRecord& st)
{
    return st.RunState == 1 || st.RunState == 3;
}

// The members of a group's array, bounded by its count and its length.
template <typename F>
void ForEachOfGroup(qint16 count, const std::vector<qint16>& list, F f)
{
    // The count is kept apart from the list, so whichever ends first stops the loop: a count of 5
    // over a list of 3 visits 3 items.
    for (int k = 0; k < count && size_t(k) < list.size(); ++k)
        f(list[size_t(k)]);
}

// The caller must have checked g, which indexes the tables directly here. The onlyOpen filter
// matters in work mode alone; outside it the outputs are stopped whatever the gate's state.
void CloseGate(PlantContext& plant, int g, bool onlyOpen)
{
    const Tables& t = plant.tables;
    if (plant.settings.WorkMode) {
        // GateClose takes its time in units of 100 ms, so a TimeParam of 12 goes out as 120, which
        // is 12 s.
        if (!onlyOpen || t.EquipState[size_t(g)].RunState != 0)
            GateClose(plant, g, t.Equip[size_t(g)].TimeParam * 10, GateMoveCode::Move);
    } else {
        StopEquipOutputs(plant, g);
    }
}

// NextLinks holds codes, not table indexes, so each link has to go through CodeIndex before it can
// be compared with an index.
bool Feeds(const Tables& t, int item, int index)
{
    for (const qint16 link : t.Equip[size_t(item)].NextLinks)
        if (link > 0 && t.CodeIndex(link) == index)
            return true;
    return false;
}

void Refuse(PlantContext& plant, const QString& text)
{
    ShowFailureMsg(plant, text);
}

}  // namespace

bool IsRouteGate(const PlantContext& plant, int route, int gate)
{
    const RouteRecord* r = RouteAt(plant.tables, route);
    if (!r || r->Status == 0)
        return false;
    for (const qint16 g : r->GroupColl2)
        if (g == gate)
            return true;
    return false;
}

// Finds the crop behind the gate first, then tests every route that lists the gate. One failing
// route is enough to refuse, even if another would allow the opening, and a gate that no active
// route lists passes.
bool CheckGateRouteWork(PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return true;
    const EquipRecord& gate = t.Equip[size_t(index)];
    qint16 crop = 0;
    if (IsStartGate(gate)) {
        int fed = 0;
        for (const qint16 link : gate.NextLinks)
            if (link > 0) {
                // The first positive link alone decides what the gate feeds; later links are not
                // looked at.
                fed = t.CodeIndex(link);
                break;
            }
        if (fed == 0)
            return true;
        if (IsEquipIndex(t, fed))
            crop = t.Equip[size_t(fed)].CropIdx;
    }
    for (int k = 0; k < t.RouteCount && k < RouteMarkCount; ++k) {
        if (!IsRouteGate(plant, k, index))
            continue;
        const RouteRecord& r = t.Routes[size_t(k)];
        // The first start conveyor of the route that feeds the gate must run.
        for (int m = 0; m < r.GroupCount3 && size_t(m) < r.GroupList3.size(); ++m) {
            const qint16 c = r.GroupList3[size_t(m)];
            if (!IsEquipIndex(t, c) || !Feeds(t, c, index))
                continue;
            if (!IsOn(t.EquipState[size_t(c)])) {
                Refuse(plant, QStringLiteral("Задвижку открывать нельзя - не включено: ") + t.Equip[size_t(c)].Name);
                return false;
            }
            // The first conveyor found feeding the gate settles this test. A route without such a
            // conveyor goes straight on to the status test.
            break;
        }
        if (r.Status != 4 || r.Acc > 0) {
            Refuse(plant, QStringLiteral("Задвижку открывать нельзя - маршрут не в работе"));
            return false;
        }
        if (r.CropIndex != crop) {
            Refuse(plant, QStringLiteral("Задвижку открывать нельзя - несовпадение культур!"));
            return false;
        }
    }
    return true;
}

// A gate without a gate system passes at once. Otherwise the first gate of the system, in table
// order, that carries a route mark decides the answer, and a system in which no gate is marked
// passes.
bool CheckGateInRoute(PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return true;
    const EquipRecord& gate = t.Equip[size_t(index)];
    const int system = gate.GateSystem;
    if (system < 1)
        return true;
    const EquipStateRecord& own = t.EquipState[size_t(index)];
    // A mark on the gate itself means a route already holds it, so its neighbours no longer
    // matter.
    for (int k = 0; k < t.RouteCount && k < RouteMarkCount; ++k)
        if (own.RouteMarks[size_t(k)] > 0)
            return true;
    // Both bits are needed to skip the check, 256 + 512 = 768. With either one alone the gate
    // system is still examined.
    if ((gate.Flags & OutsideRouteAfterCropCheck) != 0 && (gate.Flags & AlwaysOpen) != 0)
        return true;
    if (size_t(system - 1) >= t.GateGroupTable.size())
        return true;
    // Systems count from 1 and rows from 0, so system 3 reads row 2. Element 0 of a row is the
    // number of gates and the gates follow it, which is why the loop starts at 1 and the count is
    // capped at the last element.
    const std::array<qint16, GateGroupRows>& row = t.GateGroupTable[size_t(system - 1)];
    const int m = std::min<int>(row[0], GateGroupRows - 1);
    for (int j = 1; j <= m; ++j) {
        const qint16 h = row[size_t(j)];
        if (h <= 0 || !IsEquipIndex(t, h))
            continue;
        for (int k = 0; k < t.RouteCount && k < RouteMarkCount; ++k) {
            if (t.EquipState[size_t(h)].RouteMarks[size_t(k)] <= 0)
                continue;
            if ((gate.Flags & OutsideRouteAfterCropCheck) != 0 && GateView(gate).CropCheckElement() > 0) {
                const int passed = GateView(gate).CropCheckElement();
                const qint16 crop = IsEquipIndex(t, passed) ? t.Equip[size_t(passed)].CropIdx : qint16(0);
                if (size_t(k) < t.Routes.size() && crop == t.Routes[size_t(k)].CropIndex) {
                    // This message is a notice and not a refusal: the crops agree, so the operator
                    // is told and the gate may still open.
                    Refuse(plant, QStringLiteral("Открывается задвижка не входящая в маршрут!"));
                    return true;
                }
                Refuse(plant, QStringLiteral("Задвижку открывать нельзя - несовпадение культур!"));
                return false;
            }
            Refuse(plant, QStringLiteral("Задвижку открывать нельзя - задвижка не входит в маршрут!"));
            return false;
        }
    }
    return true;
}

// The search does not stop at the first hit, so a later gate replaces an earlier one: with gates
// 12 and 15 both open, in that order, the result is 15.
qint16 FindOpenSystemGate(const PlantContext& plant, int route)
{
    const Tables& t = plant.tables;
    const RouteRecord* r = RouteAt(t, route);
    if (!r)
        return 0;
    const int system = r->GateGroup;
    const int own = r->GateGroupPos;
    // At most four gate systems per route are accepted: with 10 routes, a GateGroup of 41 gives 0.
    if (system < 1 || system > 4 * t.RouteCount || own < 1 || size_t(system - 1) >= t.GateGroupTable.size())
        return 0;
    const std::array<qint16, GateGroupRows>& row = t.GateGroupTable[size_t(system - 1)];
    const int m = std::min<int>(row[0], GateGroupRows - 1);
    qint16 found = 0;
    for (int j = 1; j <= m; ++j) {
        const qint16 h = row[size_t(j)];
        if (h == own || !IsEquipIndex(t, h))
            continue;
        if (t.EquipState[size_t(h)].RunState > 0)
            found = h;
    }
    return found;
}

qint16 ReportOpenedChannelGate(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    const RouteRecord* r = RouteAt(t, route);
    if (!r)
        return 0;
    qint16 result = 0;
    ForEachOfGroup(r->GroupCount4, r->GroupList4, [&](qint16 c) {
        // ForEachOfGroup cannot be left early, so once a gate is found this test passes over the
        // remaining channels.
        if (result != 0 || !IsEquipIndex(t, c))
            return;
        EquipStateRecord& channel = t.EquipState[size_t(c)];
        if (channel.InRepair != 0 || channel.RunState == 1)
            return;
        for (const qint16 h : t.Equip[size_t(c)].SeqLinks) {
            if (h <= 0 || !IsEquipIndex(t, h) || t.EquipState[size_t(h)].RunState != 0)
                continue;
            // Clearing the flag silences the message and bell on later calls, while the gate is
            // still returned. Nothing in this function sets the flag again.
            if (channel.RouteFlag != 0) {
                channel.RouteFlag = 0;
                ShowFailureMsg(plant, QStringLiteral("АВАРИЙНО ОТКРЫТА ЗАДВИЖКА ") + t.Equip[size_t(c)].Name);
                StartAlarmBell(plant, 10000, 0);
            }
            result = h;
            return;
        }
    });
    return result;
}

void ReportGateCropMismatch(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    const RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    ForEachOfGroup(r->GroupCount2, r->GroupList2, [&](qint16 g) {
        if (!IsEquipIndex(t, g))
            return;
        EquipStateRecord& st = t.EquipState[size_t(g)];
        // Leaving states 1 and 2 rearms the report, so the next opening is examined afresh.
        if (st.RunState != 1 && st.RunState != 2) {
            st.RouteFlag = 0;
            return;
        }
        if (st.RouteFlag != 0)
            return;
        // Set before the links are compared, so the comparison runs once per opening whether or
        // not a mismatch is found.
        st.RouteFlag = -1;
        for (const qint16 a : t.Equip[size_t(g)].NextLinks) {
            const int fed = t.CodeIndex(a);
            if (a <= 0 || !IsEquipIndex(t, fed) || t.Equip[size_t(fed)].CropIdx == r->CropIndex)
                continue;
            ShowFailureMsg(plant, QStringLiteral("АВАРИЙНО ОТКРЫТА ЗАДВИЖКА - НЕСОВПАДЕНИЕ КУЛЬТУР"));
            StartAlarmBell(plant, 15000, 0);
        }
    });
}

bool IsStartGate(const EquipRecord& eq)
{
    return eq.PictureType == PictureKind::Gate && (eq.Flags & 1) != 0;
}

void CloseRouteGates(PlantContext& plant, int route)
{
    const Tables& t = plant.tables;
    const RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    // The loop runs over a copy, so it does not depend on the route's list staying unchanged while
    // CloseGate acts.
    const std::vector<qint16> gates = r->GroupColl2;
    for (const qint16 g : gates)
        if (IsEquipIndex(t, g) && IsStartGate(t.Equip[size_t(g)]))
            CloseGate(plant, g, true);
}

void CloseLinkedGates(PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord eq = t.Equip[size_t(index)];
    for (const qint16 link : eq.NextLinks) {
        const int g = t.CodeIndex(link);
        // Any gate counts here by its Mode; unlike CloseRouteGates, this does not ask for a start
        // gate.
        if (link > 0 && IsEquipIndex(t, g) && t.Equip[size_t(g)].Mode == ElementMode::Gate)
            CloseGate(plant, g, true);
    }
}

}  // namespace granary
