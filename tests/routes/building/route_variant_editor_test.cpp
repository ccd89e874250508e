// The route variant editor's service side: a variant shown as the route's
// selection, and the removed mark written into its record of the table.
#include "routes/building/build_plant.h"
#include "routes/building/route_variant_editor.h"
#include "routes/sequencing/route_lists.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

struct EditorPlant : BuildPlant
{
    EditorPlant()
    {
        settings.ProjectBase = dir.path() + QStringLiteral("/proj");
        // Every byte of the table differs from its neighbours, so a stray
        // write shows.
        for (int k = 0; k < 3 * Variants * VariantRecordSize; ++k)
            table.append(char((k * 7 + 3) & 0xFF));
        QFile f(settings.ProjectBase + QStringLiteral(".pta"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(table);
    }
    QByteArray table;
};

TEST(RouteVariantEditor, RemovingAVariantRewritesOnlyItsHeadBit)
{
    EditorPlant p;
    PlantContext plant = p.Plant();
    // Route 2, variant 3 of a table of 9 + 1 variants a route is record 13.
    EXPECT_EQ(VariantRecordNumber(1, 2, 9), 13);
    p.SetVariant(1, 2, MakeList({ 5, 6 }, 0x0123));

    ASSERT_TRUE(SaveRouteParams(plant, 1, 2, 1));
    EXPECT_EQ(p.tables.RouteVariants[size_t(1 * BuildPlant::Variants + 2)].Head, qint16(0x8123));
    QByteArray expected = p.table;
    const int at = 12 * VariantRecordSize;
    // The file's own head word keeps its bits 0..14; bit 15 comes from the table in memory.
    expected[at] = char(0x23);
    expected[at + 1] = char(0x81);
    EXPECT_EQ(p.ReadFile(QStringLiteral("proj.pta")), expected);

    ASSERT_TRUE(SaveRouteParams(plant, 1, 2, 0));
    expected[at + 1] = char(0x01);
    EXPECT_EQ(p.ReadFile(QStringLiteral("proj.pta")), expected);
}

TEST(RouteVariantEditor, ACellOutsideTheTableIsNotWritten)
{
    EditorPlant p;
    PlantContext plant = p.Plant();
    EXPECT_FALSE(SaveRouteParams(plant, 1, 10, 1));
    EXPECT_FALSE(SaveRouteParams(plant, -1, 0, 1));
    EXPECT_EQ(p.ReadFile(QStringLiteral("proj.pta")), p.table);
}

TEST(RouteVariantEditor, ShowsAFreeVariantAndRefusesAHeldOne)
{
    EditorPlant p;
    PlantContext plant = p.Plant();
    p.Point(10, 1, QStringLiteral("Яма"));
    p.Machine(30, QStringLiteral("Нория"));
    p.Point(11, 2, QStringLiteral("Силос"));
    // The end point is a flap position: its code lies above the code base.
    p.SetVariant(0, 0, MakeList({ 10, 30, qint16(1024 + 11) }));

    ValidateEditedRoute(plant, 0, 0);
    EXPECT_EQ(p.Build().SelRouteEdit, 1);
    EXPECT_EQ(p.Route(0).Selected, 1);
    EXPECT_EQ(p.State(30).RouteState, 1);
    EXPECT_EQ(EditedRouteNames(plant),
        QStringLiteral("Яма").leftJustified(32) + QStringLiteral("  -  ") + QStringLiteral("Силос").leftJustified(32));

    ClearEditedRoute(plant, 0);
    EXPECT_EQ(p.Build().SelRouteEdit, 0);
    EXPECT_EQ(p.State(30).RouteState, 0);

    p.State(30).RouteState = 3;
    ValidateEditedRoute(plant, 0, 0);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(QStringLiteral("Маршрут недопустим!Часть оборудования в ремонте![")));
    EXPECT_EQ(p.Build().RouteStartPoint, 0);
    EXPECT_EQ(p.Route(0).Selected, 0);
}

}  // namespace
}  // namespace granary::test
