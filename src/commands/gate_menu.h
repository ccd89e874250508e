#pragma once
// The pop-up menus of gates, two- and three-position flaps and taps, and the
// public moves the route sequencing uses as well (ExecFlapLeft, ExecFlapRight,
// TapOpen). Work mode commands through the command layer, demonstration
// moves the simulated inputs. A travel time that does not fit its frame field
// refuses the command, with a log line, before anything is sent or archived.
#include "commands/menu_windows.h"

namespace granary {

struct PlantContext;
enum class GatePropertyDialog;

// The window of a gate's property dialog, for the menu and the gate panel.
MenuWindow GatePropertyWindow(GatePropertyDialog dialog);

// Gate menu (ЗАДВИЖКА), on the current element.
void mnuGateOff_Click(PlantContext& plant, int element);  // ЗАКРЫТЬ
void mnuGateStop_Click(PlantContext& plant, int element);  // СТОП, work mode only
// ОТКРЫТЬ: refused silently in repair and, with their own message, by the
// route checks; true when the command went out.
bool mnuGateOn_Click(PlantContext& plant, int element);
void mnuGateRepare_Click(PlantContext& plant, int element);  // РЕМОНТ
void mnuGateNoRepare_Click(PlantContext& plant, int element);  // СНЯТЬ С РЕМОНТА
MenuRequest mnuGateAddr_Click(PlantContext& plant, int element);  // СВОЙСТВА
MenuRequest mnuGateHistory_Click(PlantContext& plant, int element);  // ИСТОРИЯ СОСТОЯНИЙ
void mnuAccidGate_Click(PlantContext& plant, int element);  // АВАРИЯ, demonstration only
MenuRequest mnuGateAuto_Click(PlantContext& plant, int element);  // АВТОМАТИЧЕСКИЙ РЕЖИМ
// НЕ ВКЛЮЧАТЬ ПРИ ПУСКЕ: toggles the gate's route-start exemption; the result
// is the item's new check mark.
bool mnuStartFailure_Click(PlantContext& plant, int element);
// True while the gate is exempt (the check mark when the menu opens).
bool GateStartExempt(const PlantContext& plant, int element);
// ЗАКР/ОТКР ЗАДВИЖКИ: the gate operation window `protocolGate` (controllers.ini)
// selects; the flap-switch window on the plant that uses it.
MenuRequest mnuGateOp_Click(PlantContext& plant, int element, int protocolGate);

// Two-position flaps: nothing for a flap in repair; no archive line.
void ExecFlapLeft(PlantContext& plant, int index);
void ExecFlapRight(PlantContext& plant, int index);

// Taps: open (also by the route sequencing, for any tap) and close.
void TapOpen(PlantContext& plant, int index);
void mnuTapClose_Click(PlantContext& plant, int element);
MenuRequest mnuTapAddr_Click(PlantContext& plant, int element);  // СВОЙСТВА

// Three-position flap menu (ПЕРЕКИДНОЙ КЛАПАН НА  3 ПОЗИЦИИ). Moves and the
// stop are refused in repair; the stop moves nothing in demonstration.
void mnuFlap3LEFT_Click(PlantContext& plant, int element);
void mnuFlap3Right_Click(PlantContext& plant, int element);
void mnuFlap3Down_Click(PlantContext& plant, int element);
void mnuFlap3Stop_Click(PlantContext& plant, int element);
void mnuFlap3Repare_Click(PlantContext& plant, int element);
void mnuFlap3NoRepare_Click(PlantContext& plant, int element);
MenuRequest mnuFlap3Addr_Click(PlantContext& plant, int element);

}  // namespace granary
