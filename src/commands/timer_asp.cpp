/*
 * Holds pending switch-offs in a fixed table that one timer counts down. Add fills a free entry
 * and starts the timer, Remove frees entries early, and TimerAsp_Timer switches off the items
 * whose time is up. Remove leaves the timer running, since the tick itself stops it when the table
 * is empty.
 */
#include "commands/timer_asp.h"

#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"

namespace granary {

TimerAspState::TimerAspState()
{
    TimerAsp.setInterval(IntervalMs);
}

bool TimerAspState::Add(int index, qint32 delayMs)
{
    // 0x7FFF is the largest index the qint16 field of an entry can hold.
    if (index <= 0 || index > 0x7FFF)
        return false;
    for (TimerAspEntry& entry : TimerAspTable) {
        if (entry.Index != 0)
            continue;
        entry.Index = static_cast<qint16>(index);
        entry.RemainingMs = delayMs;
        TimerAsp.start();
        return true;
    }
    return false;
}

bool TimerAspState::Remove(int index)
{
    if (index <= 0)
        return false;
    bool freed = false;
    // The loop runs on after a match because Add does not look for an earlier entry of the same
    // item.
    for (TimerAspEntry& entry : TimerAspTable) {
        if (entry.Index == index) {
            entry.Index = 0;
            entry.RemainingMs = 0;
            freed = true;
        }
    }
    return freed;
}

void CancelDelayedSwitchOff(PlantContext& plant, int index)
{
    // The route stop mark is cleared only if an entry was really freed; otherwise it stays as it
    // is.
    if (!plant.timerAsp.Remove(index) || !IsEquipIndex(plant.tables, index))
        return;
    const qint16 mode = plant.tables.Equip[size_t(index)].Mode;
    if (mode == ElementMode::Machine || mode == ElementMode::Fan)
        MachineRunState(plant.tables.EquipState[size_t(index)]).RouteStopMark() = 0;
}

int TimerAspState::Count() const
{
    int busy = 0;
    for (const TimerAspEntry& entry : TimerAspTable)
        busy += entry.Index != 0 ? 1 : 0;
    return busy;
}

void TimerAsp_Timer(PlantContext& plant)
{
    TimerAspState& asp = plant.timerAsp;
    const qint32 interval = asp.TimerAsp.interval();
    bool busySeen = false;
    for (TimerAspEntry& entry : asp.TimerAspTable) {
        if (entry.Index == 0)
            continue;
        busySeen = true;
        // With 10000 ms ticks, a delay of 25000 goes to 15000, 5000 and -5000, so the third tick
        // switches off.
        entry.RemainingMs -= interval;
        if (entry.RemainingMs > 0)
            continue;
        const int index = entry.Index;
        // Freed before the switch call, so the table is already up to date while that call runs.
        entry.Index = 0;
        entry.RemainingMs = 0;
        if (plant.settings.WorkMode)
            SwitchEquip(plant, index, 0, 0);
        else
            WriteEquipCommand(plant, index, 0, 0);
    }
    // Stopped only once a whole pass met no busy entry: an entry still
    // counting (wherever it stands in the table) keeps the timer going.
    if (!busySeen)
        asp.TimerAsp.stop();
}

}  // namespace granary
