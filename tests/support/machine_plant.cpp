/*
 * Sets up the shared plant for processor tests and stands in for the scan. The constructor
 * prepares the cycle, the settings and the routes; AddMachine then places an item with its wiring,
 * and SetInputs writes the input bits straight into that item's state record.
 */
#include "support/machine_plant.h"

namespace granary::test {

QString PaddedName(const QString& name)
{
    // The last argument cuts a longer name, so the result has exactly 32 characters either way.
    return name.leftJustified(32, QLatin1Char(' '), true);
}

MachinePlant::MachinePlant()
{
    cycle.CycleTimeMs = 100;
    cycle.FirstCycle = false;
    settings.BellPresent = true;
    tables.Sensors.Resize(tables.EquipCount);
    AddRoutes(24);
}

EquipRecord& MachinePlant::AddMachine(int index, const QString& name, quint8 pictureType, qint16 mode)
{
    EquipRecord& eq = AddItem(index, mode, pictureType);
    eq.Name = PaddedName(name);
    eq.ChanMask = 3;
    // One card per item: controller 1 + index / 8, card index % 8 + 1,
    // control on channel 1 and feedback on channel 2.
    const auto controller = static_cast<qint16>(1 + index / 8);
    // Index 10 gets controller 1 + 10 / 8 = 2 and card 10 % 8 + 1 = 3.
    const auto card = static_cast<qint16>(index % 8 + 1);
    eq.Chan[0] = { 0, controller, card, 1 };
    eq.Chan[1] = { 0, controller, card, 2 };
    return eq;
}

void MachinePlant::SetInputs(int index, quint8 control, quint8 feedback)
{
    State(index).InBits[0] = control;
    State(index).InBits[1] = feedback;
}

void MachinePlant::Scans(int scans, const std::function<void()>& step)
{
    for (int k = 0; k < scans; ++k)
        step();
}

}  // namespace granary::test
