#include "engine/processors/status_pictures.h"

namespace granary {

void ShowLinkStateIndicator(PlantContext&, int)
{
}
void ShowSensorElementState(PlantContext&, int)
{
}

}  // namespace granary
