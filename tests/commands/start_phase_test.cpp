// Start phases: users of the phase output and its on and off frames.
#include "command_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks who holds a start phase on and which frames that sends. OnPh records an equipment user
// and sends the on frame, OffPh drops the user and sends the off frame once no user is left, and
// route users added by AddRoute count as well. The fixture gives the phase a valid address,
// controller 2, card 3, channel 4, and both expected frames carry it.
class StartPhase : public ::testing::Test, public CommandPlant
{
protected:
    StartPhase()
    {
        phase.SetExist(true);
        phase.SetContr(2);
        phase.SetCard(3);
        phase.SetChann(4);
    }
    CStartPhase phase;
    const QByteArray on = Wire({ 2, 3, 0, 4, 13, 3, 4, 255 });
    const QByteArray off = Wire({ 2, 3, 0, 4, 13, 3, 4, 0 });
};

TEST_F(StartPhase, OnGoesOutOnEveryCallOffOnlyWithTheLastUser)
{
    phase.OnPh(ctx, 5);
    phase.OnPh(ctx, 5);
    EXPECT_EQ(phase.Count(), 1);
    phase.OnPh(ctx, 6);
    // Three calls, two frames per call; the repeated call for machine 5 sends again though it adds
    // no user.
    EXPECT_EQ(Sent(), QList<QByteArray>(6, on));
    ClearSent();

    phase.OffPh(ctx, 5);
    EXPECT_TRUE(Sent().isEmpty()) << "machine 6 still runs up";
    phase.OffPh(ctx, 6);
    EXPECT_EQ(Sent(), (QList<QByteArray> { off, off }));
    ClearSent();
    phase.OffPh(ctx, 7);  // never a user, and no users left
    EXPECT_EQ(Sent(), (QList<QByteArray> { off, off }));
}

TEST_F(StartPhase, RouteUsersAreKeptApartFromEquipment)
{
    phase.AddRoute(5);
    phase.AddRoute(5);
    phase.OnPh(ctx, 5);
    EXPECT_EQ(phase.Count(), 2);
    ClearSent();
    phase.OffPh(ctx, 5);
    EXPECT_TRUE(Sent().isEmpty()) << "route 5 still holds the phase";
    phase.ExtractRoute(5);
    EXPECT_EQ(phase.Count(), 0);
}

TEST_F(StartPhase, BadAddressOrMissingConfigurationSilencesThePhase)
{
    const struct
    {
        void (CStartPhase::*set)(quint8);
        quint8 value;
    } cases[] = { { &CStartPhase::SetContr, 0 }, { &CStartPhase::SetContr, 32 }, { &CStartPhase::SetCard, 0 },
        { &CStartPhase::SetCard, 9 }, { &CStartPhase::SetChann, 0 }, { &CStartPhase::SetChann, 9 } };
    for (const auto& c : cases) {
        // A fresh copy per case, so one refused address cannot affect the next; the refused value
        // is not stored either, and Contr() stays 2.
        CStartPhase p = phase;
        (p.*c.set)(c.value);
        EXPECT_FALSE(p.Exist()) << int(c.value);
        EXPECT_EQ(p.Contr(), 2);
        p.OnPh(ctx, 5);
        p.OffPh(ctx, 5);
        EXPECT_EQ(p.Count(), 0);
    }
    CStartPhase unconfigured;
    unconfigured.OnPh(ctx, 5);
    EXPECT_TRUE(Sent().isEmpty());
}

}  // namespace
}  // namespace granary::test
