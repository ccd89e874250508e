#include "startup/station_runtime.h"

#include "startup/station.h"

namespace granary {

namespace {

PlantContext MakeContext(Station& s, StationRuntime& r, const QString& programFolder)
{
    ControllerLink& link = s.link;
    return PlantContext { s.tables, s.tables.Images, s.settings, s.tables.Controllers, s.tables.Nodes, s.tables.Bells,
        r.startPhases, s.settings.ControllerList, link.RxWatchdog, r.branch2ControllerCount, r.modbus, r.devices,
        r.displayBoard, link.Indicators, r.mainWindow, r.mimic, r.routeCycle, r.sites, r.cycle, s.dialogs, s.clock,
        programFolder, [&link](std::span<const int> frame) { link.SendFrame(frame); },
        [](const QString&) {
            // The intake server's side link is not part of this station yet.
        },
        &link };
}

}  // namespace

StationRuntime::StationRuntime(Station& station, const QString& programFolder)
    : engine(MakeContext(station, *this, programFolder))
{
}

}  // namespace granary
