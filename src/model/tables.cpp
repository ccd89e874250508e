/*
 * Gives the equipment tables their size from the plan header. Earlier contents are discarded, so
 * records must be loaded afterwards.
 */
#include "model/tables.h"

#include <algorithm>

namespace granary {

void SizeEquipTables(Tables& tables, const PlanLayout& layout)
{
    tables.MimicLineCount = layout.MimicLineCount;
    tables.EquipCount = std::max<qint16>(layout.Capacity.EquipCount, 0);
    tables.EquipCodeBase = layout.Capacity.EquipCodeBase;
    tables.EquipCodeDiv = layout.Capacity.EquipCodeDiv;
    // One extra for the unused slot 0: 40 elements need 41 slots.
    const size_t slotCount = size_t(tables.EquipCount) + 1;
    tables.Equip.assign(slotCount, EquipRecord {});
    tables.EquipState.assign(slotCount, EquipStateRecord {});
    tables.EquipStateSaved.assign(slotCount, EquipStateRecord {});
}

}  // namespace granary
