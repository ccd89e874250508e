// The poll part of the main tick: status broadcast, receive watchdog and the
// eight poll steps over the node lists.
#include "engine/poll_cycle.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using Frames = std::vector<std::vector<int>>;

// The plant and the poll cycle live for the whole test, so successive Tick calls continue from the
// step, list position and timers the previous call left. Work mode is on because demonstration
// mode sends no poll frames.
class PollCycleTest : public ::testing::Test
{
protected:
    PollCycleTest() { plant.settings.WorkMode = true; }

    // Runs `ticks` main ticks and returns the frames they queued.
    Frames Tick(int ticks, int intervalMs = 100)
    {
        // Only the frames of this call are returned; the state of the poll cycle is not reset.
        plant.frames.clear();
        PlantContext ctx = plant.Context();
        for (int k = 0; k < ticks; ++k)
            poll.Timer1Exec(ctx, intervalMs);
        return plant.frames;
    }

    // Fills the list from index 0 and sets Count to match. A node of 0 is stored like the others
    // and stands for an empty entry, which uses up a tick without a frame.
    static void SetList(NodeList& list, std::initializer_list<int> nodes)
    {
        list.Count = 0;
        for (int n : nodes)
            list.Nodes[static_cast<size_t>(list.Count++)] = static_cast<quint8>(n);
    }

    test::PlantFixture plant;
    PollCycle poll;
};

// Node addresses 1..31 and, after the pass, 1 again.
Frames AllNodes()
{
    Frames frames;
    // Only 31 node addresses are asked however many controllers are set. With 40 configured, tick
    // 32 returns to node 1.
    for (int node = 1; node <= 31; ++node)
        frames.push_back({ 224, 1, 0, 6, 2, node });
    frames.push_back({ 224, 1, 0, 6, 2, 1 });
    return frames;
}

TEST_F(PollCycleTest, StepZeroAsksOnlyConfiguredNodes)
{
    struct Case
    {
        const char* name;
        qint16 pollMode;
        qint16 controllers;
        int ticks;
        Frames expected;
    };
    // In mode 1 the pass wraps without an idle tick: three controllers over eight ticks give 1, 2,
    // 3, 1, 2, 3, 1, 2. Mode 4 asks by the first node of each group, so six controllers still need
    // a second request starting at node 5. Mode 5 sends on every second pass, two frames in four
    // ticks.
    const Case cases[] = {
        { "one node per tick", 1, 3, 8,
            { { 224, 1, 0, 6, 2, 1 }, { 224, 1, 0, 6, 2, 2 }, { 224, 1, 0, 6, 2, 3 }, { 224, 1, 0, 6, 2, 1 },
                { 224, 1, 0, 6, 2, 2 }, { 224, 1, 0, 6, 2, 3 }, { 224, 1, 0, 6, 2, 1 }, { 224, 1, 0, 6, 2, 2 } } },
        { "groups of four, twice", 4, 8, 6,
            { { 224, 1, 0, 6, 3, 1 }, { 224, 1, 0, 6, 3, 5 }, { 224, 1, 0, 6, 3, 1 }, { 224, 1, 0, 6, 3, 5 },
                { 224, 1, 0, 6, 3, 1 }, { 224, 1, 0, 6, 3, 5 } } },
        { "groups of four, partial last group", 4, 6, 2, { { 224, 1, 0, 6, 3, 1 }, { 224, 1, 0, 6, 3, 5 } } },
        { "one broadcast every second pass", 5, 3, 4, { { 224, 1, 0, 6, 16, 0 }, { 224, 1, 0, 6, 16, 0 } } },
        { "mode 2 asks nothing and moves on", 2, 3, 3, {} },
        { "mode 3 asks nothing and moves on", 3, 3, 3, {} },
        { "no controllers", 1, 0, 3, {} },
        { "more controllers than node addresses", 1, 40, 32, AllNodes() },
    };
    for (const Case& c : cases) {
        test::PlantFixture p;
        p.settings.WorkMode = true;
        p.settings.PollMode = c.pollMode;
        p.settings.ControllerCount = c.controllers;
        // A new cycle for each case, because the step and node position would otherwise carry over
        // from the previous one.
        PollCycle cycle;
        PlantContext ctx = p.Context();
        // The longest case lasts 32 ticks, or 3.2 s, which ends before the five-second status
        // broadcast could add a frame of its own.
        for (int k = 0; k < c.ticks; ++k)
            cycle.Timer1Exec(ctx, 100);
        EXPECT_EQ(p.frames, c.expected) << c.name;
    }
}

TEST_F(PollCycleTest, ModesTwoAndThreeLetTheListStepsRun)
{
    plant.settings.PollMode = 2;
    SetList(plant.nodeLists.CounterNodes, { 7 });
    // The counter request within two ticks shows that a mode without node requests does not hold
    // up the later steps.
    const Frames frames = Tick(2);
    EXPECT_EQ(frames, (Frames { { 7, 0, 0, 6, 5 } }));
}

TEST_F(PollCycleTest, ListStepsOneEntryPerTick)
{
    // With a single controller the node step takes just one tick, which keeps the tick numbers
    // below easy to follow.
    plant.settings.ControllerCount = 1;
    plant.settings.AnalogPollCount = 2;
    plant.settings.AnalogPollPairs[0] = { 1, 2 };
    plant.settings.AnalogPollPairs[1] = { 0, 9 };  // incomplete pair: a tick without a frame
    SetList(plant.nodeLists.CounterNodes, { 4, 0, 6 });
    SetList(plant.nodeLists.PulseNodes, { 9 });

    // Tick 1: node 1; tick 2: pair (1,2); tick 3: skipped pair; tick 4: list end,
    // counter 4; ticks 5, 6: empty entry, counter 6; tick 7: pulse 9.
    const Frames frames = Tick(7);
    // Seven ticks give five frames, as the incomplete pair and the empty counter entry each cost a
    // silent tick. Reaching the end of a list costs none here: the next list is asked in the same
    // tick.
    EXPECT_EQ(frames,
        (Frames { { 224, 1, 0, 6, 2, 1 }, { 224, 2, 0, 6, 4, 1, 2 }, { 4, 0, 0, 6, 5 }, { 6, 0, 0, 6, 5 },
            { 9, 0, 0, 6, 7 } }));
}

TEST_F(PollCycleTest, DividedStepsAskOneNodePerPass)
{
    for (const char* project : { "elev", "plovk" }) {
        test::PlantFixture p;
        p.settings.WorkMode = true;
        p.settings.ControllerCount = 1;
        p.settings.ProjectName = QString::fromLatin1(project);
        // The site profile is derived from the project name, so it has to be matched again after
        // the name changes. It decides the request code: 39 for plovk, 37 for elev.
        p.settings.Site = MatchSiteProfile(p.settings.ProjectName);
        SetList(p.nodeLists.ScalesNodes, { 11, 12, 13 });
        PollCycle cycle;
        PlantContext ctx = p.Context();
        std::vector<int> scaleNodes;
        // 40 ticks cover five rounds of eight ticks with three requests each, hence the fifteen
        // nodes expected below.
        for (int k = 0; k < 40; ++k) {
            p.frames.clear();
            cycle.Timer1Exec(ctx, 100);
            for (const auto& f : p.frames) {
                // Picks the scale requests out of the node polling that goes on in between; those
                // frames are longer and carry 6 in the fourth place.
                if (f.size() == 5 && f[3] == 4) {
                    EXPECT_EQ(f[4], std::string(project) == "plovk" ? 39 : 37);
                    scaleNodes.push_back(f[0]);
                }
            }
        }
        // One scale request every second tick, then two quiet passes after the
        // end of the list: requests on ticks 3, 5, 7, 11, 13, 15, ...
        EXPECT_EQ(scaleNodes, (std::vector<int> { 11, 12, 13, 11, 12, 13, 11, 12, 13, 11, 12, 13, 11, 12, 13 }))
            << project;
    }
}

TEST_F(PollCycleTest, BarcodeReadersWalkedInOnePass)
{
    plant.settings.ControllerCount = 1;
    SetList(plant.nodeLists.StrokeNodes, { 21, 0 });
    std::vector<qint32> colours;
    Frames readers;
    PlantContext ctx = plant.Context();
    for (int k = 0; k < 8; ++k) {
        plant.frames.clear();
        poll.Timer1Exec(ctx, 100);
        // The colour is taken after every tick, since the indicator is green only on the tick that
        // asks a reader and grey again on the next.
        colours.push_back(plant.mainWindow.shp1FillColor);
        for (const auto& f : plant.frames)
            if (f.size() == 5 && f[4] == 34)
                readers.push_back(f);
    }
    EXPECT_EQ(readers, (Frames { { 21, 0, 0, 4, 34 }, { 21, 0, 0, 4, 34 } }));
    const qint32 green = VbRgb(0, 255, 0);
    const qint32 grey = VbRgb(192, 192, 192);
    // tick 1 node 1; 2 divider, node 1; 3 the pass starts: reader 21; 4 empty
    // entry; 5 end of the list, node 1; 6 divider, node 1; 7 reader 21 again.
    EXPECT_EQ(colours, (std::vector<qint32> { grey, grey, green, grey, grey, grey, green, grey }));
}

TEST_F(PollCycleTest, StatusBroadcastEveryFiveSecondsInWorkMode)
{
    // Without controllers the node step is silent, so the broadcast is the only frame in 50 ticks
    // of 100 ms.
    plant.settings.ControllerCount = 0;
    Frames frames = Tick(50);
    EXPECT_EQ(frames, (Frames { { 224, 0, 0, 0, 0 } }));

    // The second run is long enough for another broadcast, so its absence comes from this flag.
    plant.modbus.NetLabels = true;
    EXPECT_TRUE(Tick(50).empty()) << "the Modbus link owns the network labels";
}

TEST_F(PollCycleTest, DemonstrationSendsNothingButWatchesTheLink)
{
    plant.settings.WorkMode = false;
    plant.controllerList = { 3, 5 };
    // A filled list proves that the silence comes from demonstration mode and not from having
    // nothing to ask.
    SetList(plant.nodeLists.CounterNodes, { 4 });
    // The labels start green so that a change to red can only come from the watchdog.
    plant.linkIndicators.lblNetBackColor = VbGreen;
    for (auto& label : plant.linkIndicators.labNetStat)
        label.BackColor = VbGreen;

    EXPECT_TRUE(Tick(75).empty());
    EXPECT_EQ(plant.linkIndicators.lblNetBackColor, VbGreen) << "7.5 s of silence is still allowed";
    // 75 ticks of 100 ms reach the limit exactly, and only going beyond it trips the watchdog.
    // Tick 76 would make 7600, so the labels turn red and the count starts again from 0.
    EXPECT_EQ(plant.rxWatchdog, 7500);

    Tick(1);
    EXPECT_EQ(plant.rxWatchdog, 0);
    EXPECT_EQ(plant.linkIndicators.lblNetBackColor, VbRed);
    EXPECT_EQ(plant.linkIndicators.labNetStat[0].BackColor, VbRed);
    EXPECT_EQ(plant.linkIndicators.labNetStat[1].BackColor, VbRed);
    EXPECT_EQ(plant.linkIndicators.labNetStat[2].BackColor, VbRed);
    EXPECT_EQ(plant.linkIndicators.labNetStat[3].BackColor, VbGreen) << "only listed controllers";
    // The poll steps do not advance in demonstration mode.
    EXPECT_EQ(poll.PollStep, 0);
}

TEST_F(PollCycleTest, IntakeQueryEvery2900Ms)
{
    plant.settings.ProjectName = QStringLiteral("gurtelev");
    plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
    // The intake query does not depend on work mode. 29 ticks of 100 ms make exactly 2900 ms, so
    // one query is due on the last tick.
    plant.settings.WorkMode = false;
    Tick(29);
    EXPECT_EQ(plant.tcpQueries, std::vector<QString> { QStringLiteral("query\r") });
}

}  // namespace
}  // namespace granary
