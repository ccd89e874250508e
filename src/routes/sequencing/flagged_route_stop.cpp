#include "routes/sequencing/flagged_route_stop.h"

#include "plant/plant_context.h"
#include "model/equip_state.h"
#include "model/tables.h"

namespace granary {

void StopFlaggedRouteEquip(PlantContext& plant, int route)
{
    if (route < 0 || route >= RouteMarkCount)
        return;
    std::deque<qint16>& requests = plant.flaggedStops.Requests;
    if (requests.size() >= FlaggedRouteStops::RequestLimit)
        requests.pop_front();
    requests.push_back(qint16(route));
}

}  // namespace granary
