/*
 * Tells the mimic panel's controller which lamps are in use. BuildLampMaskFrame gathers the lamps
 * of the equipment table into a bit mask and packs its used stretch into a frame;
 * SendMnemoLampMask sends that frame for parts 0 and 1, which differ only in the part byte.
 */
#include "engine/processors/mimic_panel_lamps.h"

#include "plant/plant_context.h"
#include "link/controller_link.h"
#include "model/settings.h"
#include "model/tables.h"

#include <array>

namespace granary {

namespace {

// Frame type 4, command 52: the lamps in use.
constexpr int IoCommandType = 4;
constexpr int LampMaskCommand = 52;

}  // namespace

QByteArray BuildLampMaskFrame(const Tables& tables, int part)
{
    std::array<quint8, LampMaskBytes> mask {};
    int lamps = 0;
    std::array<int, 2> node {};
    const std::vector<MnemoLampRecord>& map = tables.MnemoMap;
    // Entry 0 counts too, so an EquipCount of 10 covers entries 0 to 10; a negative count is
    // raised to 0 before it becomes unsigned.
    const size_t last = std::min(map.size(), static_cast<size_t>(std::max<int>(tables.EquipCount, 0)) + 1);
    for (size_t i = 0; i < last; ++i) {
        for (size_t k = 0; k < 2; ++k) {
            const ByteAddrRecord& lamp = map[i].Lamp[k];
            if (lamp.Controller == 0)
                continue;
            node[k] = lamp.Controller;
            ++lamps;
            // Channels 0..55 fill the 7 bytes of a group; higher ones would
            // spill into the next group's bytes and are left out.
            if (lamp.Channel < LampGroupChannels) {
                const int g = lamp.Card & 15;
                // Card 2, channel 13 sets bit 5 of byte 7 * 2 + 1 = 15.
                mask[static_cast<size_t>(LampGroupBytes * g + lamp.Channel / 8)] |= quint8(1u << (lamp.Channel & 7));
            }
        }
    }
    if (lamps == 0)
        return QByteArray();
    int first = -1;
    int lastByte = -1;
    for (int b = 0; b < LampMaskBytes; ++b) {
        if (mask[static_cast<size_t>(b)] == 0)
            continue;
        if (first < 0)
            first = b;
        lastByte = b;
    }
    // Lamps were found, but all had channels too high for the mask.
    if (first < 0)
        return QByteArray();
    // One less than the number of mask bytes sent: bytes 15 to 17 give 2, a count byte of 3 and a
    // frame of 12 bytes.
    const int n = lastByte - first;
    QByteArray frame;
    frame.reserve(n + 10);
    frame.append(char(node[0] != 0 ? node[0] : node[1]));
    frame.append(char(n + 5));
    frame.append(char(0));
    frame.append(char(IoCommandType));
    frame.append(char(LampMaskCommand));
    frame.append(char(part));
    frame.append(char(first));
    frame.append(char(n + 1));
    frame.append(char(1));
    for (int b = first; b <= lastByte; ++b)
        frame.append(char(mask[static_cast<size_t>(b)]));
    return frame;
}

void SendMnemoLampMask(PlantContext& plant)
{
    if (!plant.settings.MnemoPresence || plant.link == nullptr)
        return;
    for (int part = 0; part < 2; ++part) {
        const QByteArray frame = BuildLampMaskFrame(plant.tables, part);
        // The mask does not depend on the part, so an empty first frame means the second would be
        // empty too.
        if (frame.isEmpty())
            return;
        plant.link->SendBytes2(static_cast<int>(frame.size()) - 1, frame);
    }
}

}  // namespace granary
