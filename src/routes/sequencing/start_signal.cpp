#include "routes/sequencing/start_signal.h"

#include "commands/demo_inputs.h"
#include "commands/output_write.h"
#include "plant/plant_context.h"
#include "model/bell_tables.h"
#include "model/settings.h"
#include "model/tables.h"

namespace granary {

void StartSignalOff(PlantContext& plant)
{
    const BellTables& bells = plant.tables.Bells;
    if (!bells.StartSignalSerial)
        return;
    if (plant.settings.WorkMode) {
        SendTwice(plant, bells.StartSignalFrameOff);
        return;
    }
    for (const ByteAddrRecord& output : bells.StartSignalTable)
        if ((output.Flags & 0x80) != 0)
            SetOutputBit(plant, output.Controller, output.Card, output.Channel, 0, 0);
}

}  // namespace granary
