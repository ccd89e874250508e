#pragma once
// The project's switch-off and switch-on rules, evaluated once per scan after
// the equipment loop, switch-off first. A switch-off rule stops its item when
// its expression has been true for the rule's delay while the item runs; a
// switch-on rule starts it when true for the delay while it stands.
namespace granary {

struct PlantContext;

void RunSwitchOffRules(PlantContext& plant);
void RunSwitchOnRules(PlantContext& plant);

// The actions of one rule on item `index` (1..EquipCount), through the
// command layer in network mode and the output-simulating commands in
// demonstration. nullptr when done (or nothing to do for the item's kind);
// else why the action could not be given, before anything was changed.
const char* SwitchOffByRule(PlantContext& plant, int index);
const char* SwitchOnByRule(PlantContext& plant, int index);

}  // namespace granary
