/*
 * Reads route lists to produce a text of equipment names and to find which routes join two items,
 * and passes clicked items on to the point recorder. The search leaves its result in the shared
 * build state, where the next search overwrites it.
 */
#include "routes/building/route_names.h"

#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_point_search.h"
#include "util/text_trim.h"

#include <algorithm>

namespace granary {

QString RouteEquipNames(const Tables& tables, int route)
{
    if (route < 0 || size_t(route) >= tables.Routes.size())
        return QString();
    const RouteListRecord& list = tables.Routes[size_t(route)].Equipment;
    QString names;
    for (int k = 0; k < list.ItemCount(); ++k) {
        const qint32 i = tables.CodeIndex(list.Items[size_t(k)]);
        // The separator goes in before the code is checked, so an unknown item leaves an empty
        // part and the later names keep their places: ";A;;C" for three items with the second
        // unknown.
        names += QLatin1Char(';');
        if (i >= 0 && size_t(i) < tables.Equip.size())
            names += TrimPlanText(tables.Equip[size_t(i)].Name);
    }
    return names;
}

bool FindRoutesByEquip(PlantContext& plant, int from, int to)
{
    RouteBuildState& b = plant.routeBuild;
    b.RouteMatchFlags.fill(0);
    bool any = false;
    // The flags hold 24 routes; routes past them are not searched.
    const int routes = std::min<int>({ int(plant.tables.RouteCount), MaxRouteCount, int(plant.tables.Routes.size()) });
    for (int j = 0; j < routes; ++j) {
        const int variants = plant.tables.Routes[size_t(j)].ComplPathNum;
        for (int k = 0; k < variants; ++k) {
            const RouteListRecord* v = RouteVariant(plant.tables, plant.settings, j, k);
            // A null variant ends the search of this route, while one with a negative Head or an
            // unusable count is merely passed over.
            if (!v)
                break;
            if (v->Head < 0 || v->Count < 1 || v->Count > RouteListCapacity)
                continue;
            if (v->Items[0] == from && v->Items[size_t(v->Count - 1)] == to) {
                b.RouteMatchFlags[size_t(j)] = 1;
                any = true;
                break;
            }
        }
    }
    return any;
}

void PickRoutePoint(PlantContext& plant, int equip)
{
    SetRoutePoint(plant, equip);
}

}  // namespace granary
