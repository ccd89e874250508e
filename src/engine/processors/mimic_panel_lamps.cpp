#include "engine/processors/mimic_panel_lamps.h"

namespace granary {

void SendMnemoLampMask(PlantContext&)
{
}

}  // namespace granary
