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

void SwitchAllBells(PlantContext& plant, bool on)
{
    const BellTables& bells = plant.tables.Bells;
    const QByteArray& frame = on ? bells.BellFrameOn : bells.BellFrameOff;
    if (frame.isEmpty())
        return;
    if (plant.settings.WorkMode) {
        SendTwice(plant, frame);
        return;
    }
    for (const ByteAddrRecord& bell : bells.BellCollTable)
        if ((bell.Flags & ListedBell) != 0)
            SetOutputBit(plant, bell.Controller, bell.Card, bell.Channel, on ? 1 : 0, 0);
}

}  // namespace

void StartAlarmBell(PlantContext& plant, qint32 durationMs, int index)
{
    if (!plant.settings.BellPresent)
        return;
    const Tables& t = plant.tables;
    if (index != 0) {
        // Only an item whose bell is connected sounds its failure.
        if (!IsEquipIndex(t, index)
            || t.EquipState[static_cast<size_t>(index)].BellArmed == 0)
            return;
    }
    AlarmBells& b = plant.bellSignals;
    b.Bell1Ms = durationMs;
    b.Bell1Alarm = true;
    b.Bell1Warning = false;
    b.AlarmEquip = static_cast<qint16>(index);
    b.IndicatorRed = true;
    if (plant.settings.AlarmSoundOn)
        b.SoundPending = true;
}

void StartAlarmBell2(PlantContext& plant, qint32 durationMs, int index)
{
    if (!plant.settings.BellPresent)
        return;
    AlarmBells& b = plant.bellSignals;
    b.Bell2Ms = durationMs;
    b.Bell2Alarm = true;
    b.Bell2Warning = false;
    b.AlarmEquip = static_cast<qint16>(index);
    b.IndicatorRed = true;
    if (plant.settings.AlarmSoundOn)
        b.SoundPending = true;
}

void StartWarningBell(PlantContext& plant, int, qint32 durationMs)
{
    if (!plant.settings.BellPresent)
        return;
    AlarmBells& b = plant.bellSignals;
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

void AllBellsOn(PlantContext& plant, int)
{
    SwitchAllBells(plant, true);
}

void AllBellsOff(PlantContext& plant, int)
{
    SwitchAllBells(plant, false);
}

}  // namespace granary
