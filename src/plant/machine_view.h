#pragma once
// What a machine (element mode 1: motors, elevators, conveyors, pictures)
// keeps in the generic fields of its plan record and run state.
#include "model/equip_record.h"
#include "model/equip_state.h"

namespace granary {

// CommandOrigin of a machine the operator's own command started (his menu, a
// remote command): the route side logs that start as remote and leaves the
// machine to him.
inline constexpr qint16 OperatorStartOrigin = 9;

template <class Record> struct MachineView
{
    explicit MachineView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Equipment index of the element that shows what this one shows (for the
    // upper element of a bucket elevator: its lower element); 0 = none.
    auto& MirrorElement() const { return eq.Param602; }
    // Above 0 takes the machine out of the scan's evaluation; on the lower
    // element of a bucket elevator it switches the state display off.
    auto& EvaluationOff() const { return eq.Param600; }
    // Device number of the regulator a regulator picture stands for.
    auto& RegulatorDevice() const { return eq.Param324; }
    // The TAG number the property dialog shows (the same field, under its
    // name for every other machine).
    auto& TagNumber() const { return eq.Param324; }
    // Non-zero: a route failure does not switch the machine off.
    auto& KeptOnRouteFailure() const { return eq.NoSwitchOff; }
    // Plants that draw their machines as valves: above 0 the valve's
    // tool-tip tells whether it is open or closed (the same field).
    auto& ShowsValveToolTips() const { return eq.NoSwitchOff; }
};

template <class Record> struct MachineRunState
{
    explicit MachineRunState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Who commanded the running start: 9 = a start the route side logs as remote.
    auto& CommandOrigin() const { return st.Position; }
    // Non-zero once the scan raised a start failure itself and waits to report it.
    auto& StartFailureRaised() const { return st.Value; }
    // 1.0 after an immediate route stop: not started again by the next route start.
    auto& RouteStopMark() const { return st.DValue; }
    // Reversible machines: commanded direction 1 or 2, 0 = none.
    auto& Direction() const { return st.Value2; }
    // Non-zero while a start command waits for its feedback.
    auto& StartCommanded() const { return st.StartCommanded; }
    // Demonstration fault mode the machine menu sets (0 healthy).
    auto& DemoFault() const { return st.CmdState; }
    // True (-1) while the machine's start phase (start signal) runs.
    auto& StartPhase() const { return st.PreBell; }
    // Machines with a counter: the total last seen on the counter's text field.
    auto& CounterSeen() const { return st.DValue; }
    // Machines with a counter: 1 once the standstill alarm is raised.
    auto& CounterStandstillAlarm() const { return st.Aux[0]; }
    // How the daily log last reported the machine: running by hand (1) or
    // on command (3; a reversible machine adds 10 times its direction); 0
    // once it reported it off, or never reported it on.
    auto& LoggedRun() const { return st.PrevRunState; }
};

}  // namespace granary
