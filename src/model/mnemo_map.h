#pragma once
// The hardware mimic panel's lamp map, <ProjectBase>.mne: one 24-byte record
// per equipment slot (record i + 1 for slot i), six lamps of four bytes each
// {in use, controller, card, channel}.
#include "model/equip_record.h"

#include <QString>
#include <array>
#include <vector>

namespace granary {

inline constexpr int MnemoLamps = 6;
inline constexpr int MnemoRecordSize = 4 * MnemoLamps;

struct MnemoLampRecord
{
    std::array<ByteAddrRecord, MnemoLamps> Lamp {};
};

// Sizes the map for slots 0 .. equipCount, all without lamps, and fills it
// from the file when there is one; records past the end of a short file stay empty.
void LoadMnemoMap(const QString& projectBase, int equipCount, std::vector<MnemoLampRecord>& map);

}  // namespace granary
