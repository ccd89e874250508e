#pragma once
// The bell zone the operator chose, sent to the bell outputs.
#include <QtGlobal>

namespace granary {

struct PlantContext;
struct StartupState;

// zone: position 0..12 in the bell-zone list. Bell 1 and then bell 2 (when
// their addresses are set) get the frame [controller, 4, 0, 4, 99, f, card,
// channel, zone + 1]; f is 1 for bell 2 on bell 1's controller.
void SendBellPhase(const PlantContext& plant, const StartupState& bells, quint8 zone);

}  // namespace granary
