#pragma once
// Stop of the equipment of a route that a weight limit or another element
// flags: the route's start gates close and its start conveyors switch off,
// in list order, up to the first start conveyor that is already off.
#include <QtGlobal>
#include <deque>

namespace granary {

struct PlantContext;

struct FlaggedRouteStops
{
    // The routes asked to stop, oldest first, the newest RequestLimit kept:
    // a weight element asks again on every change of its weight, and the
    // repeated asks are what the operator's report of the stop reads.
    static constexpr size_t RequestLimit = 100;
    std::deque<qint16> Requests;
};

// Route `route` (0..23; other values do nothing): stop its flagged equipment.
void StopFlaggedRouteEquip(PlantContext& plant, int route);

}  // namespace granary
