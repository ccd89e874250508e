#pragma once
// The shared tables of one running station: what the plan, the project files
// and the controllers' answers fill and several subsystems read. The station
// owns one `Tables`; every subsystem gets it (or the tables it needs) by
// reference. The state a subsystem keeps for itself lives in that subsystem's
// own object, not here.
#include "model/bell_tables.h"
#include "model/commut_records.h"
#include "model/controller_record.h"
#include "model/crop_table.h"
#include "model/equip_record.h"
#include "model/equip_state.h"
#include "model/images.h"
#include "model/mimic_lines_table.h"
#include "model/mnemo_map.h"
#include "model/node_lists.h"
#include "model/plan_capacity.h"
#include "model/route_toolbar.h"
#include "model/routes.h"
#include "model/run_hours_record.h"
#include "model/sensor_table.h"
#include "model/shift_operator.h"
#include "model/silo_groups.h"
#include "model/tube_groups.h"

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
    std::vector<QString> RouteArchTexts2;  // crop chosen for the route, for the archive records
    std::vector<QString> RouteArchTexts3;  // time text of an immediate stop
    std::vector<QString> RouteArchTexts4;  // time text and "/" of the route's last archive record
    std::vector<QString> RouteCropName;
    std::vector<qint16> RouteCropIndex;
    // Gate groups 0..4 x RouteCount; column g - 1 holds the gates of group g:
    // row 0 their count, rows 1.. their equipment indices.
    std::vector<std::array<qint16, GateGroupRows>> GateGroupTable;
    // Equipment the operator marked as intermediate route points; starts as the
    // single entry 0.
    std::vector<qint16> RouteMarks;

    // Project and controller tables.
    ControllerTable Controllers;   // controllers.ini: controller n in entry n - 1, with its maps
    MimicLineTable MimicLines;     // sized for MimicLineCount by the plan load
    BellTables Bells;
    NodeLists Nodes;
    CropTable Crops;
    granary::Images Images;   // process images and the value tables the controller answers fill
    SensorTable Sensors;      // Sensors(equipment, slot)
    RouteToolbars Toolbars;   // workplace toolbar records (<ProjectBase>.tol)
    TubeGroupTable TubeGroups;  // rotary pipes 1..24 and their position elements
    SiloGroupTable SiloGroups;  // silo groups of the silo-system elements (<ProjectBase>.syl)
    CommutTable Commut;       // route records shared with the other stations
    ShiftOperator Operator;   // the operator on duty, named by every archive record
    std::vector<MnemoLampRecord> MnemoMap;  // hardware mimic-panel lamps by slot (<ProjectBase>.mne)
    std::vector<RouteListRecord> RouteVariants;  // route r, variant v at r * (RouteVariantCount + 1) + v; empty if none
    std::vector<RunHoursRecord> RunHours;  // slots 0..EquipCount once the run-hours file is read; empty before

    // Slot index and position of an equipment code of a route list.
    qint32 CodeIndex(qint32 code) const { return granary::CodeIndex(code, EquipCodeBase); }
    qint32 CodePosition(qint32 code) const { return granary::CodePosition(code, EquipCodeDiv); }
};

// Sizes the equipment table and its run-state tables, slots 0..EquipCount, all
// empty, and sets the counts the plan header decided. A plan the load refused
// gets the empty layout: one slot and code base 0, so no loop runs.
void SizeEquipTables(Tables& tables, const PlanLayout& layout);

}  // namespace granary
