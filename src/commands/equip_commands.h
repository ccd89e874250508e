#pragma once
// The equipment command layer as the rest of the station calls it: switching
// machines, the single output write, the demonstration twins that play the
// plant's feedback, and the start phases.
#include "commands/demo_inputs.h"
#include "commands/demo_positions.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/output_write.h"
#include "commands/start_phase.h"

namespace granary {

// The scan's calls of the start phase of a machine's controller.
inline void OnPh(PlantContext& plant, CStartPhase& phase, int index)
{
    phase.OnPh(plant, index);
}
inline void OffPh(PlantContext& plant, CStartPhase& phase, int index)
{
    phase.OffPh(plant, index);
}

}  // namespace granary
