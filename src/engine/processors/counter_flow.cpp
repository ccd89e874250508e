#include "engine/processors/counter_flow.h"

namespace granary {

void SuperviseCounterFlow(PlantContext&, int)
{
}

}  // namespace granary
