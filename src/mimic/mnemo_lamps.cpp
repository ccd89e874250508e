#include "mimic/mnemo_lamps.h"

#include "plant/plant_context.h"
#include "link/controller_link.h"
#include "model/settings.h"
#include "model/tables.h"

namespace granary {

namespace {

// Frame type 4, command 48: light lamp (row, column) of a panel controller.
constexpr int PanelFrameType = 4;
constexpr int PanelLampCommand = 48;

}  // namespace

void SetMnemoLamp(PlantContext& plant, int index, int lamp, int value)
{
    if (!plant.settings.MnemoPresence || lamp < 0 || lamp >= MnemoLamps)
        return;
    const std::vector<MnemoLampRecord>& map = plant.tables.MnemoMap;
    if (index < 0 || static_cast<size_t>(index) >= map.size())
        return;
    const ByteAddrRecord& addr = map[static_cast<size_t>(index)].Lamp[static_cast<size_t>(lamp)];
    if (addr.Flags == 0)
        return;
    SendMnemoLamp(plant, addr.Controller, addr.Card, addr.Channel, value);
}

void SendMnemoLamp(PlantContext& plant, int controller, int card, int channel, int value)
{
    if (controller <= 0 || controller > 31)
        return;
    const int frame[]
        = { controller, 3, 0, PanelFrameType, PanelLampCommand, card & 0xFF, channel & 0xFF, value & 0xFF };
    // Every lamp command goes out twice in a row: the panel has no answer to
    // tell a lost frame.
    for (int k = 0; k < 2; ++k) {
        if (plant.settings.MnemoDedicatedComm) {
            if (plant.link)
                plant.link->SendFrame2(std::span<const int>(frame));
        } else if (plant.sendFrame) {
            plant.sendFrame(std::span<const int>(frame));
        }
    }
}

}  // namespace granary
