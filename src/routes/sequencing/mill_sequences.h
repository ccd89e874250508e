#pragma once
// The start and stop sequences of mill routes (route kind 1): instead of the
// route sequencer, each mill route owns a list of machines read from
// <ProjectBase>_strtst.txt, each with its own start and stop delay. The
// sequence record lives in RouteCycleState::StartStopSeq; the per-tick steps
// (TickStartDelay, TickStopDelay, StepSequenceStart) are declared in
// route_cycle.h, as the main cycle calls them.
#include <QtGlobal>

namespace granary {

struct PlantContext;
struct RouteCycleState;
struct Settings;
struct Tables;

// The file's own limit; lines past it are dropped.
inline constexpr int MaxSequenceItems = 196;
// Output masks of the immediate stop: one byte per controller node and card.
inline constexpr int SequenceStopNodes = 32;
inline constexpr int SequenceStopCards = 8;

// Reads <ProjectBase>_strtst.txt ("text;start s;stop s;equipment;route
// number" per line) into the sequences. Does nothing when the start-up made
// no sequence table (no route of a kind above 0) or the file is missing.
// Lines with too few fields, a route number outside 1..RouteCount, an
// equipment index outside the table or past the 196th item of a route are
// skipped.
void LoadStartStopLists(const Tables& tables, const Settings& settings, RouteCycleState& routeCycle);

// The operator's start, planned stop and immediate stop of mill route
// `route` (index from 0), as the confirmation window confirms them.
void StartSequence(PlantContext& plant, int route);
void StopSequence(PlantContext& plant, int route);
void EmergencyStopSequence(PlantContext& plant, int route);
// Deblocks (deblock != 0) or blocks the sequence's machines.
void BlockSequence(PlantContext& plant, int route, int deblock);

// The stopping step (state 2), run by StepSequenceStart.
void StepSequenceStop(PlantContext& plant, int route);
// The immediate stop in work mode: one output-mask frame per controller node,
// sent twice.
void SendSequenceStop(PlantContext& plant, int route);

}  // namespace granary
