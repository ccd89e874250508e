#include "alarms/alarm_bells.h"

#include "commands/demo_inputs.h"
#include "commands/output_write.h"
#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "model/bell_tables.h"
#include "model/settings.h"
#include "model/tables.h"

namespace granary {

namespace {

constexpr quint8 ListedBell = 0x80;

void SwitchAllBells(PlantContext& form, bool on)
{
    const BellTables& bells = form.tables.Bells;
    const QByteArray& frame = on ? bells.BellFrameOn : bells.BellFrameOff;
    if (frame.isEmpty())
        return;
    if (form.settings.WorkMode) {
        SendTwice(form, frame);
        return;
    }
    for (const ByteAddrRecord& bell : bells.BellCollTable)
        if ((bell.Flags & ListedBell) != 0)
            SetOutputBit(form, bell.Controller, bell.Card, bell.Channel, on ? 1 : 0, 0);
}

}  // namespace

void StartAlarmBell(PlantContext& form, qint32 durationMs, int index)
{
    if (!form.settings.BellPresent)
        return;
    const Tables& t = form.tables;
    if (index != 0) {
        // Only an item whose bell is connected sounds its failure.
        if (!IsEquipIndex(t, index)
            || t.EquipState[static_cast<size_t>(index)].BellArmed == 0)
            return;
    }
    AlarmBells& b = form.bellSignals;
    b.Bell1Ms = durationMs;
    b.Bell1Alarm = true;
    b.Bell1Warning = false;
    b.AlarmEquip = static_cast<qint16>(index);
    b.IndicatorRed = true;
    if (form.settings.AlarmSoundOn)
        b.SoundPending = true;
}

void StartAlarmBell2(PlantContext& form, qint32 durationMs, int index)
{
    if (!form.settings.BellPresent)
        return;
    AlarmBells& b = form.bellSignals;
    b.Bell2Ms = durationMs;
    b.Bell2Alarm = true;
    b.Bell2Warning = false;
    b.AlarmEquip = static_cast<qint16>(index);
    b.IndicatorRed = true;
    if (form.settings.AlarmSoundOn)
        b.SoundPending = true;
}

void StartWarningBell(PlantContext& form, int, qint32 durationMs)
{
    if (!form.settings.BellPresent)
        return;
    AlarmBells& b = form.bellSignals;
    // A warning already sounding runs to its own end.
    if (!b.Bell1Warning) {
        b.Bell1Warning = true;
        b.Bell1Alarm = false;
        b.Bell1Ms = durationMs;
    }
    if (!b.Bell2Warning) {
        b.Bell2Warning = true;
        b.Bell2Alarm = false;
        b.Bell2Ms = durationMs;
    }
    b.IndicatorRed = true;
}

void AllBellsOn(PlantContext& form, int)
{
    SwitchAllBells(form, true);
}

void AllBellsOff(PlantContext& form, int)
{
    SwitchAllBells(form, false);
}

}  // namespace granary
