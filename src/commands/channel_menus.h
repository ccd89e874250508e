#pragma once
// The menus of analog channels, the level meter, input channels, coolers,
// two-position flaps, PID and pulse regulators, inverters, and the
// demonstration speed items. Most items open a dialog (returned as a request);
// the others send a controller frame, put the element into or out of repair,
// or set the speed of the demonstration.
#include "commands/menu_windows.h"

namespace granary {

struct PlantContext;

// Windows of the analog, level-meter, input-channel, regulator and inverter
// items, by item name ("mnuAnalogProp"); None for an item that needs an
// element when there is none, or an unknown name.
MenuRequest ChannelMenuWindow(const PlantContext& plant, const char* item, int element);

// Input channel (picture kind 68) into and out of repair.
void mnuChanInp_Repair_Click(PlantContext& plant, int element);
void mnuChanInp_RepairNo_Click(PlantContext& plant, int element);

// Cooler: mode [c, 3, 0, 4, 76, m, i low, i high] and switch [c, 1, 0, 4, 77, v],
// each twice; nothing for a controller outside 1..31.
void mnuCoolerAuto_Click(PlantContext& plant, int element);
void mnuCoolerHand_Click(PlantContext& plant, int element);
void mnuCoolerOn_Click(PlantContext& plant, int element);
void mnuCoolerOff_Click(PlantContext& plant, int element);

// Regulator and pulse-channel mode [c, 2, 0, 12, r, card, channel] three
// times (r 2 manual, 0 automatic); nothing for an address the controllers
// do not have.
void mnuPIDRepair_Click(PlantContext& plant, int element);
void mnuPIDDerepair_Click(PlantContext& plant, int element);
void mnuPulseRepair_Click(PlantContext& plant, int element);
void mnuPulseDeRepair_Click(PlantContext& plant, int element);
// Regulator with frequency converter off: no frame, the frame turns grey.
void mnuOffRegul1_Click(PlantContext& plant, int element);

// Two-position flap menu, items 0..6 (СТОП, "<--- ^", "---> v", СВОЙСТВА,
// ИСТОРИЯ СОСТОЯНИЙ, РЕМОНТ, СНЯТЬ С РЕМОНТА).
MenuRequest mnuFlap1_Click(PlantContext& plant, int item, int element);

// Demonstration speed: 1, 2, 5 or 10.
void SetDemoSpeed(PlantContext& plant, int factor);

}  // namespace granary
