#include "engine/processors/repair_markers.h"

namespace granary {

void ShowSensorRepairMarkers(PlantContext&)
{
}

}  // namespace granary
