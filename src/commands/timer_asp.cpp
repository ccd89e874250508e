#include "commands/timer_asp.h"

#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "model/settings.h"
#include "plant/plant_context.h"

namespace granary {

TimerAspState::TimerAspState()
{
    TimerAsp.setInterval(IntervalMs);
}

bool TimerAspState::Add(int index, qint32 delayMs)
{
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

void TimerAspState::Remove(int index)
{
    if (index <= 0)
        return;
    for (TimerAspEntry& entry : TimerAspTable) {
        if (entry.Index == index) {
            entry.Index = 0;
            entry.RemainingMs = 0;
        }
    }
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
        entry.RemainingMs -= interval;
        if (entry.RemainingMs > 0)
            continue;
        const int index = entry.Index;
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
