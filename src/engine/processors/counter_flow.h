#pragma once
// Counter-flow supervision: a machine watched through the counter of a text
// field must make the counter move while it runs; the counter's total is the
// mass the machine's routes carry.
namespace granary {

struct PlantContext;

// Runs after the machine step of a scale element.
void SuperviseCounterFlow(PlantContext& plant, int index);

}  // namespace granary
