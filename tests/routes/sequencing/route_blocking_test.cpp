// Blocking a route's equipment, the counts of the route property window, and
// the start order.
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_blocking.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Tests operations that walk a route's equipment list: counting and setting the block flag, and
// deriving the start order by reversal. The flag is stored per item and not per route, so setting
// it through one route changes the counts of others that hold the item.
TEST(RouteBlocking, CountsSkipPointsAndElevators)
{
    PlantFixture p;
    p.AddRoutes(2);
    p.AddItem(5, ElementMode::Machine, PictureKind::Conveyor).PointRole = 1;
    p.AddItem(6, ElementMode::Machine, PictureKind::BucketElevatorN);
    p.AddItem(7, ElementMode::Machine, PictureKind::Conveyor);
    p.AddItem(8, ElementMode::Flap, PictureKind::Flap);
    p.AddItem(9, ElementMode::Silo, PictureKind::Silo).PointRole = 2;
    RouteListRecord& list = p.tables.Routes[0].Equipment;
    list.Count = 5;
    // The 2048 is added to the flap's index 8 and has to be stripped before the item is looked up.
    list.Items = { 5, 6, 7, 2048 + 8, 9 };
    // Items 7 and 8 remain after the two points and the elevator are skipped. Flag 0 counts as
    // blocked here and flag 1 as deblocked.
    EXPECT_EQ(CountRouteBlocked(p.tables, 0), 2);
    EXPECT_EQ(CountRouteDeblocked(p.tables, 0), 0);
    SetRouteBlock(p.tables, 0, 1);
    EXPECT_EQ(p.tables.EquipState[8].Blocked, 1);  // the flap through its index
    EXPECT_EQ(CountRouteBlocked(p.tables, 0), 0);
    EXPECT_EQ(CountRouteDeblocked(p.tables, 0), 2);
    // The flag belongs to the item: another route holding it sees it deblocked.
    p.tables.Routes[1].Equipment.Count = 1;
    p.tables.Routes[1].Equipment.Items[0] = 7;
    EXPECT_EQ(CountRouteDeblocked(p.tables, 1), 1);
    EXPECT_EQ(CountRouteBlocked(p.tables, 5), 0);  // no such route
}

TEST(RouteBlocking, ReverseRouteListLeavesTheRestAlone)
{
    PlantFixture p;
    p.AddRoutes(1);
    RouteRecord& r = p.tables.Routes[0];
    r.StartOrder.Count = 3;
    // The nines show which slots the reversal writes: two are replaced, the third survives.
    r.StartOrder.Items = { 9, 9, 9 };
    r.Equipment.Count = 2;
    r.Equipment.Items = { 1, 2 };
    ReverseRouteList(p.tables, 0);
    EXPECT_EQ(r.StartOrder.Count, 2);
    EXPECT_EQ(r.StartOrder.Items[0], 2);
    EXPECT_EQ(r.StartOrder.Items[1], 1);
    EXPECT_EQ(r.StartOrder.Items[2], 9);

    // A full list of 128 checks both ends of the array, where an index off by one would show.
    for (int i = 0; i < 128; ++i)
        r.Equipment.Items[size_t(i)] = qint16(i + 1);
    r.Equipment.Count = 128;
    ReverseRouteList(p.tables, 0);
    EXPECT_EQ(r.StartOrder.Items[0], 128);
    EXPECT_EQ(r.StartOrder.Items[127], 1);
}

}  // namespace
}  // namespace granary::test
