#pragma once
// A plant of its own for tests of the main cycle, the scan and the
// processors: every table, display record and service they work on, a
// settable clock, scripted dialogs, and a frame sender that records what the
// cycle queues for the controllers.
#include "model/link_indicators.h"
#include "model/settings.h"
#include "model/tables.h"
#include "startup/plant_parts.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"

#include <array>
#include <vector>

namespace granary::test {

struct PlantFixture : PlantParts
{
    // `slots` sizes the equipment table (EquipCount = slots, code base 1024);
    // demonstration mode, little-endian bit masks, 100 ms tick.
    explicit PlantFixture(int slots = 31);
    PlantFixture(const PlantFixture&) = delete;
    PlantFixture& operator=(const PlantFixture&) = delete;

    Tables tables;
    Settings settings;
    // What the controller link owns in the station.
    qint16 rxWatchdog = 0;
    LinkIndicators linkIndicators;
    ScriptedDialogService dialogs;
    SettableClock clock;

    // Short names for tables the tests touch often (the same objects).
    Images& images = tables.Images;
    ControllerTable& controllers = tables.Controllers;
    NodeLists& nodeLists = tables.Nodes;
    BellTables& bells = tables.Bells;
    std::array<qint16, 32>& controllerList = settings.ControllerList;

    // Frames queued for the controllers, in order, without check bytes.
    std::vector<std::vector<int>> frames;
    std::vector<QString> tcpQueries;
    // False: the side TCP link is down and drops what it is given.
    bool tcpLinkUp = true;

    PlantContext Context();

    // Puts an item in slot `index`: in use, of `mode` and `pictureType`.
    EquipRecord& AddItem(int index, qint16 mode, quint8 pictureType);
    // Puts a silo-selection element (kind 71) in slot `index` as a route's
    // start (role 1) or end (role 2), with nothing remembered, and makes its
    // selection object.
    EquipRecord& AddSiloSelection(int index, quint8 role);
    // Sizes the route table for `count` routes.
    void AddRoutes(int count);
};

}  // namespace granary::test
