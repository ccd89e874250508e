#pragma once
// The command layer's entry points that the interlocks and the alarms call
// through PlantContext::commandSlots; MakePlantContext installs them.
#include "plant/command_slots.h"

namespace granary {

CommandSlots CommandLayerSlots();

}  // namespace granary
