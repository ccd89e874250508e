#pragma once
// Analog value channels.
namespace granary {

struct PlantContext;

// One scan of an analog channel.
void ProcessAnalogChannel(PlantContext& form, int index);

}  // namespace granary
