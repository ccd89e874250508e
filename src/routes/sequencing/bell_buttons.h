#pragma once
// The bell buttons of the main window: the operator's manual warning bell,
// which also arms the bell test (the scan then waits for the bells' answer),
// and the button that silences every bell.
namespace granary {

struct PlantContext;

// The manual bell: arms the bell test where the bells answer at start, then
// rings the bells (all listed bells in the multi-bell mode of a controller
// network) and turns the bell indicator red.
void comStartBell_Click(PlantContext& plant);
// "снять звонок".
void comStopBell_Click(PlantContext& plant);

}  // namespace granary
