#pragma once
// Pulse and frequency regulators.
namespace granary {

struct PlantContext;

// One scan of a regulator element.
void ProcessRegulator(PlantContext& form, int index);
// Registers a frequency converter element under its inverter number.
void RegisterInverter(PlantContext& form, int index, int number);

}  // namespace granary
