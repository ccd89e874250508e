#pragma once
// The element the operator picked last on the mimic; the pop-up menus and the
// property dialogs work on it.
#include <QtGlobal>

namespace granary {

struct MimicSelection
{
    qint16 CurEquipIndex = 0;
    // Routes chosen by start and end point on the mimic, and the points chosen.
    bool PointRouteMode = false;
    qint16 RouteStartPoint = 0;
    qint16 RouteEndPoint = 0;
};

}  // namespace granary
