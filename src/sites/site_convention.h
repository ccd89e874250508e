#pragma once
// What every site hook shares: the two readings of a machine's state, the
// check that a plan holds the plant's fixed items, and the one way a hook
// switches a machine. The command layer sits above the hooks, so the commands
// go through the plant context's command slots.
#include <QtGlobal>
#include <initializer_list>

namespace granary {

struct PlantContext;
struct Tables;

// Running as the hooks read a machine's state widely: anything but stopped (0)
// and stopped with its other feedback (2), so 255 counts as running.
constexpr bool RunningWide(qint16 state)
{
    return state != 0 && state != 2;
}
// Running with its running feedback: 1 or 3.
constexpr bool RunningStrict(qint16 state)
{
    return state == 1 || state == 3;
}

// True when every index names an item of the plan. The fixed indices belong
// to one plant's plan; a smaller plan (a copy, a test station) must not let a
// hook reach outside the tables, so such a hook then does nothing.
bool HasFixedItems(const Tables& t, std::initializer_list<int> indices);

// A machine command of a hook: SwitchEquip in work mode (networkMs), and in
// demonstration WriteEquipCommand (demoMs), with the item's command hold
// cleared first when `clearHold`, so the simulated machine follows.
void SiteSwitch(PlantContext& plant, int index, bool on, qint32 networkMs, qint32 demoMs, bool clearHold);

}  // namespace granary
