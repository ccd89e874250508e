// Unpacking the input images and reading each item's eight inputs.
#include "engine/input_images.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

class InputImagesTest : public ::testing::Test
{
protected:
    // The context refers to the live plant: tests change settings and images after this point, and
    // the functions under test see the changes.
    InputImagesTest()
        : ctx(plant.Context())
    {
    }

    // The data source picks the image that is read: 0 the controller images, 2 Modbus image B, 3
    // the standard Modbus coils and discrete inputs.
    EquipRecord& Item(int index, qint16 mode, quint8 dataSource = 0)
    {
        EquipRecord& eq = plant.AddItem(index, mode, 15);
        eq.DataSource = dataSource;
        return eq;
    }
    const std::array<quint8, 8>& InBits(int index)
    {
        return plant.tables.EquipState[static_cast<size_t>(index)].InBits;
    }

    // Must stay declared before ctx, because members are initialised in declaration order and ctx
    // is built from it.
    test::PlantFixture plant;
    PlantContext ctx;
};

TEST_F(InputImagesTest, UnpacksWordsByBitOrderWithinTheConfiguredCounts)
{
    plant.settings.ControllerCount = 2;
    plant.images.InputWords(0, 0) = 1;
    // Bits 0 and 7 are set, so channels 0 and 7 must read 1.
    plant.images.InputWords(1, 7) = 0x81;
    plant.images.InputWords(2, 0) = 1;  // controller 3 is not configured
    // Unpacking a bit gives 0 or 1, so a 7 that survives shows the cell was not written.
    plant.images.InputBits(2, 0, 0) = 7;
    UnpackInputBits(ctx);
    EXPECT_EQ(plant.images.InputBits(0, 0, 0), 1);
    EXPECT_EQ(plant.images.InputBits(0, 0, 1), 0);
    EXPECT_EQ(plant.images.InputBits(1, 7, 0), 1);
    EXPECT_EQ(plant.images.InputBits(1, 7, 7), 1);
    EXPECT_EQ(plant.images.InputBits(1, 7, 6), 0);
    EXPECT_EQ(plant.images.InputBits(2, 0, 0), 7) << "outside the counts the image keeps its value";

    // Bytes low first, channels from the high bit down.
    InitBitMasks(plant.settings, false);
    // With these masks bit 7 is channel 0 and bit 15 is channel 8, so 0x8000 appears only once 16
    // channels per card are unpacked.
    plant.images.InputWords(0, 0) = 0x8000;
    UnpackInputBits(ctx);
    EXPECT_EQ(plant.images.InputBits(0, 0, 0), 0);
    EXPECT_EQ(plant.images.InputBits(0, 0, 8), 0) << "8 channels per card configured";
    plant.controllers.MaxNumChannInSlot = 16;
    UnpackInputBits(ctx);
    EXPECT_EQ(plant.images.InputBits(0, 0, 8), 1);
}

// The counts run far past the last cells used here, controller 31 and card 63, so the unpacking
// has to stop at the image size and not at the configured count.
TEST_F(InputImagesTest, CountsBeyondTheImagesAreBounded)
{
    plant.settings.ControllerCount = 500;
    plant.controllers.MaxNumSlots = 300;
    plant.controllers.MaxNumChannInSlot = 300;
    plant.branch2ControllerCount = 1000;
    plant.images.InputWords(31, 63) = -1;
    UnpackInputBits(ctx);
    UnpackInputBits2(ctx);
    EXPECT_EQ(plant.images.InputBits(31, 63, 31), 1);
    EXPECT_EQ(plant.images.InputBits(31, 63, 32), 0) << "channels 32..63 have no mask";
}

TEST_F(InputImagesTest, SecondBranchChannelZeroIsTheHighBit)
{
    plant.branch2ControllerCount = 3;
    plant.images.InputBytes2(2, 0) = 128;
    plant.images.InputBytes2(2, 8) = 0xFF;  // cards 8..15 are not unpacked
    UnpackInputBits2(ctx);
    EXPECT_EQ(plant.images.InputBits2(2, 0, 0), 1);
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(plant.images.InputBits2(2, 0, k), 0) << k;
    EXPECT_EQ(plant.images.InputBits2(2, 8, 0), 0);
}

TEST_F(InputImagesTest, ModbusAsciiSitesOverrideControllerFour)
{
    plant.settings.ProjectName = QStringLiteral("tolmarek2");
    plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
    plant.modbus.ModbusAscReady = true;
    plant.images.ModbusAscBytes(0, 1) = 0x01;
    // Index 3 is controller 4. Bit 0 of the byte lands on channel index 1, and channel 0 stays 0.
    UnpackInputBits(ctx);
    EXPECT_EQ(plant.images.InputBits(3, 1, 0), 0);
    EXPECT_EQ(plant.images.InputBits(3, 1, 1), 1);
}

TEST_F(InputImagesTest, OwnControllerChannels)
{
    EquipRecord& eq = Item(5, 1);
    eq.Chan[0] = { 0, 1, 1, 1 };
    eq.Chan[1] = { 0, 1, 0, 2 };  // card 0: not configured
    eq.Chan[2] = { 0, 1, 9, 1 };  // card above the controller table's 8
    eq.Chan[3] = { 0, 70, 1, 1 };  // controller beyond the image
    eq.Chan[4] = { 0, 2, 1, -3 };  // channel that no image holds
    eq.Chan[8] = { 0, 1, 0, 0 };  // rows 8..11 are never read
    // The 9 tells a skipped row from a written one. Row 0 reads its bit, row 1 has card 0 and gets
    // 255, and rows 2 to 4 point outside the tables and keep 9. Rows 5 to 7 were never filled in,
    // so they count as card 0 and get 255.
    plant.tables.EquipState[5].InBits = { 9, 9, 9, 9, 9, 9, 9, 9 };
    plant.images.InputBits(0, 0, 0) = 1;
    ReadEquipInputs(ctx, 5);
    EXPECT_EQ(InBits(5), (std::array<quint8, 8> { 1, 255, 9, 9, 9, 255, 255, 255 }));

    // Subnet 1 switches the row to the second-branch image, where 2, 3, 4 become the indexes 1, 2,
    // 3.
    eq.Subnet = 1;
    eq.Chan[0] = { 0, 2, 3, 4 };
    plant.images.InputBits2(1, 2, 3) = 1;
    ReadEquipInputs(ctx, 5);
    EXPECT_EQ(InBits(5)[0], 1);
}

TEST_F(InputImagesTest, ModbusRegisterChannels)
{
    EquipRecord& eq = Item(6, 1, 2);
    eq.Chan[0] = { 0, 2, 10, 0x0004 };
    eq.Chan[1] = { 0, 53, 10, 0x0004 };  // device beyond image B
    eq.Chan[2] = { 0, 0, 10, 0x0004 };  // no device: keeps its value
    eq.Chan[3] = { 0, 2, 800, 0x0004 };  // register beyond the image
    plant.tables.EquipState[6].InBits = { 9, 9, 9, 9, 9, 9, 9, 9 };
    // Device 2 is index 1, while register 10 is used as it stands. 0x0006 masked with 0x0004 is
    // nonzero and is stored as 1, not 4. Out-of-range devices and registers give 0, but device 0
    // leaves the old value.
    plant.images.ModbusRegB(1, 10) = 0x0006;
    ReadEquipInputs(ctx, 6);
    EXPECT_EQ(InBits(6), (std::array<quint8, 8> { 1, 0, 9, 0, 9, 9, 9, 9 }));
}

TEST_F(InputImagesTest, StandardModbusCoilsAndInputs)
{
    // The shift is added to the row's register number: register 1 is read at 101 among the coils
    // and at 201 among the discrete inputs.
    plant.modbus.CoilRegShift = 100;
    plant.modbus.InpRegShift = 200;
    plant.images.ModbusRegA(0, 101) = 1;  // coils
    plant.images.ModbusRegC(0, 201) = 2;  // discrete inputs
    struct Case
    {
        qint16 mode;
        std::array<quint8, 4> expected;  // rows 0..3 read coil mask 1 or input mask 2
    };
    const Case cases[] = {
        { 1, { 1, 1, 1, 1 } },  // machines: rows 0 and 2 coils
        { 5, { 1, 1, 1, 1 } }, { 4, { 1, 1, 1, 1 } },  // gates: rows 0 and 1 coils
        { 9, { 1, 1, 1, 1 } },  // other modes read discrete inputs
    };
    for (const Case& c : cases) {
        EquipRecord& eq = Item(7, c.mode, 3);
        const bool machine = c.mode == 1 || c.mode == 5;
        const bool flapOrGate = c.mode >= 2 && c.mode <= 4;
        for (int row = 0; row < 4; ++row) {
            const bool coil = machine ? (row == 0 || row == 2) : flapOrGate ? row < 2 : false;
            // The coil word holds 1 and the input word 2, so a row read from the wrong image masks
            // to 0 and fails.
            eq.Chan[static_cast<size_t>(row)] = { 0, 1, 1, static_cast<qint16>(coil ? 1 : 2) };
        }
        eq.Chan[4] = { 0, 1, 1, 4 };  // neither image has bit 4
        ReadEquipInputs(ctx, 7);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(InBits(7)[static_cast<size_t>(row)], c.expected[static_cast<size_t>(row)])
                << "mode " << c.mode << " row " << row;
        EXPECT_EQ(InBits(7)[4], 0) << "mode " << c.mode;
    }
}

class ActiveDevice : public ProcessDevice
{
public:
    explicit ActiveDevice(bool active)
        : active_(active)
    {
    }
    bool IsActiveMode() const override { return active_; }

private:
    bool active_;
};

TEST_F(InputImagesTest, ProcessDevicesReportTheirMode)
{
    EquipRecord& eq = Item(8, 130);
    eq.Chan[0] = { 0, 1, 0, 0 };
    // The device sits at the index of its item, and the table owns it. An active device sets the
    // first two inputs to 1 and the other six to 0.
    plant.devices.Items[8] = std::make_unique<ActiveDevice>(true);
    ReadEquipInputs(ctx, 8);
    EXPECT_EQ(InBits(8), (std::array<quint8, 8> { 1, 1, 0, 0, 0, 0, 0, 0 })) << "its channels are not read";

    Item(9, 131);
    // Starting from 1 proves that the read writes a 0 when there is no device, instead of leaving
    // the old state.
    plant.tables.EquipState[9].InBits = { 1, 1, 0, 0, 0, 0, 0, 0 };
    ReadEquipInputs(ctx, 9);
    EXPECT_EQ(InBits(9)[0], 0) << "no device object: not active";
}

}  // namespace
}  // namespace granary
