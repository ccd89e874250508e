// Binding a weigher to the route that runs through its bunker.
#include "exchange/weight_display.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_scale.h"
#include "silos/bin_blocks.h"
#include "silos/silo_selections.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks how a weigher is tied to a silo selection on a route and how its growing archive weight
// reaches a silo. BindRouteScale takes the weigher number from the route's bunker and uses the
// slot one below it, remembering the selection and the starting weight; CreditScaleGain then books
// growth against that start. Binding must come first, and a top silo must be chosen before weight
// can be booked.
constexpr int Bunker = 3;
constexpr int Selection = 5;

struct ScalePlant : PlantFixture
{
    ScalePlant()
    {
        AddRoutes(2);
        AddItem(1, ElementMode::Machine, PictureKind::Conveyor);
        // Weigher 2 belongs to slot 1, which is why the tests read index 1 of each scale table.
        AddItem(Bunker, ElementMode::Machine, PictureKind::Bunker).Chan[0].Controller = 2;
        AddItem(Selection, ElementMode::SiloSelection, PictureKind::SiloSelection);
        weights.ScaleArchiveWeights[1] = 1250.5;
        // The bindings only point to this table, so it must be attached before a bind can take its
        // starting weight.
        routeCycle.Scales.Weights = &weights;
    }
    void SetRoute(int r, std::initializer_list<qint16> items)
    {
        tables.Routes[size_t(r)].Equipment.Count = qint16(items.size());
        std::copy(items.begin(), items.end(), tables.Routes[size_t(r)].Equipment.Items.begin());
    }
    ScaleRouteBindings& Scales() { return routeCycle.Scales; }
    ScaleWeightTable weights;
};

TEST(BindRouteScale, BindsOnlyTheRoutesOwnSiloSelectionEnd)
{
    struct Case
    {
        const char* name;
        bool bunkerFirst;
        // Role 2 is an end and must come after the bunker, as in 1, 3, 5. Role 1 is a start and
        // must come before it, as in 5, 1, 3.
        quint8 role;
        qint16 weigher;
        bool bound;
    };
    const Case cases[] = {
        { "end behind the bunker", true, 2, 2, true },
        { "start in front of the bunker", false, 1, 2, true },
        { "end in front of the bunker", false, 2, 2, false },
        { "start behind the bunker", true, 1, 2, false },
        { "weigher 6", true, 2, 6, false },
        { "weigher 0", true, 2, 0, false },
    };
    for (const Case& c : cases) {
        ScalePlant p;
        PlantContext plant = p.Context();
        p.tables.Equip[Selection].PointRole = c.role;
        p.tables.Equip[Bunker].Chan[0].Controller = c.weigher;
        if (c.bunkerFirst)
            p.SetRoute(0, { 1, Bunker, Selection });
        else
            p.SetRoute(0, { Selection, 1, Bunker });
        BindRouteScale(plant, 0, -1);
        const int k = c.weigher - 1;
        // The range is tested before the table is read: weigher 0 gives k = -1, which must not be
        // used as an index.
        const bool bound = k >= 0 && k < RouteScaleCount && p.Scales().ScaleRouteSilo[size_t(k)] == Selection;
        EXPECT_EQ(bound, c.bound) << c.name;
        if (c.bound) {
            EXPECT_EQ(p.Scales().ScaleStartWeights[1], 1250.5) << c.name;
        }
    }
}

TEST(BindRouteScale, FirstRouteKeepsTheWeigherAndAnyReleaseClearsIt)
{
    ScalePlant p;
    PlantContext plant = p.Context();
    p.tables.Equip[Selection].PointRole = 2;
    p.AddItem(6, ElementMode::SiloSelection, PictureKind::SiloSelection).PointRole = 2;
    p.SetRoute(0, { 1, Bunker, Selection });
    p.SetRoute(1, { Bunker, 6 });
    BindRouteScale(plant, 0, -1);
    // The 40 stands for weight already booked. It must survive the second route's attempt to bind
    // the same weigher.
    p.Scales().ScaleRouteWeights[1] = 40;
    BindRouteScale(plant, 1, -1);
    EXPECT_EQ(p.Scales().ScaleRouteSilo[1], Selection);
    EXPECT_EQ(p.Scales().ScaleRouteWeights[1], 40);
    // The last argument 0 releases. Route index 1 never held the weigher, yet its release clears
    // the slot that route index 0 had bound.
    BindRouteScale(plant, 1, 0);
    EXPECT_EQ(p.Scales().ScaleRouteSilo[1], 0);
    EXPECT_EQ(p.Scales().ScaleStartWeights[1], 0);
    EXPECT_EQ(p.Scales().ScaleRouteWeights[1], 0);

    // A route without a bunker binds nothing.
    p.SetRoute(0, { 1, Selection });
    BindRouteScale(plant, 0, -1);
    EXPECT_EQ(p.Scales().ScaleRouteSilo[1], 0);
}

// The weight server's archive weights of a bound weigher booked onto the top
// silo of the route's end.
struct CreditPlant : ScalePlant
{
    // The order matters: the paths are set and the block file is written before LinkBinBlocks,
    // which ties block and selection together through Users. Until that has run there is no silo
    // for Silo() to read.
    CreditPlant()
    {
        settings.ProjectBase = dir.FilePath(QStringLiteral("DATA/elev"));
        dir.MakeDir(QStringLiteral("DATA"));
        InitBinBlocksPath(dir.FilePath(QStringLiteral("DATA")), settings.ProjectBase, siloSelections.Blocks);
        tables.Equip[Selection].PointRole = 2;
        tables.Equip[Selection].SavedBinBlock = -1;
        // No top silo is chosen at the start, so the test can try a credit that has nowhere to go.
        tables.Equip[Selection].TopSilageSel = -1;
        CreateEquipObject(siloSelections, tables, settings, ElementMode::SiloSelection, Selection);
        BinBlockRecord block;
        block.Name = QStringLiteral("СК1");
        block.Users = { true, 0, { Selection } };
        SilageRecord silo;
        silo.Name = QStringLiteral("9");
        silo.Weight = 100;
        block.Silages = { true, 0, { silo } };
        dir.WriteBytes(QStringLiteral("DATA/elev_BinBlocks.bin"), PackBinBlocks({ block }));
        LinkBinBlocks(siloSelections);
        SetRoute(0, { 1, Bunker, Selection });
    }
    float Silo() { return siloSelections.Blocks.Silage(0, 0)->Weight; }
    TempStation dir;
};

TEST(CreditScaleGain, EachGrowthIsBookedOnceAndARefusedDecreaseIsNotCounted)
{
    CreditPlant p;
    PlantContext plant = p.Context();
    p.weights.ScaleArchiveWeights[1] = 1000;
    BindRouteScale(plant, 0, -1);
    ASSERT_EQ(p.Scales().ScaleRouteSilo[1], Selection);
    // No top silo chosen yet: nothing is booked, so nothing counts as booked.
    CreditScaleGain(plant, 1, 1005);
    EXPECT_EQ(p.Silo(), 100);
    EXPECT_EQ(p.Scales().ScaleRouteWeights[1], 0);
    ASSERT_TRUE(p.siloSelections.Find(Selection)->SelectTopSilage(0, 0));
    // The steps build on one another from a start of 1000. At 1025, 25 is booked and the silo
    // holds 125; 1020 is refused and leaves 25 booked, so 1030 adds 5, not 10. After 990 and 1000
    // the booked 30 still stands, and 1031 adds 1. Had the earlier 1005 counted as booked, the
    // first step would give 105 instead of 110.
    const struct
    {
        double archive;
        float silo;
    } steps[] = { { 1010, 110 }, { 1010, 110 }, { 1025, 125 }, { 1020, 125 }, { 1030, 130 }, { 990, 130 },
        { 1000, 130 }, { 1031, 131 } };
    for (const auto& step : steps) {
        CreditScaleGain(plant, 1, step.archive);
        EXPECT_EQ(p.Silo(), step.silo) << step.archive;
    }
    // Another weigher or a slot outside the table books nothing.
    CreditScaleGain(plant, 0, 5000);
    CreditScaleGain(plant, 5, 5000);
    EXPECT_EQ(p.Silo(), 131);
}

}  // namespace
}  // namespace granary::test
