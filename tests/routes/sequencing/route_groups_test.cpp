// The equipment groups of a confirmed route start and the failure trace that
// reads them.
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/failure_trace.h"
#include "routes/sequencing/route_groups.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr qint16 Pos2 = 2048;

struct GroupPlant : PlantFixture
{
    GroupPlant() { AddRoutes(2); }
    RouteRecord& Route(int r = 0) { return tables.Routes[size_t(r)]; }
    EquipRecord& Eq(int i) { return tables.Equip[size_t(i)]; }
    void SetRoute(std::initializer_list<qint16> items, int r = 0)
    {
        Route(r).Equipment.Count = qint16(items.size());
        std::copy(items.begin(), items.end(), Route(r).Equipment.Items.begin());
    }
    void Feed(int from, qint16 to)
    {
        for (qint16& l : Eq(from).NextLinks)
            if (l == 0) {
                l = to;
                return;
            }
    }
};

TEST(BuildRouteGroups, StartConveyorsGatesChannelsAndJunctions)
{
    GroupPlant p;
    PlantContext plant = p.Context();
    // Two start conveyors 1 and 2 feed conveyor 4 (a junction); 1 feeds start
    // gate 5 twice, 2 feeds gate 6 whose start flag is clear; gate 5 is watched
    // by channels 7 (flagged) and 8 (not).
    p.AddItem(1, ElementMode::Machine, PictureKind::Conveyor).Flags = 1;
    p.AddItem(2, ElementMode::Machine, PictureKind::Conveyor).Flags = 1;
    p.AddItem(4, ElementMode::Machine, PictureKind::Conveyor);
    p.AddItem(5, ElementMode::Gate, PictureKind::Gate).Flags = 1;
    p.AddItem(6, ElementMode::Gate, PictureKind::Gate);
    p.AddItem(7, ElementMode::Machine, PictureKind::MonitorChannel).Flags = 1;
    p.AddItem(8, ElementMode::Machine, PictureKind::MonitorChannel);
    p.AddItem(9, ElementMode::Flap, PictureKind::Flap);
    p.Feed(1, 4);
    p.Feed(1, 5);
    p.Feed(1, 5);
    p.Feed(2, 4);
    p.Feed(2, 6);
    p.Eq(5).SeqLinks = { 7, 8 };
    p.Feed(4, 9);  // position 1 of the flap: not the listed position 2
    p.SetRoute({ 1, 2, 4, qint16(Pos2 + 9) });

    BuildRouteGroups(plant, 1);
    const RouteRecord& r = p.Route();
    EXPECT_EQ(r.GroupColl1, (std::vector<qint16> { 1, 2, 4, qint16(Pos2 + 9) }));
    EXPECT_EQ(r.GroupColl3, (std::vector<qint16> { 1, 2 }));
    EXPECT_EQ(r.GroupCount3, 2);
    EXPECT_EQ(r.GroupList3, (std::vector<qint16> { 1, 2, 0 }));
    EXPECT_EQ(r.GroupColl2, (std::vector<qint16> { 5, 5 }));
    EXPECT_EQ(r.GroupCount2, 2);
    EXPECT_EQ(r.GroupColl4, (std::vector<qint16> { 7, 7 }));
    ASSERT_EQ(r.GroupObjs.size(), 4u);
    EXPECT_TRUE(r.GroupObjs[0].empty());
    EXPECT_EQ(r.GroupObjs[2], (std::vector<qint16> { 1, 2 }));
    EXPECT_TRUE(r.GroupObjs[3].empty());
    EXPECT_EQ(r.GroupColl5, (std::vector<qint16> { 2 }));

    // The next start without start conveyors leaves nothing of this one.
    p.Eq(1).Flags = 0;
    p.Eq(2).Flags = 0;
    BuildRouteGroups(plant, 1);
    EXPECT_EQ(p.Route().GroupCount3, 0);
    EXPECT_EQ(p.Route().GroupCount2, 0);
    EXPECT_EQ(p.Route().GroupCount4, 0);
    EXPECT_TRUE(p.Route().GroupList2.empty());
    BuildRouteGroups(plant, 9);  // no such route: nothing
}

TEST(CollectAndRemoveMembers, SetOperations)
{
    GroupPlant p;
    PlantContext plant = p.Context();
    p.AddItem(1, ElementMode::Machine, PictureKind::Conveyor);
    p.AddItem(2, ElementMode::Machine, PictureKind::Conveyor);
    p.AddItem(3, ElementMode::Machine, PictureKind::Conveyor);
    p.AddItem(7, ElementMode::Machine, PictureKind::Conveyor);
    // Flow 1 -> 2 -> 3 (2's link names 3 at a position); 3 feeds 7.
    p.Feed(1, 2);
    p.Feed(2, qint16(Pos2 + 3));
    p.Feed(3, 7);
    MemberList pool { 1, 7, 2 };  // 2 feeds 3 by the link to its index
    EXPECT_EQ(CollectFedMembers(plant, { 3 }, pool), (MemberList { 2, 1 }));
    EXPECT_EQ(pool, (MemberList { 7 }));
    EXPECT_EQ(RemoveMembers({ 1, 2, 2, 3 }, { 2 }), (MemberList { 1, 3 }));
    EXPECT_EQ(RemoveMembers({ 1, 2 }, {}), (MemberList { 1, 2 }));
    EXPECT_TRUE(RemoveMembers({}, { 1 }).empty());
}

// The route in flow order: sources 1 and 3, 1 -> 2 -> 5 and 3 -> 6, both 5
// and 6 feed 8. A failure of 8 stops everything that feeds it, with the flow.
TEST(TraceRouteGroups, WhatFeedsTheFailedItemInFlowOrder)
{
    GroupPlant p;
    PlantContext plant = p.Context();
    for (int i = 1; i <= 8; ++i)
        p.AddItem(i, ElementMode::Machine, PictureKind::Conveyor);
    p.Feed(1, 2);
    p.Feed(2, 5);
    p.Feed(3, 6);
    p.Feed(5, 8);
    p.Feed(6, 8);
    p.SetRoute({ 1, 2, 3, 5, 6, 8 });
    BuildRouteGroups(plant, 1);
    EXPECT_EQ(TraceRouteGroups(plant, 0, 5), (MemberList { 1, 2, 3, 5, 6 }));
    // A failure in one branch reaches only what feeds it.
    EXPECT_EQ(TraceRouteGroups(plant, 0, 3), (MemberList { 1, 2 }));
    // The source has nothing before it.
    EXPECT_EQ(TraceRouteGroups(plant, 0, 0), (MemberList { -1 }));
    EXPECT_EQ(TraceRouteGroups(plant, 0, 40), (MemberList { -1 }));

    // An intermediate point (role 3) at 6 holds what feeds it: 3 runs on.
    p.Eq(6).PointRole = 3;
    EXPECT_EQ(TraceRouteGroups(plant, 0, 5), (MemberList { 1, 2, 5, 6 }));
    p.Eq(6).PointRole = 0;

    // A flagged start conveyor stands twice, at the end.
    p.Eq(2).Flags = 1;
    EXPECT_EQ(TraceRouteGroups(plant, 0, 5), (MemberList { 1, 2, 3, 5, 6, 2 }));
    p.Eq(2).Flags = 0;
}

// Junction 5 is fed by the failed item 3 and by 4, a member outside the trace.
// While 4 runs, what feeds 4 runs on, though it feeds 3 as well; what feeds
// only the failed item stops whichever feeder of the junction is listed last.
TEST(TraceRouteGroups, RunningHealthyFeederOfAJunction)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> links;
        std::vector<qint16> route;
        int failedAt;
        bool healthyRuns;
        MemberList stopped;
    };
    const Case cases[] = {
        { "shared source, healthy feeder idle", { { 1, 2 }, { 2, 3 }, { 2, 4 }, { 3, 5 }, { 4, 5 } }, { 1, 2, 3, 4, 5 },
            2, false, { 1, 2 } },
        { "shared source, healthy feeder runs", { { 1, 2 }, { 2, 3 }, { 2, 4 }, { 3, 5 }, { 4, 5 } }, { 1, 2, 3, 4, 5 },
            2, true, { -1 } },
        { "own source, failed feeder listed last", { { 1, 3 }, { 2, 4 }, { 3, 5 }, { 4, 5 } }, { 1, 2, 4, 3, 5 }, 3,
            true, { 1 } },
    };
    for (const Case& c : cases) {
        GroupPlant p;
        PlantContext plant = p.Context();
        for (int i = 1; i <= 5; ++i)
            p.AddItem(i, ElementMode::Machine, PictureKind::Conveyor);
        for (const auto& [from, to] : c.links)
            p.Feed(from, qint16(to));
        p.Route().Equipment.Count = qint16(c.route.size());
        std::copy(c.route.begin(), c.route.end(), p.Route().Equipment.Items.begin());
        BuildRouteGroups(plant, 1);
        ASSERT_EQ(p.Route().GroupColl5, (std::vector<qint16> { 4 })) << c.name;
        p.tables.EquipState[4].RunState = c.healthyRuns ? 1 : 0;
        EXPECT_EQ(TraceRouteGroups(plant, 0, c.failedAt), c.stopped) << c.name;
    }
}

}  // namespace
}  // namespace granary::test
