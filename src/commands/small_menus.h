#pragma once
// The small menus of the main window: the demonstration's debug items, the
// filter shakers, bunkers, scales, text fields and the rail intake's wagon
// number.
#include "commands/menu_windows.h"

namespace granary {

struct PlantContext;

// ОТЛАДКА: zero the shared simulated channels; every sensor into its normal
// state (demonstration only, see AllSensorsInNorm).
void mnuResetAllChann_Click(PlantContext& plant);
void mnuSetAllSensors_Click(PlantContext& plant);

// ВСТРЯХИВАТЕЛЬ: the shaker table is read again, then the command goes out twice.
void mnuShakerSwOff_Click(PlantContext& plant);
void mnuShakerSwOn_Click(PlantContext& plant);

// БУНКЕР items 0..5; nothing without an element.
MenuRequest mnuBunk1_Click(PlantContext& plant, int item, int element);

// ПОЛЕ ВЫВОДА: the target mass window (two plants, or a text field whose
// first channel row has Flags 1) and the properties by terminal kind.
MenuRequest mnuSetMass_Click(PlantContext& plant, int element);
MenuRequest mnuTextAddr_Click(const PlantContext& plant, int element);
// ЖД ПРИЕМ: the wagon window for the first route holding the element, whose
// 0-based index (WagonRoute) travels as the request's Value; nothing for an
// element in no route.
MenuRequest mnuWagonNum_Click(PlantContext& plant, int element);

}  // namespace granary
