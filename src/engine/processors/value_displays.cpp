#include "engine/processors/value_displays.h"

namespace granary {

void ShowScaleGatePicture(PlantContext&, int)
{
}
void ShowScaleTotal(PlantContext&, int)
{
}
void ShowDosingSum(PlantContext&, int)
{
}

}  // namespace granary
