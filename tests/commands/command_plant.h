#pragma once
// A plant for the command tests, wired as the station wires it: the images
// and the controller table are those of the tables, and controller frames go
// through a real controller link, so its queues hold what would go on the wire.
#include "commands/equip_commands.h"
#include "link/controller_frame.h"
#include "link/controller_link.h"
#include "support/plant_fixture.h"
#include "support/test_app.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <initializer_list>

namespace granary::test {

// A controller frame as the link queues it: the bytes and their two check bytes.
inline QByteArray Wire(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return WithChecksums(bytes);
}

struct CommandPlant : PlantFixture
{
    CommandPlant()
        : PlantFixture(31)
    {
        TestApp();
        tables.Sensors.Resize(tables.EquipCount);
        tables.RunHours.resize(static_cast<size_t>(tables.EquipCount) + 1);
        settings.ControllerComPort = 1;
        ctx.sendFrame = [this](std::span<const int> frame) { link.SendFrame(frame); };
        ctx.link = &link;
    }

    // Everything queued for the controllers' serial line, oldest first.
    QList<QByteArray> Sent() const
    {
        QList<QByteArray> frames;
        for (int k = 1; k <= link.TxQueue.Count(); ++k)
            frames.append(link.TxQueue.Item(k));
        return frames;
    }
    void ClearSent() { link.TxQueue.Clear(); }

    // A machine with its control on channel row 0 and its feedback on row 1
    // (controller 1, cards 1 and 2, channel `channel`).
    EquipRecord& AddMachine(int index, int channel = 1)
    {
        EquipRecord& eq = AddItem(index, 1, 15);
        eq.Name = QStringLiteral("Конвейер %1").arg(index).leftJustified(32);
        eq.ChanMask = 3;
        eq.Chan[0] = { 0, 1, 1, static_cast<qint16>(channel) };
        eq.Chan[1] = { 0, 1, 2, static_cast<qint16>(channel) };
        return eq;
    }
    // A gate: channel 2 closed, channel 3 open position (controller 2, card 1).
    EquipRecord& AddGate(int index, quint8 kind = 22)
    {
        EquipRecord& eq = AddItem(index, 4, kind);
        eq.ChanMask = 15;
        eq.Chan[0] = { 0, 2, 2, 1 };
        eq.Chan[1] = { 0, 2, 2, 2 };
        eq.Chan[2] = { 0, 2, 1, 3 };
        eq.Chan[3] = { 0, 2, 1, 4 };
        return eq;
    }

    EquipStateRecord& State(int index) { return tables.EquipState.at(static_cast<size_t>(index)); }
    // The simulated input of (controller, card, channel) as the scan would unpack it.
    bool Input(int controller, int card, int channel) const
    {
        return (tables.Images.InputWords(controller - 1, card - 1) & settings.BitMasks[channel - 1]) != 0;
    }
    CommandLayer& Commands() { return commands; }

    QTemporaryDir folder;
    qint16 curEquipIndex = 0;
    ControllerLink link { settings, tables, curEquipIndex, clock, folder.path() };
    PlantContext ctx = Context();
};

}  // namespace granary::test
