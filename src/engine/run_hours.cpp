#include "engine/run_hours.h"

namespace granary {

void CountRunHours(PlantContext&)
{
}

}  // namespace granary
