/*
 * Derives the working groups of one route from its equipment list and the links between the items.
 * Machines with the start flag lead to the flagged gates they feed, and those gates to their
 * flagged monitor channels, so each step needs the one before it. A second pass over the same list
 * finds which members feed which, and where several feeds meet.
 */
#include "routes/sequencing/route_groups.h"

#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

bool HasStartFlag(const EquipRecord& eq)
{
    return (eq.Flags & 1) != 0;
}

// Count and array of a group: the array holds the members and one 0 after
// them, as the readers expect.
void CopyGroup(const std::vector<qint16>& coll, qint16& count, std::vector<qint16>& list)
{
    count = qint16(coll.size());
    list = coll;
    list.push_back(0);
    if (coll.empty())
        list.clear();
}

}  // namespace

// Routes are numbered from 1 here; a number outside the table leaves the groups as they were.
// Every group is emptied or reassigned before filling, so a repeated call replaces the earlier
// result.
void BuildRouteGroups(PlantContext& plant, int routeNumber)
{
    Tables& t = plant.tables;
    const int route = routeNumber - 1;
    if (route < 0 || route >= t.RouteCount || size_t(route) >= t.Routes.size())
        return;
    RouteRecord& r = t.Routes[size_t(route)];
    const int n = r.Equipment.ItemCount();
    const auto item = [&](int code) -> const EquipRecord* {
        const int i = t.CodeIndex(code);
        return IsEquipIndex(t, i) ? &t.Equip[size_t(i)] : nullptr;
    };

    // This group keeps the full codes, which the feeder search below compares with the links;
    // groups 2 to 4 hold equipment indexes.
    r.GroupColl1.assign(r.Equipment.Items.begin(), r.Equipment.Items.begin() + n);
    r.GroupColl2.clear();
    r.GroupColl3.clear();
    r.GroupColl4.clear();
    for (int k = 0; k < n; ++k) {
        const int i = t.CodeIndex(r.Equipment.Items[size_t(k)]);
        const EquipRecord* eq = item(i);
        if (!eq || eq->Mode != ElementMode::Machine || !HasStartFlag(*eq))
            continue;
        r.GroupColl3.push_back(qint16(i));
        for (const qint16 link : eq->NextLinks) {
            if (link <= 0)
                continue;
            const int g = t.CodeIndex(link);
            const EquipRecord* gate = item(g);
            // A gate fed twice stands twice: its readers count its feeds.
            if (gate && gate->Mode == ElementMode::Gate && HasStartFlag(*gate))
                r.GroupColl2.push_back(qint16(g));
        }
    }
    CopyGroup(r.GroupColl3, r.GroupCount3, r.GroupList3);
    CopyGroup(r.GroupColl2, r.GroupCount2, r.GroupList2);
    // A gate standing twice in group 2 enters its channels twice in group 4.
    for (const qint16 g : r.GroupColl2) {
        const EquipRecord* gate = item(g);
        if (!gate)
            continue;
        for (const qint16 aux : gate->SeqLinks) {
            if (aux <= 0)
                continue;
            const int c = t.CodeIndex(aux);
            const EquipRecord* channel = item(c);
            if (channel && channel->PictureType == PictureKind::MonitorChannel && HasStartFlag(*channel))
                r.GroupColl4.push_back(qint16(c));
        }
    }
    CopyGroup(r.GroupColl4, r.GroupCount4, r.GroupList4);

    // Feeders by full code: a link to a flap's other position feeds another member.
    r.GroupObjs.assign(size_t(n), {});
    for (int k = 0; k < n; ++k) {
        const qint16 target = r.GroupColl1[size_t(k)];
        for (int m = 0; m < n; ++m) {
            if (m == k)
                continue;
            const int j = t.CodeIndex(r.GroupColl1[size_t(m)]);
            const EquipRecord* feeder = item(j);
            if (!feeder)
                continue;
            // No break on a match: a feeder with two links to the same target is entered twice.
            for (const qint16 link : feeder->NextLinks)
                if (link == target)
                    r.GroupObjs[size_t(k)].push_back(qint16(j));
        }
    }
    r.GroupColl5.clear();
    // Group 5 holds positions in the route, not indexes: if items 0 and 1 both link to item 2, it
    // receives 2.
    for (int k = 0; k < n; ++k)
        if (r.GroupObjs[size_t(k)].size() > 1)
            r.GroupColl5.push_back(qint16(k));
}

}  // namespace granary
