#include "sites/site_route_hooks.h"

namespace granary {

// Neither site's equipment tables are loaded yet, so both hooks have nothing
// to switch.
void StopRouteAuxMotors(PlantContext&, int)
{
}
void SiteRouteStopStep(PlantContext&, int)
{
}

}  // namespace granary
