#include "startup/station_runtime.h"

#include "startup/station.h"

#include "commands/timer_asp.h"
#include "engine/processors/platforms.h"

namespace granary {

namespace {

PlantContext MakeContext(Station& s, StationRuntime& r, const QString& programFolder)
{
    ControllerLink& link = s.link;
    PlantLinkParts links { link.RxWatchdog, link.Indicators,
        [&link](std::span<const int> frame) { link.SendFrame(frame); },
        // The station's side TCP link is built after this part; it is only
        // reached once the cycle runs.
        [&s](const QString& text) { return s.links.SiteClient.TCP_QueryData(text); }, &link };
    return MakePlantContext(s.tables, s.settings, r, std::move(links), s.dialogs, s.clock, programFolder);
}

}  // namespace

StationRuntime::StationRuntime(Station& station, const QString& programFolder)
    : engine(MakeContext(station, *this, programFolder))
{
    mimic.Layout = &elements;
    // The intake server's answers act on the plant the engine runs.
    InstallIntakeAnswers(engine.Context());
    QObject::connect(&timerAsp.TimerAsp, &QTimer::timeout, &timerAsp.TimerAsp,
        [this] { TimerAsp_Timer(engine.Context()); });
}

}  // namespace granary
