// Read-back requests, the panel indicator frame and the route failure marks.
#include "plant/output_readback.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

using Frames = std::vector<std::vector<int>>;

// The node number comes first and the other five values are fixed, so the frames expected for two
// nodes differ in their first element alone.
std::vector<int> ReadRequest(int node)
{
    return { node, 1, 0, 11, 4, 1 };
}

TEST(PollOutputReadBack, OneRequestPerSecondInTurn)
{
    const struct
    {
        const char* name;
        std::vector<int> nodes;
        int cycleMs;
        int scans;
        Frames expected;
    } cases[] = {
        // Second 2 finds no node after 5 and wraps to the start.
        { "one node", { 5 }, 100, 30, { ReadRequest(5), ReadRequest(5) } },
        { "two nodes", { 2, 7 }, 100, 50, { ReadRequest(2), ReadRequest(7), ReadRequest(2), ReadRequest(7) } },
        // 1200 ms gathered on the 4th scan; the surplus is dropped.
        { "300 ms cycle", { 32 }, 300, 8, { ReadRequest(32), ReadRequest(32) } },
        { "nothing pending", {}, 100, 30, {} },
    };
    for (const auto& c : cases) {
        PlantFixture plant;
        plant.cycle.CycleTimeMs = c.cycleMs;
        PlantContext ctx = plant.Context();
        for (const int node : c.nodes)
            RequestOutputReadBack(ctx, node);
        // Nodes 0 and 33 are asked for in every case and appear in no expected list, while node 32
        // does, so 32 is the last node accepted. The case without nodes rests on this too: these
        // two requests leave nothing to send.
        RequestOutputReadBack(ctx, 0);
        RequestOutputReadBack(ctx, 33);
        // With two nodes, 50 scans of 100 ms make five seconds: 2, 7, an empty second for the
        // wrap, 2, 7, hence four frames.
        for (int k = 0; k < c.scans; ++k)
            PollOutputReadBack(ctx);
        EXPECT_EQ(plant.frames, c.expected) << c.name;
    }
}

TEST(PollOutputReadBack, FirstRequestOnTheFourthScanAtThreeHundredMs)
{
    PlantFixture plant;
    plant.cycle.CycleTimeMs = 300;
    PlantContext ctx = plant.Context();
    RequestOutputReadBack(ctx, 5);
    // Three scans gather 900 ms, still short of a second; the fourth reaches 1200 ms, sends, and
    // leaves 0 in the timer, not 200.
    for (int k = 0; k < 3; ++k)
        PollOutputReadBack(ctx);
    EXPECT_TRUE(plant.frames.empty());
    PollOutputReadBack(ctx);
    EXPECT_EQ(plant.frames, Frames { ReadRequest(5) });
    EXPECT_EQ(plant.outputReadBack.TimerMs, 0);
}

struct IndicatorPlant : PlantFixture
{
    IndicatorPlant()
    {
        settings.WorkMode = true;
        tables.MnemoMap.resize(static_cast<size_t>(tables.EquipCount) + 1);
        // Enabled, node 9, card 2, mode 1; positions 3..6.
        tables.MnemoMap[4].Lamp[0] = { 1, 9, 2, 1 };
        tables.MnemoMap[4].Lamp[1] = { 0, 3, 6, 0 };
    }
    // Initialized before the constructor body runs, so the tests count on the context seeing
    // settings and tables as they are changed later.
    PlantContext ctx = Context();
};

TEST(SendPanelIndicator, SendsTheValueLowByteFirstTwice)
{
    IndicatorPlant plant;
    SendPanelIndicator(plant.ctx, 4, 1000);
    // 1000 is 3 * 256 + 232, hence 232, 3, 0, 0 in the last four places; -2 as a 32-bit two's
    // complement number gives 254, 255, 255, 255.
    const std::vector<int> frame { 9, 8, 0, 4, 63, 2, 1, 3, 4, 232, 3, 0, 0 };
    EXPECT_EQ(plant.frames, (Frames { frame, frame }));

    // Without this, at(0) below would still be the frame for 1000.
    plant.frames.clear();
    SendPanelIndicator(plant.ctx, 4, -2);
    EXPECT_EQ(plant.frames.at(0), (std::vector<int> { 9, 8, 0, 4, 63, 2, 1, 3, 4, 254, 255, 255, 255 }));
}

TEST(SendPanelIndicator, AnIncompleteAddressOrDemonstrationSendsNothing)
{
    const struct
    {
        const char* name;
        ByteAddrRecord lamp0;
        ByteAddrRecord lamp1;
    } cases[] = {
        { "disabled", { 0, 9, 2, 1 }, { 0, 3, 6, 0 } },
        { "node 0", { 1, 0, 2, 1 }, { 0, 3, 6, 0 } },
        { "node 32", { 1, 32, 2, 1 }, { 0, 3, 6, 0 } },
        { "card above the slots", { 1, 9, 9, 1 }, { 0, 3, 6, 0 } },
        { "mode 3", { 1, 9, 2, 3 }, { 0, 3, 6, 0 } },
        { "first 0", { 1, 9, 2, 1 }, { 0, 0, 6, 0 } },
        { "last 9", { 1, 9, 2, 1 }, { 0, 3, 9, 0 } },
        { "last below first", { 1, 9, 2, 1 }, { 0, 6, 3, 0 } },
    };
    for (const auto& c : cases) {
        IndicatorPlant plant;
        plant.tables.MnemoMap[4].Lamp[0] = c.lamp0;
        plant.tables.MnemoMap[4].Lamp[1] = c.lamp1;
        SendPanelIndicator(plant.ctx, 4, 1000);
        SendPanelIndicator(plant.ctx, 5000, 1000);
        EXPECT_TRUE(plant.frames.empty()) << c.name;
    }
    IndicatorPlant demo;
    // The address stays complete here, so WorkMode alone keeps the frames away.
    demo.settings.WorkMode = false;
    SendPanelIndicator(demo.ctx, 4, 1000);
    EXPECT_TRUE(demo.frames.empty());
}

TEST(MarkRoutesOfEquip, MarksOnlyTheRoutesHoldingTheItem)
{
    PlantFixture plant;
    plant.AddRoutes(24);
    PlantContext ctx = plant.Context();
    // The sign of the mark decides: 2 at route index 5 sets FailMark to -1, while the negative
    // mark at index 6 leaves that route at 0.
    plant.tables.EquipState[3].RouteMarks[5] = 2;
    plant.tables.EquipState[3].RouteMarks[6] = -1;
    MarkRoutesOfEquip(ctx, 3);
    MarkRoutesOfEquip(ctx, 4000);
    for (int r = 0; r < 24; ++r)
        EXPECT_EQ(plant.tables.Routes[static_cast<size_t>(r)].FailMark, r == 5 ? -1 : 0) << r;
}

}  // namespace
}  // namespace granary::test
