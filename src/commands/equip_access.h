#pragma once
// Small steps the command routines share: the item and run state of an index,
// its channel rows, the process-device requests and the tool tip of a machine.
#include "commands/demo_inputs.h"
#include "devices/device_collection.h"
#include "devices/device_commands.h"
#include "plant/plant_context.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "util/text_trim.h"

namespace granary::commands_detail {

inline bool Valid(const PlantContext& plant, int index)
{
    return IsEquipIndex(plant.tables, index);
}

// The item and the run state of an index the caller has checked.
inline const EquipRecord& Record(const PlantContext& plant, int index)
{
    return plant.tables.Equip[static_cast<size_t>(index)];
}

inline EquipRecord& Record(PlantContext& plant, int index)
{
    return plant.tables.Equip[static_cast<size_t>(index)];
}

inline EquipStateRecord& State(PlantContext& plant, int index)
{
    return plant.tables.EquipState[static_cast<size_t>(index)];
}

// A channel row whose controller, card or channel is 0 has no input or output
// of its own (a virtual item).
inline bool IsComplete(const ChanRecord& chan)
{
    return chan.Controller != 0 && chan.Card != 0 && chan.Channel != 0;
}

// Writes the simulated input of channel row `row` with the item's subnet.
inline void WriteRow(PlantContext& plant, const EquipRecord& eq, int row, int value)
{
    const ChanRecord& chan = eq.Chan[static_cast<size_t>(row)];
    SetOutputBit(plant, chan.Controller, chan.Card, chan.Channel, value, eq.Subnet);
}

// The command output of channel row `row` in the output image; false when the
// row has no output there.
inline bool WriteRowOutputState(PlantContext& plant, const EquipRecord& eq, int row, quint8 value)
{
    const ChanRecord& chan = eq.Chan[static_cast<size_t>(row)];
    return SetOutputState(plant, chan.Controller, chan.Card, chan.Channel, value);
}

// A machine picture shows its name as tool tip once it has been switched on.
inline void SetToolTip(PlantContext& plant, int index, const EquipRecord& eq)
{
    if (ElementDisplayRecord* element = plant.mimic.Element(index))
        element->ToolTip = TrimPlanText(eq.Name);
}

// Open or close the stream of a grain-stream regulator, start or stop a
// humidifier; an index without such an object asks nothing.
inline void StreamRequest(PlantContext& plant, int index, bool open)
{
    const auto it = plant.devices.Items.find(index);
    if (it == plant.devices.Items.end())
        return;
    if (auto* regulator = dynamic_cast<StreamRegulatorControl*>(it->second.get()))
        open ? regulator->OpenStream() : regulator->CloseStream();
}

inline void HumidifierRequest(PlantContext& plant, int index, bool start)
{
    const auto it = plant.devices.Items.find(index);
    if (it == plant.devices.Items.end())
        return;
    if (auto* humidifier = dynamic_cast<HumidifierControl*>(it->second.get()))
        start ? humidifier->StartHumidifiyng() : humidifier->StopHumidifiyng();
}

}  // namespace granary::commands_detail
