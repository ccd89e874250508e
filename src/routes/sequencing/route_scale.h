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

struct ScaleWeightTable;

// Index k is weigher number k + 1, the weight server's slot k.
struct ScaleRouteBindings
{
    // Silo-selection element bound to the weigher, 0 = not bound.
    std::array<qint16, RouteScaleCount> ScaleRouteSilo {};
    // Archive weight of the weigher when it was bound.
    std::array<double, RouteScaleCount> ScaleStartWeights {};
    // The part of the growth since binding already booked onto the silos.
    std::array<double, RouteScaleCount> ScaleRouteWeights {};
    // The weight server's tables (their archive weights are the base of a
    // binding); the station sets it. No base is read while it is not set.
    const ScaleWeightTable* Weights = nullptr;
};

// Binds (`on` non-zero) or releases (0) the weigher of route `route`'s bunker
// to its silo-selection element. A weigher bound to another route stays with
// it; the release clears the binding whichever route made it.
void BindRouteScale(PlantContext& plant, int route, int on);

// A new archive weight `archive` of weigher k + 1 (`slot` k): books its growth
// since the binding, less what was booked already, onto the bound silo
// selection. Only what the selection booked counts as booked: a decrease it
// refuses leaves the booked part as it was, so no growth is booked twice.
void CreditScaleGain(PlantContext& plant, int slot, double archive);

}  // namespace granary
