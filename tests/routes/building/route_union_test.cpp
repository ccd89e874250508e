// The sub-route union of a route, the path search and path comparison, and
// the route and route-part property classes.
#include "routes/building/route_part_classes.h"
#include "routes/building/route_union.h"
#include "routes/building/build_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Exercises the bookkeeping that merges sub-routes into one union per route, the path search over
// a route's variants, and two small record classes. A test puts codes into the shared SubRouteList
// through Sub, then joins or separates them on obj by route index, and the Return methods give the
// result back as text. unions must stay declared before obj, which is built from it. The path
// filters work on the result of the last search, so FindPathBetween has to come first.
struct UnionPlant : BuildPlant
{
    RouteUnionTables unions;
    CRouteCreateClass obj { tables, settings, unions };

    void Sub(std::initializer_list<qint16> codes) { unions.SubRouteList = MakeList(codes); }
};

TEST(CRouteCreateClass, JoinsAndSeparationsKeepReferenceCounts)
{
    UnionPlant p;
    EXPECT_EQ(p.obj.ReturnSubrListTr(), QStringList { QString() });
    p.Sub({ 1030, 7, 12 });
    p.obj.JoinTranspRoute(2);
    EXPECT_EQ(p.obj.ReturnRouteTotalTr(), QStringLiteral(",1030,7,12,"));
    // Each entry is number//count//code, numbered from 1 in the order of joining. The count tells
    // how many joined sub-routes hold the code.
    EXPECT_EQ(p.obj.ReturnEquipListTr(), (QStringList { "1//1//1030", "2//1//7", "3//1//12" }));
    EXPECT_EQ(Codes(p.unions.RouteUnionTr[2]), (std::vector<qint16> { 1030, 7, 12 }));
    EXPECT_EQ(p.obj.ReturnSubrListTr(), QStringList { ",1030,7,12," });

    // The same sub-route again changes nothing.
    p.obj.JoinTranspRoute(2);
    EXPECT_EQ(p.obj.ReturnSubrListTr().size(), 1);
    EXPECT_EQ(p.obj.ReturnEquipListTr()[1], QStringLiteral("2//1//7"));

    p.Sub({ 7, 20 });
    p.obj.JoinTranspRoute(2);
    EXPECT_EQ(p.obj.ReturnRouteTotalTr(), QStringLiteral(",1030,7,12,20,"));
    EXPECT_EQ(p.obj.ReturnEquipListTr(), (QStringList { "1//1//1030", "2//2//7", "3//1//12", "4//1//20" }));
    // Item 7 is second in sub-route 1 and first in sub-route 2, which gives the pairs 1,2 and 2,1.
    EXPECT_EQ(p.obj.IntoPartialeRoute(7), QStringLiteral("1,2;2,1;"));

    // Separating what was never joined changes nothing.
    p.Sub({ 7, 12 });
    // Both codes are in the union, but this list was not joined as a whole. Matching code by code
    // would lower counts that belong to other sub-routes.
    p.obj.SeparateTranspRoute(2);
    EXPECT_EQ(p.obj.ReturnSubrListTr().size(), 2);

    p.Sub({ 1030, 7, 12 });
    // Each count falls by one: 1030 and 12 reach 0 and go, while 7 drops from 2 to 1 and stays for
    // the other sub-route. The remaining entries are numbered anew from 1.
    p.obj.SeparateTranspRoute(2);
    EXPECT_EQ(p.obj.ReturnEquipListTr(), (QStringList { "1//1//7", "2//1//20" }));
    EXPECT_EQ(p.obj.ReturnRouteTotalTr(), QStringLiteral(",7,20,"));
    EXPECT_EQ(Codes(p.unions.RouteUnionTr[2]), (std::vector<qint16> { 7, 20 }));
    EXPECT_EQ(p.obj.ReturnSubrListTr(), QStringList { ",7,20," });

    // The last separation empties everything.
    p.Sub({ 7, 20 });
    p.obj.SeparateTranspRoute(2);
    EXPECT_EQ(p.obj.ReturnEquipListTr(), QStringList { QString() });
    EXPECT_EQ(p.obj.ReturnSubrListAsp(), QStringList { QString() });
    EXPECT_EQ(p.obj.ReturnSubrListSlu(), QStringList { QString() });
    EXPECT_TRUE(p.obj.ReturnRouteTotalTr().isEmpty());
    EXPECT_EQ(p.unions.RouteUnionTr[2].Count, 0);
}

TEST(CRouteCreateClass, AspirationAndSluicesLeaveWithTheirSubRoute)
{
    UnionPlant p;
    // Machine 5 names aspiration item 301 twice; 301 has sluices 51 and 52,
    // 302 has sluice 51.
    p.tables.Equip[5].PrevLinks = { 301, 301, 302 };
    p.tables.Equip[6].PrevLinks = { 302 };
    p.tables.Equip[301].PrevLinks = { 51, 52 };
    p.tables.Equip[302].PrevLinks = { 51 };
    p.Sub({ 5 });
    p.obj.JoinTranspRoute(0);
    EXPECT_EQ(p.obj.ReturnRouteTotalAsp(), QStringLiteral(",301,302,"));
    // 301 counts once although machine 5 names it twice: the count is per sub-route, not per
    // mention.
    EXPECT_EQ(p.obj.ReturnEquipListAsp(), (QStringList { "1//1//301", "2//1//302" }));
    EXPECT_EQ(p.obj.ReturnSubrListAsp(), QStringList { ",301,302" });
    EXPECT_EQ(p.obj.ReturnSubrListSlu(), QStringList { ",51,52,51," });
    EXPECT_EQ(p.obj.ReturnEquipListSlu(), (QStringList { "1//2//51", "2//1//52" }));

    p.Sub({ 6 });
    p.obj.JoinTranspRoute(0);
    EXPECT_EQ(p.obj.ReturnEquipListAsp(), (QStringList { "1//1//301", "2//2//302" }));
    EXPECT_EQ(p.obj.ReturnEquipListSlu(), (QStringList { "1//4//51", "2//2//52" }));

    // Machine 5's sub-route leaves: 301 goes, although named twice.
    p.Sub({ 5 });
    p.obj.SeparateTranspRoute(0);
    EXPECT_EQ(p.obj.ReturnEquipListAsp(), QStringList { "1//1//302" });
    EXPECT_EQ(Codes(p.unions.RouteUnionAsp[0]), (std::vector<qint16> { 302 }));
    EXPECT_EQ(p.obj.ReturnEquipListSlu(), (QStringList { "1//2//51", "2//1//52" }));
    EXPECT_EQ(p.obj.ReturnRouteTotalSlu(), QStringLiteral(",51,52,"));
}

// The three variants of route 0 all run from 12 to 60, and the second has head -1, which switches
// it off. Item 60 is given no name.
struct PathPlant : UnionPlant
{
    PathPlant()
    {
        Machine(12, QStringLiteral("Нория"));
        Machine(40, QStringLiteral("Конв"));
        Machine(50, QStringLiteral("Конв 2"));
        Machine(6, QStringLiteral("F3"));
        SetVariant(0, 0, MakeList({ 12, 40, 60 }));
        SetVariant(0, 1, MakeList({ 12, 40, 60 }, -1));
        SetVariant(0, 2, MakeList({ 12, 2048 + 6, 50, 60 }));
    }
};

TEST(CRouteCreateClass, PathSearchAndFilters)
{
    PathPlant p;
    EXPECT_EQ(p.obj.FindPathBetween(0, 12, 60), QStringLiteral("0,2,"));
    EXPECT_EQ(p.obj.PathCodes(), (QStringList { "12;40;60;", "12;2054;50;60;" }));
    // The unnamed end item leaves an empty name before the last semicolon. 2054 = 2 * 1024 + 6 is
    // item 6 in position 2, shown as F3_2.
    EXPECT_EQ(p.obj.PathNames(), (QStringList { "Нория;Конв;;", "Нория;F3_2;Конв 2;;" }));
    // Direction counts: no variant has 60 before 12, so the reverse search finds nothing, and it
    // also empties the lists of the search before.
    EXPECT_EQ(p.obj.FindPathBetween(0, 60, 12), QString());
    EXPECT_TRUE(p.obj.PathCodes().isEmpty());

    p.obj.FindPathBetween(0, 12, 60);
    p.obj.FiltrInclusionListsRoute(QStringLiteral("40,"));
    EXPECT_EQ(p.obj.PathCodes(), QStringList { "12;40;60;" });
    EXPECT_EQ(p.obj.PathNames().size(), 1);
    // With one path left no filter acts.
    p.obj.FiltrExclusionListsRoute(QStringLiteral("12,40,"));
    EXPECT_EQ(p.obj.PathCodes().size(), 1);

    p.obj.FindPathBetween(0, 12, 60);
    p.obj.FiltrExclusionListsRoute(QStringLiteral("12,40,"));
    // The second path holds 12 but not 40 and stays: exclusion drops a path only when it holds all
    // the listed items.
    EXPECT_EQ(p.obj.PathCodes(), QStringList { "12;2054;50;60;" });
    // A text without "," lists nothing and filters nothing.
    p.obj.FindPathBetween(0, 12, 60);
    p.obj.FiltrExclusionListsRoute(QStringLiteral("40"));
    EXPECT_EQ(p.obj.PathCodes().size(), 2);
    // The empty text: inclusion keeps every path, exclusion drops every path.
    p.obj.FiltrInclusionListsRoute(QString());
    EXPECT_EQ(p.obj.PathCodes().size(), 2);
    p.obj.FiltrExclusionListsRoute(QString());
    EXPECT_TRUE(p.obj.PathCodes().isEmpty());
    EXPECT_TRUE(p.obj.PathNames().isEmpty());
}

TEST(CRouteCreateClass, TakenVariantWithoutItemsIsPassedOver)
{
    PathPlant p;
    RouteListRecord empty = MakeList({ 12 });
    empty.Count = 0;
    p.tables.RouteVariants[3] = empty;
    // ComplPathNum counts from 1, so 4 takes variant index 3, the empty one just placed.
    p.Route(0).ComplPathNum = 4;
    EXPECT_EQ(p.obj.FindPathBetween(0, 12, 60), QStringLiteral("0,2,"));
}

TEST(CRouteCreateClass, DifferenceOfTwoPaths)
{
    PathPlant p;
    // The numbers before the lists are last indices, not sizes. Comparison runs backwards from
    // them: 4 and 3 match, 2 and 9 differ. The tail is written from the end as 4,3, and the rests
    // 1,2 and 9 keep their own order.
    EXPECT_EQ(p.obj.DifferenceTwoRealiz(3, { 1, 2, 3, 4 }, 2, { 9, 3, 4 }), QStringLiteral("4,3//1,2//9"));
    EXPECT_EQ(p.obj.CommonTail(), QStringLiteral("4,3"));
    EXPECT_EQ(p.obj.RestFirst(), QStringLiteral("1,2"));
    EXPECT_EQ(p.obj.RestSecond(), QStringLiteral("9"));
    // The first element does not enter the tail, so equal paths still leave 5 as the rest of both.
    EXPECT_EQ(p.obj.DifferenceTwoRealiz(2, { 5, 6, 7 }, 2, { 5, 6, 7 }), QStringLiteral("7,6//5//5"));
    EXPECT_EQ(p.obj.DifferenceTwoRealiz(1, { 1, 2 }, 1, { 1, 3 }), QStringLiteral("//1,2//1,3"));
    // A single element compares nothing and keeps the last answer.
    EXPECT_EQ(p.obj.DifferenceTwoRealiz(0, { 1 }, 2, { 1, 2, 3 }), QString());
    EXPECT_EQ(p.obj.CommonTail(), QString());
    EXPECT_EQ(p.obj.RestFirst(), QStringLiteral("1,2"));
}

TEST(CRoute, JointTimerHoldsLongHandOvers)
{
    CRoute r;
    EXPECT_EQ(r.ComplPathNum, 0);
    EXPECT_TRUE(r.NumBegTerminal.isEmpty());
    r.NumBegTerminal = QStringLiteral("12");
    EXPECT_TRUE(r.NumEndTerminal.isEmpty());
    // 32768 is one more than a signed 16-bit field can hold, so the field has to be wider.
    r.JointTimer = 32768;
    EXPECT_EQ(r.JointTimer, 32768);
    r.JointTimer = -5;
    EXPECT_EQ(r.JointTimer, -5);
}

TEST(CRoutePart, ListOperations)
{
    CRoutePart part;
    EXPECT_FALSE(part.Clear());
    EXPECT_TRUE(part.Add(7));
    EXPECT_TRUE(part.Add(9));
    EXPECT_EQ(part.NumEquip, 2);
    // Item counts from 1 and answers 0 for a place outside the list.
    EXPECT_EQ(part.Item(2), 9);
    EXPECT_EQ(part.Item(3), 0);
    EXPECT_EQ(part.Item(0), 0);
    EXPECT_TRUE(part.Remove(1));
    EXPECT_EQ(part.Item(1), 9);
    EXPECT_EQ(part.NumEquip, 1);
    EXPECT_FALSE(part.Remove(5));
    part.Add(11);
    EXPECT_TRUE(part.Clear());
    // Clear leaves NumEquip at the old 2, and calling Count() brings it to 0, so the order of
    // these checks matters.
    EXPECT_EQ(part.NumEquip, 2);
    EXPECT_EQ(part.Count(), 0);
    EXPECT_EQ(part.NumEquip, 0);
}

}  // namespace
}  // namespace granary::test
