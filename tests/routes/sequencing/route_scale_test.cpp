// Binding a weigher to the route that runs through its bunker.
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_scale.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Bunker = 3;
constexpr int Selection = 5;

struct ScalePlant : PlantFixture
{
    ScalePlant()
    {
        AddRoutes(2);
        AddItem(1, ElementMode::Machine, PictureKind::Conveyor);
        AddItem(Bunker, ElementMode::Machine, PictureKind::Bunker).Chan[0].Controller = 2;
        AddItem(Selection, ElementMode::SiloSelection, PictureKind::SiloSelection);
        routeCycle.Scales.ScaleArchiveWeights[1] = 1250.5;
    }
    void SetRoute(int r, std::initializer_list<qint16> items)
    {
        tables.Routes[size_t(r)].Equipment.Count = qint16(items.size());
        std::copy(items.begin(), items.end(), tables.Routes[size_t(r)].Equipment.Items.begin());
    }
    ScaleRouteBindings& Scales() { return routeCycle.Scales; }
};

TEST(BindRouteScale, BindsOnlyTheRoutesOwnSiloSelectionEnd)
{
    struct Case
    {
        const char* name;
        bool bunkerFirst;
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
    p.Scales().ScaleRouteWeights[1] = 40;
    BindRouteScale(plant, 1, -1);
    EXPECT_EQ(p.Scales().ScaleRouteSilo[1], Selection);
    EXPECT_EQ(p.Scales().ScaleRouteWeights[1], 40);
    BindRouteScale(plant, 1, 0);
    EXPECT_EQ(p.Scales().ScaleRouteSilo[1], 0);
    EXPECT_EQ(p.Scales().ScaleStartWeights[1], 0);
    EXPECT_EQ(p.Scales().ScaleRouteWeights[1], 0);

    // A route without a bunker binds nothing.
    p.SetRoute(0, { 1, Selection });
    BindRouteScale(plant, 0, -1);
    EXPECT_EQ(p.Scales().ScaleRouteSilo[1], 0);
}

}  // namespace
}  // namespace granary::test
