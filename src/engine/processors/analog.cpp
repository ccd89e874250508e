#include "engine/processors/analog.h"

namespace granary {

void ProcessAnalogChannel(PlantContext&, int)
{
}

}  // namespace granary
