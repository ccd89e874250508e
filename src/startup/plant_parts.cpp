#include "startup/plant_parts.h"

#include "commands/command_layer_slots.h"
#include "devices/device_collection.h"
#include "devices/panel_device.h"
#include "exchange/commut_records.h"
#include "routes/building/remote_route_commands.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_selection.h"
#include "routes/building/route_variant_lookup.h"
#include "model/tables.h"

namespace granary {

PlantContext MakePlantContext(Tables& tables, Settings& settings, PlantParts& parts, PlantLinkParts links,
    DialogService& dialogs, const Clock& clock, const QString& programFolder)
{
    // The route sequencing publishes its routes through the shared records.
    parts.routeCycle.SaveCommutRecord = [&settings, &tables](int route) {
        SaveCommutRecord(settings, tables.Commut, route);
    };
    parts.routeCycle.ClearCommutRecord = [&settings, &tables](int route) {
        ClearCommutRecord(settings, tables.Commut, route);
    };
    // Route building's side of the routes the sequencing gives up.
    parts.routeCycle.ForgetComposedPoints = [](PlantContext& plant) {
        plant.routeBuild.RouteStartPoint = 0;
        plant.routeBuild.RouteEndPoint = 0;
    };
    parts.routeCycle.UpdateVariantSelector = &UpdateVariantSelector;
    parts.routeCycle.ClearRouteSelection = &ClearRouteSelection;
    parts.routeCycle.RemoveRemoteMark = &RemoveRemoteMark;
    // A silo selection's caption (its top silo) is drawn over its picture
    // from the element's display record.
    parts.siloSelections.drawForeText = [&mimic = parts.mimic](int index, const QString& text) {
        if (ElementDisplayRecord* d = mimic.Element(index))
            d->Caption = text;
    };
    // A process device stands on the mimic as its panel, which it keeps and
    // moves itself; the marks frame the panel.
    parts.mimic.ObjectWidget = [&devices = parts.devices](int index) -> std::optional<QRect> {
        if (const auto* device = dynamic_cast<const PanelDevice*>(devices.Find(index)))
            return device->PanelFrame();
        return std::nullopt;
    };
    // A site's watch pauses while a route's start/stop sequence is busy.
    parts.sites.ob_Kelmada.sequenceState = [](PlantContext& plant, int route) -> qint16 {
        return plant.routeCycle.Seq(route).State;
    };
    // The scale report of the site that keeps one, each time a route enters its working state.
    parts.routeCycle.WriteScaleReport = [&sites = parts.sites](PlantContext& plant) {
        sites.ob_Dalsk.WriteScaleReport(plant);
    };
    return PlantContext {
        .tables = tables,
        .settings = settings,
        .cycle = parts.cycle,
        .startPhases = parts.startPhases,
        .commands = parts.commands,
        .timerAsp = parts.timerAsp,
        .shakers = parts.shakers,
        .fieldBus = parts.fieldBus,
        .busImages = parts.busImages,
        .modbus = parts.modbus,
        .devices = parts.devices,
        .siloSelections = parts.siloSelections,
        .bellSignals = parts.bellSignals,
        .processLog = parts.processLog,
        .journal = parts.journal,
        .startSignal = parts.startSignal,
        .flaggedStops = parts.flaggedStops,
        .routeCycle = parts.routeCycle,
        .holders = parts.holders,
        .routeBuild = parts.routeBuild,
        .sensorReactions = parts.sensorReactions,
        .rules = parts.rules,
        .outputReadBack = parts.outputReadBack,
        .runHoursInfo = parts.runHoursInfo,
        .valueLinks = parts.valueLinks,
        .motoSens = parts.motoSens,
        .remote = parts.remote,
        .intake = parts.intake,
        .sites = parts.sites,
        .siteTables = parts.siteTables,
        .displayBoard = parts.displayBoard,
        .historyView = parts.historyView,
        .linkIndicators = links.linkIndicators,
        .mainWindow = parts.mainWindow,
        .mimic = parts.mimic,
        .rxWatchdog = links.rxWatchdog,
        .branch2ControllerCount = parts.branch2ControllerCount,
        .dialogs = dialogs,
        .clock = clock,
        .programFolder = programFolder,
        .sendFrame = std::move(links.sendFrame),
        .tcpQueryData = std::move(links.tcpQueryData),
        .link = links.link,
        .commandSlots = CommandLayerSlots(),
    };
}

}  // namespace granary
