#pragma once
// The start half of the route sequencer: bell check and operator wait,
// pre-start wait, start signal, aspiration start, purge wait and transport
// start against the flow, machine by machine, with its start failures and the
// route start trace DATA/debug.txt. Step codes of RouteRecord.Phase:
//   0 idle, 2 aspiration start, 3 transport start, 4 working / planned stop,
//   5 release of the source silos, 6 stopped, 7 switch-off of the silos,
//   8 pre-start wait, 9 start signal, 10 failed equipment shown, 11 no action,
//   12 purge wait, 20 bell check, 21 operator wait after a bell failure.
#include <QString>

namespace granary {

struct PlantContext;
struct RouteRecord;

namespace RoutePhase {
inline constexpr qint16 Idle = 0;
inline constexpr qint16 AspirationStart = 2;
inline constexpr qint16 TransportStart = 3;
inline constexpr qint16 Working = 4;
inline constexpr qint16 ReleaseSilos = 5;
inline constexpr qint16 Stopped = 6;
inline constexpr qint16 SilosOff = 7;
inline constexpr qint16 PreStartWait = 8;
inline constexpr qint16 StartSignal = 9;
inline constexpr qint16 ShowFailed = 10;
inline constexpr qint16 NoAction = 11;
inline constexpr qint16 PurgeWait = 12;
inline constexpr qint16 BellCheck = 20;
inline constexpr qint16 BellAnswerWait = 21;
}  // namespace RoutePhase

// One step of the start half for route `route` (0-based); false when its step
// is not one of the start half.
bool RouteStartStep(PlantContext& plant, int route);

// Whether the route has been given a start (a first one, or a failed
// route's given again with either answer) that stands in the start half,
// running or held ("ПРИОСТ.", its failure).
bool RouteStartGiven(const RouteRecord& r);

// Whether the route's start runs on: a step of the start half with its
// countdown going. A start stood still by its failure or "ПРИОСТ." starts
// nothing more until it is given again.
bool RouteStartRuns(const RouteRecord& r);

// Whether the route's start has run its aspiration and goes on: its purge
// before the transport, or its transport start. From then on its fan and
// silos must run, as a working route's must.
bool RouteStartPastAspiration(const RouteRecord& r);

// Whether the route's start stands where it stood past its aspiration (its
// purge or its transport start), held by "ПРИОСТ." or its failure: its fan
// and silos must run all the same while it waits there.
bool RouteStartHeldPastAspiration(const RouteRecord& r);

// A route taken out of its run (its rebuild, its planned or immediate stop)
// while its start has commanded a machine or fan that has not come on yet:
// that start command is taken back, so nothing comes on for a route that no
// longer starts. What the operator has commanded on, or another starting or
// working route holds (a failed one while its start is given again), stays
// so.
void CancelStartUnderWay(PlantContext& plant, int route);

// A route whose start runs holds it where it stands, as a failed start
// does: it commands nothing more, takes back what it has commanded on and is
// not running yet (CancelStartUnderWay), closes the silo gates its transport
// start has opened and those of its route that stand open before it has
// reached them (from its warning on), its warning ends, and "ПУСК" gives it
// again from its warning. A start that does not run is left as it is, unless
// it stands past its aspiration: there it shows itself held by its failure.
// A failed route's start given again stays failed, also where its failure
// watch has found the route whole before the start ended.
void HoldRouteStart(PlantContext& plant, int route);

// "ПРИОСТ." on a route's start holds it where it stands: it commands nothing
// more, and the silo gates its transport start has opened, or that stand
// open past where it stands (in whatever step, its warning too), close as at
// a held start (HoldRouteStart). It is the operator's hold, no failure:
// nothing is written, and a failed route's start given again stays failed,
// as at HoldRouteStart.
void SuspendRouteStart(PlantContext& plant, int route);

// The route's start, running or held, fails at a reversible machine of its
// start order commanded against the route's way, where it stands, as a start
// that runs fails at it: told once for each start given, the start ended, its
// silo gate shut. True where it failed so now. The supervision asks it on
// every scan, the start step before each step.
bool FailStartAtTurnedMachine(PlantContext& plant, int route);

// A start given to the route (with either answer) watches its reversible
// machines afresh: a turn its last start told is no turn of this one.
void ForgetTurnedMachines(PlantContext& plant, int route);

// Every route whose start has ended, however, lets go of the warning bells
// it held for it once the machines it commanded have come on (or failed to):
// they go off unless another signal still rings them.
void ReleaseEndedStartBells(PlantContext& plant);

// Appends one line to DATA/debug.txt when Log_StartRoute is set.
void WriteStartTrace(PlantContext& plant, const QString& line);

}  // namespace granary
