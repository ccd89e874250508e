/*
 * Checks equipment indices against the plan and switches machines for the site hooks. SiteSwitch
 * sends either a work-mode command or a demonstration command, and an index outside the plan is
 * dropped without effect.
 */
#include "sites/site_convention.h"

#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

constexpr int CommandOn = 255;
constexpr int CommandOff = 0;

}  // namespace

bool HasFixedItems(const Tables& t, std::initializer_list<int> indices)
{
    for (const int index : indices)
        if (!IsEquipIndex(t, index))
            return false;
    return true;
}

void SiteSwitch(PlantContext& plant, int index, bool on, qint32 networkMs, qint32 demoMs, bool clearHold)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    const int command = on ? CommandOn : CommandOff;
    // Work mode returns from this branch, so `clearHold` and `demoMs` have no effect in it.
    if (plant.settings.WorkMode) {
        plant.commandSlots.SwitchEquip(plant, index, command, networkMs);
        return;
    }
    if (clearHold)
        MachineRunState(plant.tables.EquipState[size_t(index)]).DemoFault() = 0;
    plant.commandSlots.WriteEquipCommand(plant, index, quint8(command), demoMs);
}

}  // namespace granary
