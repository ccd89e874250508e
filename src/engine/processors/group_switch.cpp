#include "engine/processors/group_switch.h"

namespace granary {

void ProcessGroupSwitch(PlantContext&, int)
{
}

}  // namespace granary
