#pragma once
// Route tables built once at start-up: the route-variant table read from
// <ProjectBase>.pta with the variant count of every route, the gate systems,
// the rotary-pipe groups, and the route kinds taken from the route toolbar.
#include "model/tube_groups.h"

#include <QtGlobal>
#include <array>

namespace granary {

struct MainWindowDisplay;
struct RouteCycleState;
struct RouteToolbars;
struct Settings;
struct Tables;

// Reads the variants of routes 0 .. RouteCount - 1 into RouteVariants (a
// missing file or records past its end read as empty variants), sets each
// route's ComplPathNum to the number of variants before the first empty one,
// and fills the gate systems 1 .. 4 x RouteCount from the gates of the plan.
void LoadRouteTable(Tables& tables, const Settings& settings);

// Groups the pipe-position elements by their technological number "pipe.position"
// (3.12 is position 12 of pipe 3). Names outside pipes 1..24 or positions
// 1..24 are passed over.
void BuildEquipGroups(const Tables& tables, TubeGroupTable& groups);

// Copies each route's kind from its toolbar record and, for conveying routes,
// the block and keep-starting-on-failure settings. With any mill route the
// start/stop sequence table is made for every route.
void InitRouteKinds(Tables& tables, const RouteToolbars& toolbars, RouteCycleState& routeCycle);

// Each route's status label starts with its workplace's label ("M1"): the
// marks of a route another station drives are appended to it and removed
// from it again.
void InitRouteLabelCaptions(const Tables& tables, const RouteToolbars& toolbars, MainWindowDisplay& window);

}  // namespace granary
