#include "routes/sequencing/start_signal.h"

#include "commands/demo_inputs.h"
#include "plant/plant_context.h"
#include "model/bell_tables.h"
#include "model/settings.h"
#include "model/tables.h"

#include <vector>

namespace granary {

void StartSignalOff(PlantContext& form)
{
    const BellTables& bells = form.tables.Bells;
    if (!bells.StartSignalSerial)
        return;
    if (form.settings.WorkMode) {
        const QByteArray& frame = bells.StartSignalFrameOff;
        if (!form.sendFrame || frame.size() < 2)
            return;
        std::vector<int> bytes;
        for (const char b : frame)
            bytes.push_back(static_cast<quint8>(b));
        form.sendFrame(bytes);
        form.sendFrame(bytes);
        return;
    }
    for (const ByteAddrRecord& output : bells.StartSignalTable)
        if ((output.Flags & 0x80) != 0)
            SetOutputBit(form, output.Controller, output.Card, output.Channel, 0, 0);
}

}  // namespace granary
