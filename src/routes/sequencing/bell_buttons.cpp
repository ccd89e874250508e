#include "routes/sequencing/bell_buttons.h"

#include "alarms/alarm_bells.h"
#include "commands/command_frames.h"
#include "commands/demo_inputs.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "routes/sequencing/bell_failure.h"
#include "routes/sequencing/route_cycle.h"
#include "sites/site_hooks.h"

namespace granary {

namespace {

constexpr qint32 ManualBellMs = 30000;
// A bell of this type is driven by its own controller program: the multi-bell
// frame does not reach it.
constexpr qint16 SelfDrivenBellType = 3;

}  // namespace

void comStartBell_Click(PlantContext& plant)
{
    // The site's bells sit on its DCON output modules.
    if (plant.settings.Site.StopsBellsBySiteHook()) {
        plant.sites.ob_Kastelm.ManualBellOn(plant);
        return;
    }
    if (plant.settings.BellAtStart) {
        plant.cycle.BellCheckMs = 0;
        plant.cycle.BellCheckArmed = true;
        plant.routeCycle.BellFailure.BellTestMode = 1;
    }
    const BellTables& bells = plant.tables.Bells;
    AlarmBells& b = plant.bellSignals;
    if (plant.settings.WorkMode) {
        if (bells.BellType != SelfDrivenBellType && !plant.tables.Controllers.OPC_Enable && bells.MultiBell) {
            // The list rings until the operator takes it off; the indicator
            // says so, as it does for the operator's bell everywhere else.
            AllBellsOn(plant, 0);
            b.OperatorBell = true;
            SetBellIndicator(b, true);
            return;
        }
        StartWarningBell(plant, 1, ManualBellMs);
        StartWarningBell2(plant, ManualBellMs);
    } else {
        // Demonstration: the bell outputs are set in the simulated image;
        // they stay set until the operator takes the bell off, whatever a
        // route's preparation or start that ends meanwhile does with the list.
        b.OperatorBell = true;
        SetOutputBit(plant, b.Bell1Contr, b.Bell1Card, b.Bell1Chan, 255, 0);
        SetOutputBit(plant, b.Bell2Contr, b.Bell2Card, b.Bell2Chan, 255, 0);
        if (!b.Bell1Warning) {
            b.Bell1Warning = true;
            b.Bell1Alarm = false;
            b.Bell1Phase = 0;
            b.Bell1Ms = ManualBellMs;
        }
    }
    SetBellIndicator(b, true);
}

void comStopBell_Click(PlantContext& plant)
{
    // Silencing is safe on every site: where the site hook drives the bells,
    // only the bell states are cleared (StopBells knows the site) and the
    // hook switches the modules' bell outputs off.
    StopBells(plant);
    if (plant.settings.Site.StopsBellsBySiteHook())
        plant.sites.ob_Kastelm.ManualBellOff(plant);
}

}  // namespace granary
