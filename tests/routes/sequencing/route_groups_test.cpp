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
    p.Feed(1, 2);
    p.Feed(2, qint16(Pos2 + 3));
    MemberList pool { 3, 2, 7 };  // 3 matches the link by its index
    EXPECT_EQ(CollectFedMembers(plant, { 1 }, pool), (MemberList { 2, 3 }));
    EXPECT_EQ(pool, (MemberList { 7 }));
    EXPECT_EQ(RemoveMembers({ 1, 2, 2, 3 }, { 2 }), (MemberList { 1, 3 }));
    EXPECT_EQ(RemoveMembers({ 1, 2 }, {}), (MemberList { 1, 2 }));
    EXPECT_TRUE(RemoveMembers({}, { 1 }).empty());
}

// Flow: 1 -> 2 -> 3 -> 4 (failed at position 3 feeds nothing upstream; the
// trace goes along the feed links into members listed before the failed one).
TEST(TraceRouteGroups, OrderPointsFlaggedMembersAndJunctions)
{
    GroupPlant p;
    PlantContext plant = p.Context();
    for (int i = 1; i <= 8; ++i)
        p.AddItem(i, ElementMode::Machine, PictureKind::Conveyor);
    // The failed item 8 feeds 5 and 6; 5 feeds 2, 6 feeds 3, 2 feeds 1.
    p.Feed(8, 5);
    p.Feed(8, 6);
    p.Feed(5, 2);
    p.Feed(6, 3);
    p.Feed(2, 1);
    p.SetRoute({ 1, 2, 3, 5, 6, 8 });
    BuildRouteGroups(plant, 1);
    EXPECT_EQ(TraceRouteGroups(plant, 0, 5), (MemberList { 5, 6, 2, 3, 1 }));
    // The source feeds nothing before it.
    EXPECT_EQ(TraceRouteGroups(plant, 0, 0), (MemberList { -1 }));
    EXPECT_EQ(TraceRouteGroups(plant, 0, 40), (MemberList { -1 }));

    // A role-3 point at 6 cuts its branch off.
    p.Eq(6).PointRole = 3;
    EXPECT_EQ(TraceRouteGroups(plant, 0, 5), (MemberList { 5, 6, 2, 1 }));
    p.Eq(6).PointRole = 0;

    // A flagged start conveyor stands twice.
    p.Eq(2).Flags = 1;
    EXPECT_EQ(TraceRouteGroups(plant, 0, 5), (MemberList { 5, 6, 2, 3, 1, 2 }));
    p.Eq(2).Flags = 0;
}

TEST(TraceRouteGroups, RunningHealthyFeederKeepsTheJunctionBranch)
{
    GroupPlant p;
    PlantContext plant = p.Context();
    for (int i = 1; i <= 6; ++i)
        p.AddItem(i, ElementMode::Machine, PictureKind::Conveyor);
    // Junction 3 is fed by the failed item 6 and by 5, a member outside the
    // trace that runs; 3 feeds 2, 2 feeds 1.
    p.Feed(6, 3);
    p.Feed(5, 3);
    p.Feed(3, 2);
    p.Feed(2, 1);
    p.SetRoute({ 1, 2, 3, 5, 6 });
    BuildRouteGroups(plant, 1);
    EXPECT_EQ(p.Route().GroupColl5, (std::vector<qint16> { 2 }));
    EXPECT_EQ(TraceRouteGroups(plant, 0, 4), (MemberList { 3, 2, 1 }));
    p.tables.EquipState[5].RunState = 1;
    // A running healthy feeder: the cut starts at the junction's last feeder
    // and what the junction feeds keeps running.
    EXPECT_EQ(TraceRouteGroups(plant, 0, 4), (MemberList { -1 }));
}

}  // namespace
}  // namespace granary::test
