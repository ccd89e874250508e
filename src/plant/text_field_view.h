#pragma once
// What a text field (element mode 11: counters, weighing terminals, the M2000
// weighing display, field-bus readings) keeps in the generic fields of its
// plan record and run state, and the value texts' font size.
#include "model/equip_record.h"
#include "model/equip_state.h"

namespace granary {

template <class Record> struct TextFieldView
{
    explicit TextFieldView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Status element that shows the field's device silent; 0 = none.
    auto& LinkedStatusElement() const { return eq.Param600; }
    // Weighed bunker: mass at which loading ends, in kg, or in tens of kg on
    // the sites whose terminals count in tens.
    auto& CompletionMass() const { return eq.Param324; }
    // Weighed bunker: largest mass per load, and the lower and upper limits
    // of the masses the scale window offers (upper in tens of kg where the
    // completion mass is), in kg.
    auto& MaximumMass() const { return eq.Param326; }
    auto& MassLowerLimit() const { return eq.Param328; }
    auto& MassUpperLimit() const { return eq.Param330; }
    // M2000 display: the task (the weight limit the scan compares with), kg;
    // the lowest task, kg; the step of the task's field.
    auto& M2000Task() const { return eq.Scale; }
    auto& M2000Lowest() const { return eq.ScaleParam; }
    auto& M2000Step() const { return eq.SystemNum; }
    // M2000 display: the largest net mass allowed in the bunker, kg.
    auto& M2000MaximumMass() const { return eq.RepairMark; }
    // Modbus ASCII counter: day, month, year, hour, minute and second of its
    // last reset in entries 0..5, kept in the plan file for the tool tip.
    auto& ResetStamp() const { return eq.AuxParams; }
};

template <class Record> struct TextFieldState
{
    explicit TextFieldState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // The value last shown: a counter's reading or reset base, a weight, a raw reading.
    auto& ShownValue() const { return st.DValue; }
    // 1 once the no-data alarm is raised; a new value clears it.
    auto& NoDataAlarm() const { return st.Aux[0]; }
    // Counters read over the controller: the scale number + 1 of their counter entry.
    auto& CounterScalePlus1() const { return st.Aux[0]; }
};

// Analog, text and value-output elements: the font size of their value text,
// in points (below 8 the default is used).
template <class Record> struct ValueTextView
{
    explicit ValueTextView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    auto& FontPoints() const { return eq.NoSwitchOff; }
};

}  // namespace granary
