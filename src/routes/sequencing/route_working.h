#pragma once
// A route that has started all its machines becomes working: its step, label
// and status label, the marks on its equipment, the start record of the
// route archive, its scale for the mass accounting, the shared record the
// other stations read; and one line in the day's route log <date>.rou.
#include <QString>

namespace granary {

struct PlantContext;

// Route `route` (0-based) becomes working. A route applied from another
// station (`fromRemote`, or RemoteSet on the route) is not published again.
void SetRouteWorking(PlantContext& plant, int route, bool fromRemote = false);

// Binds the last scale of the route's equipment list for the mass accounting
// and takes its counter reading as the mass at start.
void RecordRouteScale(PlantContext& plant, int route);

// "#<date time>#" then per item of the equipment list its markers ("%" last,
// "$" first, "@" scale), trimmed name and position arrow, each ended by ";".
QString RouteLogLine(const PlantContext& plant, int route);
void LogRouteStart(PlantContext& plant, int route);

// Appends `line` (cp1251, CR LF) to <ArchivePath>/<dd_MM_yyyy>.<extension>,
// creating the folder. False when it cannot be written.
bool AppendRouteLog(PlantContext& plant, const QString& line, const QString& extension);

}  // namespace granary
