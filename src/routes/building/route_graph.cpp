/*
 * Compares each item of a route's equipment list with the others and records, in the route's own
 * graph record, which of them name it among their successor links. The graph is not kept in step
 * with the list, so call this again after the list changes.
 */
#include "routes/building/route_graph.h"

#include "model/tables.h"

#include <algorithm>

namespace granary {

void BuildRouteGraph(Tables& tables, int route)
{
    if (route < 0 || size_t(route) >= tables.Routes.size())
        return;
    RouteRecord& r = tables.Routes[size_t(route)];
    RouteGraphRecord& g = r.Graph;
    const int n = r.Equipment.ItemCount();
    if (n <= 0) {
        g.NodeCount = 0;
        return;
    }
    // Only the counts are reset; old entries stay in Links, so a reader must stop at LinkCount.
    std::fill(g.LinkCount.begin(), g.LinkCount.begin() + n, qint16(0));
    g.NodeCount = qint16(n);
    for (int j = 0; j < n; ++j) {
        const qint16 target = r.Equipment.Items[size_t(j)];
        for (int k = 0; k < n; ++k) {
            if (k == j)
                continue;
            const qint16 code = r.Equipment.Items[size_t(k)];
            const qint32 i = tables.CodeIndex(code);
            if (i < 0 || size_t(i) >= tables.Equip.size())
                continue;
            const auto& next = tables.Equip[size_t(i)].NextLinks;
            if (std::find(next.begin(), next.end(), target) == next.end())
                continue;
            qint16& count = g.LinkCount[size_t(j)];
            if (count < qint16(g.Links[size_t(j)].size()))
                g.Links[size_t(j)][size_t(count++)] = code;
        }
    }
}

}  // namespace granary
