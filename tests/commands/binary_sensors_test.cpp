// The binary sensor objects and the machine status code.
#include "commands/binary_sensors.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "model/tables.h"

#include <gtest/gtest.h>

#include <memory>

namespace granary::test {
namespace {

// One sensor addressed at controller 2, card 3, channel 4, counted from 1. Input() is the same bit
// counted from 0, so a test writes there and lets DetStat read it.
class BinarySensors : public ::testing::Test
{
protected:
    BinarySensors()
    {
        buffers.SensAddrBuffer = { 0, 2, 3, 4 };
        sensor.LetAddr(buffers, controllers);
    }
    quint8& Input() { return images->InputBits(1, 2, 3); }

    std::unique_ptr<Images> images = std::make_unique<Images>();
    ControllerTable controllers;
    SensorAddrBuffers buffers;
    CSens_Binary sensor;
};

TEST_F(BinarySensors, WithoutADelayTheStateFollowsTheInput)
{
    const quint8 inputs[] = { 1, 0, 1, 1, 0 };
    // A new sensor stands at 0, so the first input of 1 already counts as news. The repeated 1 in
    // the list is the one call without news.
    quint8 previous = 0;
    for (quint8 in : inputs) {
        Input() = in;
        sensor.DetStat(*images, 500);
        EXPECT_EQ(sensor.StateCode(), in);
        EXPECT_EQ(sensor.News(), in != previous);
        previous = in;
    }
    // Norm_0 inverts the input.
    sensor.SetNorm_0(true);
    // The last input was 0, so the inverted state is 1.
    sensor.DetStat(*images, 500);
    EXPECT_EQ(sensor.StateCode(), 1);
}

TEST_F(BinarySensors, AFallingInputShowsAfterTheReleaseDelay)
{
    sensor.SetReactionTime1(2);
    Input() = 1;
    // The delay works on the falling edge only; a rise shows in the same call.
    sensor.DetStat(*images, 500);
    ASSERT_EQ(sensor.StateCode(), 1);

    // The call that sees the fall and the next three keep 1; the fourth after it takes the input.
    Input() = 0;
    // A delay of 2 s at 500 ms a call is four calls, during which the old state is held.
    for (int call = 0; call < 4; ++call) {
        sensor.DetStat(*images, 500);
        EXPECT_EQ(sensor.StateCode(), 1) << call;
    }
    sensor.DetStat(*images, 500);
    EXPECT_EQ(sensor.StateCode(), 0);
    EXPECT_TRUE(sensor.News());

    // When the input has come back by the end of the delay, the state stays 1.
    sensor.DetStat(*images, 500);
    Input() = 1;
    sensor.DetStat(*images, 500);
    Input() = 0;
    // These four calls use up the delay with the input at 0, so the next call is the one that
    // decides.
    for (int call = 0; call < 4; ++call)
        sensor.DetStat(*images, 500);
    Input() = 1;
    sensor.DetStat(*images, 500);
    EXPECT_EQ(sensor.StateCode(), 1);
    // The state never left 1, so the brief fall is not reported as news.
    EXPECT_FALSE(sensor.News());
}

TEST_F(BinarySensors, AddressesOutsideTheControllersKeepTheOldOneMarkedInvalid)
{
    EXPECT_TRUE(sensor.AddrValid());
    // Controller 32 is outside the table. The address is refused as a whole, and GetAddr goes on
    // returning the earlier one, so AddrValid has to be asked as well.
    buffers.SensAddrBuffer = { 0, 32, 1, 1 };
    sensor.LetAddr(buffers, controllers);
    EXPECT_FALSE(sensor.AddrValid());
    SensorAddrBuffers out;
    sensor.GetAddr(out);
    EXPECT_EQ(out.SensAddrBuffer, (ChanRecord { 0, 2, 3, 4 }));
    buffers.SensAddrBuffer = { 0, 1, 9, 1 };  // card beyond MaxNumSlots 8
    sensor.LetAddr(buffers, controllers);
    EXPECT_FALSE(sensor.AddrValid());
}

TEST_F(BinarySensors, CombinedSensorCode)
{
    CSens_BinaryComb comb;
    for (int i = 0; i < 3; ++i) {
        // Input i sits on channel i + 1 of controller 1, card 1, which is bit (0, 0, i) of the
        // image.
        buffers.SensByteAddrBuffer = { 0, 1, 1, static_cast<quint8>(i + 1) };
        comb.LetAddr(i, buffers, controllers);
        images->InputBits(0, 0, i) = 1;
    }
    comb.SetDimension(2);
    EXPECT_EQ(comb.status(*images), 3) << "input 0 does not count with two inputs";
    comb.SetDimension(3);
    // Input 0 weighs 4, input 1 weighs 2 and input 2 weighs 1. All three give 7, clearing input 2
    // gives 6, and with two inputs 2 + 1 = 3 remains.
    EXPECT_EQ(comb.status(*images), 7);
    images->InputBits(0, 0, 2) = 0;
    EXPECT_EQ(comb.status(*images), 6);

    // Indices out of range read empty and change nothing.
    comb.SetMessage(8, QStringLiteral("x"));
    comb.SetFlags(-1, 5);
    EXPECT_TRUE(comb.Message(8).isEmpty());
    EXPECT_EQ(comb.Flags(-1), 0);
    EXPECT_FALSE(comb.AddrValid(3));
}

TEST(MachineStatus, KindOfAFullyAddressedMachine)
{
    Tables tables;
    tables.EquipCount = 3;
    // Records are addressed from 1, so three of them need four slots.
    tables.Equip.resize(4);
    tables.EquipState.resize(4);
    EquipRecord& eq = tables.Equip[2];
    eq.InUse = 1;
    eq.Mode = 1;
    eq.PictureType = 8;
    eq.Chan[0] = { 0, 1, 1, 1 };
    CMachine machine;
    // For a machine in use, in mode 1 and with a full address, the code is its picture type.
    EXPECT_EQ(machine.DetStat(tables, 2), 8);
    eq.Chan[0].Card = 0;
    EXPECT_EQ(machine.DetStat(tables, 2), 0);
    // The card is put back, so that the next 0 is due to the picture type and not to the address.
    eq.Chan[0].Card = 1;
    eq.PictureType = 15;
    EXPECT_EQ(machine.DetStat(tables, 2), 0);
    eq.PictureType = 29;
    eq.Mode = 4;
    EXPECT_EQ(machine.DetStat(tables, 2), 0);
    // An index beyond the table gives 0 as well.
    EXPECT_EQ(machine.DetStat(tables, 9), 0);
}

}  // namespace
}  // namespace granary::test
