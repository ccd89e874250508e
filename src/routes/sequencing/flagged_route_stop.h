#pragma once
// Stop of the equipment of a route that a weight limit or another element
// flags (Flags bit 0): the route sequencer closes those gates and switches
// off those machines. Until the sequencer takes the request over, each call
// is kept here, the newest RequestLimit.
#include <QtGlobal>
#include <deque>

namespace granary {

struct PlantContext;

struct FlaggedRouteStops
{
    static constexpr size_t RequestLimit = 100;
    std::deque<qint16> Requests;  // route indices, oldest first
};

// Route `route` (0..23; other values do nothing): stop its flagged equipment.
void StopFlaggedRouteEquip(PlantContext& plant, int route);

}  // namespace granary
