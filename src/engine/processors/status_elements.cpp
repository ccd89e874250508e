/*
 * Turns inputs that are already in the tables into element state and pictures, one element per
 * call. What was last seen stays in EquipState, chiefly in RunState and Countdown, so the button
 * and flap pictures and the bell level change only when the input does, while the sensor panel
 * sends its level on each full pass. The first cycle prepares the bell check and the sensor panel:
 * it arms their bells and, for the panel, notes whether it has sensors at all. That pass has to
 * come before the ordinary scans, which read these marks and do not set them again.
 */
#include "engine/processors/status_elements.h"

#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "engine/processors/motor.h"
#include "engine/processors/shown_states.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/element_display.h"
#include "mimic/level_picture.h"
#include "mimic/machine_display.h"
#include "model/equip_index.h"
#include "model/images.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "plant/status_element_view.h"
#include "sites/site_start_outputs.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/vb_color.h"

namespace granary {

namespace {

constexpr qint32 PulseOnColor = VbRgb(0, 255, 0);
constexpr qint32 PulseOffColor = VbRgb(192, 192, 192);
// Chan(1).Flags of a bell check: the input is active when made.
constexpr qint16 ActiveHighFlag = 0x4000;
// Flags(0) of the first sensor of a sensor element: the bell takes part.
constexpr qint16 SensorBellFlag = 2;
constexpr int SensorElementSlots = 8;

}  // namespace

void ProcessPulseButton(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const ChanRecord& chan = t.Equip[static_cast<size_t>(index)].Chan[0];
    // The address is taken as bytes; one that is no byte matches no report.
    const auto inByte = [](qint16 v) { return v >= 0 && v <= 255; };
    if (!inByte(chan.Controller) || !inByte(chan.Card) || !inByte(chan.Channel))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    // There is no break: when several records carry this address they are applied in table order,
    // and the last one that differs decides.
    for (const BlockStatusRecord& rec : plant.tables.Images.BlockStatus2) {
        if (rec.Node == 0 || rec.Node != chan.Controller || rec.Card != chan.Card || rec.Channel != chan.Channel)
            continue;
        if (rec.Value == st.RunState)
            continue;
        // Stored before the element is looked up, so a value that finds no display record is not
        // tried again until it changes.
        st.RunState = rec.Value;
        ElementDisplayRecord* button = plant.mimic.Element(index);
        if (button == nullptr)
            continue;
        // Values other than 0, 1 and 255 are remembered but leave the colour alone: going from 1
        // to 2 keeps the button green.
        if (rec.Value == 1)
            button->BackColor = PulseOnColor;
        else if (rec.Value == 0 || rec.Value == 255)
            button->BackColor = PulseOffColor;
    }
}

void ProcessFlapPicture(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    // The countdown only runs out here and stops at 0; it does not hold back the picture below.
    if (st.Countdown >= 1) {
        CountDown(st.Countdown, plant.cycle.CycleTimeMs);
        if (st.Countdown < 1)
            st.Countdown = 0;
    }
    // Two input bits make one code: bit 1 set and bit 2 clear gives 2, both set give 3.
    const int code = st.InBits[1] * 2 + st.InBits[2];
    if (code != st.RunState) {
        st.RunState = static_cast<qint16>(code);
        ShowFlapPicture(plant, index);
    }
}

void ProcessBellCheck(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    // The first cycle only arms the bell; the input is not judged, so AllBellsOk cannot be cleared
    // yet.
    if (plant.cycle.FirstCycle) {
        if (eq.BellNum != 0)
            st.BellArmed = VbTrue;
        return;
    }
    if (st.InRepair != 0)
        return;
    // A change counts only when it is still there after TimeParam ms.
    bool elapsed = false;
    if (st.Countdown > 0) {
        CountDown(st.Countdown, plant.cycle.CycleTimeMs);
        // While a change is being timed, RunState and AllBellsOk stay as they are.
        if (st.Countdown > 0)
            return;
        st.Countdown = 0;
        elapsed = true;
    }
    int v = st.InBits[1] == 1 ? 1 : 0;
    // After this, v is 1 when the bell answers, whichever way the input is wired: without
    // ActiveHighFlag an input of 1 becomes 0.
    if ((eq.Chan[1].Flags & ActiveHighFlag) == 0)
        v = 1 - v;
    if (v != st.PrevRunState) {
        if (!elapsed) {
            // A TimeParam of 0 becomes 1, because the accepting branch is reached only through a
            // countdown that was above 0; with 0 the change would be timed afresh on every scan.
            st.Countdown = eq.TimeParam != 0 ? eq.TimeParam : 1;
            return;
        }
        st.RouteFlag = VbTrue;
        ShowSiloLevel(plant, index, v);
    }
    st.RunState = static_cast<qint16>(v);
    st.PrevRunState = static_cast<qint16>(v);
    // Repeated on each scan that gets this far, not only on a change, so a bell that stays silent
    // keeps clearing the flag.
    if (StatusElementView(eq).HoldsBells() != 0 && v == 0)
        plant.cycle.AllBellsOk = false;
}

void ProcessSensorPanel(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const SensorRecord* firstSensor = t.Sensors.At(index, 0);
    // A missing first sensor reads as 0: not in repair and taking no part in the bell. The value
    // is signed, so the repair mark in bit 15 makes it negative, which is what the test further
    // down looks for.
    const qint16 firstFlags = firstSensor ? firstSensor->Flags[0] : 0;
    if (plant.cycle.FirstCycle) {
        if (eq.BellNum != 0)
            st.BellArmed = VbTrue;
        st.OffOnAlarm = VbBool((eq.Chan[0].Flags & OffOnAlarmFlag) != 0);
        if (eq.BellNum != 0 && (firstFlags & SensorBellFlag) == 0)
            st.BellArmed = VbFalse;
        st.SensorFlag = VbFalse;
        for (int slot = 0; slot < SensorElementSlots; ++slot) {
            const SensorRecord* sensor = t.Sensors.At(index, slot);
            if (sensor && sensor->Kind != 0) {
                st.SensorFlag = VbTrue;
                break;
            }
        }
    }
    if (st.SensorFlag == 0)
        return;
    // The first sensor in repair: the bin shows its normal level.
    if (firstFlags < 0) {
        if (st.RunState == 1)
            return;
        st.RunState = 1;
        // SensorTrip keeps its code from before the repair, and the first scan afterwards compares
        // against that.
        st.SensorTrip2 = st.SensorTrip;
        ShowSiloLevel(plant, index, 0);
        return;
    }
    const qint16 previous = st.SensorTrip;
    const qint16 code = CheckSensorsNorm(plant, index, 0);
    st.SensorTrip = code;
    // Return to normal is logged and archived once, on the scan where the code falls to 0.
    if (code == 0 && previous != 0) {
        WriteLogLine(plant,
            TrimPlanText(eq.Name) + QStringLiteral(" (НОРМА:") + plant.sensorReactions.SensorMsg + QLatin1Char(')'), 1);
        ArchEquipEvent(plant, index, MachineEvent::BackToNorm, 0, NoValue, NoValue, 0);
    }
    StatusElementState(st).Tripped() = 0;
    if (code < 1) {
        st.RunState = 1;
    } else {
        // One reaction per trip: a sensor that stays tripped is not reported
        // again on every scan.
        if (previous < 1)
            SensorTripAction(plant, index);
        // RouteFlag is used up here, so the outputs are started once for each time it was raised.
        if (st.RouteFlag != 0) {
            st.RouteFlag = 0;
            SiteStartOutputs(plant, index);
        }
        StatusElementState(st).Tripped() = 1;
        st.RunState = 0;
    }
    st.SensorTrip2 = st.SensorTrip;
    ShowSiloLevel(plant, index, code);
}

}  // namespace granary
