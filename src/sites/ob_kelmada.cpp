#include "sites/ob_kelmada.h"

#include "alarms/alarm_bells.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/command_slots.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "sites/site_convention.h"

#include <algorithm>
#include <array>
#include <span>

namespace granary {

namespace {

// The watched groups in the order they are tested. The stop switches off C
// and then D.
constexpr std::array<int, 19> GroupA = { 88, 71, 72, 58, 63, 108, 110, 109, 61, 59, 69, 60, 62, 23, 24, 53, 57, 65,
    22 };
constexpr std::array<int, 2> GroupB = { 34, 86 };
constexpr std::array<int, 8> GroupC = { 52, 51, 76, 75, 78, 77, 48, 12 };
constexpr std::array<int, 2> GroupD = { 50, 49 };

constexpr int HeldSequence = 4;  // the start/stop sequence of route index 4
constexpr qint32 HoldReleaseMs = 5000;
constexpr qint32 FaultSettleMs = 3000;
constexpr qint32 FaultDelayMs = 6000;
constexpr qint32 StopCommandMs = 3000;
constexpr qint32 StopBellMs = 15000;
constexpr int BellItem = 49;

// The route whose failure stops its auxiliary motors, and how far down its list.
constexpr int AuxMotorRoute = 1;
constexpr int AuxMotorPositions = 5;
constexpr int AuxMotorMode = 130;
constexpr qint32 AuxStopNetworkMs = 2000;
constexpr qint32 AuxStopDemoMs = 1500;

// vezazaravar: the gate, the machines whose stop opens it, the route it serves.
constexpr int InterlockGate = 67;
constexpr int MustRun = 48;
constexpr int MustRunOrFail1 = 20;
constexpr int MustRunOrFail2 = 36;
constexpr int GateRoute = 1;
constexpr qint16 RouteRunningStatus = 4;  // 4 and above: running, failed, stopping or stopped
constexpr qint32 GateRepeatMs = 3000;
constexpr quint8 GateOpenCode = GateMoveCode::Move;

// The state as the groups read it: an item in repair counts as -1, which is
// neither stopped nor running.
qint16 ItemValue(const Tables& t, int index)
{
    const EquipStateRecord& st = t.EquipState[size_t(index)];
    return st.InRepair != 0 ? qint16(-1) : st.RunState;
}

bool GroupFaulted(const Tables& t, std::span<const int> group)
{
    for (const int index : group) {
        const qint16 v = ItemValue(t, index);
        if (v == 0 || v == 2)
            return true;
    }
    return false;
}

bool HasKelmadaItems(const Tables& t)
{
    for (const std::span<const int> group :
        { std::span<const int>(GroupA), std::span<const int>(GroupB), std::span<const int>(GroupC),
            std::span<const int>(GroupD) })
        for (const int index : group)
            if (!IsEquipIndex(t, index))
                return false;
    return true;
}

bool StoppedOutsideRepair(const EquipStateRecord& st, bool failedToo)
{
    return st.InRepair == 0 && (st.RunState == 0 || (failedToo && st.RunState == 2));
}

}  // namespace

void KelmadaSite::RunSiteInterlocks(PlantContext& plant)
{
    if (!plant.settings.Site.HasProtectiveStop())
        return;
    const Tables& t = plant.tables;
    if (!HasKelmadaItems(t))
        return;
    const qint32 cycleMs = plant.cycle.CycleTimeMs;
    if (sequenceState && sequenceState(plant, HeldSequence) != 0) {
        sequenceHold_ = true;
        return;
    }
    if (sequenceHold_) {
        if (settleCountdown_ > 0) {
            settleCountdown_ -= cycleMs;
            if (settleCountdown_ <= 0) {
                settleCountdown_ = 0;
                sequenceHold_ = false;
            }
        } else {
            settleCountdown_ = HoldReleaseMs;
        }
        return;
    }
    const bool fault = GroupFaulted(t, GroupA) || GroupFaulted(t, GroupB) || GroupFaulted(t, GroupC)
        || GroupFaulted(t, GroupD);
    if (!fault)
        return;  // both countdowns keep their values: a fault's time adds up across gaps
    if (settleCountdown_ > 0)
        settleCountdown_ = std::max<qint32>(settleCountdown_ - cycleMs, 0);
    else
        settleCountdown_ = FaultSettleMs;
    if (faultCountdown_ > 0) {
        faultCountdown_ -= cycleMs;
        if (faultCountdown_ <= 0) {
            faultCountdown_ = 0;
            ProtectiveStop(plant);
        }
    } else {
        faultCountdown_ = FaultDelayMs;
    }
}

void KelmadaSite::ProtectiveStop(PlantContext& plant)
{
    const Tables& t = plant.tables;
    // Every value is taken before the first command changes any.
    std::array<qint16, GroupC.size() + GroupD.size()> values {};
    size_t n = 0;
    for (const int index : GroupC)
        values[n++] = ItemValue(t, index);
    for (const int index : GroupD)
        values[n++] = ItemValue(t, index);
    bool stopped = false;
    n = 0;
    for (const std::span<const int> group : { std::span<const int>(GroupC), std::span<const int>(GroupD) })
        for (const int index : group) {
            if (RunningStrict(values[n++])) {
                SiteSwitch(plant, index, false, StopCommandMs, StopCommandMs, true);
                stopped = true;
            }
        }
    if (stopped)
        StartAlarmBell(plant, StopBellMs, BellItem);
}

void KelmadaSite::StopRouteAuxMotors(PlantContext& plant, int route)
{
    if (!plant.settings.Site.HasProtectiveStop() || route != AuxMotorRoute)
        return;
    const Tables& t = plant.tables;
    if (size_t(route) >= t.Routes.size())
        return;
    const RouteRecord& r = t.Routes[size_t(route)];
    // Only the positions the list holds: entries past its count are left
    // over from an older route and name machines of no concern to this one.
    const int positions = std::min(AuxMotorPositions, r.Equipment.ItemCount());
    for (int k = 0; k < positions; ++k) {
        const int index = t.CodeIndex(r.Equipment.Items[size_t(k)]);
        if (!IsEquipIndex(t, index))
            continue;
        const EquipRecord& eq = t.Equip[size_t(index)];
        if (eq.PictureType == PictureKind::OtherMachineRunSensor || eq.Mode == AuxMotorMode)
            SiteSwitch(plant, index, false, AuxStopNetworkMs, AuxStopDemoMs, false);
    }
}

void KelmadaSite::RunGateInterlock(PlantContext& plant)
{
    if (!plant.settings.Site.HasGateInterlock())
        return;
    Tables& t = plant.tables;
    if (!HasFixedItems(t, { InterlockGate, MustRun, MustRunOrFail1, MustRunOrFail2 })
        || size_t(GateRoute) >= t.Routes.size())
        return;
    EquipStateRecord& gate = t.EquipState[size_t(InterlockGate)];
    gate.Blocked = 1;  // the gate's own interlocks never hold it
    if (t.Routes[size_t(GateRoute)].Status < RouteRunningStatus || gate.RunState != 1)
        return;
    const bool demand = StoppedOutsideRepair(t.EquipState[size_t(MustRun)], false)
        || StoppedOutsideRepair(t.EquipState[size_t(MustRunOrFail1)], true)
        || StoppedOutsideRepair(t.EquipState[size_t(MustRunOrFail2)], true);
    if (!demand)
        return;
    if (gate.Countdown > 0) {
        gate.Countdown -= plant.cycle.CycleTimeMs;
        if (gate.Countdown > 0)
            return;
    }
    if (plant.settings.WorkMode) {
        const int timeWord = t.Equip[size_t(InterlockGate)].TimeParam * 10;
        plant.commandSlots.GateOpen(plant, InterlockGate, timeWord, GateOpenCode);
    } else {
        plant.commandSlots.FlapRight(plant, InterlockGate);
    }
    gate.Countdown = GateRepeatMs;
}

}  // namespace granary
