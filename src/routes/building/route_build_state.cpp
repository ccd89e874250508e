/*
 * Bounds-checked access to the flat variant table and the per-route composition counters.
 */
#include "routes/building/route_build_state.h"

#include "model/settings.h"
#include "model/tables.h"

namespace granary {

const RouteListRecord* RouteVariant(const Tables& tables, const Settings& settings, int route, int variant)
{
    if (route < 0 || variant < 0 || variant > settings.RouteVariantCount)
        return nullptr;
    // Each route owns RouteVariantCount + 1 cells because variant 0 counts too: with a count of
    // 10, route 2 variant 3 is cell 25.
    const qint64 cell = qint64(route) * (qint64(settings.RouteVariantCount) + 1) + variant;
    if (cell >= qint64(tables.RouteVariants.size()))
        return nullptr;
    return &tables.RouteVariants[size_t(cell)];
}

void CountComposition(RouteBuildState& build, int route)
{
    if (route >= 0 && route < MaxRouteCount)
        ++build.Compositions[size_t(route)];
}

}  // namespace granary
