#pragma once
// A plant for the processors of gates, flaps, pipes and picture elements:
// 200 ms cycles after start-up, the daily log and event archive in a
// temporary folder, and the frames the scan queues for the controllers.
#include "support/event_records.h"
#include "support/plant_fixture.h"

#include <vector>

namespace granary::test {

struct PositionPlant : PlantFixture
{
    PositionPlant()
    {
        cycle.CycleTimeMs = 200;
        cycle.FirstCycle = false;
        tables.Sensors.Resize(tables.EquipCount);
    }

    // Frames with command byte `command` (byte 4) queued so far.
    std::vector<std::vector<int>> FramesOf(int command) const
    {
        std::vector<std::vector<int>> found;
        for (const auto& frame : frames)
            if (frame.size() > 4 && frame[4] == command)
                found.push_back(frame);
        return found;
    }

    // Panel lamps 0..2 of item `index` on panel controller 20, row `index`,
    // columns 0..2 (so a lamp frame names its lamp by its column).
    void AddLamps(int index)
    {
        settings.MnemoPresence = true;
        tables.MnemoMap.resize(static_cast<size_t>(tables.EquipCount) + 1);
        for (quint8 lamp = 0; lamp < 3; ++lamp)
            tables.MnemoMap[static_cast<size_t>(index)].Lamp[lamp] = { 1, 20, static_cast<quint8>(index), lamp };
    }
    // (lamp, value) of every lamp frame queued, each sent twice as queued.
    std::vector<std::pair<int, int>> Lamps() const
    {
        std::vector<std::pair<int, int>> lamps;
        for (const auto& frame : FramesOf(48))
            lamps.emplace_back(frame[6], frame[7]);
        return lamps;
    }

    EventRecords records { *this };
    PlantContext ctx = Context();
};

}  // namespace granary::test
