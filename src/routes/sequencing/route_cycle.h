#pragma once
// The route work the main cycle runs on every route-cycle tick: supervision,
// the step of each route, the preparation step, the milling sequences, and the
// redraw of a route. The steps' own decisions are the sequencer's; here each
// keeps only its countdown and the state the cycle reads.
#include "routes/sequencing/route_drawing.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

struct PlantContext;

// State of a mill route's start and stop sequence: -1 start delay running,
// -2 stop delay running, 1 and 2 steps of the start sequence, 0 idle.
struct StartStopSeqRecord
{
    qint16 State = 0;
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
// Timed steps of a mill route's sequences (route index 0-based).
void TickStartDelay(PlantContext& plant, int route);
void TickStopDelay(PlantContext& plant, int route);
void StepSequenceStart(PlantContext& plant, int route);

// The bell-failure window "ОШИБКА ЗВОНКА", shown without waiting.
void ShowBellFailure(PlantContext& plant);

}  // namespace granary
