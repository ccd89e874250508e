/*
 * Spreads the requests to the controller network over the main timer's ticks, so that a tick
 * normally sends at most one poll frame. Timer1Exec first serves the periodic work (weight query,
 * status frame, receive watchdog) and then, in work mode, the step named by PollStep: step 0 asks
 * the controllers, steps 1 to 7 walk lists of special devices. A positive result keeps the step
 * for the next tick; 0 or -1 moves on. The cursors in PollCursors carry each walk from one tick to
 * the next.
 */
#include "engine/poll_cycle.h"

#include "commands/equip_commands.h"
#include "plant/plant_context.h"
#include "fieldbus/modbus_options.h"
#include "model/node_lists.h"
#include "model/settings.h"
#include "model/link_indicators.h"
#include "model/main_window_display.h"
#include "model/tables.h"

#include <algorithm>

namespace granary {

namespace {

// Node addresses of the controllers' network.
constexpr int MaxNodeAddress = 31;
constexpr int MaxListEntries = 32;

qint16 AddSaturated(qint16 value, int by)
{
    return static_cast<qint16>(std::clamp<int>(value + by, -32768, 32767));
}

// The common walk of a list step: one entry per call, a frame for every
// non-zero entry, 0 once at the end of the list (the cursor starts over), -1
// for an empty list.
template <typename Send> qint16 WalkList(int count, qint16& cursor, Send&& send)
{
    count = std::clamp(count, 0, MaxListEntries);
    if (count < 1)
        return -1;
    // Also catches a cursor left beyond a list that has become shorter. This closing call sends
    // nothing, so the caller can use the tick for the next step.
    if (cursor < 0 || cursor >= count) {
        cursor = 0;
        return 0;
    }
    send(cursor);
    ++cursor;
    // Returned even if the callback skipped a zero entry, so such an entry still uses up a tick.
    return 1;
}

// Steps that ask slow devices act on every second call only.
bool DividerPasses(qint16& divider)
{
    ++divider;
    if (divider < 2)
        return false;
    divider = 0;
    return true;
}

}  // namespace

void SendGroupPoll(PlantContext& plant, int first)
{
    plant.SendFrame({ 224, 1, 0, 6, 3, first });
}

void PollCycle::Timer1Exec(PlantContext& plant, int intervalMs)
{
    const Settings& s = plant.settings;

    if (s.Site.HasWeightServerLink()) {
        QueryAccumMs = AddSaturated(QueryAccumMs, intervalMs);
        if (QueryAccumMs >= QueryPeriodMs) {
            if (plant.tcpQueryData)
                plant.tcpQueryData(QStringLiteral("query\r"));
            QueryAccumMs = 0;
        }
    }

    StatusAccumMs = AddSaturated(StatusAccumMs, intervalMs);
    if (StatusAccumMs >= StatusPeriodMs) {
        StatusAccumMs = 0;
        if (s.WorkMode && !plant.modbus.NetLabels)
            plant.SendFrame({ 224, 0, 0, 0, 0 });
    }

    // Receive watchdog: every controller frame clears it; a silent link turns
    // the network labels red once per period.
    plant.rxWatchdog = AddSaturated(plant.rxWatchdog, intervalMs);
    if (plant.rxWatchdog > RxWatchdogLimitMs) {
        plant.rxWatchdog = 0;
        LinkIndicators& ind = plant.linkIndicators;
        ind.lblNetBackColor = VbRed;
        ind.labNetStat[0].BackColor = VbRed;
        // Label k belongs to entry k - 1 of ControllerList, and the first entry that is not
        // positive ends the list: with 1, 2, 0, 4 labels 1 and 2 turn red and the rest keep their
        // colour.
        for (size_t k = 1; k < ind.labNetStat.size() && k - 1 < plant.settings.ControllerList.size(); ++k) {
            if (plant.settings.ControllerList[k - 1] <= 0)
                break;
            ind.labNetStat[k].BackColor = VbRed;
        }
    }

    // Demonstration mode ends here, after the watchdog and the weight query, which run in both
    // modes.
    if (!s.WorkMode)
        return;
    if (PollStep < 0 || PollStep > 7)
        PollStep = 0;
    // Steps with nothing to do pass on in the same tick; step 0 always ends it.
    for (;;) {
        // Since step 0 returns in either case, the loop cannot go round more than once, even when
        // all the lists are empty.
        if (PollStep == 0) {
            if (PollStepControllers(plant) <= 0)
                PollStep = 1;
            return;
        }
        // With three counter nodes step 2 holds three ticks; its fourth call returns 0 and step 3
        // is tried in that same tick.
        if (RunStep(plant, PollStep) > 0)
            return;
        PollStep = PollStep == 7 ? 0 : static_cast<qint16>(PollStep + 1);
    }
}

qint16 PollCycle::RunStep(PlantContext& plant, int step)
{
    switch (step) {
    case 1:
        return PollStepCmd4(plant);
    case 2:
        return PollStepCmd5(plant);
    case 3:
        return PollStepCmd7(plant);
    case 4:
        return PollStepCmd37(plant);
    case 5:
        return PollStepCmd34(plant);
    case 6:
        return PollStepCmd38(plant);
    case 7:
        return PollStepCmd37Ext(plant);
    default:
        return 0;
    }
}

qint16 PollCycle::PollStepControllers(PlantContext& plant)
{
    const Settings& s = plant.settings;
    PollCursorRecord& pc = PollCursors;
    // Only the configured nodes are asked: addresses 1 .. ControllerCount.
    const int nodes = std::clamp<int>(s.ControllerCount, 0, MaxNodeAddress);
    // A PollMode of 0 or below is treated as mode 1, one node per tick.
    const qint16 mode = std::max<qint16>(s.PollMode, 1);

    if (mode == 1) {
        if (pc.NodeCursor < 0 || pc.NodeCursor >= nodes)
            pc.NodeCursor = 0;
        if (nodes < 1)
            return 0;
        SendGroupCommand(plant, pc.NodeCursor + 1);
        ++pc.NodeCursor;
        // The last node's frame already returns 0, so no extra call is needed to close the walk:
        // three nodes give 1, 1, 0.
        if (pc.NodeCursor >= nodes) {
            pc.NodeCursor = 0;
            return 0;
        }
        return 1;
    }
    if (mode == 4) {
        // Groups of four addresses, the whole network twice per cycle.
        if (pc.NodeCursor < 0 || pc.NodeCursor >= nodes)
            pc.NodeCursor = 0;
        if (nodes < 1) {
            pc.GroupPasses = 0;
            return 0;
        }
        SendGroupPoll(plant, pc.NodeCursor + 1);
        // With 10 nodes the groups start at addresses 1, 5 and 9, then again at 1, 5 and 9, six
        // ticks in all before the step ends.
        pc.NodeCursor = static_cast<qint16>(pc.NodeCursor + 4);
        if (pc.NodeCursor >= nodes) {
            pc.NodeCursor = 0;
            if (++pc.GroupPasses >= 2) {
                pc.GroupPasses = 0;
                return 0;
            }
        }
        return 1;
    }
    if (mode > 4) {
        // One broadcast answers for all, on every second pass of the cycle.
        if (pc.NodeCursor > s.ControllerCount) {
            pc.NodeCursor = 0;
            return 0;
        }
        plant.SendFrame({ 224, 1, 0, 6, 16, 0 });
        // Parks the cursor above a ControllerCount of up to 31, so the next pass takes the branch
        // above, which resets it without sending.
        pc.NodeCursor = 32;
        return 0;
    }
    // Modes 2 and 3 have no request of their own; the cycle goes on.
    return 0;
}

qint16 PollCycle::PollStepCmd4(PlantContext& plant)
{
    const Settings& s = plant.settings;
    return WalkList(s.AnalogPollCount, PollCursors.AnalogCursor, [&](int p) {
        const AnalogPollPair& pair = s.AnalogPollPairs[static_cast<size_t>(p)];
        // A pair with a zero in either half sends no frame.
        if (pair.first != 0 && pair.second != 0)
            plant.SendFrame({ 224, 2, 0, 6, 4, pair.first, pair.second });
    });
}

qint16 PollCycle::PollStepCmd5(PlantContext& plant)
{
    const NodeList& list = plant.tables.Nodes.CounterNodes;
    return WalkList(list.Count, PollCursors.CounterCursor, [&](int p) {
        if (const int x = list.Nodes[static_cast<size_t>(p)])
            plant.SendFrame({ x, 0, 0, 6, 5 });
    });
}

qint16 PollCycle::PollStepCmd7(PlantContext& plant)
{
    const NodeList& list = plant.tables.Nodes.PulseNodes;
    return WalkList(list.Count, PollCursors.PulseCursor, [&](int p) {
        if (const int x = list.Nodes[static_cast<size_t>(p)])
            plant.SendFrame({ x, 0, 0, 6, 7 });
    });
}

qint16 PollCycle::PollStepCmd37(PlantContext& plant)
{
    // The divider also counts the call that follows a sent frame, and that call returns -1. The
    // step therefore asks one entry and moves on, and a list of several scales is spread over
    // several poll cycles.
    if (!DividerPasses(PollCursors.ScalesDivider))
        return -1;
    const NodeList& list = plant.tables.Nodes.ScalesNodes;
    const int command = plant.settings.Site.PollsScalesWithCommand39() ? 39 : 37;
    return WalkList(list.Count, PollCursors.ScalesCursor, [&](int p) {
        if (const int x = list.Nodes[static_cast<size_t>(p)])
            plant.SendFrame({ x, 0, 0, 4, command });
    });
}

qint16 PollCycle::PollStepCmd34(PlantContext& plant)
{
    PollCursorRecord& pc = PollCursors;
    // Once a pass is active the divider is bypassed, so unlike the scales steps all readers are
    // asked on consecutive ticks. The closing call clears the flag and the divider applies again.
    if (!pc.StrokePassActive) {
        if (!DividerPasses(pc.StrokeDivider))
            return -1;
        pc.StrokePassActive = true;
    }
    // The barcode readers are walked in one pass, one per tick; the indicator
    // shows which ticks ask a reader.
    const NodeList& list = plant.tables.Nodes.StrokeNodes;
    const int count = std::clamp<int>(list.Count, 0, MaxListEntries);
    if (count < 1)
        return -1;
    if (pc.StrokeCursor < 0 || pc.StrokeCursor >= count) {
        plant.mainWindow.shp1FillColor = VbRgb(192, 192, 192);
        pc.StrokeCursor = 0;
        pc.StrokePassActive = false;
        return 0;
    }
    if (const int x = list.Nodes[static_cast<size_t>(pc.StrokeCursor)]) {
        plant.SendFrame({ x, 0, 0, 4, 34 });
        plant.mainWindow.shp1FillColor = VbRgb(0, 255, 0);
    } else {
        plant.mainWindow.shp1FillColor = VbRgb(192, 192, 192);
    }
    ++pc.StrokeCursor;
    return 1;
}

qint16 PollCycle::PollStepCmd38(PlantContext& plant)
{
    if (!DividerPasses(PollCursors.Scales1Divider))
        return -1;
    const NodeList& list = plant.tables.Nodes.Scales1Nodes;
    return WalkList(list.Count, PollCursors.Scales1Cursor, [&](int p) {
        if (const int x = list.Nodes[static_cast<size_t>(p)])
            plant.SendFrame({ x, 0, 0, 4, 38 });
    });
}

qint16 PollCycle::PollStepCmd37Ext(PlantContext& plant)
{
    // Paced like the scales steps: a frame goes out only on a call the divider lets through, and
    // the cursor keeps the place in between.
    if (!DividerPasses(PollCursors.ExtDivider))
        return -1;
    const Settings& s = plant.settings;
    return WalkList(s.BLM64ControllerCount, PollCursors.ExtCursor, [&](int p) {
        if (const int x = s.BLM64Controllers[static_cast<size_t>(p)])
            plant.SendFrame({ x, 1, 0, 11, 37, 1 });
    });
}

}  // namespace granary
