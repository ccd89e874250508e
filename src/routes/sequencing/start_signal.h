#pragma once
// The route start signal: the outputs that sound while a route starts.
#include <QtGlobal>

namespace granary {

struct PlantContext;

struct StartSignalState
{
    // 1 while the route step has the start signal on; the machine processors
    // leave the signal alone then when a start phase ends.
    qint16 StartSignalActive = 0;
};

// Switches the start-signal outputs off: the prepared off frame twice in work
// mode, the outputs cleared in the input image in demonstration. Nothing when
// no start-signal outputs are defined.
void StartSignalOff(PlantContext& plant);

}  // namespace granary
