/*
 * Clears both bells' flags and times, so that later timer ticks find no signal to step, then
 * switches the bell list off.
 */
#include "alarms/bells_stop.h"

#include "alarms/alarm_bells.h"
#include "plant/plant_context.h"

namespace granary {

void StopBells(PlantContext& plant)
{
    AlarmBells& b = plant.bellSignals;
    b.Bell1Ms = 0;
    b.Bell1Warning = false;
    b.Bell1Alarm = false;
    b.Bell2Ms = 0;
    b.Bell2Warning = false;
    b.Bell2Alarm = false;
    b.IndicatorRed = false;
    AllBellsOff(plant);
}

}  // namespace granary
