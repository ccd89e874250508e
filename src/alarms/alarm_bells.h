#pragma once
// The warning and alarm bells: bell 1 and bell 2 on controller outputs, their
// frames, the alarm sound, the bell indicator of the main window, and the
// multi-bell mode in which one prepared frame switches all listed bells. The
// bell timer steps the signals (bell_ticks.h).
#include <QtGlobal>
#include <functional>

namespace granary {

class SoundService;
struct PlantContext;

struct AlarmBells
{
    // Bell 1: time left of the running signal (ms), and whether it is a
    // warning before a start or an alarm.
    qint32 Bell1Ms = 0;
    bool Bell1Warning = false;
    bool Bell1Alarm = false;
    // Alarm blink phase (1 on, 0 off), time left of the 1000 ms phase, and time
    // left until the alarm sound is played again.
    qint16 Bell1Phase = 0;
    qint32 Bell1PhaseMs = 0;
    qint32 Bell1SoundMs = 0;
    // Bell 2 likewise.
    qint32 Bell2Ms = 0;
    bool Bell2Warning = false;
    bool Bell2Alarm = false;
    qint16 Bell2Phase = 0;
    qint32 Bell2PhaseMs = 0;
    qint32 Bell2SoundMs = 0;
    // The warning is timed even with BellsAsOutputs (Modbus RTU coil bells,
    // which nothing configures: always false).
    bool EquipBellWarning = false;
    // The item whose failure sounded an alarm last (0 = none).
    qint16 AlarmEquip = 0;
    // Who rings the bell list. The list has no duration of its own and
    // several signals may want it at once, so each lets go of it at its own
    // end and the list goes off only when none still rings it: the
    // preparations that warn before they move anything and the starts that
    // warn before their first machine (a bit per route from 0, counted only
    // while that route still prepares or starts, whatever status it shows;
    // route sequencing lets go of a start's once it has ended), the
    // operator's bell, which rings until the operator takes it off, and a
    // machine waiting out its own start bell.
    quint32 PrepareBellRoutes = 0;
    quint32 StartBellRoutes = 0;
    bool OperatorBell = false;
    // A route started working while another signal rang the bells: they are
    // silenced whole (StopBells) once none rings them.
    bool SilenceWhenReleased = false;
    // Bell indicator of the main window: red while a bell sounds. Written
    // through SetBellIndicator, so the window hears of every change.
    bool IndicatorRed = false;
    // Called when IndicatorRed changes (not when it is set to what it was),
    // so the window repaints the indicator then and only then. Installed by
    // the window that paints it.
    std::function<void()> OnIndicatorChange;

    // bell.ini: controller, card and channel of bell outputs 1 and 2; 0 when absent.
    quint8 Bell1Contr = 0;
    quint8 Bell1Card = 0;
    quint8 Bell1Chan = 0;
    quint8 Bell2Contr = 0;
    quint8 Bell2Card = 0;
    quint8 Bell2Chan = 0;

    // Plays the alarm sound file; none (silent) until the station installs it.
    SoundService* sound = nullptr;
};

// The bell indicator red or grey; tells the window when that is a change.
inline void SetBellIndicator(AlarmBells& bells, bool red)
{
    if (bells.IndicatorRed == red)
        return;
    bells.IndicatorRed = red;
    if (bells.OnIndicatorChange)
        bells.OnIndicatorChange();
}

// Frame commands of the bell controllers (frame type 4).
namespace BellCommand {
inline constexpr int Off = 96;
inline constexpr int On = 97;
inline constexpr int Pulses = 98;
inline constexpr int Code = 99;
}  // namespace BellCommand

// Alarm on bell 1 for `durationMs`. Nothing without a bell, or when `index` is
// an item (not 0) whose bell is not connected.
void StartAlarmBell(PlantContext& plant, qint32 durationMs, int index);
// Alarm on bell 2 for `durationMs`: one pulse frame, the sound. `index` is kept
// as the alarm's item only.
void StartAlarmBell2(PlantContext& plant, qint32 durationMs, int index);
// Pre-start warning on both bells for `durationMs`; `flag` is not used.
void StartWarningBell(PlantContext& plant, int flag, qint32 durationMs);
// The warning before route `route`'s (0-based) preparation moves anything:
// StartWarningBell, the bell list then held by that preparation too.
void StartPrepareBell(PlantContext& plant, int route, qint32 durationMs);
// Whether route `route`'s preparation holds the bell list.
bool HoldsPrepareBell(const PlantContext& plant, int route);
// The end of route `route`'s preparation, ready or not: it lets go of the
// bell list, which goes off unless another signal still rings it.
void StopPrepareBell(PlantContext& plant, int route);
// The warning before route `route`'s start: StartWarningBell, the bell list
// then held by that start until its machines have started or it ends.
void StartRouteBell(PlantContext& plant, int route, qint32 durationMs);
// The end of route `route`'s start: it lets go of the bell list, which goes
// off unless another signal still rings it.
void StopRouteBell(PlantContext& plant, int route);
// Whether route `route`'s start holds the bell list.
bool HoldsRouteBell(const PlantContext& plant, int route);
// Route `route` has started working. Its start lets go of the bell list, and
// bells switched as plain outputs (which nothing times) are silenced: at
// once, or, while another signal still rings them, as soon as none does.
void RouteStartBellsDone(PlantContext& plant, int route);
// A signal that holds nothing of its own has ended (a machine's start bell
// and run-up): the bell list off unless another signal still rings it.
void ReleaseBellList(PlantContext& plant);
// Warning on bell 2 alone (the main window's bell button).
void StartWarningBell2(PlantContext& plant, qint32 durationMs);
// Start bell on the item's own bell output (options bit 0x80); true when one
// was started: the item then waits EquipBellMs before it starts.
bool StartEquipBell(PlantContext& plant, int index);
// Bell code `code` + 1 (the main window's code list index) to both bells.
void SendBellCode(PlantContext& plant, int code);
// Ends every bell signal, whoever rang it: the indicator goes grey, the
// outputs off.
void StopBells(PlantContext& plant);
// The bell list off, in the multi-bell mode only. The argument is not used.
void StopMultiBells(PlantContext& plant, int unused = 0);

// All bells of the bell list on or off: the prepared frame twice in work mode
// (off before on), the outputs set or cleared in the input image in
// demonstration. Nothing when no bell list was loaded. The argument is not
// used. Neither asks who else rings the list.
void AllBellsOn(PlantContext& plant, int unused = 0);
void AllBellsOff(PlantContext& plant, int unused = 0);
// The bell list's alarm program frame, twice. Nothing without a bell list.
void SendBellGroupFrame(PlantContext& plant, int unused = 0);
// Demonstration: the output bits of the listed bells to `value`.
void SetBellListOutputs(PlantContext& plant, int value);

// Plays the alarm sound when the project asks for it and a player is installed.
void PlayAlarmSound(PlantContext& plant);
// Duration byte of a bell frame: `ms` / `unitMs` rounded half to even, kept
// inside a byte.
int BellDurationByte(qint32 ms, int unitMs);

}  // namespace granary
