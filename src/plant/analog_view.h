#pragma once
// What an analog channel (element mode 9) keeps in the generic fields of its
// plan record and run state.
#include "model/equip_record.h"
#include "model/equip_state.h"

namespace granary {

// The ring of raw codes holds 20 samples; word 20 keeps their trimmed mean.
inline constexpr int AnalogAveragedWord = 20;

template <class Record> struct AnalogView
{
    explicit AnalogView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Alarm threshold, in the channel's display unit: at or above it the value shows red.
    auto& AlarmLimit() const { return eq.Param600; }
    // Pre-alarm threshold, in the display unit (the trend's norm line).
    auto& PreAlarmLimit() const { return eq.Param602; }
    // Demonstration: the value the channel travels to while its motor runs;
    // the setpoint of a measured regulator is written here, as a whole number.
    auto& DemoTarget() const { return eq.Param602; }
    // Factor from the calibrated value to the display unit.
    auto& DisplayScale() const { return eq.Scale; }
    // Digits after the decimal point, 0..4.
    auto& Decimals() const { return eq.AnalogFormat; }
    // Measuring period in milliseconds.
    auto& MeasurePeriodMs() const { return eq.TimeParam; }
    // Averaging parameter of the measured value, 3..32.
    auto& Averaging() const { return eq.CropIdx; }
    // Trend recording period in seconds; 0 while no trend is recorded.
    auto& TrendPeriodSeconds() const { return eq.StartDelay; }
    // Weigher channels (flag 0x04): the weigher's number.
    auto& WeigherNumber() const { return eq.Chan[0].Controller; }
    // Restore copies of calibration point 1: its raw code and its value.
    auto& SavedCode1() const { return eq.Param326; }
    auto& SavedValue1() const { return eq.Param324; }
};

template <class Record> struct AnalogState
{
    explicit AnalogState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // Ring index of the sample written last.
    auto& RingIndex() const { return st.CmdState; }
    // Raw code of ring sample k (0..19).
    auto& Sample(int k) const { return st.Aux[size_t(k)]; }
    // The samples' mean without the lowest and the highest, in raw code.
    auto& AveragedCode() const { return st.Aux[AnalogAveragedWord]; }
    // The value last shown, in the display unit (0 = nothing yet).
    auto& ShownValue() const { return st.DValue; }
    // Demonstration: the raw code the channel reads and its spread in percent.
    auto& DemoCode() const { return st.Value2; }
    auto& DemoSpreadPercent() const { return st.Value; }
    // Demonstration: scans counted since the measured motor started.
    auto& DemoRunUpScans() const { return st.Position; }
};

}  // namespace granary
