#pragma once
// Small status elements that are not machines: pulse buttons, valves shown as pictures, the bell check and the bin
// sensor panel.
namespace granary {

struct PlantContext;

// Pulse-output button (sampler).
void ProcessPulseButton(PlantContext& plant, int index);
// Pneumatic valve shown as a picture.
void ProcessFlapPicture(PlantContext& plant, int index);
// Bell-check element: clears AllBellsOk when a bell under test gives no answer.
void ProcessBellCheck(PlantContext& plant, int index);
// Bin element showing the state of its own sensors.
void ProcessSensorPanel(PlantContext& plant, int index);

}  // namespace granary
