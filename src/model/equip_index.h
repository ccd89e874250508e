#pragma once
// The one check of an equipment index taken from a frame, a plan field or a
// link of another item: every processor reads the item's record and its run
// state together, so both tables must hold the slot.
#include "model/tables.h"

#include <cstddef>

namespace granary {

// True for slots 1..EquipCount that both the equipment table and the run-state
// table hold; slot 0 is never an item.
inline bool IsEquipIndex(const Tables& t, qint32 index)
{
    return index >= 1 && index <= t.EquipCount && static_cast<std::size_t>(index) < t.Equip.size()
        && static_cast<std::size_t>(index) < t.EquipState.size();
}

}  // namespace granary
