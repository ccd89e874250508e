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
            const int target = t.CodeIndex(d);
            if (!IsEquipIndex(t, target))
                continue;
            // A pool member feeds d when one of its links names d, by its full
            // code or by its index.
            for (size_t p = 0; p < pool.size();) {
                const qint16 o = pool[p];
                const int e = t.CodeIndex(o);
                bool feeds = false;
                if (IsEquipIndex(t, e))
                    for (const qint16 link : t.Equip[size_t(e)].NextLinks)
                        if (link != 0 && (link == d || t.CodeIndex(link) == target)) {
                            feeds = true;
                            break;
                        }
                if (feeds) {
                    result.push_back(o);
                    next.push_back(o);
                    pool.erase(pool.begin() + std::ptrdiff_t(p));
                } else {
                    ++p;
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
    const MemberList upstream(r.Equipment.Items.begin(), r.Equipment.Items.begin() + position);
    MemberList pool = upstream;
    MemberList reached = CollectFedMembers(plant, { failed }, pool);

    MemberList routeOff;
    if (!reached.empty()) {
        MemberList points;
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
            // An intermediate point holds the grain of what feeds it: that
            // part of the route goes on running.
            for (const qint16 q : points) {
                const MemberList cut = CollectFedMembers(plant, { q }, reached);
                reached = RemoveMembers(std::move(reached), cut);
            }
            routeOff.clear();
        }
    }
    // Stopped with the flow: the farthest source first, so that nothing is
    // still fed by a machine already off.
    MemberList ordered;
    for (const qint16 c : upstream)
        if (Contains(reached, c))
            ordered.push_back(c);
    reached = std::move(ordered);
    // Gates and start conveyors that stop the route stand twice, as the
    // failure monitor counts them.
    for (const qint16 c : upstream)
        if (Contains(routeOff, c) && Contains(reached, c))
            reached.push_back(c);

    const auto byIndex = [&t](const MemberList& list, qint16 index) {
        return std::any_of(list.begin(), list.end(), [&](qint16 c) { return t.CodeIndex(c) == index; });
    };
    MemberList others;
    for (const qint16 c : r.GroupColl1)
        if (!Contains(reached, c))
            others.push_back(c);

    // A junction the failed branch feeds together with a healthy branch that
    // runs: what feeds that running branch goes on running, though it feeds
    // the failed branch as well.
    qint16 cut = 0;
    for (const qint16 p : r.GroupColl5) {
        if (p < 0 || size_t(p) >= r.GroupObjs.size())
            continue;
        const MemberList& feeders = r.GroupObjs[size_t(p)];
        bool a = false;
        qint16 running = 0;
        for (const qint16 f : feeders) {
            if (!reached.empty() && (byIndex(reached, f) || f == t.CodeIndex(failed)))
                a = true;
            if (byIndex(others, f) && IsEquipIndex(t, f)) {
                const qint16 cmd = t.EquipState[size_t(f)].RunState;
                if (cmd == 1 || cmd == 3)
                    running = f;
            }
        }
        if (a && running != 0) {
            cut = running;
            break;
        }
    }

    if (cut != 0) {
        MemberList copy = reached;
        for (const qint16 x : CollectFedMembers(plant, { cut }, copy)) {
            const auto it = std::find(reached.begin(), reached.end(), x);
            if (it != reached.end())
                reached.erase(it);
        }
    }
    if (reached.empty())
        return { -1 };
    return reached;
}

}  // namespace granary
