#include "engine/processors/flaps.h"

namespace granary {

void ProcessFlap(PlantContext&, int)
{
}
void ProcessFlap3(PlantContext&, int)
{
}

}  // namespace granary
