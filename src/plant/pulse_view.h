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

    // Regulators: the nominal value and the step one change moves the value by.
    auto& NominalValue() const { return eq.CropIdx; }
    auto& ChangeStep() const { return eq.Flags; }
    // Regulators: 1 automatic, 0 not (a byte, unlike the inverters' Boolean).
    auto& RegulatorAuto() const { return eq.RegulAuto; }
    // Regulators with a frequency converter: k = 0 start, 1 minimum, 2 maximum
    // frequency (Hz), 3 sampling period (s), 4 dead zone (%).
    auto& ConverterSetting(int k) const { return eq.PrevLinks[size_t(k)]; }

    // Inverters that hold the current of a linked element (frequency-current
    // regulation): the converter's frequency band, the correction period, the
    // current held (half amperes) and the dead zone around it (tenths of an ampere).
    auto& MinFrequencyHz() const { return eq.Param324; }
    auto& MaxFrequencyHz() const { return eq.Param326; }
    auto& CorrectionPeriodSeconds() const { return eq.TimeParam; }
    auto& CurrentSetpointHalfAmps() const { return eq.Param328; }
    auto& CurrentDeadZone100mA() const { return eq.Param330; }
    // True (-1) while the current is regulated automatically, 0 by hand.
    auto& CurrentRegulationAuto() const { return eq.AutoMode; }
    // The element whose current is held; 0 none.
    auto& LinkedElement() const { return eq.LinkedEquip; }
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
