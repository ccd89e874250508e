#pragma once
// Machines driven by a motor, and reversible machines: the input state from
// the control and feedback inputs, the command time-out with the end of the
// start phase, the 2000 ms wait of a start without feedback, the shown state,
// the daily log, the equipment-event archive and the failure reports.
#include <QString>
#include <QtGlobal>

namespace granary {

struct EquipStateRecord;
struct PlantContext;

// Codes of the equipment-event archive written by the machine processors.
namespace MachineEvent {
inline constexpr int StarterFailure = -32768;
inline constexpr int Off = 0;
inline constexpr int OffByRule = 32;
inline constexpr int OnByHand = 18432;
inline constexpr int OnRemotely = 20480;
inline constexpr int OnByRoute = 24576;
inline constexpr int BackToNorm = 513;
}  // namespace MachineEvent

// How the daily log last reported a machine (its run state's LoggedRun): a
// start is written once per start and a stop only for a machine reported
// running, whatever a route drawing showed of it meanwhile. A reversible
// machine running on command adds its direction (1 or 2) times PerDirection.
namespace Logged {
inline constexpr qint16 Off = 0;
inline constexpr qint16 ByHand = 1;
// It ran, and its running input went while it stays energised: its stop is
// still to be written, which its starter failure does once it is told.
inline constexpr qint16 Dropped = 2;
inline constexpr qint16 Commanded = 3;
inline constexpr qint16 PerDirection = 10;
}  // namespace Logged

// What the daily log is told of a machine found off.
struct LoggedStop
{
    // The log had reported it running.
    bool wasOn = false;
    // Its stop is reported.
    bool report = false;
};

// A machine found off: only one the log reported running, or whose
// feedback the last evaluation saw (`previousRunState` 1 or 3: it ran by
// hand or on command, its start written or not), is reported stopped. The
// first scan knows no earlier run: every machine found off is logged off
// once, as a restart has always done. Marks it logged off; a stop mark on a
// machine that never ran (stopped in its run-up, or in a route never
// started) goes. Shared by the machine and fan processors.
LoggedStop LogStop(EquipStateRecord& st, bool firstScan, qint16 previousRunState);

// Time a commanded machine has to bring its feedback before it is a starter failure.
inline constexpr qint32 StartFailureWaitMs = 2000;
// Length of the alarm bell of a failed machine.
inline constexpr qint32 FailureBellMs = 15000;

// One scan of a machine element; reversible machines go on to ProcessReversible.
void ProcessMotor(PlantContext& plant, int index);
// One scan of a reversible machine; reached through ProcessMotor.
void ProcessReversible(PlantContext& plant, int index);

// Whether a route that holds item `index` starts or works: a machine that
// comes on then is that route's start, also where another route's
// composition has since overwritten the item's route state.
bool HeldByRunningRoute(const PlantContext& plant, int index);

// A machine or fan in repair is not evaluated, but the stop its repair
// switched it off to is the plant's: once neither its command nor its
// running input is on (`inputState` 0), its run state reads it stopped, and
// a run the daily log reported is written stopped once, plain "выключено",
// the operator's stop. Shared by the machine and fan processors.
void NoteStopInRepair(PlantContext& plant, int index, int inputState);

// The start phase of a started machine is over: the start signal and the bells
// go off (unless a route start signal sounds) and the machine leaves the start
// phase of its controller. Shared by the machine and fan processors.
void EndStartPhase(PlantContext& plant, int index);

}  // namespace granary
