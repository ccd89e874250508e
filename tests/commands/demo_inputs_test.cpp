// The simulated inputs of the demonstration: bit setters, register setters
// and the first-scan states.
#include "command_plant.h"

#include "engine/input_images.h"
#include "interlocks/start_permission.h"
#include "support/temp_station.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives the simulated inputs directly, with no scan running, and checks the image words that
// result. A test fills the plant tables inherited from CommandPlant, calls a setter or a
// first-scan routine with ctx, and reads the images back from the same tables. Controllers, cards
// and channels count from 1 in the calls and from 0 in the images, so controller 2, card 3 is
// InputWords(1, 2). Bit positions depend on the masks that InitBitMasks builds, so tests that
// check exact bits in both orders rebuild the masks before writing.
class DemoInputs : public ::testing::Test, public CommandPlant
{
};

TEST_F(DemoInputs, ChannelBitFollowsTheControllersWordOrder)
{
    // With litlEndian false the bytes run upwards but channels count from the top bit of each
    // byte: channel 9 is the top bit of the second byte, 0x8000, and channel 32 the lowest bit of
    // the fourth, 0x01000000. With true, channel n is simply bit n - 1, so channel 9 gives 0x100.
    const struct
    {
        bool litlEndian;
        int channel;
        qint32 word;
    } cases[] = { { false, 1, 0x80 }, { false, 9, 0x8000 }, { false, 32, 0x01000000 }, { true, 1, 0x01 },
        { true, 9, 0x100 } };
    tables.Controllers.MaxNumChannInSlot = 32;
    for (const auto& c : cases) {
        InitBitMasks(settings, c.litlEndian);
        tables.Images.InputWords(1, 2) = 0;
        SetOutputBit(ctx, 2, 3, c.channel, 255, 0);
        EXPECT_EQ(tables.Images.InputWords(1, 2), c.word) << c.litlEndian << " channel " << c.channel;
        // Setting and clearing are both repeated because the setter must write a state: a toggle
        // or an addition would pass the first call and fail the second.
        SetOutputBit(ctx, 2, 3, c.channel, 255, 0);
        EXPECT_EQ(tables.Images.InputWords(1, 2), c.word) << "setting a set bit";
        SetOutputBit(ctx, 2, 3, c.channel, 0, 0);
        SetOutputBit(ctx, 2, 3, c.channel, 0, 0);
        EXPECT_EQ(tables.Images.InputWords(1, 2), 0) << "clearing twice";
    }
}

TEST_F(DemoInputs, AddressesBeyondTheConfigurationOrTheImagesWriteNothing)
{
    Commands().SaveDebugChannels = true;
    // The configured limits are raised so far that most of the addresses below pass them; it is
    // then the size of the image that has to stop the write.
    tables.Controllers.MaxNumSlots = 300;  // a controllers.ini beyond the image
    tables.Controllers.MaxNumChannInSlot = 300;
    // Each row is controller, card, channel, subnet; subnet 1 selects the second-branch boards,
    // which have their own byte image.
    const std::array<int, 4> cases[]
        = { { 0, 1, 1, 0 }, { 32, 1, 1, 0 }, { 1, 65, 1, 0 }, { 1, 301, 1, 0 }, { 1, 1, 33, 0 }, { 1, 1, 0, 0 },
              // Second-branch boards: eight channels, cards 1..16.
              { 1, 17, 1, 1 }, { 1, 1, 9, 1 } };
    for (const auto& [controller, card, channel, subnet] : cases)
        SetOutputBit(ctx, controller, card, channel, 255, subnet);
    // Both images are searched completely, because a wrong index would more likely show up in a
    // neighbouring word than at the address asked for.
    for (int c = 0; c < ImageControllers; ++c)
        for (int d = 0; d < 64; ++d)
            ASSERT_EQ(tables.Images.InputWords(c, d), 0) << c << "," << d;
    for (int b = 0; b < BranchBoards; ++b)
        for (int d = 0; d < 16; ++d)
            ASSERT_EQ(tables.Images.InputBytes2(b, d), 0) << b << "," << d;
    EXPECT_TRUE(Commands().SaveDebugChannels) << "kept for the next write that lands";

    // The opposite limit: card 9 fits the image, but the configuration now ends at card 8, so the
    // word at index 8 has to stay 0.
    tables.Controllers.MaxNumSlots = 8;
    SetOutputBit(ctx, 1, 9, 1, 255, 0);
    EXPECT_EQ(tables.Images.InputWords(0, 8), 0) << "card above MaxNumSlots";
}

TEST_F(DemoInputs, SecondBranchBoardsCountChannelsAsTheScanReadsThem)
{
    branch2ControllerCount = 3;
    for (bool litlEndian : { false, true }) {
        InitBitMasks(settings, litlEndian);
        // The byte is cleared so that the second word order cannot pass on bits left by the first.
        tables.Images.InputBytes2(2, 1) = 0;
        SetOutputBit(ctx, 3, 2, 1, 255, 1);
        SetOutputBit(ctx, 3, 2, 8, 255, 1);
        // Channel 1 is the top bit and channel 8 the lowest, 0x80 + 0x01, whichever word order is
        // set: the order does not apply to these single bytes.
        EXPECT_EQ(tables.Images.InputBytes2(2, 1), 0x81) << litlEndian;
        UnpackInputBits2(ctx);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(tables.Images.InputBits2(2, 1, k), k == 0 || k == 7 ? 1 : 0)
                << litlEndian << " channel " << k + 1;
    }
    tables.Controllers.MaxNumSlots = 16;
    // 0x81 reads the same from both ends, so channel 3 settles the direction: 0x80 shifted down by
    // two is 0x20, while counting from the low end would give 0x04. The masks are still those of
    // the last loop pass.
    SetOutputBit(ctx, 3, 16, 3, 255, 1);
    EXPECT_EQ(tables.Images.InputBytes2(2, 15), 0x20) << "the last card of a board";
}

TEST_F(DemoInputs, ManualCommandSharesTheWordItWroteOnce)
{
    TempStation shared;
    settings.CommutPath = shared.Path() + QLatin1Char('/');
    InitBitMasks(settings, true);
    // A bit already present shows that the whole word is shared: channel 1 adds 0x01 to 0x100, and
    // the file must hold 0x101.
    tables.Images.InputWords(2, 1) = 0x100;
    Commands().SaveDebugChannels = true;
    SetOutputBit(ctx, 3, 2, 1, 255, 0);
    // The request is used up by one write, so the file stays at 0x101 although the next call sets
    // channel 2 in the image.
    EXPECT_FALSE(Commands().SaveDebugChannels);
    SetOutputBit(ctx, 3, 2, 2, 255, 0);  // not shared: nobody asked again

    const QByteArray file = shared.ReadBytes(QStringLiteral("debug_canal_status.bin"));
    // Records are four bytes, sixteen cards to a controller: controller 3, card 2 is record 2 * 16
    // + 1 = 33, at byte 132, and the file ends right after it at 136.
    const qsizetype record = (2 * 16 + 1) * 4;
    ASSERT_EQ(file.size(), record + 4);
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + record), 0x101);
    EXPECT_EQ(file.left(record), QByteArray(record, '\0'));

    // Cards past the file's sixteen per controller would overwrite the next
    // controller's records: they are not shared.
    tables.Controllers.MaxNumSlots = 20;
    Commands().SaveDebugChannels = true;
    // Card 18 would be record 2 * 16 + 17 = 49, which is also controller 4, card 2 (3 * 16 + 1).
    SetOutputBit(ctx, 3, 18, 1, 255, 0);
    EXPECT_EQ(shared.ReadBytes(QStringLiteral("debug_canal_status.bin")), file);
}

TEST_F(DemoInputs, RegisterSettersTakeTheirOffsetsAndStayInTheImages)
{
    EquipRecord& eq = AddMachine(5);
    eq.DataSource = 3;
    eq.Chan[0] = { 0, 3, 40, 0x10 };
    eq.Chan[1] = { 0, 3, 41, 0x20 };
    // The two offsets belong to different images: the control register 40 + 10 lands at 50 in
    // ModbusRegA, the feedback register 41 + 2 at 43 in ModbusRegC. The wide setter adds neither,
    // so 40 and 41 stay as they are in ModbusRegB.
    modbus.CoilRegShift = 10;
    modbus.InpRegShift = 2;
    SetEquipMainRegBit(ctx, 5, 255);
    EXPECT_EQ(tables.Images.ModbusRegA(2, 50), 0x10);
    EXPECT_EQ(tables.Images.ModbusRegC(2, 43), 0x20);
    SetEquipMainRegBitWide(ctx, 5, 1);
    EXPECT_EQ(tables.Images.ModbusRegB(2, 40), 0x10);
    EXPECT_EQ(tables.Images.ModbusRegB(2, 41), 0x20);
    // Register writes leave the sharing request pending, unlike a channel write that lands.
    EXPECT_TRUE(Commands().SaveDebugChannels);
    SetEquipMainRegBit(ctx, 5, 0);
    EXPECT_EQ(tables.Images.ModbusRegA(2, 50), 0);

    SetRegisterBits(ctx, 25, 766, 0x4000, 1);  // last device, register 768 after the offset
    EXPECT_EQ(tables.Images.ModbusRegC(24, 768), 0x4000);
    SetRegisterBits(ctx, 25, 766, 0x4000, 0);
    EXPECT_EQ(tables.Images.ModbusRegC(24, 768), 0);
    // Beyond the images: nothing happens (and nothing outside them is touched).
    SetRegisterBits(ctx, 26, 1, 1, 1);
    // 767 plus the offset of 2 is 769, one past the last register accepted above. The wide call
    // below is given 769 itself, since no offset is added there.
    SetRegisterBits(ctx, 1, 767, 1, 1);
    SetRegisterBitsWide(ctx, 53, 1, 1, 1);
    SetRegisterBitsWide(ctx, 1, 769, 1, 1);
    SetEquipRegBit(ctx, 5, 12, 1);
    EXPECT_EQ(tables.Images.ModbusRegC(0, 0), 0);
}

TEST_F(DemoInputs, FirstScanPutsSensorsInTheirNormalState)
{
    InitBitMasks(settings, true);
    // For two and three inputs the position of the zero flag is the normal combination: a zero at
    // index 6 means 0b110, with Addr[0] as its most significant bit. If no flag is zero, the
    // inputs go to 0.
    const struct
    {
        quint8 kind;
        std::array<qint16, 8> flags;
        int inputs;  // expected inputs Addr(0..2), most significant first
    } cases[] = {
        { 2, { 5, 0, 7, 7 }, 0b01 },
        { 2, { 0, 3, 3, 3 }, 0b00 },
        { 2, { 1, 1, 1, 1 }, 0b00 },  // no normal combination
        { 3, { 1, 1, 1, 1, 1, 1, 0, 1 }, 0b110 },
        { 1, {}, 0b1 },  // normal level 1
        { 1, { SensorFlag::NormLow }, 0b0 },
    };
    tables.Controllers.MaxNumChannInSlot = 16;
    int slot = 0;
    for (const auto& c : cases) {
        SensorRecord& s = *tables.Sensors.At(31, slot);  // the last slot of the plan counts as well
        s.Kind = c.kind;
        s.Flags = c.flags;
        // Each sensor gets a card of its own on controller 4, with its inputs on channels 1 to 3,
        // so one word holds one case.
        for (int a = 0; a < 3; ++a)
            s.Addr[static_cast<size_t>(a)] = { 0, 4, static_cast<qint16>(slot + 1), static_cast<qint16>(a + 1) };
        tables.Images.InputWords(3, slot) = 0b111;  // every input starts wrong
        ++slot;
    }
    // A binary sensor in repair keeps whatever its input holds.
    SensorRecord& repair = *tables.Sensors.At(31, slot);
    repair.Kind = 1;
    // -32768 has only the top bit of the 16-bit flag word set, and that bit marks the repair.
    repair.Flags[0] = -32768;
    repair.Addr[0] = { 0, 4, static_cast<qint16>(slot + 1), 1 };
    tables.Images.InputWords(3, slot) = 0b111;

    InitEquipRegOutputs(ctx);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const int inputs = cases[k].kind == 1 ? 1 : cases[k].kind;
        // Bits above the sensor's own inputs must keep their 1. The order is mirrored, since
        // Addr[0] is the high bit of the combination but the low bit of the word: case 0 keeps
        // 0b100 and turns 0b01 into 0b10, giving 0b110.
        int expected = 0b111 & ~((1 << inputs) - 1);
        for (int a = 0; a < inputs; ++a)
            expected |= ((cases[k].inputs >> (inputs - 1 - a)) & 1) << a;
        EXPECT_EQ(tables.Images.InputWords(3, static_cast<int>(k)), expected) << "case " << k;
    }
    EXPECT_EQ(tables.Images.InputWords(3, slot), 0b111);
}

TEST_F(DemoInputs, FirstScanClosesGatesAndSetsMonitoredControlChannels)
{
    InitBitMasks(settings, true);
    AddGate(4);
    tables.Images.InputWords(1, 0) = 0b1000;  // gate shown open
    EquipRecord& other = AddGate(5);
    // The closed input is channel 1 and the open one channel 2 of card 3. The flag on the open
    // channel swaps the result: closed stays 0 and open is set, hence 0b10.
    other.Chan[2] = { 0, 2, 3, 1 };
    other.Chan[3] = { 1, 2, 3, 2 };  // bit 0: the open input is the one to set
    EquipRecord& monitor = AddMachine(6);
    monitor.PictureType = 68;
    monitor.Flags = 1;
    EquipRecord& modbusGate = AddGate(7);
    modbusGate.DataSource = 3;
    modbusGate.Chan[2] = { 0, 6, 20, 0x4 };
    modbusGate.Chan[3] = { 0, 6, 20, 0x8 };
    // Both end positions share one register, so closing has to clear mask 0x8 and set 0x4 without
    // replacing one by the other's address.
    tables.Images.ModbusRegC(5, 20) = 0x8;

    InitEquipOutputs(ctx);
    EXPECT_EQ(tables.Images.InputWords(1, 0), 0b0100) << "closed: channel 2 set, channel 3 clear";
    EXPECT_EQ(tables.Images.InputWords(1, 2), 0b10);
    EXPECT_TRUE(Input(1, 2, 1));
    EXPECT_EQ(tables.Images.ModbusRegC(5, 20), 0x4);
}

}  // namespace
}  // namespace granary::test
