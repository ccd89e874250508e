// A route chosen by the points it passes, and the point recorder.
#include "routes/building/route_point_search.h"
#include "routes/building/build_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr qint16 A = 10, B = 11;

struct PointPlant : BuildPlant
{
    PointPlant()
    {
        Point(A, 1);
        Point(B, 2);
        for (int i : { 30, 40, 41, 50, 55, 60 })
            Machine(i);
        SetVariant(0, 0, MakeList({ A, 30, 40, 50, B }));
        SetVariant(0, 1, MakeList({ A, 40, 55, B }, -1));  // switched off
        SetVariant(0, 2, MakeList({ A, 30, B }));
        SetVariant(0, 3, MakeList({ A, 30, 40, 55, 60, B }));
    }
};

TEST(FindRouteByPoints, FirstVariantThroughEveryPoint)
{
    PointPlant p;
    PlantContext plant = p.Plant();
    p.Route(0).Equipment = MakeList({ 1, 2 });
    EXPECT_EQ(FindRouteByPoints(plant, 0, A, B, { 40, 55 }), 1);
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { A, 30, 40, 55, 60, B }));

    // One point is no search, and nothing found leaves list 4 alone.
    p.Route(0).Equipment = MakeList({ 1, 2 });
    EXPECT_EQ(FindRouteByPoints(plant, 0, A, B, { 40 }), -1);
    EXPECT_EQ(FindRouteByPoints(plant, 0, A, B, { 40, 41 }), -1);
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { 1, 2 }));
}

TEST(FindVariantByPoints, OnlyInnerItemsOfEnabledVariantsCount)
{
    PointPlant p;
    PlantContext plant = p.Plant();
    EXPECT_EQ(FindVariantByPoints(plant, 0, A, B, QStringLiteral("40,55,")), 3);
    // The start and the end item are not passed points.
    EXPECT_EQ(FindVariantByPoints(plant, 0, A, B, QStringLiteral("10,")), -1);
    EXPECT_EQ(FindVariantByPoints(plant, 0, A, B, QStringLiteral("11,30,")), -1);
    // Only the switched-off variant 1 would hold 55 without 30.
    EXPECT_EQ(FindVariantByPoints(plant, 0, A, B, QStringLiteral("55,")), 3);
    EXPECT_EQ(FindVariantByPoints(plant, 0, B, A, QStringLiteral("40,")), -1);
}

TEST(FindRouteByPoints, TiedPointsAreSearchedOnceAndSplicedTogether)
{
    PointPlant p;
    PlantContext plant = p.Plant();
    // 41 stands in no variant; 40 names it as a linked item, so only 41's
    // partner is searched and 41 is inserted right after it.
    p.tables.Equip[41].SeqLinks[0] = 40;
    EXPECT_EQ(FindRouteByPoints(plant, 0, A, B, { 41, 40 }), 1);
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { A, 30, 40, 41, 50, B }));
}

TEST(SetRoutePoint, RecordsByPointRole)
{
    PointPlant p;
    PlantContext plant = p.Plant();
    SetRoutePoint(plant, 30);
    SetRoutePoint(plant, 900);  // outside the table
    EXPECT_EQ(p.Build().RouteStartPoint, 0);
    EXPECT_EQ(p.Build().RouteEndPoint, 0);
    SetRoutePoint(plant, A);
    SetRoutePoint(plant, B);
    EXPECT_EQ(p.Build().RouteStartPoint, A);
    EXPECT_EQ(p.Build().RouteEndPoint, B);
}

}  // namespace
}  // namespace granary::test
