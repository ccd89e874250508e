#pragma once
// Machines driven by a motor, and reversible machines: run state from the two feedback inputs, starter failures,
// command time-outs.
namespace granary {

struct PlantContext;

// One scan of a machine element.
void ProcessMotor(PlantContext& form, int index);
// One scan of a reversible machine; reached through ProcessMotor.
void ProcessReversible(PlantContext& form, int index);

}  // namespace granary
