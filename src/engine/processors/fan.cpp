#include "engine/processors/fan.h"

namespace granary {

void ProcessFan(PlantContext&, int)
{
}

}  // namespace granary
