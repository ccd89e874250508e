// The lamp mask sent to the hardware panel's board at the first scan.
#include "engine/processors/mimic_panel_lamps.h"
#include "link/controller_frame.h"
#include "link/controller_link.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(static_cast<char>(v));
    return b;
}

struct Lamp
{
    int slot;
    int entry;  // lamp entry 0 or 1 of the slot's record
    quint8 controller;
    quint8 card;
    quint8 channel;
};

TEST(BuildLampMaskFrame, MaskBytesAndFrame)
{
    const struct
    {
        const char* name;
        std::vector<Lamp> lamps;
        QByteArray frame;  // byte 5 = 0; empty: nothing is sent
    } cases[] = {
        { "no lamp", {}, {} },
        { "card 1 channel 3", { { 3, 0, 21, 1, 3 } }, Bytes({ 21, 5, 0, 4, 52, 0, 7, 1, 1, 0x08 }) },
        { "two cards", { { 3, 0, 21, 1, 0 }, { 4, 0, 21, 2, 9 } },
            Bytes({ 21, 13, 0, 4, 52, 0, 7, 9, 1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x02 }) },
        { "channels 4 and 12", { { 3, 0, 21, 1, 4 }, { 4, 0, 21, 1, 12 } },
            Bytes({ 21, 6, 0, 4, 52, 0, 7, 2, 1, 0x10, 0x10 }) },
        { "card 17 is group 1", { { 3, 0, 21, 17, 3 } }, Bytes({ 21, 5, 0, 4, 52, 0, 7, 1, 1, 0x08 }) },
        // Channel 55 is the last bit of a group's seven bytes.
        { "channel 55", { { 3, 0, 21, 1, 55 } }, Bytes({ 21, 5, 0, 4, 52, 0, 13, 1, 1, 0x80 }) },
        { "channel 56 left out", { { 3, 0, 21, 1, 56 } }, {} },
        // A mask whose only lamp sits in byte 0 is sent as well.
        { "byte 0 only", { { 3, 0, 21, 0, 2 } }, Bytes({ 21, 5, 0, 4, 52, 0, 0, 1, 1, 0x04 }) },
        // Node: entry 0 of the last slot that has one, else entry 1.
        { "node from entry 0", { { 3, 0, 21, 1, 0 }, { 5, 1, 22, 1, 1 } },
            Bytes({ 21, 5, 0, 4, 52, 0, 7, 1, 1, 0x03 }) },
        { "node from entry 1", { { 5, 1, 22, 1, 1 } }, Bytes({ 22, 5, 0, 4, 52, 0, 7, 1, 1, 0x02 }) },
    };
    for (const auto& c : cases) {
        PlantFixture plant;
        plant.tables.MnemoMap.resize(static_cast<size_t>(plant.tables.EquipCount) + 1);
        for (const Lamp& l : c.lamps)
            plant.tables.MnemoMap[static_cast<size_t>(l.slot)].Lamp[static_cast<size_t>(l.entry)]
                = { 1, l.controller, l.card, l.channel };
        EXPECT_EQ(BuildLampMaskFrame(plant.tables, 0).toHex(' '), c.frame.toHex(' ')) << c.name;
    }
}

TEST(SendMnemoLampMask, TwoFramesOnThePanelLink)
{
    PlantFixture plant;
    plant.settings.MnemoCommunType = 1;
    plant.tables.MnemoMap.resize(static_cast<size_t>(plant.tables.EquipCount) + 1);
    plant.tables.MnemoMap[3].Lamp[0] = { 1, 21, 1, 3 };
    const qint16 curEquip = 0;
    ControllerLink link(plant.settings, plant.tables, curEquip, plant.clock, QString());
    link.Tcp2SendQueue.SocketConnected = true;
    PlantContext ctx = plant.Context();
    ctx.link = &link;

    SendMnemoLampMask(ctx);
    EXPECT_TRUE(link.Tcp2SendQueue.Items.isEmpty());

    plant.settings.MnemoPresence = true;
    SendMnemoLampMask(ctx);
    EXPECT_EQ(link.Tcp2SendQueue.Items,
        (QList<QByteArray> { WithChecksums(Bytes({ 21, 5, 0, 4, 52, 0, 7, 1, 1, 0x08 })),
            WithChecksums(Bytes({ 21, 5, 0, 4, 52, 1, 7, 1, 1, 0x08 })) }));
    EXPECT_TRUE(plant.frames.empty());
}

}  // namespace
}  // namespace granary::test
