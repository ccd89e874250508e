#include "startup/plant_parts.h"

namespace granary {

PlantContext MakePlantContext(Tables& tables, Settings& settings, PlantParts& parts, PlantLinkParts links,
    DialogService& dialogs, const Clock& clock, const QString& programFolder)
{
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
        .bellSignals = parts.bellSignals,
        .processLog = parts.processLog,
        .journal = parts.journal,
        .startSignal = parts.startSignal,
        .flaggedStops = parts.flaggedStops,
        .routeCycle = parts.routeCycle,
        .sensorReactions = parts.sensorReactions,
        .rules = parts.rules,
        .outputReadBack = parts.outputReadBack,
        .runHoursInfo = parts.runHoursInfo,
        .valueLinks = parts.valueLinks,
        .motoSens = parts.motoSens,
        .remote = parts.remote,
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
    };
}

}  // namespace granary
