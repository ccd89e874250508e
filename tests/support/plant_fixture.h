#pragma once
// A plant of its own for tests of the main cycle, the scan and the
// processors: every table, display record and service they work on, a
// settable clock, scripted dialogs, and a frame sender that records what the
// cycle queues for the controllers.
#include "commands/start_phase.h"
#include "devices/device_collection.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "fieldbus/modbus_options.h"
#include "link/display_board_link.h"
#include "mimic/element_display.h"
#include "model/bell_tables.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "model/node_lists.h"
#include "model/settings.h"
#include "model/tables.h"
#include "routes/sequencing/route_cycle.h"
#include "sites/site_hooks.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "model/link_indicators.h"
#include "model/main_window_display.h"

#include <array>
#include <vector>

namespace granary::test {

struct PlantFixture
{
    // `slots` sizes the equipment table (EquipCount = slots, code base 1024);
    // demonstration mode, little-endian bit masks, 100 ms tick.
    explicit PlantFixture(int slots = 31);

    Tables tables;
    Images images;
    Settings settings;
    ControllerTable controllers;
    NodeLists nodeLists;
    BellTables bells;
    StartPhaseTable startPhases;
    std::array<qint16, 32> controllerList {};
    qint16 rxWatchdog = 0;
    qint16 branch2ControllerCount = 0;
    ModbusLinkOptions modbus;
    DeviceCollection devices;
    DisplayBoardLink displayBoard;
    LinkIndicators linkIndicators;
    MainWindowDisplay mainWindow;
    MimicDisplay mimic;
    RouteCycleState routeCycle;
    SiteHooks sites;
    CycleState cycle;
    ScriptedDialogService dialogs;
    SettableClock clock;

    // Frames queued for the controllers, in order, without check bytes.
    std::vector<std::vector<int>> frames;
    std::vector<QString> tcpQueries;

    PlantContext Context();

    // Puts an item in slot `index`: in use, of `mode` and `pictureType`.
    EquipRecord& AddItem(int index, qint16 mode, quint8 pictureType);
    // Sizes the route table for `count` routes.
    void AddRoutes(int count);
};

}  // namespace granary::test
