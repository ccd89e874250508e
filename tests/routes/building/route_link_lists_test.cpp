// The link lists of a selected route, the operator's silo additions and the
// hand-over of diverter flaps between two routes.
#include "routes/building/route_link_lists.h"
#include "routes/building/build_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

TEST(FillRouteLinks, DistinctLinksInRouteOrderAndReversed)
{
    BuildPlant p;
    for (int i : { 20, 21, 22, 30, 31 })
        p.AddItem(i, ElementMode::Silo, PictureKind::Bunker);
    p.Machine(5).PrevLinks = { 20, 21 };
    p.Machine(6).PrevLinks = { 21, 22, 23 };  // 23 is an empty slot
    p.tables.Equip[5].AspLinks = { 30 };
    p.tables.Equip[6].AspLinks = { 31, 30 };
    // A flap gives no links even when it names some.
    p.AddItem(7, ElementMode::Flap3, PictureKind::Flap).PrevLinks = { 31 };
    p.Route(0).Equipment = MakeList({ 5, 1024 + 7, 6 });
    FillRouteLinks(p.tables, 0);
    EXPECT_EQ(Codes(p.Route(0).SourceSilos), (std::vector<qint16> { 20, 21, 22 }));
    EXPECT_EQ(Codes(p.Route(0).AspList), (std::vector<qint16> { 22, 21, 20 }));
    EXPECT_EQ(Codes(p.Route(0).LinkList1), (std::vector<qint16> { 30, 31 }));
    EXPECT_EQ(Codes(p.Route(0).LinkList2), (std::vector<qint16> { 31, 30 }));

    // Links only upstream: the aspiration lists end empty.
    p.tables.Equip[5].AspLinks = {};
    p.tables.Equip[6].AspLinks = {};
    FillRouteLinks(p.tables, 0);
    EXPECT_EQ(p.Route(0).LinkList1.Count, 0);
    EXPECT_EQ(p.Route(0).LinkList2.Count, 0);
    EXPECT_EQ(p.Route(0).SourceSilos.Count, 3);
}

TEST(FillRouteLinks, StopsAtTheRoomOfAList)
{
    BuildPlant p;
    // 12 machines with 12 distinct links each: 144 links for a list of 128.
    RouteListRecord list;
    for (int m = 0; m < 12; ++m) {
        EquipRecord& eq = p.Machine(500 + m);
        for (int j = 0; j < 12; ++j) {
            const int silo = 100 + m * 12 + j;
            p.AddItem(silo, ElementMode::Silo, PictureKind::Bunker);
            eq.PrevLinks[size_t(j)] = qint16(silo);
        }
        list.Items[size_t(list.Count++)] = qint16(500 + m);
    }
    p.Route(1).Equipment = list;
    FillRouteLinks(p.tables, 1);
    EXPECT_EQ(p.Route(1).SourceSilos.Count, RouteListCapacity);
    EXPECT_EQ(p.Route(1).SourceSilos.Items[127], 100 + 127);
    EXPECT_EQ(p.Route(1).AspList.Count, RouteListCapacity);
    EXPECT_EQ(p.Route(1).AspList.Items[0], 100 + 127);
}

TEST(RouteSiloAdditions, AddAppendsOnceRemoveTakesOnlyTheLast)
{
    BuildPlant p;
    PlantContext plant = p.Plant();
    for (int i : { 20, 21 })
        p.AddItem(i, ElementMode::Silo, PictureKind::Bunker);
    p.Route(0).SourceSilos = MakeList({ 20 });
    AddRouteSilo(plant, 0, 21);
    EXPECT_EQ(Codes(p.Route(0).SourceSilos), (std::vector<qint16> { 20, 21 }));
    EXPECT_EQ(Codes(p.Route(0).AspList), (std::vector<qint16> { 21, 20 }));
    AddRouteSilo(plant, 0, 20);
    EXPECT_EQ(p.Route(0).SourceSilos.Count, 2);

    // Not the last: kept, list 7 still the reverse.
    RemoveRouteSilo(plant, 0, 20);
    EXPECT_EQ(Codes(p.Route(0).SourceSilos), (std::vector<qint16> { 20, 21 }));
    EXPECT_EQ(Codes(p.Route(0).AspList), (std::vector<qint16> { 21, 20 }));
    RemoveRouteSilo(plant, 0, 21);
    RemoveRouteSilo(plant, 0, 20);
    EXPECT_EQ(p.Route(0).SourceSilos.Count, 0);
    EXPECT_EQ(p.Route(0).AspList.Count, 0);
}

TEST(PlanFlapHandOver, ArmsBothRoutesForAHeldDiverterFlap)
{
    BuildPlant p(5);
    EquipRecord& flap = p.AddItem(9, ElementMode::Flap1, PictureKind::Flap);
    flap.TimeParam = 20;
    const qint16 code = 2 * 1024 + 9;
    p.Route(0).Equipment = MakeList({ 5, code, 6 });
    EquipStateRecord& st = p.State(9);
    st.RouteMarks[3] = 1024 + 9;
    st.SensorWarn = 1;   // position the other route wants
    st.SensorWarn2 = 2;  // position of the route that holds it

    // Without the wait flag nothing is handed over.
    EXPECT_FALSE(PlanFlapHandOver(p.tables, 0));
    EXPECT_EQ(p.Route(0).Flaps.Count, 0);

    st.RouteWait = 1;
    EXPECT_TRUE(PlanFlapHandOver(p.tables, 0));
    EXPECT_EQ(Codes(p.Route(0).Flaps), (std::vector<qint16> { code }));
    EXPECT_EQ(p.Route(0).Flaps.Head, 3);
    EXPECT_EQ(p.Route(0).JointTimer, 21200);
    EXPECT_EQ(p.Route(3).JointTimer, 20000);

    // The other route wants the position the flap holds: nothing to hand over.
    st.SensorWarn = 2;
    EXPECT_FALSE(PlanFlapHandOver(p.tables, 0));
    EXPECT_EQ(p.Route(0).Flaps.Count, 0);
    EXPECT_EQ(p.Route(0).Flaps.Head, 3);
}

}  // namespace
}  // namespace granary::test
