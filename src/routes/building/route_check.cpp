/*
 * Answers which routes join two picked points by running the variant search and turning the match
 * flags in RouteBuildState into route numbers.
 */
#include "routes/building/route_check.h"

#include "model/equip_index.h"
#include "model/routes.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_names.h"

#include <algorithm>

namespace granary {

namespace {

QString StoredName(const Tables& tables, int index)
{
    return IsEquipIndex(tables, index) ? tables.Equip[size_t(index)].Name : QString();
}

}  // namespace

RouteCheckLists RouteCheck(PlantContext& plant, qint16& start, qint16& end)
{
    RouteCheckLists lists;
    lists.Found = FindRoutesByEquip(plant, start, end);
    lists.lstEmerg << StoredName(plant.tables, start) << StoredName(plant.tables, end);
    if (!lists.Found) {
        lists.lstEmMsg << QStringLiteral("нет");
    } else {
        // The flag array has MaxRouteCount entries, so a larger RouteCount is cut to that.
        const int routes = std::min<int>(plant.tables.RouteCount, MaxRouteCount);
        for (int i = 0; i < routes; ++i)
            if (plant.routeBuild.RouteMatchFlags[size_t(i)] != 0)
                lists.lstEmMsg << QString::number(i + 1);
    }
    // The points are the caller's own variables, cleared only after the search and the names have
    // used them.
    start = 0;
    end = 0;
    return lists;
}

}  // namespace granary
