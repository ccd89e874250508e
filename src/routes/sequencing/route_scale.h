#pragma once
// The weighers of one plant bound to routes: while a route runs, the weights
// its bunker's weigher reports are counted into the route's silo-selection
// element. The weight receiver of the external exchange counts into these
// tables; the sequencer binds at the end of the transport start and releases
// at the end of the planned transport stop.
#include <QtGlobal>
#include <array>

namespace granary {

struct PlantContext;

inline constexpr int RouteScaleCount = 5;

// Index k is weigher number k + 1.
struct ScaleRouteBindings
{
    // Silo-selection element bound to the weigher, 0 = not bound.
    std::array<qint16, RouteScaleCount> ScaleRouteSilo {};
    // Archive weight of the weigher when it was bound.
    std::array<double, RouteScaleCount> ScaleStartWeights {};
    // Weight counted since binding.
    std::array<double, RouteScaleCount> ScaleRouteWeights {};
    // Last archive weight received for the weigher.
    std::array<double, RouteScaleCount> ScaleArchiveWeights {};
};

// Binds (`on` non-zero) or releases (0) the weigher of route `route`'s bunker
// to its silo-selection element. A weigher bound to another route stays with
// it; the release clears the binding whichever route made it.
void BindRouteScale(PlantContext& plant, int route, int on);

}  // namespace granary
