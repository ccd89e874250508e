#pragma once
// State colours of the position elements: two-position flaps, gates and the
// positions of distribution pipes. Each stores the code it shows in the
// item's ShownState and lights lamp 0 (and 1) of the item on the hardware panel.
namespace granary {

struct PlantContext;

// Flap end marks by position code 1..4 (1 none, 2 first, 3 second, 4 both).
void ShowFlapState(PlantContext& plant, int index, int code);
// Gate shape: 1 closed, 2 open, 3 between, 4 fault, 5 repair.
void ShowGateState(PlantContext& plant, int index, int code);
// Rotary pipe position: 1 not at position, 2 at position, 4 repair.
void ShowTubeState(PlantContext& plant, int index, int code);
// Gate-system pipe position: 1, 2 or 3.
void ShowTubeGState(PlantContext& plant, int index, int code);

}  // namespace granary
