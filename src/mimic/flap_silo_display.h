#pragma once
// State colours of the frames of two-position flaps and of silo elements.
namespace granary {

struct PlantContext;

// Frame colour of a two-position flap (modes 2 and 3) by state 1..7: 1 pale
// green, 2 green, 3 red, 4 sky blue, 5 dark green, 6 light grey, 7 green.
// Stores the state in ShownState; 5 and 6 are not shown over 7 and 2. Other
// states or modes change nothing. No lamps.
void ShowFlapFrameState(PlantContext& plant, int index, int state);
// Whether the frame of two-position flap `index` shows a composition's or a
// preparation's colour (states 5 and 6); false for any other item.
bool FlapFrameShowsComposition(const PlantContext& plant, int index);
// Text box colour of a silo element by state 1..7, which also enables its
// spinner; any other state leaves the spinner disabled and nothing else changed.
void ShowSiloState(PlantContext& plant, int index, int state);

}  // namespace granary
