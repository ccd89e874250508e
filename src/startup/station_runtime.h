#pragma once
// The working parts of a running station besides its shared tables and
// settings: the state the main cycle, the scan and the windows share, the
// start-up's own results, and the engine that drives the cycle. The station
// owns one; the engine is built last, on the parts above it.
#include "devices/start_devices.h"
#include "engine/engine.h"
#include "exchange/xml_tables.h"
#include "mimic/display_record.h"
#include "sites/site_startup.h"
#include "startup/main_window_controls.h"
#include "startup/plant_parts.h"
#include "model/main_window_display.h"

#include <QString>
#include <array>
#include <functional>

namespace granary {

class Station;

// What the start-up sequence reads for itself.
struct StartupState
{
    // The side link to the intake server was asked for (two plants).
    bool SideLinkRequested = false;
};

// The plant subsystems' own objects (PlantParts) plus the start-up's
// results, the mimic elements and the engine.
class StationRuntime : public PlantParts
{
public:
    // Built inside the station's constructor: `programFolder` is the
    // station's folder as it keeps it.
    StationRuntime(Station& station, const QString& programFolder);
    StationRuntime(const StationRuntime&) = delete;
    StationRuntime& operator=(const StationRuntime&) = delete;

    frmStartDevices startDevices;
    // Opens the milling-batch blend for the device host's button; the main
    // window installs it (a run without windows has none).
    std::function<void(const std::array<int, 4>& regulators)> openMillingBlend;
    MainWindowControls mainControls;
    MimicElements elements;
    SiteStartup siteStartup;
    StartupState startup;
    NotBellTable notBell;  // Data/NotBell.xml, read by the main window's load

    Engine engine;
};

}  // namespace granary
