#pragma once
// What pulse elements (element mode 12: pulse generators, samplers,
// regulators and inverters) keep in the generic fields of their plan record
// and run state.
#include "model/equip_record.h"
#include "model/equip_state.h"

namespace granary {

template <class Record> struct PulseView
{
    explicit PulseView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Range of the set-value spinner, in the set value's unit.
    auto& SpinnerMax() const { return eq.Param600; }
    auto& SpinnerMin() const { return eq.Param602; }
    // Samplers: the start period, in tenths of a second.
    auto& SamplerPeriod100ms() const { return eq.Param600; }
    // Samplers and pulse generators: the on-time the pulse command carries, in tenths of a second.
    auto& OnTime100ms() const { return eq.Param602; }
};

template <class Record> struct RegulatorState
{
    explicit RegulatorState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // The set value, in the regulator's unit.
    auto& Setpoint() const { return st.DValue; }
    // Demonstration: the travel to a new setpoint, step k in hundredths of the unit.
    auto& ProfileValue(int k) const { return st.Aux[size_t(k)]; }
    // Demonstration: the travel's next step (0..20).
    auto& ProfileStep() const { return st.Position; }
    // True (-1) while the deviation alarm is raised; one alarm per deviation.
    auto& DeviationAlarm() const { return st.Flag2; }
};

// What an inverter element keeps in its run state.
template <class Record> struct InverterState
{
    explicit InverterState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Set value of an inverter on the analog output module in automatic
    // mode, in Hz: the regulator takes it instead of the operator's value.
    auto& AutoSetpoint() const { return st.AuxSingle1; }
};

}  // namespace granary
