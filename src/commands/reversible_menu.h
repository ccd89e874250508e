#pragma once
// The pop-up menu of a reversible conveyor (РЕВЕРС.КОНВЕЙЕР): run in either
// direction, stop, repair. The direction is handed to the command layer in
// CmdToChannel0 before the switch. No archive lines.
#include "commands/menu_windows.h"

namespace granary {

struct PlantContext;

void mnuRevLeft_Click(PlantContext& plant, int element);  // "<--- V"
void mnuRevRight_Click(PlantContext& plant, int element);  // "---> ^"
// СТОП: only a machine that reports running in either direction is switched off.
void mnuRevStop_Click(PlantContext& plant, int element);
void mnuRevRepair_Click(PlantContext& plant, int element);
void mnuRevNoRepair_Click(PlantContext& plant, int element);
MenuRequest mnuRevAddr_Click(PlantContext& plant, int element);
MenuRequest mnuHistoryR_Click(PlantContext& plant, int element);

}  // namespace granary
