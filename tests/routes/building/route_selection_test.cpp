// Route selection, the variant spinner, variant changes with RouteOn.txt and
// the shared route record, the busy message, and the candidates of a start at
// a silo-selection element.
#include "exchange/commut_records.h"
#include "routes/building/route_selection.h"
#include "routes/building/silo_variants.h"
#include "routes/building/build_plant.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_lists.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr qint16 A = 10, B = 11;

// Route index 1 (number 2) with variants 3 and 7 between A and B.
struct SelectPlant : BuildPlant
{
    SelectPlant()
    {
        Point(A, 1, QStringLiteral("A"));
        Point(B, 2, QStringLiteral("B"));
        Machine(30, QStringLiteral("Нория 30"));
        Machine(31, QStringLiteral("Нория 31"));
        AddItem(20, ElementMode::Silo, PictureKind::Bunker);
        tables.Equip[30].PrevLinks[0] = 20;
        for (int v = 0; v < 8; ++v)
            SetVariant(1, v, MakeList({ 1, 2 }));
        SetVariant(1, 3, MakeList({ A, 30, B }));
        SetVariant(1, 7, MakeList({ A, 31, B }));
        RouteBuildState& b = Build();
        b.SelRouteNum = 2;
        b.SelRouteFlag = 1;
        b.RouteStartPoint = A;
        b.RouteEndPoint = B;
        b.RouteVariantText = QStringLiteral("3,7,");
        b.RouteVariantNo[1] = 5;
    }
    CommutRecord StoredCommut(int route)
    {
        return UnpackCommutRecord(ReadFile(QStringLiteral("commut.bin")).mid(route * CommutRecordSize, CommutRecordSize));
    }
};

TEST(ApplyRouteVariant, SwitchesToTheVariantAtThePosition)
{
    SelectPlant p;
    PlantContext plant = p.Plant();
    EXPECT_EQ(ApplyRouteVariant(plant, 1, 1), 0);
    RouteRecord& r = p.Route(1);
    EXPECT_EQ(Codes(r.Equipment), (std::vector<qint16> { A, 31, B }));
    EXPECT_EQ(p.mainWindow.routeBuilding.variantSelector.txtNumVar, QStringLiteral("7"));
    EXPECT_EQ(r.VariantNo, 7);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Selected, 1);
    EXPECT_EQ(r.BegSyl, A);
    EXPECT_EQ(r.EndSyl, B);
    EXPECT_EQ(p.Build().SelRouteEdit, 2);
    EXPECT_EQ(p.Build().RouteVariantNo[1], 7);
    EXPECT_EQ(p.State(31).RouteState, 1);
    // The points and the composition survive the unselection inside.
    EXPECT_EQ(p.Build().RouteStartPoint, A);
    EXPECT_EQ(p.Build().SelRouteNum, 2);

    // RouteOn.txt names the variant now applied, not the one before.
    EXPECT_EQ(p.ReadFile(QStringLiteral("RouteOn.txt")),
        ToCp1251(QStringLiteral(" 7 \r\n\r\nA\r\nНория 31\r\nB\r\n")));
    EXPECT_EQ(p.tables.Commut.CommutRoutes[1].Variant, 7);
    const CommutRecord stored = p.StoredCommut(1);
    EXPECT_EQ(stored.Station, 2);
    EXPECT_EQ(stored.Variant, 7);
    EXPECT_EQ(stored.Operation, 1);
    EXPECT_EQ(stored.Label, BlankText(24));
    EXPECT_EQ(p.ReadFile(QStringLiteral("commut.bin")).size(), 2 * CommutRecordSize);

    // Back to variant 3: the items of 7 are free again.
    EXPECT_EQ(ApplyRouteVariant(plant, 1, 0), 0);
    EXPECT_EQ(Codes(r.Equipment), (std::vector<qint16> { A, 30, B }));
    EXPECT_EQ(p.State(31).RouteState, 0);
    EXPECT_EQ(Codes(r.SourceSilos), (std::vector<qint16> { 20 }));
    EXPECT_EQ(p.StoredCommut(1).Variant, 3);
    EXPECT_TRUE(p.ReadFile(QStringLiteral("RouteOn.txt")).startsWith(" 3 \r\n"));
}

TEST(ApplyRouteVariant, ReturnsTheStateOfHeldEquipment)
{
    // Another route prepares the machine of variant 7; the join question
    // comes unless joint feed on a variant change is set.
    for (qint16 jointFeed : { 0, 1 }) {
        SCOPED_TRACE(jointFeed);
        SelectPlant p;
        PlantContext plant = p.Plant();
        p.settings.JointFeedVariant = jointFeed;
        p.Route(0).Equipment = MakeList({ 31 });
        MarkRouteEquip(p.tables, 0, 3, 4);
        EXPECT_EQ(ApplyRouteVariant(plant, 1, 1), 3);
        EXPECT_EQ(p.Build().IntakeCommand, jointFeed == 0 ? 1 : 0);
        EXPECT_EQ(p.mainWindow.routeBuilding.JoinQuestionPending, jointFeed == 0);
    }

    SelectPlant p;
    PlantContext plant = p.Plant();
    // Positions and numbers outside the tables change nothing.
    p.Route(1).Equipment = MakeList({ 99 });
    EXPECT_EQ(ApplyRouteVariant(plant, 1, 5), 0);
    p.Build().RouteVariantText = QStringLiteral("x,40,");
    EXPECT_EQ(ApplyRouteVariant(plant, 1, 0), 0);
    EXPECT_EQ(ApplyRouteVariant(plant, 1, 1), 0);
    EXPECT_EQ(Codes(p.Route(1).Equipment), (std::vector<qint16> { 99 }));
}

TEST(UpdateVariantSelector, AppliesUntilAFreeVariantAndShowsTheSpinner)
{
    SelectPlant p;
    PlantContext plant = p.Plant();
    VariantSelectorDisplay& sel = p.mainWindow.routeBuilding.variantSelector;
    UpdateVariantSelector(plant, 1);
    EXPECT_FALSE(sel.Visible);
    EXPECT_EQ(p.Route(1).VariantNo, 3);

    // Variant 3 is held by a working route: the selector goes on to 7.
    p.Route(0).Equipment = MakeList({ 30 });
    MarkRouteEquip(p.tables, 0, 2, 4);
    MarkRouteEquip(p.tables, 0, 6, 4);
    UpdateVariantSelector(plant, 2);
    EXPECT_EQ(p.Route(1).VariantNo, 7);
    EXPECT_TRUE(sel.Visible);
    EXPECT_TRUE(sel.Enabled);
    EXPECT_TRUE(sel.UpDownEnabled);
    EXPECT_EQ(sel.Value, 1);
    EXPECT_EQ(sel.Max, 2);

    UpdateVariantSelector(plant, 0);
    EXPECT_FALSE(sel.Visible);
}

TEST(SelectRoute, MarksDrawsAndPublishes)
{
    SelectPlant p;
    PlantContext plant = p.Plant();
    p.Route(1).Equipment = MakeList({ A, 30, B });
    SelectRoute(plant, 1);
    RouteRecord& r = p.Route(1);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Selected, 1);
    EXPECT_EQ(p.Build().SelRouteEdit, 2);
    EXPECT_EQ(p.State(30).RouteState, 1);
    EXPECT_EQ(p.State(20).RouteState, 0);
    EXPECT_EQ(Codes(r.SourceSilos), (std::vector<qint16> { 20 }));
    EXPECT_EQ(r.BegSylList, QStringLiteral("10").leftJustified(32));
    EXPECT_EQ(p.StoredCommut(1).Variant, 5);
    EXPECT_EQ(p.StoredCommut(1).Station, 2);
}

TEST(ShowEquipBusyMsg, NamesTheStateOfTheOtherRoute)
{
    SelectPlant p;
    PlantContext plant = p.Plant();
    ShowEquipBusyMsg(plant, 0);
    EXPECT_EQ(p.mainWindow.FailureMsgShown, 0);
    ShowEquipBusyMsg(plant, 16);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(
        QStringLiteral("Маршрут недопустим!Часть машин находится в другом работающем маршруте![")));
    ShowEquipBusyMsg(plant, 2);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(
        QStringLiteral("Часть машин находится в выбранном состоянии для другого маршрута![")));
    ShowEquipBusyMsg(plant, 9);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(QLatin1Char('[')));
}

// Candidates of a start at a silo-selection element with silos 101 and 102.
struct SiloPlant : SelectPlant
{
    SiloPlant()
    {
        RouteBuildState& b = Build();
        b.SourceSilosSet = true;
        b.SourceSiloNums = { 101, 102 };
        b.SourceSiloCount = 2;
    }
    void Found(std::initializer_list<std::pair<int, RouteListRecord>> variants)
    {
        QString text;
        for (const auto& [v, list] : variants) {
            SetVariant(1, v, list);
            text += QString::number(v) + QLatin1Char(',');
        }
        Build().RouteVariantText = text;
        Build().RouteVariantNums = text.split(QLatin1Char(','));
    }
};

TEST(CollectCandidateVariants, MergesHeadsBeforeTheSilosWithEachTail)
{
    SiloPlant p;
    PlantContext plant = p.Plant();
    // x, A, y, z and w, B, y, z with A, B the chosen silos; a third variant
    // passes no chosen silo.
    p.Found({ { 4, MakeList({ 50, 101, 60, 61 }) }, { 5, MakeList({ 51, 102, 60, 61 }) },
        { 6, MakeList({ 52, 103, 60, 61 }) } });
    CollectCandidateVariants(plant, 1);
    ASSERT_EQ(p.Build().SiloRouteLists.size(), 1u);
    EXPECT_EQ(Codes(p.Build().SiloRouteLists[0]), (std::vector<qint16> { 50, 101, 51, 102, 60, 61 }));
    EXPECT_EQ(p.Build().SiloRouteVariants, (std::vector<qint16> { 4 }));

    // Different tails: one candidate each, with the same heads.
    p.Found({ { 4, MakeList({ 50, 101, 60, 61 }) }, { 5, MakeList({ 51, 102, 62 }) },
        { 6, MakeList({ 50, 101, 101, 60, 61 }) } });
    CollectCandidateVariants(plant, 1);
    ASSERT_EQ(p.Build().SiloRouteLists.size(), 3u);
    EXPECT_EQ(Codes(p.Build().SiloRouteLists[1]), (std::vector<qint16> { 50, 101, 51, 102, 62 }));
    // A silo twice: the split is at its first place.
    EXPECT_EQ(Codes(p.Build().SiloRouteLists[2]), (std::vector<qint16> { 50, 101, 51, 102, 101, 60, 61 }));
    EXPECT_EQ(p.Build().SiloRouteVariants, (std::vector<qint16> { 4, 5, 6 }));

    // No variant passes a chosen silo: the candidates stay as found.
    p.Found({ { 6, MakeList({ 52, 103, 60 }) } });
    CollectCandidateVariants(plant, 1);
    EXPECT_EQ(p.Build().SiloRouteVariants, (std::vector<qint16> { 6 }));

    // Nothing found: no candidate of the earlier composition is left.
    p.Build().RouteVariantNums = QStringList { QString() };
    CollectCandidateVariants(plant, 1);
    EXPECT_TRUE(p.Build().SiloRouteLists.empty());
    EXPECT_EQ(p.Build().SiloRouteCount, 0);
}

TEST(ApplySiloVariant, PutsTheCandidateIntoTheRoute)
{
    SiloPlant p;
    PlantContext plant = p.Plant();
    p.Found({ { 4, MakeList({ 50, 101, 30, B }) }, { 5, MakeList({ 51, 102, 31, B }) } });
    CollectCandidateVariants(plant, 1);
    ASSERT_EQ(p.Build().SiloRouteLists.size(), 2u);
    EXPECT_EQ(ApplyRouteVariant(plant, 1, 1), 0);
    EXPECT_EQ(Codes(p.Route(1).Equipment), (std::vector<qint16> { 50, 101, 51, 102, 31, B }));
    EXPECT_EQ(p.Route(1).VariantNo, 5);
    EXPECT_EQ(p.mainWindow.routeBuilding.variantSelector.txtNumVar, QStringLiteral("5"));
    EXPECT_EQ(p.StoredCommut(1).Variant, 5);
    EXPECT_TRUE(p.ReadFile(QStringLiteral("RouteOn.txt")).startsWith(" 5 \r\n\r\n"));
    EXPECT_EQ(ApplyRouteVariant(plant, 1, 2), 0);
    EXPECT_EQ(p.Route(1).VariantNo, 5);
}

}  // namespace
}  // namespace granary::test
