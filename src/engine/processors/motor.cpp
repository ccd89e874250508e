#include "engine/processors/motor.h"

namespace granary {

void ProcessMotor(PlantContext&, int)
{
}
void ProcessReversible(PlantContext&, int)
{
}

}  // namespace granary
