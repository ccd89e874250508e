// The feed graph of a route and the branch added through via points.
#include "routes/building/route_branch.h"
#include "routes/building/route_graph.h"
#include "routes/building/build_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr qint16 A = 10, B = 11, C = 12, X = 30, Y = 31, P = 35, Q = 36;

TEST(BuildRouteGraph, FeedersWithinTheRoute)
{
    BuildPlant p;
    p.Machine(X);
    p.Machine(Y);
    p.Point(A, 1);
    p.Point(B, 2);
    p.tables.Equip[A].NextLinks = { X, X };  // twice: still one feeder
    p.tables.Equip[X].NextLinks = { Y, X };  // a self-link is no feeder
    p.tables.Equip[Y].NextLinks[3] = B;
    RouteRecord& r = p.Route(0);
    r.Equipment = MakeList({ A, X, Y, B });
    BuildRouteGraph(p.tables, 0);
    EXPECT_EQ(r.Graph.NodeCount, 4);
    EXPECT_EQ(r.Graph.LinkCount[0], 0);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(r.Graph.LinkCount[size_t(k)], 1) << k;
        EXPECT_EQ(r.Graph.Links[size_t(k)][0], r.Equipment.Items[size_t(k - 1)]) << k;
    }
    // A link to position 1 of a flap does not feed it at position 2.
    r.Equipment = MakeList({ A, qint16(2 * 1024 + X) });
    BuildRouteGraph(p.tables, 0);
    EXPECT_EQ(r.Graph.LinkCount[1], 0);
    // An empty list: no nodes, the rest untouched.
    r.Graph.LinkCount[0] = 9;
    r.Equipment = RouteListRecord {};
    BuildRouteGraph(p.tables, 0);
    EXPECT_EQ(r.Graph.NodeCount, 0);
    EXPECT_EQ(r.Graph.LinkCount[0], 9);
}

// Route number 1 selected as A, X, B; the branch C, P(pipe), Y, X, B.
struct BranchPlant : BuildPlant
{
    BranchPlant()
    {
        Point(A, 1, QStringLiteral("A"));
        Point(B, 2, QStringLiteral("B"));
        Point(C, 1, QStringLiteral("C"));
        Machine(X, QStringLiteral("X"));
        Machine(Y, QStringLiteral("Y"));
        AddItem(P, ElementMode::Tube, PictureKind::PipePosition);
        AddItem(Q, ElementMode::TubeG, PictureKind::PipePosition);
        SetVariant(0, 0, MakeList({ A, X, B }));
        SetVariant(0, 1, MakeList({ C, P, Y, Q, X, B }));
        RouteRecord& r = Route(0);
        r.Equipment = MakeList({ A, X, B });
        r.Selected = 1;
        RouteBuildState& b = Build();
        b.SelRouteNum = 1;
        b.SelRouteEdit = 1;
        b.BranchMode = 1;
        b.PrevEndPoint = B;
        b.RouteStartPoint = C;
        b.RouteClickMode = 2;
        b.RouteVariantNo[0] = 0;
    }
};

TEST(AddRouteBranch, WithoutViaPointsClearsThePoints)
{
    BranchPlant p;
    PlantContext plant = p.Plant();
    p.Route(0).BegSyl = A;
    AddRouteBranch(plant);
    EXPECT_EQ(p.Build().RouteStartPoint, 0);
    EXPECT_EQ(p.Build().RouteEndPoint, 0);
    EXPECT_EQ(p.Route(0).BegSyl, 0);
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { A, X, B }));
}

TEST(AddRouteBranch, ShowsTheBranchAndMergesItsNewItems)
{
    BranchPlant p;
    PlantContext plant = p.Plant();
    p.Build().ViaPoint1 = Y;
    p.Build().ViaPoint2 = X;
    p.Route(0).BegSylList = QStringLiteral("10").leftJustified(32);
    AddRouteBranch(plant);
    RouteRecord& r = p.Route(0);
    // Only the first pipe leaves the branch.
    EXPECT_EQ(Codes(r.DrawList), (std::vector<qint16> { C, Y, Q, X, B }));
    // New items C, Y, Q: the first new one stands first, so they go in front.
    EXPECT_EQ(Codes(r.Equipment), (std::vector<qint16> { C, Y, Q, A, X, B }));
    EXPECT_EQ(r.BegSylList, QStringLiteral("10,12").leftJustified(32));
    EXPECT_EQ(p.State(Y).RouteState, 1);
    EXPECT_EQ(r.Graph.NodeCount, 6);
    EXPECT_EQ(p.ReadFile(QStringLiteral("RouteOn.txt")), QByteArray(" 0 \r\n\r\nC\r\nY\r\n\r\nA\r\nX\r\nB\r\n"));

    // A branch whose items are all in list 4 changes nothing there.
    p.Build().RouteStartPoint = C;
    p.Build().PrevEndPoint = B;
    AddRouteBranch(plant);
    EXPECT_EQ(r.Equipment.Count, 6);
}

TEST(AddRouteBranch, SkipsAMergePastThirtyOneItems)
{
    BranchPlant p;
    PlantContext plant = p.Plant();
    p.Build().ViaPoint1 = Y;
    p.Build().ViaPoint2 = X;
    RouteListRecord list;
    for (int i = 0; i < 29; ++i)
        list.Items[size_t(list.Count++)] = qint16(100 + i);
    p.Route(0).Equipment = list;
    AddRouteBranch(plant);
    EXPECT_EQ(p.Route(0).Equipment.Count, 29);
    EXPECT_EQ(p.Route(0).DrawList.Count, 5);
}

}  // namespace
}  // namespace granary::test
