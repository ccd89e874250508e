// The direct-output drive of flaps and gates without a travel controller:
// changeover pause, hold until the end switch or the travel time, and the
// transport of the two outputs.
#include "engine/processors/gate_drive.h"

#include "position_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int F = 4;

class GateDrive : public ::testing::Test, public PositionPlant
{
protected:
    GateDrive()
    {
        EquipRecord& eq = AddItem(F, 3, 21);
        eq.Flags = static_cast<qint16>(128);
        eq.Chan[0] = { 0, 2, 1, 3 };  // closing output
        eq.Chan[1] = { 0, 2, 1, 4 };  // opening output
    }
    EquipStateRecord& St() { return tables.EquipState[F]; }
};

TEST_F(GateDrive, ClosingHoldsTheOutputUntilTheSwitchOrTheTravelTime)
{
    struct Case
    {
        const char* name;
        qint16 timeParam;
        qint16 inverted;  // flags of the closed switch
        int closedFrom;  // raw closed input before the switch is made
        int madeAt;  // scan at which the raw input changes; 0 never
        int onAt, offAt;
    } cases[] = {
        { "switch made after 5 s", 20, 0, 0, 36, 11, 36 },
        { "broken switch", 20, 0, 0, 0, 11, 111 },
        { "no travel time", 0, 0, 0, 0, 11, 12 },
        { "inverted switch reading 1", 20, 0x4000, 1, 30, 11, 30 },
        { "already closed", 20, 0, 1, 0, 11, 12 },
    };
    for (const Case& c : cases) {
        frames.clear();
        tables.Equip[F].TimeParam = c.timeParam;
        tables.Equip[F].Chan[2].Flags = c.inverted;
        St().InBits[2] = static_cast<quint8>(c.closedFrom);
        St().Position = 1;  // as the close command leaves it
        St().Countdown = 2000;
        int onAt = 0;
        int offAt = 0;
        for (int scan = 1; scan <= 200 && offAt == 0; ++scan) {
            if (scan == c.madeAt)
                St().InBits[2] = static_cast<quint8>(1 - c.closedFrom);
            const size_t before = frames.size();
            DriveGateOutputs(ctx, F);
            if (frames.size() > before)
                (frames.back() == std::vector<int> { 2, 3, 0, 4, 13, 1, 3, 255 } ? onAt : offAt) = scan;
        }
        EXPECT_EQ(onAt, c.onAt) << c.name;
        EXPECT_EQ(offAt, c.offAt) << c.name;
        EXPECT_EQ(St().Position, 0) << c.name;
        ASSERT_EQ(frames.size(), 4u) << c.name;
        EXPECT_EQ(frames[3], (std::vector<int> { 2, 3, 0, 4, 13, 1, 3, 0 })) << c.name;
    }
}

TEST_F(GateDrive, OpeningUsesTheOpenOutputAndSwitchAndOtherSourcesSwitchNothing)
{
    tables.Equip[F].TimeParam = 1;
    St().Position = 3;
    St().Countdown = 0;
    DriveGateOutputs(ctx, F);
    EXPECT_EQ(St().Position, 4);
    St().InBits[3] = 1;
    DriveGateOutputs(ctx, F);
    EXPECT_EQ(St().Position, 0);
    EXPECT_EQ(FramesOf(13),
        (std::vector<std::vector<int>> { { 2, 3, 0, 4, 13, 1, 4, 255 }, { 2, 3, 0, 4, 13, 1, 4, 255 },
            { 2, 3, 0, 4, 13, 1, 4, 0 }, { 2, 3, 0, 4, 13, 1, 4, 0 } }));

    frames.clear();
    tables.Equip[F].DataSource = 1;
    St().Position = 3;
    for (int k = 0; k < 8; ++k)
        DriveGateOutputs(ctx, F);
    EXPECT_EQ(St().Position, 0);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(commands.ModbusRtu.Items.isEmpty());

    // Steps outside the sequence do nothing.
    St().Position = 7;
    St().Countdown = 500;
    DriveGateOutputs(ctx, F);
    EXPECT_EQ(St().Position, 7);
    EXPECT_EQ(St().Countdown, 500);
}

TEST(EndSwitch, UnconfiguredChannelIsNeverMade)
{
    EXPECT_TRUE(EndSwitchMade(1, false));
    EXPECT_FALSE(EndSwitchMade(1, true));
    EXPECT_TRUE(EndSwitchMade(0, true));
    EXPECT_FALSE(EndSwitchMade(255, false));
    EXPECT_FALSE(EndSwitchMade(255, true));
}

}  // namespace
}  // namespace granary::test
