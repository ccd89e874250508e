#include "engine/processors/pipes.h"

namespace granary {

void ProcessTubePosition(PlantContext&, int)
{
}
void ProcessGateTubePosition(PlantContext&, int)
{
}

}  // namespace granary
