#include "routes/sequencing/route_handover.h"

#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/gate_commands.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_lists.h"

namespace granary {

namespace {

constexpr qint32 SwitchOffMs = 1500;

RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

bool HeldByOtherRoute(const Tables& t, int index, int route)
{
    const EquipStateRecord& st = t.EquipState[size_t(index)];
    for (int j = 0; j < RouteMarkCount; ++j) {
        if (j != route && st.RouteMarks[size_t(j)] != 0)
            return true;
    }
    return false;
}

void SwitchOff(PlantContext& plant, int index)
{
    if (plant.settings.WorkMode)
        SwitchEquip(plant, index, 0, SwitchOffMs);
    else
        WriteEquipCommand(plant, index, 0, SwitchOffMs);
}

void CloseGateItem(PlantContext& plant, int index)
{
    if (plant.settings.WorkMode)
        GateClose(plant, index, plant.tables.Equip[size_t(index)].TimeParam * 10, GateMoveCode::Move);
    else
        StopEquipOutputs(plant, index);
}

// Kinds that are positioned or only shown; they never run on their own.
bool NeverRunsFree(quint8 kind)
{
    return (kind >= PictureKind::StorageBunker && kind <= PictureKind::MimicClock)
        || kind == PictureKind::RotaryPipeShlagel || kind == PictureKind::Bunker || kind == PictureKind::Sensor;
}

}  // namespace

void SwitchRouteGates(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    for (int k = 0; k < r->Gates.ItemCount(); ++k) {
        const int e = t.CodeIndex(r->Gates.Items[size_t(k)]);
        if (IsEquipIndex(t, e) && t.Equip[size_t(e)].PictureType == PictureKind::Gate)
            CloseGateItem(plant, e);
    }
}

void StopRouteShared(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    for (int k = 0; k < r->SharedEquip.ItemCount(); ++k) {
        const int e = t.CodeIndex(r->SharedEquip.Items[size_t(k)]);
        if (!IsEquipIndex(t, e) || HeldByOtherRoute(t, e, route))
            continue;
        if (t.Equip[size_t(e)].PictureType == PictureKind::Gate)
            CloseGateItem(plant, e);
        else
            SwitchOff(plant, e);
    }
}

void StopFreeEquip(PlantContext& plant)
{
    Tables& t = plant.tables;
    for (int e = 1; e <= t.EquipCount && size_t(e) < t.Equip.size(); ++e) {
        const EquipRecord& eq = t.Equip[size_t(e)];
        if (eq.InUse == 0 || eq.Mode != ElementMode::Machine || NeverRunsFree(eq.PictureType))
            continue;
        const EquipStateRecord& st = t.EquipState[size_t(e)];
        if (st.RunState != 0 && st.OwnerRoute == 0 && !HeldByOtherRoute(t, e, -1))
            SwitchOff(plant, e);
    }
}

void RecolorRoute(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    for (int k = 0; k < r->Equipment.ItemCount(); ++k) {
        const int e = t.CodeIndex(r->Equipment.Items[size_t(k)]);
        if (IsEquipIndex(t, e) && t.EquipState[size_t(e)].InRepair == 0)
            ShowEquipState(plant, e, t.EquipState[size_t(e)].RouteState);
    }
}

void StartSequence(PlantContext& plant, int route)
{
    if (route >= 0)
        plant.routeCycle.Seq(route).State = -1;
}

void StopSequence(PlantContext& plant, int route)
{
    if (route >= 0)
        plant.routeCycle.Seq(route).State = -2;
}

void EmergencyStopSequence(PlantContext& plant, int route)
{
    if (route >= 0)
        plant.routeCycle.Seq(route).State = 0;
}

void BlockSequence(PlantContext& plant, int route, bool deblocked)
{
    if (route >= 0)
        plant.routeCycle.Seq(route).Deblocked = deblocked ? 1 : 0;
}

}  // namespace granary
