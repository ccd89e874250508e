#pragma once
// Repair markers drawn around elements whose sensors are in repair.
namespace granary {

struct PlantContext;

// Places the markers once, at the end of the first scan.
void ShowSensorRepairMarkers(PlantContext& form);

}  // namespace granary
