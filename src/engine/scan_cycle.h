#pragma once
// One scan of the plant: unpack the input images, evaluate every equipment
// slot, wait for the operator's bell test, then the plant-wide rules. The
// first scan after start-up also initialises outputs and the hardware panel,
// logs the entry state of every item and shows the main window.
namespace granary {

class ElementProcessors;
struct PlantContext;

void RunScanCycle(PlantContext& plant, ElementProcessors& processors);

// The banner lines of the daily log around the first scan.
extern const char* const FirstScanBanner;

}  // namespace granary
