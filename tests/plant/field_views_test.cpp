// Each per-kind view writes the stored field it names, at that field's offset
// and width, and nothing else.
#include "plant/analog_view.h"
#include "plant/gate_view.h"
#include "plant/group_switch_view.h"
#include "plant/level_meter_view.h"
#include "plant/machine_view.h"
#include "plant/pulse_view.h"
#include "plant/status_element_view.h"
#include "plant/text_field_view.h"
#include "support/field_view_bytes.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::F32Bytes;
using test::F64Bytes;
using test::I16Bytes;
using test::PlanFieldCase;
using test::StateFieldCase;
using test::U8Bytes;

// Plan record offsets: Param324 210, Param326 212, Param328 214, Param330 216,
// SystemNum 314, NoSwitchOff 479, Param600 484, Param602 486, Scale 522, ScaleParam 528.
TEST(FieldViews, PlanRecordMeaningsLandOnTheirBytes)
{
    // Each row writes one meaning through its view and names the offset and bytes that must
    // result. Several meanings share one stored field: the byte at 479 is KeptOnRouteFailure for a
    // machine, FontPoints for a value text and HoldsBells for a status element. A record must
    // therefore be opened with the view of its own kind, or a write changes an unrelated setting.
    // Sharing also occurs inside one view: PreAlarmLimit and DemoTarget are both the word at 486,
    // and SpinnerMax and SamplerPeriod100ms are both the word at 484, so setting one replaces the
    // other.
    const PlanFieldCase cases[] = {
        { "MachineView.MirrorElement", [](EquipRecord& eq) { MachineView(eq).MirrorElement() = 0x1234; }, 486,
            I16Bytes() },
        { "MachineView.EvaluationOff", [](EquipRecord& eq) { MachineView(eq).EvaluationOff() = 0x1234; }, 484,
            I16Bytes() },
        { "MachineView.RegulatorDevice", [](EquipRecord& eq) { MachineView(eq).RegulatorDevice() = 0x1234; }, 210,
            I16Bytes() },
        { "MachineView.KeptOnRouteFailure", [](EquipRecord& eq) { MachineView(eq).KeptOnRouteFailure() = 0x5A; }, 479,
            U8Bytes() },
        { "GateView.AutoOff", [](EquipRecord& eq) { GateView(eq).AutoOff() = 0x1234; }, 210, I16Bytes() },
        { "GateView.AutoOpenSteps", [](EquipRecord& eq) { GateView(eq).AutoOpenSteps() = 0x1234; }, 216, I16Bytes() },
        { "GateView.CropCheckElement", [](EquipRecord& eq) { GateView(eq).CropCheckElement() = 0x1234; }, 314,
            I16Bytes() },
        { "AnalogView.AlarmLimit", [](EquipRecord& eq) { AnalogView(eq).AlarmLimit() = 0x1234; }, 484, I16Bytes() },
        { "AnalogView.PreAlarmLimit", [](EquipRecord& eq) { AnalogView(eq).PreAlarmLimit() = 0x1234; }, 486,
            I16Bytes() },
        { "AnalogView.DemoTarget", [](EquipRecord& eq) { AnalogView(eq).DemoTarget() = 0x1234; }, 486, I16Bytes() },
        { "AnalogView.DisplayScale", [](EquipRecord& eq) { AnalogView(eq).DisplayScale() = 1234.5f; }, 522,
            F32Bytes() },
        { "AnalogView.SavedCode1", [](EquipRecord& eq) { AnalogView(eq).SavedCode1() = 0x1234; }, 212, I16Bytes() },
        { "AnalogView.SavedValue1", [](EquipRecord& eq) { AnalogView(eq).SavedValue1() = 0x1234; }, 210, I16Bytes() },
        { "AnalogView.Decimals", [](EquipRecord& eq) { AnalogView(eq).Decimals() = 0x5A; }, 519, U8Bytes() },
        { "AnalogView.MeasurePeriodMs", [](EquipRecord& eq) { AnalogView(eq).MeasurePeriodMs() = 0x1234; }, 492,
            I16Bytes() },
        { "AnalogView.Averaging", [](EquipRecord& eq) { AnalogView(eq).Averaging() = 0x1234; }, 508, I16Bytes() },
        { "AnalogView.TrendPeriodSeconds", [](EquipRecord& eq) { AnalogView(eq).TrendPeriodSeconds() = 0x1234; }, 504,
            I16Bytes() },
        { "AnalogView.WeigherNumber", [](EquipRecord& eq) { AnalogView(eq).WeigherNumber() = 0x1234; }, 350,
            I16Bytes() },
        { "MarkerGateView.SettingsApplied", [](EquipRecord& eq) { MarkerGateView(eq).SettingsApplied() = 0x1234; }, 66,
            I16Bytes() },
        { "MarkerGateView.KeptOpenOnRouteFailure",
            [](EquipRecord& eq) { MarkerGateView(eq).KeptOpenOnRouteFailure() = 0x5A; }, 479, U8Bytes() },
        { "MarkerGateView.KeptOpenOnRouteStop",
            [](EquipRecord& eq) { MarkerGateView(eq).KeptOpenOnRouteStop() = 0x1234; }, 410, I16Bytes() },
        { "PulseView.SpinnerMax", [](EquipRecord& eq) { PulseView(eq).SpinnerMax() = 0x1234; }, 484, I16Bytes() },
        { "PulseView.SpinnerMin", [](EquipRecord& eq) { PulseView(eq).SpinnerMin() = 0x1234; }, 486, I16Bytes() },
        { "PulseView.SamplerPeriod100ms", [](EquipRecord& eq) { PulseView(eq).SamplerPeriod100ms() = 0x1234; }, 484,
            I16Bytes() },
        { "PulseView.OnTime100ms", [](EquipRecord& eq) { PulseView(eq).OnTime100ms() = 0x1234; }, 486, I16Bytes() },
        { "PulseView.MinFrequencyHz", [](EquipRecord& eq) { PulseView(eq).MinFrequencyHz() = 0x1234; }, 210,
            I16Bytes() },
        { "PulseView.MaxFrequencyHz", [](EquipRecord& eq) { PulseView(eq).MaxFrequencyHz() = 0x1234; }, 212,
            I16Bytes() },
        { "PulseView.CurrentSetpointHalfAmps",
            [](EquipRecord& eq) { PulseView(eq).CurrentSetpointHalfAmps() = 0x1234; }, 214, I16Bytes() },
        { "PulseView.CurrentDeadZone100mA", [](EquipRecord& eq) { PulseView(eq).CurrentDeadZone100mA() = 0x1234; },
            216, I16Bytes() },
        { "PulseView.CurrentRegulationAuto", [](EquipRecord& eq) { PulseView(eq).CurrentRegulationAuto() = 0x1234; },
            66, I16Bytes() },
        { "PulseView.RegulatorAuto", [](EquipRecord& eq) { PulseView(eq).RegulatorAuto() = 0x5A; }, 515, U8Bytes() },
        { "PulseView.LinkedElement", [](EquipRecord& eq) { PulseView(eq).LinkedElement() = 0x1234; }, 488, I16Bytes() },
        { "PulseView.ConverterSetting(4)", [](EquipRecord& eq) { PulseView(eq).ConverterSetting(4) = 0x1234; }, 324,
            I16Bytes() },
        { "GroupSwitchView.StartPauseSeconds",
            [](EquipRecord& eq) { GroupSwitchView(eq).StartPauseSeconds() = 0x1234; }, 212, I16Bytes() },
        { "GroupSwitchView.StopPauseSeconds", [](EquipRecord& eq) { GroupSwitchView(eq).StopPauseSeconds() = 0x1234; },
            214, I16Bytes() },
        { "TextFieldView.LinkedStatusElement",
            [](EquipRecord& eq) { TextFieldView(eq).LinkedStatusElement() = 0x1234; }, 484, I16Bytes() },
        { "TextFieldView.CompletionMass", [](EquipRecord& eq) { TextFieldView(eq).CompletionMass() = 0x1234; }, 210,
            I16Bytes() },
        { "TextFieldView.MaximumMass", [](EquipRecord& eq) { TextFieldView(eq).MaximumMass() = 0x1234; }, 212,
            I16Bytes() },
        { "TextFieldView.MassLowerLimit", [](EquipRecord& eq) { TextFieldView(eq).MassLowerLimit() = 0x1234; }, 214,
            I16Bytes() },
        { "TextFieldView.MassUpperLimit", [](EquipRecord& eq) { TextFieldView(eq).MassUpperLimit() = 0x1234; }, 216,
            I16Bytes() },
        { "TextFieldView.M2000Task", [](EquipRecord& eq) { TextFieldView(eq).M2000Task() = 1234.5f; }, 522,
            F32Bytes() },
        { "TextFieldView.M2000Lowest", [](EquipRecord& eq) { TextFieldView(eq).M2000Lowest() = 0x1234; }, 528,
            I16Bytes() },
        { "TextFieldView.M2000Step", [](EquipRecord& eq) { TextFieldView(eq).M2000Step() = 0x1234; }, 314, I16Bytes() },
        { "ValueTextView.FontPoints", [](EquipRecord& eq) { ValueTextView(eq).FontPoints() = 0x5A; }, 479, U8Bytes() },
        { "LevelMeterView.HeightCm", [](EquipRecord& eq) { LevelMeterView(eq).HeightCm() = 0x1234; }, 484, I16Bytes() },
        { "StatusElementView.HoldsBells", [](EquipRecord& eq) { StatusElementView(eq).HoldsBells() = 0x5A; }, 479,
            U8Bytes() },
    };
    // The row's test value has to suit the width of its field. Words get 0x1234, whose two bytes
    // differ, and single bytes get 0x5A. The float fields get 1234.5f, which binary floating point
    // holds exactly, so its bytes can be compared without rounding. A new accessor needs a row
    // here with the offset of the stored field, not of a neighbour: Scale at 522 is a four-byte
    // float and ends at 525, while ScaleParam at 528 is a separate word.
    test::ExpectPlanFields(cases);
}

// Run-state offsets: Flag2 2, CmdState 74, Value 122, Value2 124, Aux 128
// (21 words), StartCommanded 180, DValue 182, PreBell 246, PreBell2 248, Position 254.
TEST(FieldViews, RunStateMeaningsLandOnTheirBytes)
{
    // The run state reuses its fields even more than the plan record does. The double at 182 is a
    // route stop mark or a counter for a machine, three different things for a gate, the shown
    // value of an analog or text field, and a regulator's setpoint. The word at 254 is
    // CommandOrigin, DriveStep, DemoRunUpScans, ProfileStep, Step or RepliesSeen, depending on the
    // view. Two meanings on one field cannot be held at the same time, so code that uses one must
    // not expect the other to survive in that record.
    const StateFieldCase cases[] = {
        { "MachineRunState.CommandOrigin", [](EquipStateRecord& st) { MachineRunState(st).CommandOrigin() = 0x1234; },
            254, I16Bytes() },
        { "MachineRunState.StartFailureRaised",
            [](EquipStateRecord& st) { MachineRunState(st).StartFailureRaised() = 0x1234; }, 122, I16Bytes() },
        { "MachineRunState.RouteStopMark", [](EquipStateRecord& st) { MachineRunState(st).RouteStopMark() = 1234.5; },
            182, F64Bytes() },
        { "MachineRunState.Direction", [](EquipStateRecord& st) { MachineRunState(st).Direction() = 0x1234; }, 124,
            I16Bytes() },
        { "MachineRunState.StartCommanded", [](EquipStateRecord& st) { MachineRunState(st).StartCommanded() = 0x1234; },
            180, I16Bytes() },
        { "MachineRunState.DemoFault", [](EquipStateRecord& st) { MachineRunState(st).DemoFault() = 0x1234; }, 74,
            I16Bytes() },
        { "MachineRunState.StartPhase", [](EquipStateRecord& st) { MachineRunState(st).StartPhase() = 0x1234; }, 246,
            I16Bytes() },
        { "MachineRunState.CounterSeen", [](EquipStateRecord& st) { MachineRunState(st).CounterSeen() = 1234.5; }, 182,
            F64Bytes() },
        { "MachineRunState.CounterStandstillAlarm",
            [](EquipStateRecord& st) { MachineRunState(st).CounterStandstillAlarm() = 0x1234; }, 128, I16Bytes() },
        { "GateState.DriveStep", [](EquipStateRecord& st) { GateState(st).DriveStep() = 0x1234; }, 254, I16Bytes() },
        { "GateState.AutoOpened", [](EquipStateRecord& st) { GateState(st).AutoOpened() = 1234.5; }, 182, F64Bytes() },
        { "GateState.StartExempt", [](EquipStateRecord& st) { GateState(st).StartExempt() = 1234.5; }, 182,
            F64Bytes() },
        { "GateState.ShownLimitCode", [](EquipStateRecord& st) { GateState(st).ShownLimitCode() = 1234.5; }, 182,
            F64Bytes() },
        { "GateState.OpenTime100ms", [](EquipStateRecord& st) { GateState(st).OpenTime100ms() = 0x1234; }, 122,
            I16Bytes() },
        { "GateState.ChosenTravelSteps", [](EquipStateRecord& st) { GateState(st).ChosenTravelSteps() = 0x1234; }, 124,
            I16Bytes() },
        { "AnalogState.RingIndex", [](EquipStateRecord& st) { AnalogState(st).RingIndex() = 0x1234; }, 74, I16Bytes() },
        { "AnalogState.Sample(0)", [](EquipStateRecord& st) { AnalogState(st).Sample(0) = 0x1234; }, 128, I16Bytes() },
        { "AnalogState.Sample(19)", [](EquipStateRecord& st) { AnalogState(st).Sample(19) = 0x1234; }, 166,
            I16Bytes() },
        { "AnalogState.AveragedCode", [](EquipStateRecord& st) { AnalogState(st).AveragedCode() = 0x1234; }, 168,
            I16Bytes() },
        { "AnalogState.ShownValue", [](EquipStateRecord& st) { AnalogState(st).ShownValue() = 1234.5; }, 182,
            F64Bytes() },
        { "AnalogState.DemoCode", [](EquipStateRecord& st) { AnalogState(st).DemoCode() = 0x1234; }, 124, I16Bytes() },
        { "AnalogState.DemoSpreadPercent", [](EquipStateRecord& st) { AnalogState(st).DemoSpreadPercent() = 0x1234; },
            122, I16Bytes() },
        { "AnalogState.DemoRunUpScans", [](EquipStateRecord& st) { AnalogState(st).DemoRunUpScans() = 0x1234; }, 254,
            I16Bytes() },
        { "RegulatorState.Setpoint", [](EquipStateRecord& st) { RegulatorState(st).Setpoint() = 1234.5; }, 182,
            F64Bytes() },
        { "RegulatorState.ProfileValue(0)", [](EquipStateRecord& st) { RegulatorState(st).ProfileValue(0) = 0x1234; },
            128, I16Bytes() },
        { "RegulatorState.ProfileValue(19)", [](EquipStateRecord& st) { RegulatorState(st).ProfileValue(19) = 0x1234; },
            166, I16Bytes() },
        { "RegulatorState.ProfileStep", [](EquipStateRecord& st) { RegulatorState(st).ProfileStep() = 0x1234; }, 254,
            I16Bytes() },
        { "RegulatorState.DeviationAlarm", [](EquipStateRecord& st) { RegulatorState(st).DeviationAlarm() = 0x1234; },
            2, I16Bytes() },
        { "GroupSwitchState.Step", [](EquipStateRecord& st) { GroupSwitchState(st).Step() = 0x1234; }, 254,
            I16Bytes() },
        { "GroupSwitchState.Members[0]", [](EquipStateRecord& st) { GroupSwitchState(st).Members()[0] = 0x1234; }, 128,
            I16Bytes() },
        { "GroupSwitchState.Members[11]", [](EquipStateRecord& st) { GroupSwitchState(st).Members()[11] = 0x1234; },
            150, I16Bytes() },
        { "GroupSwitchState.MemberCount", [](EquipStateRecord& st) { GroupSwitchState(st).MemberCount() = 0x1234; },
            180, I16Bytes() },
        { "GroupSwitchState.StartRequest", [](EquipStateRecord& st) { GroupSwitchState(st).StartRequest() = 0x1234; },
            246, I16Bytes() },
        { "GroupSwitchState.StopRequest", [](EquipStateRecord& st) { GroupSwitchState(st).StopRequest() = 0x1234; },
            248, I16Bytes() },
        { "TextFieldState.ShownValue", [](EquipStateRecord& st) { TextFieldState(st).ShownValue() = 1234.5; }, 182,
            F64Bytes() },
        { "TextFieldState.NoDataAlarm", [](EquipStateRecord& st) { TextFieldState(st).NoDataAlarm() = 0x1234; }, 128,
            I16Bytes() },
        { "TextFieldState.CounterScalePlus1",
            [](EquipStateRecord& st) { TextFieldState(st).CounterScalePlus1() = 0x1234; }, 128, I16Bytes() },
        { "StatusElementState.RepliesSeen", [](EquipStateRecord& st) { StatusElementState(st).RepliesSeen() = 0x1234; },
            254, I16Bytes() },
        { "StatusElementState.Tripped", [](EquipStateRecord& st) { StatusElementState(st).Tripped() = 0x1234; }, 180,
            I16Bytes() },
        { "IntakeState.UnloadPoint", [](EquipStateRecord& st) { IntakeState(st).UnloadPoint() = 0x1234; }, 128,
            I16Bytes() },
        { "IntakeState.MoveConfirmed", [](EquipStateRecord& st) { IntakeState(st).MoveConfirmed() = 0x1234; }, 134,
            I16Bytes() },
    };
    // The indexed rows check the arithmetic of the array at 128, which has 21 words and so ends at
    // 169. Sample 19 is at 128 + 19 * 2 = 166, and AveragedCode at 168 is word 20, directly behind
    // the samples. Group member 11 is at 128 + 11 * 2 = 150. Single meanings use the same words:
    // NoDataAlarm and CounterScalePlus1 are word 0, and MoveConfirmed at 134 is word 3. An index
    // past the samples would therefore run into the averaged code.
    test::ExpectStateFields(cases);
}

// A view of a const record reads and cannot write: the scan's readers take
// their records const.
TEST(FieldViews, ConstRecordsReadThroughTheirViews)
{
    // The record itself stays writable so that the test can set the raw field; only the reference
    // handed to the view is const.
    EquipRecord eq;
    // Param600 is the word at 484, the one the table above expects for HeightCm, so the value goes
    // in by its stored name and must come out by its meaning.
    eq.Param600 = 1500;
    const EquipRecord& plan = eq;
    // Checked while compiling: the accessor of a const record must return exactly const qint16&. A
    // plain qint16& would let a reader change the plan, and a returned copy would no longer refer
    // to the stored field. Either change stops the build here, before a test runs.
    static_assert(std::is_same_v<decltype(LevelMeterView(plan).HeightCm()), const qint16&>);
    // The type check alone does not show which field is read, so the value is compared as well.
    EXPECT_EQ(LevelMeterView(plan).HeightCm(), 1500);
    EquipStateRecord st;
    // Position is the word at 254 that a group switch uses as Step. The negative value shows that
    // the sign survives the view, which an unsigned reading would turn into 65534.
    st.Position = -2;
    const EquipStateRecord& state = st;
    // The same rule for the run state, where it matters as much, because the scan changes these
    // records while it works and its readers must not.
    static_assert(std::is_same_v<decltype(GroupSwitchState(state).Step()), const qint16&>);
    // Reads through the view what was stored under the raw name, so both names must refer to one
    // field.
    EXPECT_EQ(GroupSwitchState(state).Step(), -2);
}

}  // namespace
}  // namespace granary
