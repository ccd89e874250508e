#pragma once
// The shared tables of one running station. The station owns one `Tables`;
// every subsystem gets it (or the tables it needs) by reference.
#include "alarms/alarm_bells.h"
#include "alarms/process_records.h"
#include "engine/processors/output_readback.h"
#include "engine/processors/site_tables.h"
#include "engine/processors/value_sources.h"
#include "engine/run_hours.h"
#include "model/commut_records.h"
#include "exchange/remote_report.h"
#include "exchange/time_work_xml.h"
#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "interlocks/logic_rules_load.h"
#include "commands/command_layer.h"
#include "commands/shakers.h"
#include "interlocks/sensor_reactions.h"
#include "model/sensor_table.h"
#include "model/mnemo_map.h"
#include "model/bell_tables.h"
#include "model/controller_record.h"
#include "model/crop_table.h"
#include "model/equip_record.h"
#include "model/equip_state.h"
#include "model/images.h"
#include "model/mimic_lines_table.h"
#include "model/node_lists.h"
#include "model/plan_capacity.h"
#include "model/routes.h"
#include "model/run_hours_record.h"
#include "routes/sequencing/failure_messages.h"
#include "routes/sequencing/flagged_route_stop.h"
#include "routes/sequencing/route_tables.h"
#include "routes/sequencing/start_signal.h"
#include "model/silo_groups.h"
#include "model/route_toolbar.h"

#include <QString>
#include <array>
#include <vector>

namespace granary {

struct Tables
{
    // Equipment table, slots 0..EquipCount; slot 0 is never loaded and stays
    // empty. Every loop runs 1..EquipCount and skips slots whose InUse is 0.
    std::vector<EquipRecord> Equip;
    qint16 EquipCount = 0;
    qint16 EquipCodeBase = 0;
    qint16 EquipCodeDiv = 0;
    qint16 MimicLineCount = 0;

    // Run state, parallel to Equip; EquipStateSaved is the status history as
    // read at start-up.
    std::vector<EquipStateRecord> EquipState;
    std::vector<EquipStateRecord> EquipStateSaved;

    // Route table and per-route arrays, entries 0..RouteCount (route n in entry
    // n - 1); empty when the project has no routes.
    qint16 RouteCount = 0;
    std::vector<RouteRecord> Routes;
    std::vector<RouteListRecord> RouteList1;
    std::vector<RouteListRecord> RouteList2;
    std::vector<RouteListRecord> RouteList3;
    std::vector<QString> RouteArchTexts;
    std::vector<QString> RouteArchTexts1;
    std::vector<QString> RouteArchTexts2;  // start time text of the route-start archive record
    std::vector<QString> RouteArchTexts3;  // time text of an immediate stop
    std::vector<QString> RouteCropName;
    std::vector<qint16> RouteCropIndex;
    // Gate groups 0..4 x RouteCount; column g - 1 holds the gates of group g:
    // row 0 their count, rows 1.. their equipment indices.
    std::vector<std::array<qint16, GateGroupRows>> GateGroupTable;
    // Equipment the operator marked as intermediate route points; starts as the
    // single entry 0.
    std::vector<qint16> RouteMarks;

    // Tables of other subsystems, one line each.
    ControllerTable Controllers;   // controllers.ini: controller n in entry n - 1, with its maps
    MimicLineTable MimicLines;     // sized for MimicLineCount by the plan load
    BellTables Bells;
    NodeLists Nodes;
    CropTable Crops;
    granary::Images Images;   // process images and the value tables the controller answers fill
    SensorTable Sensors;      // Sensors(equipment, slot)
    LogicRules Rules;         // switch-off and switch-on rules of the project
    RouteToolbars Toolbars;   // workplace toolbar records (<ProjectBase>.tol)
    TubeGroupTable TubeGroups;  // rotary pipes 1..24 and their position elements
    SiloGroupTable SiloGroups;  // silo groups of the silo-system elements (<ProjectBase>.syl)
    CommutTable Commut;       // route records shared with the other stations
    SiteTables Sites;         // fixed tripper positions of one plant
    std::vector<MnemoLampRecord> MnemoMap;  // hardware mimic-panel lamps by slot (<ProjectBase>.mne)
    std::vector<RouteListRecord> RouteVariants;  // route r, variant v at r * (RouteVariantCount + 1) + v; empty if none
    std::vector<RunHoursRecord> RunHours;  // slots 0..EquipCount once the run-hours file is read; empty before
    CommandLayer Commands;  // state and request queues of the equipment command layer
    ShakerTable Shakers;  // filter shakers from DATA/Shake.txt
    FieldBusState FieldBus;  // field-bus answer counters and the Modbus ASCII gate request
    AlarmBells BellSignals;  // the bells' running signals and the bell indicator
    MessageJournal Journal;  // failure line flags and the short message journal
    StartSignalState StartSignal;  // the route start signal
    SensorReactionState SensorReactions;  // what the sensor reactions reported last
    OutputReadBackState OutputReadBack;  // nodes whose outputs are read back, one per second
    RunHoursState RunHoursInfo;  // RefIndex and the per-minute accounting of RunHours
    ProcessRecords ProcessLog;  // trend samples, process-database rows and shift values of the scan
    RemoteReport Remote;  // analog values for the remote command client
    MotoSensTable MotoSens;  // run-sensor norms of machines without a controller channel
    FieldBusImages BusImages;  // level meters, DCON modules, Modbus ASCII devices, weighing terminals
    ValueSources ValueLinks;  // weighers and scale port the value elements read; inverter list
    FlaggedRouteStops FlaggedStops;  // routes asked to stop their flagged equipment

    // Slot index and position of an equipment code of a route list.
    qint32 CodeIndex(qint32 code) const { return granary::CodeIndex(code, EquipCodeBase); }
    qint32 CodePosition(qint32 code) const { return granary::CodePosition(code, EquipCodeDiv); }
    bool IsEquipIndex(qint32 index) const { return index >= 1 && index <= EquipCount && size_t(index) < Equip.size(); }
};

// Sizes the equipment table and its run-state tables, slots 0..EquipCount, all
// empty, and sets the counts the plan header decided. A plan the load refused
// gets the empty layout: one slot and code base 0, so no loop runs.
void SizeEquipTables(Tables& tables, const PlanLayout& layout);

}  // namespace granary
