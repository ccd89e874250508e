// The route lists: next item to start or stop, run-state marks, the highest
// route status of a list, and list subtraction.
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_lists.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

void Fill(RouteListRecord& list, std::initializer_list<qint16> codes)
{
    list = RouteListRecord {};
    for (qint16 c : codes)
        list.Items[size_t(list.Count++)] = c;
}

struct ListPlant : PlantFixture
{
    ListPlant() : PlantFixture(767) { AddRoutes(3); }
    RouteRecord& Route(int r) { return tables.Routes[size_t(r)]; }
    EquipStateRecord& State(int i) { return tables.EquipState[size_t(i)]; }
    // A machine with an output channel.
    EquipRecord& Machine(int i)
    {
        EquipRecord& eq = AddItem(i, ElementMode::Machine, PictureKind::Conveyor);
        eq.Chan[0].Controller = 1;
        return eq;
    }
};

TEST(FindNextRouteEquip, EmptyListsAndSelectors)
{
    ListPlant p;
    PlantContext plant = p.Context();
    p.Route(0).StartOrder.Head = 77;
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::StartOrder, 1), -1);
    EXPECT_EQ(p.Route(0).StartOrder.Head, 0);
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::None, 1), -1);
    EXPECT_EQ(MaxListEquipStatus(p.tables, 0, RouteListSel::None), -1);
    EXPECT_EQ(MaxListEquipStatus(p.tables, 0, RouteListSel::StartOrder), 0);
    // Selector 0 marks nothing.
    p.Machine(5);
    Fill(p.Route(0).Equipment, { 5 });
    MarkRouteEquip(p.tables, 0, 2, RouteListSel::None);
    EXPECT_EQ(p.State(5).OwnerRoute, 0);
    EXPECT_EQ(p.State(5).RouteState, 0);
    // A route outside the table finds nothing.
    EXPECT_EQ(FindNextRouteEquip(plant, 40, RouteListSel::Equipment, 1), -1);
}

TEST(FindNextRouteEquip, StartSearchOffersWhatIsNotYetInPlace)
{
    ListPlant p;
    PlantContext plant = p.Context();
    // Code 2053 with a code base of 1024: item 5, position 2.
    EXPECT_EQ(p.tables.CodeIndex(2053), 5);
    EXPECT_EQ(p.tables.CodePosition(2053), 2);

    EquipRecord& flap3 = p.AddItem(5, ElementMode::Flap3, PictureKind::ThreeWayFlap);
    (void)flap3;
    p.State(5).InBits = { 0, 0, 0, 0, 1, 0, 0, 1 };  // reads 9: at position 2
    p.Machine(6).Flags = 2;  // never offered
    p.Machine(7);
    p.State(7).InRepair = 1;
    p.Machine(8);
    p.State(8).RunState = 1;  // already running
    p.Machine(9);  // off: the one to start
    Fill(p.Route(0).StartOrder, { 2053, 6, 7, 8, 9 });
    // A route its project lets run with devices in repair passes over them.
    p.tables.Toolbars.NoRepairCheck[0] = true;
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::StartOrder, 1), 4);
    EXPECT_EQ(p.Route(0).StartOrder.Head, 9);  // a plain machine reports its index
    // Any other start stands at the machine in repair, which it cannot run,
    // though its run state still reads running.
    p.tables.Toolbars.NoRepairCheck[0] = false;
    p.State(7).RunState = 3;
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::StartOrder, 1), 2);
    EXPECT_EQ(p.Route(0).StartOrder.Head, 7);
    p.State(7).RunState = 0;

    // The same flap asked for position 1 is not there yet: found, code kept.
    Fill(p.Route(0).StartOrder, { 1024 + 5 });
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::StartOrder, 1), 0);
    EXPECT_EQ(p.Route(0).StartOrder.Head, 1024 + 5);

    // A diverter flap already commanded to position 2 is passed over.
    p.AddItem(10, ElementMode::Flap, PictureKind::Flap);
    p.State(10).RunState = 2;
    Fill(p.Route(0).Flaps, { 2048 + 10 });
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::Flaps, 1), -1);

    // A scale without outputs is passed and set as positioned.
    p.AddItem(11, ElementMode::Machine, PictureKind::Scale);
    Fill(p.Route(0).StartOrder, { 11 });
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::StartOrder, 1), -1);
    EXPECT_EQ(p.State(11).RunState, 3);
}

TEST(FindNextRouteEquip, RunningMachineWithARunningLinkIsPassedWithMinusOne)
{
    ListPlant p;
    PlantContext plant = p.Context();
    p.Machine(5).SeqLinks[0] = 6;
    p.State(5).RunState = 1;
    p.State(5).SensorTrip = 200;  // offered again...
    p.Machine(6);
    p.State(6).RunState = 3;  // ...unless its linked item runs
    Fill(p.Route(0).StartOrder, { 5 });
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::StartOrder, 1), -1);
    EXPECT_EQ(p.Route(0).StartOrder.Head, -1);
    p.State(6).RunState = 0;
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::StartOrder, 1), 0);
    EXPECT_EQ(p.Route(0).StartOrder.Head, 5);
}

TEST(FindNextRouteEquip, StopSearchFindsWhatStillRuns)
{
    ListPlant p;
    PlantContext plant = p.Context();
    p.Machine(5);
    p.Machine(6);
    p.State(6).RunState = 1;
    p.AddItem(7, ElementMode::Flap, PictureKind::Flap);
    p.State(7).RunState = 1;
    Fill(p.Route(0).Equipment, { 1024 + 7, 5, 6 });  // a flap keeps its position
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::Equipment, 0), 2);
    EXPECT_EQ(p.Route(0).Equipment.Head, 6);
    EXPECT_EQ(FindNextRouteEquip(plant, 0, RouteListSel::Equipment, 5), -1);  // no such mode
}

TEST(MarkRouteEquip, MarksOwnersAndKeepsWorkingItems)
{
    ListPlant p;
    for (int i : { 5, 6, 7 })
        p.Machine(i);
    Fill(p.Route(0).StartOrder, { 5, 6, 7 });
    MarkRouteEquip(p.tables, 0, 2, RouteListSel::StartOrder);
    EXPECT_EQ(p.State(5).RouteState, 2);
    EXPECT_EQ(p.State(5).RouteMarks[0], 5);
    EXPECT_EQ(p.State(6).OwnerRoute, 1);
    // The last item of the start order and of the aspiration list is left alone.
    EXPECT_EQ(p.State(7).RouteState, 0);
    EXPECT_EQ(p.State(7).OwnerRoute, 0);

    // Item 5 is held by route 2 while working: route 1 cannot change its state.
    p.State(5).RouteMarks[2] = 5;
    p.State(5).RouteState = 6;
    Fill(p.Route(1).Equipment, { 5, 6 });
    MarkRouteEquip(p.tables, 1, 1, RouteListSel::Equipment);
    EXPECT_EQ(p.State(5).RouteState, 6);
    EXPECT_EQ(p.State(5).OwnerRoute, 2);
    EXPECT_EQ(p.State(6).RouteState, 1);

    // Status 0 clears the route's mark and the owner.
    MarkRouteEquip(p.tables, 0, 0, RouteListSel::StartOrder);
    EXPECT_EQ(p.State(6).RouteMarks[0], 0);
    EXPECT_EQ(p.State(6).OwnerRoute, 0);
    EXPECT_EQ(MaxListEquipStatus(p.tables, 1, RouteListSel::Equipment), 6);
}

TEST(MaxListEquipStatus, GatesDoNotCount)
{
    ListPlant p;
    p.Machine(5);
    p.AddItem(6, ElementMode::Gate, PictureKind::Gate);
    p.State(5).RouteState = 2;
    p.State(6).RouteState = 6;
    Fill(p.Route(0).Flaps, { 1024 + 6, 5 });
    EXPECT_EQ(MaxListEquipStatus(p.tables, 0, RouteListSel::Flaps), 2);
    EXPECT_EQ(MaxListEquipStatus(p.tables, 0, RouteListSel::Links), 0);
}

TEST(SubtractEquipList, ComparesEquipmentIndicesOnly)
{
    RouteListRecord a;
    RouteListRecord b;
    Fill(a, { 1024 + 5, 6, 7 });
    Fill(b, { 2048 + 5, 7 });
    const RouteListRecord d = SubtractEquipList(a, b, 1024);
    EXPECT_EQ(d.Head, 0);
    ASSERT_EQ(d.Count, 1);
    EXPECT_EQ(d.Items[0], 6);
}

}  // namespace
}  // namespace granary::test
