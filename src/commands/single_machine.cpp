#include "commands/single_machine.h"

#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "commands/equip_commands.h"
#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "interlocks/start_permission.h"
#include "model/settings.h"
#include "model/tables.h"

namespace granary {

namespace {

// Command word of the archive: switch off.
constexpr int CommandOff = 1;
constexpr qint32 StopTimeoutMs = 1500;

}  // namespace

void ExecOnEquip(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    if (HasTrippedSensor(plant, index) >= 1) {
        ReportStartBlocked(plant, index);
        return;
    }
    const qint32 runUpMs = qint32(t.Equip[static_cast<size_t>(index)].StartDelay) * 1000;
    if (!plant.settings.WorkMode) {
        // An operator start plays the machine without a simulated fault.
        t.EquipState[static_cast<size_t>(index)].CmdState = 0;
        WriteEquipCommand(plant, index, 255, runUpMs);
        return;
    }
    SwitchEquipFromMenu(plant, index, 255, runUpMs);
}

void EquipOff(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    // A start still waiting for its bell is cancelled.
    st.BellTimerOn = 0;
    if (st.InRepair != 0)
        return;
    if (plant.settings.WorkMode)
        SwitchEquip(plant, index, 0, StopTimeoutMs);
    else
        WriteEquipCommand(plant, index, 0, StopTimeoutMs);
    WriteLogLine(plant, t.Equip[static_cast<size_t>(index)].Name + QStringLiteral("КОМАНДА: ВЫКЛЮЧИТЬ"), 1);
    ArchEquipEvent(plant, index, 0, CommandOff, NoValue, NoValue, 0);
}

}  // namespace granary
