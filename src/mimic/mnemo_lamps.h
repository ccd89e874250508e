#pragma once
// Lamps of the hardware mimic panel: the state displays light or put out an
// item's lamps through the lamp map, one controller frame per lamp command.
namespace granary {

struct PlantContext;

// Sets lamp `lamp` (0..5) of item `index` to `value` (0 out, 2 reached or
// running, 1 failure). Nothing goes out without a panel, for a lamp not in
// use or for a panel controller outside 1..31.
void SetMnemoLamp(PlantContext& plant, int index, int lamp, int value);
// Queues the lamp frame (type 4, command 48: card, channel, value) for panel
// controller `controller` twice, on the panel's own link when it has one,
// else on the controller link; nothing for a controller outside 1..31.
void SendMnemoLamp(PlantContext& plant, int controller, int card, int channel, int value);

}  // namespace granary
