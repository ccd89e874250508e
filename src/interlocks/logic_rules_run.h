#pragma once
// The project's switch-off and switch-on rules, evaluated once per scan after
// the equipment loop, switch-off first.
namespace granary {

struct PlantContext;

void RunSwitchOffRules(PlantContext& plant);
void RunSwitchOnRules(PlantContext& plant);

}  // namespace granary
