#pragma once
// Silencing every bell at once, as a route that has started working does
// with its start bell.
namespace granary {

struct PlantContext;

// Ends the running signals of both bells, clears the bell indicator and
// switches the listed bell outputs off.
void StopBells(PlantContext& plant);

}  // namespace granary
