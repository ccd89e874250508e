#include "engine/processors/gate.h"

namespace granary {

void ProcessGate(PlantContext&, int)
{
}

}  // namespace granary
