/*
 * Keeps a bounded record of stop requests, then walks the route's equipment list and acts only on
 * items whose lowest flag bit is set. Gates and start conveyors take different calls in work mode
 * and in demonstration. Because the walk can end early, the list order decides which equipment is
 * reached.
 */
#include "routes/sequencing/flagged_route_stop.h"

#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/gate_commands.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/equip_state.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"

namespace granary {

void StopFlaggedRouteEquip(PlantContext& plant, int route)
{
    if (route < 0 || route >= RouteMarkCount)
        return;
    // Recorded before the route table is consulted, so a route the table does not hold still
    // leaves its request here.
    std::deque<qint16>& requests = plant.flaggedStops.Requests;
    if (requests.size() >= FlaggedRouteStops::RequestLimit)
        requests.pop_front();
    requests.push_back(qint16(route));

    Tables& t = plant.tables;
    if (size_t(route) >= t.Routes.size())
        return;
    const RouteListRecord list = t.Routes[size_t(route)].Equipment;
    for (int k = 0; k < list.ItemCount(); ++k) {
        const int e = t.CodeIndex(list.Items[size_t(k)]);
        if (!IsEquipIndex(t, e))
            continue;
        const EquipRecord& eq = t.Equip[size_t(e)];
        if ((eq.Flags & 1) == 0)
            continue;
        if (eq.PictureType == PictureKind::Gate) {
            if (plant.settings.WorkMode)
                GateClose(plant, e, eq.TimeParam * 10, GateMoveCode::Move);
            else
                StopEquipOutputs(plant, e);
        }
        // With gate A, conveyor B already off and gate C in the list, A closes and C is left
        // alone.
        if (eq.Mode == ElementMode::Machine) {
            EquipStateRecord& st = t.EquipState[size_t(e)];
            // A start conveyor already off means the stop went this far before.
            if (st.RunState == 0 || st.RunState == 2)
                return;
            if (plant.settings.WorkMode)
                SwitchEquip(plant, e, 0, 3000);
            else
                WriteEquipCommand(plant, e, 0, 0);
            st.FailReported = 1;
        }
    }
}

}  // namespace granary
