#pragma once
// The pop-up menus of rotating distribution pipes (a position element of its
// pipe, or a position of a pipe built of gates) and of the silo system with
// its tripper car. The tripper commands are also called by the process-device
// menus.
#include "commands/menu_windows.h"

#include <QtGlobal>
#include <optional>

namespace granary {

struct PlantContext;

// ПОВОРОТНАЯ ТРУБА
void mnuTubeStop_Click(PlantContext& plant, int element);  // work mode only
void mnuTubeON_Click(PlantContext& plant, int element);  // УСТАНОВИТЬ ПОЗИЦИЮ
void mnuTubeDebugOFF_Click(PlantContext& plant, int element);  // СНЯТЬ ПОЗИЦИЮ, both modes
void mnuTubeRepair_Click(PlantContext& plant, int element);
void mnuTubeNoRepair_Click(PlantContext& plant, int element);
MenuRequest mnuTubeAddr_Click(PlantContext& plant, int element);
MenuRequest mnuTubHistory_Click(PlantContext& plant, int element);
MenuRequest mnuTubeFloatStatus_Click(PlantContext& plant, int element);

// ПОВОРОТНАЯ ТРУБА ИЗ ЗАДВИЖЕК
void mnuTubeONG_Click(PlantContext& plant, int element);
void mnuTubeCloseG_Click(PlantContext& plant, int element);
MenuRequest mnuTubeAddrG_Click(PlantContext& plant, int element);

// СИСТЕМА СИЛОСОВ: the tripper car. Set position and the two corrections
// need a target (CmdOrigin, 1..255); corrections and the stop are work mode
// only. A controller number that is negative or gives no node 1..31, or a
// target above a byte, refuses the command with a log line.
void mnuTrollPos_Click(PlantContext& plant, int element);
void mnuTrollLft_Click(PlantContext& plant, int element);
void mnuTrollRgt_Click(PlantContext& plant, int element);
void mnuTrollStop_Click(PlantContext& plant, int element);
MenuRequest mnuTrollDetPos_Click(PlantContext& plant, int element);
MenuRequest mnuSylProp_Click(PlantContext& plant, int element);
MenuRequest mnuSylHistory_Click(PlantContext& plant, int element);

// The node of the tripper frames: the tripper's controller word / 256 rounded
// half to even; nullopt for a negative word.
std::optional<int> TripperNode(qint16 param602);

}  // namespace granary
