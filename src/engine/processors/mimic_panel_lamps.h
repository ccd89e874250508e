#pragma once
// The lamp mask of the hardware mimic panel, sent once at the first scan.
namespace granary {

struct PlantContext;

// Sends the mask of all lamps in use.
void SendMnemoLampMask(PlantContext& form);

}  // namespace granary
