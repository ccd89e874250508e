#pragma once
// The objects in which each plant subsystem keeps its own state, owned
// together by the station's runtime (and by the tests' plant), and the one
// function that binds them with the shared tables and the services into the
// plant context. Station and tests build the context the same way.
#include "alarms/alarm_bells.h"
#include "alarms/history_view.h"
#include "alarms/process_records.h"
#include "commands/command_layer.h"
#include "commands/shakers.h"
#include "commands/start_phase.h"
#include "commands/timer_asp.h"
#include "devices/device_collection.h"
#include "plant/output_readback.h"
#include "silos/silo_selections.h"
#include "sites/site_tables.h"
#include "engine/processors/value_sources.h"
#include "engine/run_hours.h"
#include "exchange/remote_report.h"
#include "exchange/time_work_xml.h"
#include "exchange/truck_intake.h"
#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "fieldbus/modbus_options.h"
#include "interlocks/logic_rules_load.h"
#include "interlocks/sensor_reactions.h"
#include "link/display_board_link.h"
#include "mimic/element_display.h"
#include "model/main_window_display.h"
#include "plant/cycle_state.h"
#include "plant/machine_holders.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/flagged_route_stop.h"
#include "routes/sequencing/route_cycle.h"
#include "commands/start_signal.h"
#include "sites/site_hooks.h"

#include <QString>
#include <functional>
#include <span>

namespace granary {

struct PlantParts
{
    CycleState cycle;
    StartPhaseTable startPhases;
    CommandLayer commands;
    TimerAspState timerAsp;
    ShakerTable shakers;
    FieldBusState fieldBus;
    FieldBusImages busImages;
    ModbusLinkOptions modbus;
    DeviceCollection devices;
    SiloSelections siloSelections;
    AlarmBells bellSignals;
    ProcessRecords processLog;
    MessageJournal journal;
    StartSignalState startSignal;
    FlaggedRouteStops flaggedStops;
    RouteCycleState routeCycle;
    MachineHolders holders;
    RouteBuildState routeBuild;
    SensorReactionState sensorReactions;
    LogicRules rules;
    OutputReadBackState outputReadBack;
    RunHoursState runHoursInfo;
    ValueSources valueLinks;
    MotoSensTable motoSens;
    RemoteReport remote;
    TruckIntake intake;
    SiteHooks sites;
    SiteTables siteTables;
    DisplayBoardLink displayBoard;
    HistoryViewState historyView;
    MainWindowDisplay mainWindow;
    MimicDisplay mimic;
    qint16 branch2ControllerCount = 0;
};

// What the controller link gives the plant: its receive watchdog, its
// indicators, the frame sender; none of it in tests but what they record.
struct PlantLinkParts
{
    qint16& rxWatchdog;
    LinkIndicators& linkIndicators;
    std::function<void(std::span<const int> frame)> sendFrame;
    std::function<bool(const QString& text)> tcpQueryData;
    ControllerLink* link = nullptr;
};

PlantContext MakePlantContext(Tables& tables, Settings& settings, PlantParts& parts, PlantLinkParts links,
    DialogService& dialogs, const Clock& clock, const QString& programFolder);

}  // namespace granary
