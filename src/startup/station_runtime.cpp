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
        // The station's side TCP link is built after this part; it is only
        // reached once the cycle runs.
        [&s](const QString& text) { s.links.SiteClient.TCP_QueryData(text); }, &link };
}

}  // namespace

StationRuntime::StationRuntime(Station& station, const QString& programFolder)
    : engine(MakeContext(station, *this, programFolder))
{
    mimic.Layout = &elements;
}

}  // namespace granary
