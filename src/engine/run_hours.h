#pragma once
// Run hours of the machines, counted once a minute at the end of the scan.
namespace granary {

struct PlantContext;

// Adds the minute to every running machine when the minute has changed.
void CountRunHours(PlantContext& form);

}  // namespace granary
