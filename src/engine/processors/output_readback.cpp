/*
 * Gives the scan an output read-back hook that does nothing.
 */
#include "engine/processors/output_readback.h"

namespace granary {

void PollOutputReadBack(PlantContext&)
{
}

}  // namespace granary
