#include "engine/input_images.h"

#include "devices/device_collection.h"
#include "model/equip_index.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "fieldbus/modbus_options.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"

#include <algorithm>

namespace granary {

namespace {

constexpr quint8 NotConfigured = 255;

// Standard Modbus items: which channel rows are coils (the commanded outputs,
// read back) rather than discrete inputs.
bool ReadsCoil(qint16 mode, int row)
{
    return row >= 0 && row < 8 && ((ModeTraits(mode).coilRows >> row) & 1) != 0;
}

}  // namespace

void UnpackInputBits(PlantContext& plant)
{
    Images& img = plant.tables.Images;
    const auto& masks = plant.settings.BitMasks;
    // The plan's counts can exceed what the images hold; unpack only what exists.
    const int controllers = std::clamp<int>(plant.settings.ControllerCount, 0, img.InputWords.Extents[0]);
    const int cards = std::clamp<int>(plant.tables.Controllers.MaxNumSlots, 0, img.InputWords.Extents[1]);
    const int channels = std::clamp<int>(plant.tables.Controllers.MaxNumChannInSlot, 0, static_cast<int>(masks.size()));
    for (int c = 0; c < controllers; ++c) {
        for (int d = 0; d < cards; ++d) {
            const qint32 word = img.InputWords(c, d);
            for (int k = 0; k < channels; ++k)
                img.InputBits(c, d, k) = (word & masks[static_cast<size_t>(k)]) != 0 ? 1 : 0;
        }
    }

    // Two sites wire controller 4's first four cards to the first Modbus ASCII
    // device, whose answer bytes are active low.
    if (plant.settings.Site.HasModbusAscPlantIo() && plant.modbus.ModbusAscReady) {
        for (int d = 0; d < 4; ++d) {
            const quint8 byte = img.ModbusAscBytes(0, d);
            for (int k = 0; k < 8; ++k)
                img.InputBits(3, d, k) = (byte >> k & 1) != 0 ? 0 : 1;
        }
    }
}

void UnpackInputBits2(PlantContext& plant)
{
    Images& img = plant.tables.Images;
    const int boards = std::clamp<int>(plant.branch2ControllerCount, 0, img.InputBytes2.Extents[0]);
    for (int b = 0; b < boards; ++b) {
        for (int d = 0; d < 8; ++d) {
            const quint8 byte = img.InputBytes2(b, d);
            for (int k = 0; k < 8; ++k)
                img.InputBits2(b, d, k) = (byte >> (7 - k) & 1) != 0 ? 1 : 0;
        }
    }
}

void ReadEquipInputs(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];

    if (eq.Mode == ElementMode::GrainRegulator || eq.Mode == ElementMode::Humidifier) {
        const ProcessDevice* device = plant.devices.Find(index);
        const quint8 active = device && device->IsActiveMode() ? 1 : 0;
        st.InBits[0] = active;
        st.InBits[1] = active;
        return;
    }
    if (eq.Mode == ElementMode::ScaleTotal)
        return;

    const Images& img = plant.tables.Images;
    for (int k = 0; k < 8; ++k) {
        const ChanRecord& ch = eq.Chan[static_cast<size_t>(k)];
        const int c = ch.Controller;
        const int d = ch.Card;
        const int e = ch.Channel;
        quint8& bit = st.InBits[static_cast<size_t>(k)];
        switch (eq.DataSource) {
        case 2:
            // Register image B; the channel entry is a bit mask of the word.
            // A device or register outside the image reads as 0.
            if (c != 0 && e != 0)
                bit = (img.ModbusRegB.At(c - 1, d) & e) != 0 ? 1 : 0;
            break;
        case 3:
            if (c != 0 && e != 0) {
                const qint16 word = ReadsCoil(eq.Mode, k) ? img.ModbusRegA.At(c - 1, d + plant.modbus.CoilRegShift)
                                                          : img.ModbusRegC.At(c - 1, d + plant.modbus.InpRegShift);
                bit = (word & e) != 0 ? 1 : 0;
            }
            break;
        default:
            if (c == 0 || d == 0 || e == 0) {
                bit = NotConfigured;
            } else if (d <= plant.tables.Controllers.MaxNumSlots && e <= plant.tables.Controllers.MaxNumChannInSlot) {
                // An address beyond the images keeps the byte, as a card beyond the limits does.
                const auto& image = eq.Subnet == 0 ? img.InputBits : img.InputBits2;
                if (image.Contains(c - 1, d - 1, e - 1))
                    bit = image(c - 1, d - 1, e - 1);
            }
            break;
        }
    }
}

}  // namespace granary
