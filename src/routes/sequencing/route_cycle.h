#pragma once
// The route work the main cycle runs on every route-cycle tick: supervision,
// the step of each route, the preparation step, the milling sequences, and the
// redraw of a route. The steps' own decisions are the sequencer's; here each
// keeps only its countdown and the state the cycle reads.
#include "routes/sequencing/bell_failure.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_failure_monitor.h"
#include "routes/sequencing/route_scale.h"
#include "routes/sequencing/route_window.h"

#include <QString>
#include <QStringList>
#include <array>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace granary {

struct PlantContext;

// State of a mill route's start and stop sequence: 0 idle, running or
// stopped; -1 bell countdown of a start, -2 of a resumed start; 1 starting;
// 2 stopping; 4 start failed; 5 paused.
// One machine of a mill route's sequence.
struct StartStopSeqItem
{
    qint16 Equip = 0;
    qint16 Skipped = 0;  // 1: passed over for the rest of the start
    qint16 Started = 0;  // 1: got its start command in the current start
    qint32 StartDelayMs = 0;  // from the start of the sequence
    qint32 StopDelayMs = 0;  // from the stop command
};

struct StartStopSeqRecord
{
    qint16 State = 0;
    // A mill route's own settings, taken from its toolbar record at start-up.
    qint16 Deblocked = 0;
    qint16 NoStopOnFailure = 0;
    qint16 ClearRunningDeblock = 0;
    // The machines of the sequence in file order (at most MaxSequenceItems),
    // with the timers of the start and stop in ms; see mill_sequences.h.
    std::vector<StartStopSeqItem> Items;
    qint32 Timer = 0;
    qint32 StopDurationMs = 0;
    qint32 StopDurationS = 0;
    qint32 StartDurationS = 0;
    qint32 StartIntervalMs = 0;
    qint32 PausedTimer = 0;
    QString StateText;
};

struct RouteCycleState
{
    // One per route (route index, 0-based); grown to the route count on use.
    std::vector<StartStopSeqRecord> StartStopSeq;
    // Set by an immediate stop, the end of a stop and a route taken over from
    // another station; the blink tick redraws the running routes and clears it.
    bool RouteRedrawPending = false;
    // Number of the last route history notice; restarts at 0 with every run.
    qint32 RouteNoticeCounter = 0;
    // The route history file written last.
    QString ArchiveFile;
    // The bell-failure window and the answers of the routes that asked.
    BellFailureState BellFailure;
    // The route toolbar and texts of the main window the sequencer sets.
    RouteWindowDisplay Window;
    // Services of other subsystems the station installs: the writer of this
    // route's shared record for the other stations, and the scale report of
    // the site that keeps one. Neither runs while not installed.
    std::function<void(int route)> SaveCommutRecord;
    std::function<void(int route)> ClearCommutRecord;
    std::function<void(PlantContext&)> WriteScaleReport;
    // The main window's cancelling of route n's selection on the mimic and
    // the route toolbar (n from 1), installed by the route toolbar; the
    // route's own selection is taken back by route building either way.
    std::function<void(int routeNumber)> UnselectRoute;
    // Route building's side of a route the sequencer gives up or stops, which
    // the station installs (MakePlantContext): the composed points are spent,
    // the variant selector closes (count 0), the route's selection is taken
    // back, the take-over mark of another station leaves the route's label.
    // Route building sits above the sequencing, so it is reached only here.
    void (*ForgetComposedPoints)(PlantContext& plant) = nullptr;
    void (*UpdateVariantSelector)(PlantContext& plant, int count) = nullptr;
    void (*ClearRouteSelection)(PlantContext& plant, int route) = nullptr;
    void (*RemoveRemoteMark)(PlantContext& plant, int route) = nullptr;

    // The route start: one start-repeat allowance per route (index 0..23);
    // 1 while a start signal runs (the machine processors read it).
    std::array<qint16, 24> StartRetryCount {};
    qint32 RouteStartPending = 0;
    // The last start check: 1 when StartRouteWithSignal found a tripped
    // sensor; the toolbar asks for the checks only (no start); the start
    // confirmation's "ОТКЛЮЧИТЬ ЗВОНОК".
    qint16 StartSensorFault = 0;
    bool StartCheckOnly = false;
    bool StartBellOff = false;
    // The fault window "СПИСОК НЕИСПРАВНОСТЕЙ" of the last check that found
    // faults: its caption and the two lists it shows.
    QString FaultCaption;
    QStringList FaultEquipNames;
    QStringList FaultMessages;
    bool FaultWindowLoaded = false;
    // Route open on the route toolbar (number from 1, 0 none) and whether a
    // route is open there or was applied by another station (-1).
    qint16 CurRouteNum = 0;
    qint16 RemoteRouteFlag = 0;
    // Set when a failure upstream of one already handled is to send the
    // route back to its transport start.
    qint16 ResumeAfterFailure = 0;
    // What the failure monitoring keeps between ticks.
    RouteFailureState Failures;
    // The running items each route let go (by route index): a rebuild's old
    // lists, what ran for a composition given up. Kept here rather than only
    // in the items' route state, which another route's composition
    // overwrites; see route_silos.h.
    std::vector<std::vector<int>> ReleasedEquip;
    // What of each route's lists runs for it (by route index): while it
    // starts or works, what runs there; once it failed, what of that has not
    // gone off since. A machine the operator switches on again after the
    // failure is his, not the route's.
    std::vector<std::vector<int>> RunForRoute;
    // The item each route's planned stop has taken at its cursor (by route
    // index; its code, 0 none): its mark is given up while its stop delay
    // runs, so nothing else says it is the route's until it is switched off.
    std::vector<qint16> StopTaken;
    // The weighers bound to running routes (one plant).
    ScaleRouteBindings Scales;
    StartStopSeqRecord& Seq(int route)
    {
        if (route < 0)
            route = 0;
        if (static_cast<size_t>(route) >= StartStopSeq.size())
            StartStopSeq.resize(static_cast<size_t>(route) + 1);
        return StartStopSeq[static_cast<size_t>(route)];
    }
};

// Route supervision, once per route-cycle tick right after the scan.
void SuperviseRoutes(PlantContext& plant);
// One step of route `route` (0-based): counts its Timer down by the cycle time;
// the step acts when it runs out.
void RouteStep(PlantContext& plant, int route);
// One step of the preparation of route `routeNumber` (1-based); the last one
// ends the preparation by clearing PrepareDelay.
void PrepareRouteStep(PlantContext& plant, int routeNumber);
// Timed steps of a mill route's sequences (route index 0-based), in
// mill_sequences.cpp.
void TickStartDelay(PlantContext& plant, int route);
void TickStopDelay(PlantContext& plant, int route);
void StepSequenceStart(PlantContext& plant, int route);

}  // namespace granary
