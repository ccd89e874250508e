#include "engine/processors/regulators.h"

namespace granary {

void ProcessRegulator(PlantContext&, int)
{
}
void RegisterInverter(PlantContext&, int, int)
{
}

}  // namespace granary
