#include "routes/sequencing/failure_trace.h"

#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"

#include <algorithm>

namespace granary {

namespace {

constexpr quint8 CutPointRole = 3;

bool Contains(const MemberList& list, qint16 value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

MemberList CollectFedMembers(const PlantContext& plant, const MemberList& start, MemberList& pool)
{
    const Tables& t = plant.tables;
    MemberList result;
    MemberList frontier = start;
    while (!frontier.empty()) {
        MemberList next;
        for (const qint16 d : frontier) {
            const int e = t.CodeIndex(d);
            if (!IsEquipIndex(t, e))
                continue;
            for (const qint16 link : t.Equip[size_t(e)].NextLinks) {
                if (link == 0)
                    continue;
                for (size_t p = 0; p < pool.size();) {
                    const qint16 o = pool[p];
                    if (o == link || t.CodeIndex(o) == t.CodeIndex(link)) {
                        result.push_back(o);
                        next.push_back(o);
                        pool.erase(pool.begin() + std::ptrdiff_t(p));
                    } else {
                        ++p;
                    }
                }
            }
        }
        frontier = std::move(next);
    }
    return result;
}

MemberList RemoveMembers(MemberList a, const MemberList& b)
{
    for (const qint16 v : b)
        a.erase(std::remove(a.begin(), a.end(), v), a.end());
    return a;
}

MemberList TraceRouteGroups(const PlantContext& plant, int route, int position)
{
    const Tables& t = plant.tables;
    if (route < 0 || size_t(route) >= t.Routes.size())
        return { -1 };
    const RouteRecord& r = t.Routes[size_t(route)];
    if (position < 0 || position >= r.Equipment.ItemCount())
        return { -1 };

    const qint16 failed = r.Equipment.Items[size_t(position)];
    MemberList pool(r.Equipment.Items.begin(), r.Equipment.Items.begin() + position);
    MemberList reached = CollectFedMembers(plant, { failed }, pool);

    if (!reached.empty()) {
        MemberList points;
        MemberList routeOff;
        for (const qint16 d : reached) {
            const int e = t.CodeIndex(d);
            if (!IsEquipIndex(t, e))
                continue;
            const EquipRecord& eq = t.Equip[size_t(e)];
            if (eq.PointRole == CutPointRole)
                points.push_back(d);
            const bool flagged = (eq.Flags & 1) != 0;
            if (flagged && (eq.PictureType == PictureKind::Gate || eq.PictureType == PictureKind::MarkerGate))
                routeOff.push_back(d);
            if (flagged && eq.Mode == ElementMode::Machine)
                routeOff.push_back(d);
        }
        if (!points.empty()) {
            for (const qint16 q : points) {
                const MemberList cut = CollectFedMembers(plant, { q }, reached);
                reached = RemoveMembers(std::move(reached), cut);
            }
        } else {
            // Gates and start conveyors that stop the route stand twice, as
            // the failure monitor counts them.
            reached.insert(reached.end(), routeOff.begin(), routeOff.end());
        }
    }

    MemberList others;
    for (const qint16 c : r.GroupColl1)
        if (!Contains(reached, c))
            others.push_back(c);

    qint16 cut = 0;
    for (const qint16 p : r.GroupColl5) {
        if (p < 0 || size_t(p) >= r.GroupObjs.size())
            continue;
        const MemberList& feeders = r.GroupObjs[size_t(p)];
        bool a = false, b = false, c = false;
        for (const qint16 f : feeders) {
            if (!reached.empty() && (Contains(reached, f) || f == failed))
                a = true;
            if (Contains(others, f)) {
                b = true;
                if (IsEquipIndex(t, f)) {
                    const qint16 cmd = t.EquipState[size_t(f)].RunState;
                    if (cmd == 1 || cmd == 3)
                        c = true;
                }
            }
        }
        if (a && b && c && !feeders.empty()) {
            cut = feeders.back();
            break;
        }
    }

    MemberList copy = reached;
    for (const qint16 x : CollectFedMembers(plant, { cut }, copy)) {
        const auto it = std::find(reached.begin(), reached.end(), x);
        if (it != reached.end())
            reached.erase(it);
    }
    if (reached.empty())
        return { -1 };
    return reached;
}

}  // namespace granary
