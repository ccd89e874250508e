/*
 * Steps the two bells by the time passed, counting their remaining times down in the plant's
 * shared AlarmBells record. On each bell an alarm goes before a warning, whose time stands still
 * until the alarm ends. Bell 1 also drives the indicator and the switched outputs; bell 2 only
 * keeps its own state and plays the sound.
 */
#include "alarms/bell_ticks.h"

#include "alarms/alarm_bells.h"
#include "model/controller_record.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

constexpr int AlarmPhaseMs = 1000;
constexpr int AlarmSoundRepeatMs = 3000;
constexpr int WarningRestMs = 30000;

// The outputs that follow the alarm's blink: the extra outputs with the OPC
// client, the bell 1 coil on a Modbus TCP node.
void SwitchedOutputs(PlantContext& plant, int value)
{
    const AlarmBells& b = plant.bellSignals;
    if (plant.tables.Controllers.OPC_Enable) {
        for (const ByteAddrRecord& bell : plant.tables.Bells.BellExtra)
            if (bell.Flags != 0)
                plant.commandSlots.WriteOutput(plant, bell.Controller, bell.Card, bell.Channel, value, 0);
    }
    // Controller numbers count from 1 and 0 means no bell, so the range check must come before the
    // table is indexed with c - 1.
    const int c = b.Bell1Contr;
    if (c >= 1 && c <= ControllerTableSize
        && plant.tables.Controllers[static_cast<size_t>(c - 1)].Protocol == ProtocolModbusTcp)
        plant.commandSlots.WriteOutput(plant, b.Bell1Contr, b.Bell1Card, b.Bell1Chan, value, 0);
}

}  // namespace

void BellTimerTick(PlantContext& plant, int intervalMs)
{
    if (!plant.settings.BellPresent)
        return;
    AlarmBells& b = plant.bellSignals;
    if (b.Bell1Alarm) {
        b.Bell1SoundMs -= intervalMs;
        // With 500 ms ticks the 3000 ms repeat sounds on every sixth tick.
        if (b.Bell1SoundMs <= 0) {
            PlayAlarmSound(plant);
            b.Bell1SoundMs = AlarmSoundRepeatMs;
        }
        b.Bell1PhaseMs -= intervalMs;
        if (b.Bell1PhaseMs > 0)
            return;
        // The length falls only at phase ends, a whole phase at a time: 2500 goes to 1500, 500 and
        // -500, so that alarm ends at the third phase end.
        b.Bell1Ms -= AlarmPhaseMs;
        // The operator's bell rings on through an alarm and after it: the
        // indicator stays red while it does.
        if (b.Bell1Ms <= 0) {
            b.Bell1Alarm = false;
            SetBellIndicator(b, b.OperatorBell);
            SwitchedOutputs(plant, 0);
            return;
        }
        b.Bell1PhaseMs = AlarmPhaseMs;
        b.Bell1Phase = b.Bell1Phase == 1 ? 0 : 1;
        SetBellIndicator(b, b.Bell1Phase == 1 || b.OperatorBell);
        SwitchedOutputs(plant, b.Bell1Phase == 1 ? 255 : 0);
        return;
    }
    // Bells switched as plain outputs stay on until the bell reset.
    const bool timed = !plant.settings.StartBellEnabled || b.EquipBellWarning || plant.tables.Controllers.OPC_Enable;
    if (b.Bell1Warning && timed) {
        b.Bell1Ms -= intervalMs;
        if (b.Bell1Ms > 0)
            return;
        // Clearing the flag is what ends the warning; the time set here is not counted down while
        // both flags are false.
        b.Bell1Ms = WarningRestMs;
        b.Bell1Warning = false;
        SetBellIndicator(b, b.OperatorBell);
        SwitchedOutputs(plant, 0);
    }
}

void Bell2TimerTick(PlantContext& plant, int intervalMs)
{
    if (!plant.settings.BellPresent)
        return;
    AlarmBells& b = plant.bellSignals;
    if (b.Bell2Alarm) {
        b.Bell2SoundMs -= intervalMs;
        if (b.Bell2SoundMs <= 0) {
            PlayAlarmSound(plant);
            b.Bell2SoundMs = AlarmSoundRepeatMs;
        }
        b.Bell2PhaseMs -= intervalMs;
        if (b.Bell2PhaseMs > 0)
            return;
        b.Bell2Ms -= AlarmPhaseMs;
        // Unlike bell 1, the phase changes here without reaching the indicator or an output.
        if (b.Bell2Ms > 0) {
            b.Bell2PhaseMs = AlarmPhaseMs;
            b.Bell2Phase = b.Bell2Phase == 1 ? 0 : 1;
        } else {
            b.Bell2Alarm = false;
        }
    } else if (b.Bell2Warning) {
        b.Bell2Ms -= intervalMs;
        if (b.Bell2Ms <= 0) {
            b.Bell2Ms = WarningRestMs;
            b.Bell2Warning = false;
        }
    }
}

}  // namespace granary
