#include "engine/processors/group_switch.h"

#include "alarms/alarm_bells.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/group_switch_view.h"
#include "plant/plant_context.h"
#include "model/tables.h"
#include "commands/single_machine.h"

namespace granary {

namespace {

// The sequence switches the first 12 members of the group.
constexpr int SequenceMembers = 12;

// Step values before the list is taken.
constexpr qint16 BellToSound = -2;
constexpr qint16 BellRunning = -1;

// Copies the group members into the run state, in switching order, with their count.
void TakeList(const EquipRecord& eq, EquipStateRecord& st)
{
    int count = 0;
    for (int k = 0; k < SequenceMembers; ++k) {
        const qint16 member = eq.GroupLinks[static_cast<size_t>(k)];
        if (member > 0)
            GroupSwitchState(st).Members()[static_cast<size_t>(count++)] = member;
    }
    GroupSwitchState(st).MemberCount() = static_cast<qint16>(count);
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
        const auto members = GroupSwitchState(st).Members();
        for (int k = 0; k < GroupSwitchState(st).MemberCount(); ++k)
            command(plant, members[static_cast<size_t>(k)]);
        return;
    }
    auto group = GroupSwitchState(st);
    if (group.Step() == 0) {
        TakeList(eq, st);
        if (group.MemberCount() == 0) {
            request = 0;
            st.ManualSet = 0;
            return;
        }
        st.Countdown = 0;
    }
    CountDown(st.Countdown, plant.cycle.CycleTimeMs);
    if (st.Countdown > 0)
        return;
    if (group.Step() >= 0 && group.Step() < group.MemberCount()
        && group.Step() < static_cast<int>(group.Members().size())) {
        const int member = group.Members()[static_cast<size_t>(group.Step())];
        group.Step() = static_cast<qint16>(group.Step() + 1);
        st.Countdown = qint32(stepSeconds) * 1000;
        command(plant, member);
        return;
    }
    request = 0;
    st.ManualSet = 0;
    group.Step() = 0;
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
    const auto button = GroupSwitchView(eq);
    const auto group = GroupSwitchState(st);
    if (group.StopRequest() != 0) {
        RunSequence(plant, index, button.StopPauseSeconds(), group.StopRequest(), EquipOff);
        return;
    }
    if (group.StartRequest() == 0) {
        st.ManualSet = 0;
        return;
    }
    if (group.Step() == BellToSound) {
        StartWarningBell(plant, -1, GroupStartBellMs);
        group.Step() = BellRunning;
        st.Countdown = GroupStartBellMs;
        return;
    }
    if (group.Step() == BellRunning) {
        CountDown(st.Countdown, plant.cycle.CycleTimeMs);
        if (st.Countdown <= 0)
            group.Step() = 0;
        return;
    }
    RunSequence(plant, index, button.StartPauseSeconds(), group.StartRequest(), ExecOnEquip);
}

}  // namespace granary
