#pragma once
// Route 4's transport start as the held-start tests time it: the item the
// start is at, its step at the silo gate, and the scans a fan switched off
// from its menu takes to be read off.
#include "ui/main/route_operator_steps.h"

#include <algorithm>

namespace granary::test {

class Route4StartTiming : public RouteOperatorSteps
{
protected:
    static constexpr int TickMs = 200;
    static constexpr int FanOffMs = 1500;
    // Задвижка силоса 6, the source gate of route 4.
    static constexpr int Route4Gate = 31;

    // The item route 4's transport start is at: the one it commanded last.
    int StartCursor()
    {
        const RouteRecord& r = Route(4);
        if (r.Phase != RoutePhase::TransportStart || r.IndList <= 0 || r.IndList >= r.StartOrder.ItemCount())
            return 0;
        return station->tables.CodeIndex(r.StartOrder.Items[size_t(r.IndList)]);
    }
    bool AtGateStep() { return Route(4).Timer != 0 && StartCursor() == Route4Gate; }
    // The ticks until the start's gate step: 0 in the tick it has run, -1
    // before Конвейер 3's step.
    int TicksToGateStep(int speed)
    {
        if (AtGateStep())
            return 0;
        const qint32 cycle = TickMs * speed;
        if (StartCursor() != demo::Conveyor3 || Route(4).Timer <= 0)
            return -1;
        return int((Route(4).Timer + cycle - 1) / cycle);
    }
    // The ticks from "ВЫКЛЮЧИТЬ" on the fan's menu to the scan that reads the
    // fan off: its switch-off command's time, at least one tick.
    static int FanOffTicks(int speed) { return std::max(1, (FanOffMs + TickMs * speed - 1) / (TickMs * speed)); }
};

}  // namespace granary::test
