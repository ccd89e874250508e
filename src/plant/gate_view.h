#pragma once
// What a gate (element mode 4) keeps in the generic fields of its plan record
// and run state. The rules, the scan's drive, the gate windows and the route
// start all read these, so the view sits at the bottom of the plant layer.
#include "model/equip_record.h"
#include "model/equip_state.h"

namespace granary {

template <class Record> struct GateView
{
    explicit GateView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Above 0 when the operator switched the automatic opening off (1 from the gate-mode window).
    auto& AutoOff() const { return eq.Param324; }
    // Length of an automatic opening of a positioning gate, in steps of
    // GateStep100ms; the gate-mode window reads 0 as 2.
    auto& AutoOpenSteps() const { return eq.Param330; }
    // Element whose crop a gate checked outside routes must carry; 0 = none.
    auto& CropCheckElement() const { return eq.SystemNum; }
    // 1: a failure in the gate's route does not close the gate.
    auto& KeptOpenOnRouteFailure() const { return eq.NoSwitchOff; }
};

// A gate driven through PLC markers (kind 70): its command rows hold a
// controller, a marker byte or register and a one-bit mask.
template <class Record> struct MarkerGateView
{
    explicit MarkerGateView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // True (-1) once marker settings were applied to the element; while 0 the
    // stored rows mean nothing for a marker gate.
    auto& SettingsApplied() const { return eq.AutoMode; }
    // 1: the gate is not closed when its route fails.
    auto& KeptOpenOnRouteFailure() const { return eq.NoSwitchOff; }
    // 1 (channel of row 7): the gate is not closed when its route stops.
    auto& KeptOpenOnRouteStop() const { return eq.Chan[7].Channel; }
};

template <class Record> struct GateState
{
    explicit GateState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Direct-output drive: 0 idle, 1/3 changeover pause before closing/opening,
    // 2/4 the closing/opening output is on.
    auto& DriveStep() const { return st.Position; }
    // Amount of the last automatic opening, in steps; above 0 the rules open
    // the gate no more. A position change clears it.
    auto& AutoOpened() const { return st.DValue; }
    // Above 0 ("НЕ ВКЛЮЧАТЬ ПРИ ПУСКЕ"): a route start leaves the gate as it is.
    auto& StartExempt() const { return st.DValue; }
    // Gate-operation window: the limit-switch code last shown, plus 1 (0 = none yet).
    auto& ShownLimitCode() const { return st.DValue; }
    // Gate-operation window: the opening time run so far, in tenths of a second.
    auto& OpenTime100ms() const { return st.Value; }
    // Timed flap/gate window: the travel last chosen, in steps, so the window reopens with it.
    auto& ChosenTravelSteps() const { return st.Value2; }
};

}  // namespace granary
