// Route tables built at start-up: variants and their count, gate systems,
// rotary-pipe groups and route kinds.
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_tables.h"
#include "support/temp_station.h"
#include "model/route_toolbar.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace granary {
namespace {

// Builds route tables from a temporary project and checks how variants, gate systems, rotary-pipe
// groups and route kinds are derived. Each test makes a RouteProject, fills in a file, equipment
// records or toolbars, calls a builder and reads the tables back. The variants lie in one flat
// list, so a record is found at route x (variantCount + 1) + variant. Input must be in place
// before the builder is called.
RouteListRecord List(std::initializer_list<qint16> codes)
{
    RouteListRecord r;
    for (qint16 c : codes)
        r.Items[size_t(r.Count++)] = c;
    return r;
}

// Each route owns variantCount + 1 records, as variants count from 0. For 3 routes and a
// variantCount of 2 the table gets 4 x 3 = 12 records.
struct RouteProject
{
    RouteProject(int routes, qint16 variantCount)
    {
        // A base path without extension; the loader adds .pta to it.
        settings.ProjectBase = dir.FilePath(QStringLiteral("elev"));
        settings.RouteVariantCount = variantCount;
        tables.RouteCount = qint16(routes);
        tables.Routes.resize(size_t(routes));
        // As the variant count file sizes it: one route more than there are.
        tables.RouteVariants.resize(size_t(routes + 1) * size_t(variantCount + 1));
        SizeEquipTables(tables, PlanLayout { 256, PlanCapacity { 511, 512, 512 } });
    }

    test::TempStation dir;
    Settings settings;
    Tables tables;
};

TEST(RouteTables, VariantsAreReadRouteByRouteAndCountedToTheFirstEmptyOne)
{
    RouteProject p(3, 2);  // records 1..3 route 0, 4..6 route 1, 7..9 route 2
    QByteArray pta;
    const RouteListRecord records[] = {
        List({ 1, 2 }), List({ 3 }), {},  // route 0: two variants
        {}, List({ 7 }), {},  // route 1: variant 0 empty, so none count
        List({ 4 }), List({ 5 }), List({ 6 }),  // route 2: all three
    };
    for (const RouteListRecord& r : records)
        pta += PackRouteListRecord(r);
    // The cut falls in the unused tail, so the last record keeps its count and its code 6.
    pta.chop(100);  // the last record is cut short: its missing words read as zero
    ASSERT_TRUE(p.dir.WriteBytes(QStringLiteral("elev.pta"), pta));
    LoadRouteTable(p.tables, p.settings);
    EXPECT_EQ(p.tables.Routes[0].ComplPathNum, 2);
    // Route 1 counts none, although its variant 1 is still loaded, at 1 x 3 + 1 = 4 below.
    EXPECT_EQ(p.tables.Routes[1].ComplPathNum, 0);
    EXPECT_EQ(p.tables.Routes[2].ComplPathNum, 3);
    EXPECT_EQ(p.tables.RouteVariants[1], List({ 3 }));
    EXPECT_EQ(p.tables.RouteVariants[4], List({ 7 }));
    EXPECT_EQ(p.tables.RouteVariants[8], List({ 6 }));
}

TEST(RouteTables, StoredCountsOutsideTheListAreCut)
{
    RouteProject p(1, 1);
    RouteListRecord wide = List({ 1, 2 });
    // Packing keeps the bad count, so the loader must bring 300 down to 128 and -4 up to 0;
    // otherwise a walk by Count would leave the item array.
    wide.Count = 300;
    RouteListRecord negative = List({ 3 });
    negative.Count = -4;
    ASSERT_TRUE(p.dir.WriteBytes(QStringLiteral("elev.pta"), PackRouteListRecord(wide) + PackRouteListRecord(negative)));
    LoadRouteTable(p.tables, p.settings);
    EXPECT_EQ(p.tables.RouteVariants[0].Count, 128);
    EXPECT_EQ(p.tables.RouteVariants[1].Count, 0);
    // Variant 1 is empty once its count is cut to 0, so it ends the counting at 1.
    EXPECT_EQ(p.tables.Routes[0].ComplPathNum, 1);
}

TEST(RouteTables, MissingVariantFileGivesEmptyRoutes)
{
    // With 8191 the second route would begin at record 8192, far outside the emptied table, so the
    // setting alone cannot serve as a bound.
    RouteProject p(2, 8191);
    p.tables.RouteVariants.clear();  // no count file: no table either
    LoadRouteTable(p.tables, p.settings);
    EXPECT_EQ(p.tables.Routes[0].ComplPathNum, 0);
    EXPECT_EQ(p.tables.Routes[1].ComplPathNum, 0);
    EXPECT_FALSE(QFileInfo::exists(p.dir.FilePath(QStringLiteral("elev.pta"))));  // not made by reading
}

TEST(RouteTables, GateSystemsListTheirGatesInSlotOrder)
{
    RouteProject p(2, 2);  // systems 1..8
    auto gate = [&](int i, qint16 system, quint8 kind = PictureKind::Gate) {
        p.tables.Equip[size_t(i)].InUse = 1;
        p.tables.Equip[size_t(i)].PictureType = kind;
        p.tables.Equip[size_t(i)].GateSystem = system;
    };
    // Slot 9 is set up before slot 4, but the result must follow the slot numbers. No variant file
    // exists here, and the gate systems are built all the same.
    gate(9, 3);
    gate(4, 3);
    gate(5, 1);
    gate(6, 0);  // in no system
    gate(7, 9);  // beyond 4 x RouteCount
    gate(8, 3, PictureKind::Flap);  // not a gate
    LoadRouteTable(p.tables, p.settings);
    ASSERT_EQ(p.tables.GateGroupTable.size(), 8u);
    // Row 2 is system 3: cell 0 is the count, then come the slots.
    EXPECT_EQ(p.tables.GateGroupTable[2][0], 2);
    EXPECT_EQ(p.tables.GateGroupTable[2][1], 4);
    EXPECT_EQ(p.tables.GateGroupTable[2][2], 9);
    EXPECT_EQ(p.tables.GateGroupTable[0][0], 1);
    EXPECT_EQ(p.tables.GateGroupTable[0][1], 5);
    for (size_t g : { 1u, 3u, 4u, 5u, 6u, 7u })
        EXPECT_EQ(p.tables.GateGroupTable[g][0], 0) << "system " << g + 1;
}

TEST(RouteTables, PipeGroupsFromTheTechnologicalNumbers)
{
    RouteProject p(1, 0);
    auto position = [&](int i, const char* name, qint16 inUse = 1) {
        EquipRecord& eq = p.tables.Equip[size_t(i)];
        eq.InUse = inUse;
        eq.PictureType = PictureKind::PipePosition;
        eq.TechNum = QString::fromUtf8(name).leftJustified(16);
    };
    // The number reads as pipe.position, both from 1, so 2.5 lands in groups[1].Positions[4].
    position(10, "2.5");
    position(11, "2.5");  // the later slot wins, both are counted
    position(12, "2.1");
    position(13, "25.1");  // no pipe 25
    position(14, "3.30");  // no position 30
    position(15, "3.0");
    position(16, "4");
    position(17, "x.2");
    position(18, "1.1", 0);  // not in use
    TubeGroupTable groups {};
    BuildEquipGroups(p.tables, groups);
    // Slots 10, 11 and 12 give 3 though only two positions are filled, so Count does not tell how
    // many are filled.
    EXPECT_EQ(groups[1].Count, 3);
    EXPECT_EQ(groups[1].Positions[4], 11);
    EXPECT_EQ(groups[1].Positions[0], 12);
    EXPECT_EQ(groups[0].Count, 0);
    EXPECT_EQ(groups[2].Count, 0);
    EXPECT_EQ(groups[3].Count, 0);
}

TEST(RouteTables, RouteKindsFromTheToolbar)
{
    RouteProject p(3, 0);
    RouteToolbars toolbars;
    toolbars.Toolbars[0].Blocked = 1;
    toolbars.Toolbars[0].NoStopOnFailure = 1;
    toolbars.Toolbars[1].RouteKind = 1;
    toolbars.Toolbars[1].Blocked = 1;
    toolbars.Toolbars[1].NoStopOnFailure = 1;
    toolbars.Toolbars[1].MillOption = 1;
    toolbars.Toolbars[2].RouteKind = 2;
    toolbars.Toolbars[2].Blocked = 1;
    toolbars.Toolbars[2].NoStopOnFailure = 1;
    RouteCycleState cycle;
    // Kind 0 puts the toolbar flags into the route record, kind 1 into StartStopSeq, and kind 2
    // into neither.
    InitRouteKinds(p.tables, toolbars, cycle);
    EXPECT_EQ(p.tables.Routes[0].Kind, 0);
    EXPECT_EQ(p.tables.Routes[0].Blocked, 1);
    EXPECT_EQ(p.tables.Routes[0].ContinueOnFailure, 1);
    EXPECT_EQ(p.tables.Routes[1].Kind, 1);
    EXPECT_EQ(p.tables.Routes[1].Blocked, 0);  // a mill route keeps it in its sequence
    EXPECT_EQ(p.tables.Routes[2].Kind, 2);
    // One record per route, not per mill route, so the route index fits directly.
    EXPECT_EQ(cycle.StartStopSeq.size(), 3u);
    // Only the mill route's sequence record receives its toolbar settings.
    EXPECT_EQ(cycle.StartStopSeq[1].Deblocked, 1);
    EXPECT_EQ(cycle.StartStopSeq[1].NoStopOnFailure, 1);
    EXPECT_EQ(cycle.StartStopSeq[1].ClearRunningDeblock, 1);
    EXPECT_EQ(cycle.StartStopSeq[0].Deblocked, 0);
    EXPECT_EQ(cycle.StartStopSeq[2].Deblocked, 0);
    EXPECT_EQ(cycle.StartStopSeq[2].NoStopOnFailure, 0);
    EXPECT_EQ(p.tables.Routes[2].Blocked, 0);
    EXPECT_EQ(p.tables.Routes[2].ContinueOnFailure, 0);

    // With kind 0 throughout no sequence records are made, so StartStopSeq cannot be indexed
    // without a look at its size.
    RouteProject conveying(2, 0);
    RouteCycleState none;
    InitRouteKinds(conveying.tables, RouteToolbars {}, none);
    EXPECT_TRUE(none.StartStopSeq.empty());
}

}  // namespace
}  // namespace granary
