#pragma once
// A plant for the machine, fan and status-element processors: 100 ms cycles
// after start-up, bells present, the daily log and the event archive in a
// temporary folder, and helpers to place machines and set their inputs.
#include "support/event_records.h"
#include "support/plant_fixture.h"

#include <QString>
#include <functional>

namespace granary::test {

struct MachinePlant : PlantFixture
{
    MachinePlant();

    // A machine element in slot `index` (below 24) named `name` (stored padded
    // to 32 characters), control row 0 and feedback row 1 on a card of its own.
    EquipRecord& AddMachine(int index, const QString& name, quint8 pictureType = 15, qint16 mode = 1);
    // The inputs the scan would have read for the item this cycle.
    void SetInputs(int index, quint8 control, quint8 feedback);
    EquipStateRecord& State(int index) { return tables.EquipState.at(static_cast<size_t>(index)); }
    // Runs `step` for `scans` scans.
    void Scans(int scans, const std::function<void()>& step);

    EventRecords records { *this };
    PlantContext ctx = Context();
};

// A name as the plan stores it: blank-padded to 32 characters.
QString PaddedName(const QString& name);

}  // namespace granary::test
