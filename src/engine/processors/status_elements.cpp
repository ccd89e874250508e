#include "engine/processors/status_elements.h"

namespace granary {

void ProcessPulseButton(PlantContext&, int)
{
}
void ProcessFlapPicture(PlantContext&, int)
{
}
void ProcessBellCheck(PlantContext&, int)
{
}
void ProcessSensorPanel(PlantContext&, int)
{
}

}  // namespace granary
