#pragma once
// Elements whose picture shows a link or sensor state.
namespace granary {

struct PlantContext;

// Network-state indicator; scanned whether or not its slot is in use.
void ShowLinkStateIndicator(PlantContext& plant, int index);
// Sensor element.
void ShowSensorElementState(PlantContext& plant, int index);

}  // namespace granary
