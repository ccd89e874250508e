#include "alarms/bell_ticks.h"

namespace granary {

// No bell has a running phase until the bells themselves start one.
void BellTimerTick(PlantContext&)
{
}
void Bell2TimerTick(PlantContext&)
{
}

}  // namespace granary
