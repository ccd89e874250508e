// Variant lookup between two points, the branch search, route names and the
// search of the routes that join two items, and the unselection of a route.
#include "routes/building/route_names.h"
#include "routes/building/route_variant_lookup.h"
#include "routes/building/build_plant.h"
#include "routes/sequencing/route_lists.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Builds small variant tables by hand and checks which variants or routes a lookup between two
// points finds, then what releasing a route resets. FindRouteVariants answers with variant
// indices, each followed by a comma, and turns to the branch search when BranchMode is set.
// FindRoutesByEquip asks the same question of the whole table and leaves its answer in
// RouteMatchFlags. Variants with head -1 are switched off and are not found.
constexpr qint16 A = 10, B = 11;

TEST(FindRouteVariants, EnabledVariantsBetweenThePoints)
{
    BuildPlant p;
    PlantContext plant = p.Plant();
    EXPECT_EQ(FindRouteVariants(plant, 0, A, B), QString());  // no variants at all
    p.SetVariant(0, 0, MakeList({ A, 30, 12 }));
    p.SetVariant(0, 1, MakeList({ B, 30, A }));
    p.SetVariant(0, 2, MakeList({ A, 30, B }));
    p.SetVariant(0, 3, MakeList({ A, 31, 12 }));
    p.SetVariant(0, 4, MakeList({ A, 32, 12 }));
    p.SetVariant(0, 5, MakeList({ A, 31, B }, -1));
    // Variant 1 runs from B to A and variant 5 is switched off. The first and last items must
    // match in the order asked, which leaves only 2.
    EXPECT_EQ(FindRouteVariants(plant, 0, A, B), QStringLiteral("2,"));
    EXPECT_EQ(FindRouteVariants(plant, 0, A, 12), QStringLiteral("0,3,4,"));
    // A route outside the table has none.
    EXPECT_EQ(FindRouteVariants(plant, 7, A, B), QString());
}

TEST(FindBranchVariants, NeedsTheViaPointsInside)
{
    BuildPlant p;
    PlantContext plant = p.Plant();
    p.SetVariant(0, 0, MakeList({ A, 30, 40, B }));
    p.SetVariant(0, 1, MakeList({ A, 40, 30, 41, B }));
    p.Build().BranchMode = 1;
    // No via point: nothing, whatever the variants hold.
    EXPECT_EQ(FindRouteVariants(plant, 0, A, B), QString());
    p.Build().ViaPoint1 = 30;
    // The second via point is not set by any key: still nothing.
    EXPECT_EQ(FindRouteVariants(plant, 0, A, B), QString());
    p.Build().ViaPoint2 = 40;
    // The order of the via points does not matter: variant 1 passes 40 before 30 and is still
    // found.
    EXPECT_EQ(FindRouteVariants(plant, 0, A, B), QStringLiteral("0,1,"));
    p.Build().ViaPoint3 = 41;
    EXPECT_EQ(FindRouteVariants(plant, 0, A, B), QStringLiteral("1,"));
    // A via point at the first or last place does not count.
    p.Build().ViaPoint3 = 0;
    // Both variants start at A, so it does not lie inside either of them, although 40 still does.
    p.Build().ViaPoint1 = A;
    EXPECT_EQ(FindRouteVariants(plant, 0, A, B), QString());
}

TEST(RouteEquipNames, TrimmedNamesAfterSemicolons)
{
    BuildPlant p;
    p.Machine(5, QStringLiteral("  Нория 1"));
    p.Machine(6, QStringLiteral("Конвейер  2"));
    p.Route(0).Equipment = MakeList({ 5, 1024 + 6 });
    // A semicolon comes before each name, and code 1024 + 6 resolves to item 6. Only the outer
    // blanks go; the double one inside the second name stays.
    EXPECT_EQ(RouteEquipNames(p.tables, 0), QStringLiteral(";Нория 1;Конвейер  2"));
    EXPECT_EQ(RouteEquipNames(p.tables, 1), QString());
}

TEST(FindRoutesByEquip, FlagsEachRouteWithAnEnabledVariant)
{
    BuildPlant p;
    PlantContext plant = p.Plant();
    p.SetVariant(0, 0, MakeList({ A, 30, B }, -1));  // switched off
    p.SetVariant(1, 0, MakeList({ B, 30, A }));      // the other way
    p.SetVariant(2, 0, MakeList({ A, 30, B }));
    p.SetVariant(2, 1, MakeList({ A, 31, B }));
    // Filled with 7 so that the zeros below prove that the search also writes the flags of routes
    // without a match.
    p.Build().RouteMatchFlags.fill(7);
    EXPECT_TRUE(FindRoutesByEquip(plant, A, B));
    EXPECT_EQ(p.Build().RouteMatchFlags[0], 0);
    EXPECT_EQ(p.Build().RouteMatchFlags[1], 0);
    // Two variants match, but the flag is 1 and not a count.
    EXPECT_EQ(p.Build().RouteMatchFlags[2], 1);
    EXPECT_EQ(p.Build().RouteMatchFlags[3], 0);
    EXPECT_FALSE(FindRoutesByEquip(plant, A, 12));
    // A search without a match clears the flag left by the one before.
    EXPECT_EQ(p.Build().RouteMatchFlags[2], 0);
}

struct ClearCase
{
    const char* name;
    qint16 status;
    qint16 remote;
    bool freed;
};

// SelRouteNum and RouteStartPoint are cleared in each case here, while the record, the equipment,
// the label and SelRouteEdit change only when the route is freed. Status 4 prevents that unless
// RemoteSet is -1.
TEST(ClearRouteSelection, FreesSelectedOrPreparedRoutesOnly)
{
    const ClearCase cases[] = {
        { "selected", 1, 0, true },
        { "prepared", 2, 0, true },
        { "working", 4, 0, false },
        { "working, driven by another station", 4, -1, true },
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        BuildPlant p;
        PlantContext plant = p.Plant();
        p.Machine(5);
        RouteRecord& r = p.Route(1);
        r.Equipment = MakeList({ 5 });
        MarkRouteEquip(p.tables, 1, 1, 4);
        r.Status = c.status;
        r.RemoteSet = c.remote;
        r.Selected = 1;
        r.BegSyl = A;
        r.Label = QStringLiteral("M2 ГОТОВ").leftJustified(32);
        RouteLabelState& label = p.mainWindow.RouteLabel(2);
        label.Caption = QStringLiteral("M2$$$");
        label.ToolTipText = QStringLiteral("АВАРИЯ В МАРШРУТЕ");
        label.BackColor = 255;
        p.Build().SelRouteNum = 2;
        p.Build().RouteStartPoint = A;
        p.Build().SelRouteEdit = 2;

        // The call takes index 1, while SelRouteNum, SelRouteEdit and RouteLabel count from 1 and
        // know the same route as 2.
        ClearRouteSelection(plant, 1);
        EXPECT_EQ(p.Build().SelRouteNum, 0);
        EXPECT_EQ(p.Build().RouteStartPoint, 0);
        EXPECT_EQ(r.Status, c.freed ? 0 : c.status);
        EXPECT_EQ(r.Selected, c.freed ? 0 : 1);
        EXPECT_EQ(p.State(5).RouteState, c.freed ? 0 : 1);
        EXPECT_EQ(p.Build().SelRouteEdit, c.freed ? 0 : 2);
        EXPECT_EQ(r.RemoteSet, c.freed ? 0 : c.remote);
        // The route's own label, number 2; the label of number 1 is untouched.
        EXPECT_EQ(label.Caption, c.freed ? QStringLiteral("M2") : QStringLiteral("M2$$$"));
        EXPECT_EQ(label.ToolTipText.isEmpty(), c.freed);
        EXPECT_EQ(label.BackColor, c.freed ? VbRgb(128, 128, 128) : 255);
        EXPECT_EQ(p.mainWindow.RouteLabel(1).BackColor, VbRgb(128, 128, 128));
        EXPECT_TRUE(p.mainWindow.RouteLabel(1).Caption.isEmpty());
    }
}

}  // namespace
}  // namespace granary::test
