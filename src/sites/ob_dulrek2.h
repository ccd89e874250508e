#pragma once
// Project "Dulrek2": its weighers, counters and valve end switches come over
// the Modbus ASCII link. Text fields show the link's health, a value, a
// weight or a total counter and log each new total to the shift totals;
// machine pictures show valves open or closed. The callers ask the site
// profile; the hooks keep their per-item values in the items' run state.
namespace granary {

struct PlantContext;

class Dulrek2Site
{
public:
    // In place of the scan's text-field processing (fields other than M2000
    // displays).
    void ShowScaleTotals(PlantContext& plant, int index);
    // In place of the kind-specific processing of machine pictures.
    void ShowValveState(PlantContext& plant, int index);
};

}  // namespace granary
