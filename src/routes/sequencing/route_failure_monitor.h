#pragma once
// Watching a running route: a foreign gate of its gate system standing open,
// an item no longer in the state the route needs (what feeds it is switched
// off, the route's gates closed, the failure reported once), and the silos
// and sluices that feed the route stopping (a failure of the aspiration
// network, which may stop the whole route).
#include <QtGlobal>
#include <array>
#include <vector>

namespace granary {

struct NotBellTable;
struct PlantContext;

struct RouteFailureState
{
    // Per equipment index: one bit (the route's entry of BitMasks) for each
    // route whose monitor switched the item off or found it failed.
    std::vector<quint32> FailStopMask;
    // Per equipment index: one bit for each route whose start, as given
    // last, has failed at the item, a reversible machine turned against the
    // route's way: each start tells it once.
    std::vector<quint32> TurnedMask;
    // The command the aspiration check saw last, per equipment index, in a
    // slot of its own for each route (the monitor's Seen() picks it). Kept
    // here rather than in the run state, whose previous-state word the scan
    // uses for its own logging.
    std::vector<qint16> PrevCommand;
    // The aspiration check of a route starts afresh with each run of the
    // route: true while the route was watched on the previous tick.
    std::array<bool, 24> AspirationWatched {};
    // NotBell.xml as the main window's load read it; no table, no silencing.
    const NotBellTable* NotBell = nullptr;

    quint32& Mask(int equip) { return At(FailStopMask, equip); }
    quint32& Turned(int equip) { return At(TurnedMask, equip); }
    qint16& Previous(int equip) { return At(PrevCommand, equip); }

private:
    // Entry `equip` of a per-equipment table, grown to hold it; a negative
    // index reads entry 0.
    template <typename T>
    static T& At(std::vector<T>& table, int equip)
    {
        if (equip < 0)
            equip = 0;
        if (size_t(equip) >= table.size())
            table.resize(size_t(equip) + 1, 0);
        return table[size_t(equip)];
    }
};

// The bit of route `route` (0-based) in the failure-stop masks; 0 outside 0..23.
quint32 FailStopBit(const PlantContext& plant, int route);

// Position in the route's start order of the first item not in the state the
// route needs; -1 when there is none, -2 when only items the monitor has
// already switched off (or found failed) are out of state. The code or index
// found goes to StartOrder.Head. The monitor asks with mode 1.
int FindNextStopEquip(PlantContext& plant, int route, int mode);

// The foreign gate and item checks of a working or failed route (0-based).
void MonitorRouteFailures(PlantContext& plant, int route);
// The route fails at position `at` of its start order as where its failure
// watch finds a failure: told once, what feeds the item stopped, its gates
// closed. For a failure its start found that the watch, stopping at a
// failure it had told before, passed over.
void FailRouteAt(PlantContext& plant, int route, int at);
// A start given with "ДА" (a first start, or a failed route's start given
// again) begins a run of its own: what the route's monitor switched off or
// found failed in an earlier run is no longer marked handled for it.
void ForgetRouteFailures(PlantContext& plant, int route);
// The source silos of the route and their sluices (the aspiration fan among
// them), of a working or failed route and of a start past its aspiration.
// A start whose silo or fan is reported failed here stands where it is.
void MonitorAspiration(PlantContext& plant, int route);
// A source silo that must stop the route failed: everything of the route goes
// off, its silos are released and the route falls back to prepared.
void StopRouteForAspiration(PlantContext& plant, int route, int silo);

// Whether the supervision watches route `route` this tick: working or failed,
// and not in its planned stop.
bool IsRouteWatched(const PlantContext& plant, int route);
// The start of the aspiration check of a run: the memory of the silos and
// sluices of the route is cleared, as at the start of the station.
void RestartAspirationWatch(PlantContext& plant, int route);
// The aspiration check of a start that has just found its aspiration
// running: what runs is remembered running, so that an item read off from
// the next scan on is reported, and the check goes on while the transport
// starts and the route works.
void WatchAspirationFromStart(PlantContext& plant, int route);

}  // namespace granary
