#pragma once
// What route building keeps between the operator's clicks: the route being
// composed and its chosen points, the variants found for them, the candidate
// lists of a start at a silo-selection element, and the variant chosen last
// for each route. One per station, all zero at start-up.
#include "model/routes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <vector>

namespace granary {

struct Settings;
struct Tables;

struct RouteBuildState
{
    // Route number (from 1) being composed on the route toolbar and the
    // toolbar's flag that a composition is open.
    qint16 SelRouteNum = 0;
    qint16 SelRouteFlag = 0;
    // Route number whose selection is shown on the mimic, 0 = none.
    qint16 SelRouteEdit = 0;
    // Modifier of the last mimic click: 0 plain, 1 Ctrl, 2 Shift on a start
    // point (or in branch mode), 3 Shift on an end point.
    qint16 RouteClickMode = 0;
    // 1 while the toolbar's select and add-branch buttons are both down.
    qint16 BranchMode = 0;

    qint16 RouteStartPoint = 0;
    qint16 RouteEndPoint = 0;
    qint16 PrevStartPoint = 0;
    qint16 PrevEndPoint = 0;
    qint16 SelRouteVar1 = 0;
    qint16 SelRouteVar2 = 0;

    // A start at a silo-selection element: its chosen bottom silos in slot order.
    bool SourceSilosSet = false;
    std::array<qint16, 8> SourceSiloNums {};
    qint16 SourceSiloCount = 0;

    // Variant numbers found for the two points, each followed by ",".
    QString RouteVariantText;
    // RouteVariantText split at ","; the last element is empty.
    QStringList RouteVariantNums;
    // The variant chosen last for each route (route index 0..23).
    std::array<qint16, MaxRouteCount> RouteVariantNo {};
    // How often each route (index 0..23) has been composed or prepared
    // again: a route composed or prepared anew to the same points is another
    // run all the same, and a question asked about the earlier one answers
    // for nothing (AskedRun).
    std::array<quint32, MaxRouteCount> Compositions {};

    // Candidates of a start at a silo-selection element, merged by source silo.
    std::vector<RouteListRecord> SiloRouteLists;
    std::vector<qint16> SiloRouteVariants;
    qint16 SiloRouteCount = 0;

    // Via points of a branch, set with the keys "1" and "2" on a selected
    // machine; ViaPoint2 has no key of its own.
    qint16 ViaPoint1 = 0;
    qint16 ViaPoint2 = 0;
    qint16 ViaPoint3 = 0;

    // Request code of the join question; 1 = equipment of the route is held
    // by another route.
    qint16 IntakeCommand = 0;

    // Per route index: 1 when the route has an enabled variant between the
    // two items last searched.
    std::array<qint16, MaxRouteCount> RouteMatchFlags {};
};

// Variant `variant` of route `route` (0-based) in the route-variant table, or
// nullptr when the table holds no such cell.
const RouteListRecord* RouteVariant(const Tables& tables, const Settings& settings, int route, int variant);
// Route `route` (0-based) composed anew ("ВЫБОР", a workplace, another
// station, the variant chosen) or prepared again once ready ("ПОДГ.").
void CountComposition(RouteBuildState& build, int route);

}  // namespace granary
