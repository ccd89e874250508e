/*
 * Both checks answer true without looking at the gate or plant.
 */
#include "routes/sequencing/gate_open_checks.h"

namespace granary {

bool CheckGateRouteWork(PlantContext&, int)
{
    return true;
}

bool CheckGateInRoute(PlantContext&, int)
{
    return true;
}

}  // namespace granary
