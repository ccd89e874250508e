#pragma once
// The operator's question "which routes join these two points?": Enter on the
// main window with a start and an end point marked on the mimic. The answer is
// the two lists of the route-fault window: the two items' names, and the
// numbers of the routes that join them or "нет".
#include <QStringList>
#include <QtGlobal>

namespace granary {

struct PlantContext;

struct RouteCheckLists
{
    QStringList lstEmerg;  // the start and the end item's names, as stored (32 characters)
    QStringList lstEmMsg;  // route numbers from 1, or "нет"
    // Some route joins them: the window shows itself with its column captions.
    bool Found = false;
};

// Searches the route variants from `start` to `end` and clears both points,
// so the next check needs two new picks. Points outside the item table give
// empty names and are cleared as well.
RouteCheckLists RouteCheck(PlantContext& plant, qint16& start, qint16& end);

}  // namespace granary
