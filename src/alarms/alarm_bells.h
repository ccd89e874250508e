#pragma once
// The alarm and warning bells as the scan and the sensors start them: which
// bell sounds, for how long, and the bell indicator of the main window. The
// bell timer steps the signals; the bell list switches all listed bells.
#include <QtGlobal>

namespace granary {

struct PlantContext;

struct AlarmBells
{
    // Bell 1: time left of the running signal (ms), and whether it is a
    // warning before a start or an alarm.
    qint32 Bell1Ms = 0;
    bool Bell1Warning = false;
    bool Bell1Alarm = false;
    // Bell 2 likewise.
    qint32 Bell2Ms = 0;
    bool Bell2Warning = false;
    bool Bell2Alarm = false;
    // The item whose failure sounded an alarm last (0 = none).
    qint16 AlarmEquip = 0;
    // Bell indicator of the main window: red while a bell sounds.
    bool IndicatorRed = false;
    // The alarm sound is due (alarm sounds on); the player takes it.
    bool SoundPending = false;
};

// Alarm on bell 1 for `durationMs`. Nothing without a bell, or when `index` is
// an item (not 0) whose bell is not armed.
void StartAlarmBell(PlantContext& plant, qint32 durationMs, int index);
// Alarm on bell 2 for `durationMs`. Nothing without a bell.
void StartAlarmBell2(PlantContext& plant, qint32 durationMs, int index);
// Pre-start warning on both bells for `durationMs`; `flag` is not used.
void StartWarningBell(PlantContext& plant, int flag, qint32 durationMs);
// All bells of the bell list on or off: the prepared frame twice in work mode,
// the outputs set or cleared in the input image in demonstration. Nothing
// when no bell list was loaded. The argument is not used.
void AllBellsOn(PlantContext& plant, int unused = 0);
void AllBellsOff(PlantContext& plant, int unused = 0);

}  // namespace granary
