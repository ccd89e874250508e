#include "engine/processors/group_switch.h"

#include "alarms/alarm_bells.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "model/tables.h"
#include "commands/single_machine.h"

namespace granary {

namespace {

// The sequence switches the first 12 members of the group.
constexpr int SequenceMembers = 12;

// Step (Position) values before the list is taken.
constexpr qint16 BellToSound = -2;
constexpr qint16 BellRunning = -1;

// Copies the group members into Aux, in switching order; their count goes to StartCommanded.
void TakeList(const EquipRecord& eq, EquipStateRecord& st)
{
    int count = 0;
    for (int k = 0; k < SequenceMembers; ++k) {
        const qint16 member = eq.GroupLinks[static_cast<size_t>(k)];
        if (member > 0)
            st.Aux[static_cast<size_t>(count++)] = member;
    }
    st.StartCommanded = static_cast<qint16>(count);
}

using Command = void (*)(PlantContext&, int);

// Runs the start or the stop: all members at once when the step delay is 0,
// else one member per `stepSeconds`, the first at once. `request` is the
// start or stop request flag, cleared at the end.
void RunSequence(PlantContext& plant, int index, qint16 stepSeconds, qint16& request, Command command)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    if (stepSeconds == 0) {
        st.ManualSet = 0;
        request = 0;
        TakeList(eq, st);
        // A command may not change the list it comes from; copy it first.
        const auto members = st.Aux;
        for (int k = 0; k < st.StartCommanded; ++k)
            command(plant, members[static_cast<size_t>(k)]);
        return;
    }
    if (st.Position == 0) {
        TakeList(eq, st);
        if (st.StartCommanded == 0) {
            request = 0;
            st.ManualSet = 0;
            return;
        }
        st.Countdown = 0;
    }
    CountDown(st.Countdown, plant.cycle.CycleTimeMs);
    if (st.Countdown > 0)
        return;
    if (st.Position >= 0 && st.Position < st.StartCommanded && st.Position < static_cast<int>(st.Aux.size())) {
        const int member = st.Aux[static_cast<size_t>(st.Position)];
        st.Position = static_cast<qint16>(st.Position + 1);
        st.Countdown = qint32(stepSeconds) * 1000;
        command(plant, member);
        return;
    }
    request = 0;
    st.ManualSet = 0;
    st.Position = 0;
}

}  // namespace

void ProcessGroupSwitch(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (st.ManualSet == 0)
        return;
    // A stop request takes precedence over a start.
    if (st.PreBell2 != 0) {
        RunSequence(plant, index, eq.Param328, st.PreBell2, EquipOff);
        return;
    }
    if (st.PreBell == 0) {
        st.ManualSet = 0;
        return;
    }
    if (st.Position == BellToSound) {
        StartWarningBell(plant, -1, GroupStartBellMs);
        st.Position = BellRunning;
        st.Countdown = GroupStartBellMs;
        return;
    }
    if (st.Position == BellRunning) {
        CountDown(st.Countdown, plant.cycle.CycleTimeMs);
        if (st.Countdown <= 0)
            st.Position = 0;
        return;
    }
    RunSequence(plant, index, eq.Param326, st.PreBell, ExecOnEquip);
}

}  // namespace granary
