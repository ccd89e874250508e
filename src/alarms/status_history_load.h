#pragma once
// Reading the equipment status history "HistStatus.dt" back at start-up: the
// saved run-state records go to EquipStateSaved; of them only the stored
// quantity of bunkers with a positioned gate (kind 17, flag 0x1000) returns
// into the running state.
#include <QString>

namespace granary {

struct Tables;

// Reads slots 0 .. EquipCount. A missing file changes nothing; records
// past the end of a shorter file read as zeros.
void LoadStatusHistory(const QString& dataPath, Tables& tables);

}  // namespace granary
