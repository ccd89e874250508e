#pragma once
// Site hooks of the value elements. Each compares the project name with its
// own and returns at once for every other project; the sites' own work is
// completed with the site hooks.
namespace granary {

struct PlantContext;

// Project "vezazaravar": polls the controller of a temperature channel.
void PollSiteController(PlantContext& plant, int index);
// Project "Dulrek2": the whole step of a text field (weight and counter display).
void ShowScaleTotals(PlantContext& plant, int index);

}  // namespace granary
