// Route creation from two clicked points: refusals, the selected route with
// its RouteOn.txt, the variant spinner, and a further start bunker.
#include "exchange/commut_records.h"
#include "routes/building/route_creation.h"
#include "routes/building/build_plant.h"
#include "routes/building/route_selection.h"
#include "routes/building/start_bunker.h"
#include "routes/sequencing/route_lists.h"
#include "silos/silo_selection_state.h"

#include <functional>

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives CreateRoute through pairs of clicks on a small plant and checks what the second click
// leaves behind. The first click only stores a start point; the second looks for variants joining
// both points, applies one, marks its equipment and writes RouteOn.txt and commut.bin. A refused
// pair leaves a message and an unselected route. The composed route number must be set before the
// clicks, which the fixture does. The last two tests use the same plant for merging a further
// start into a selected route and for ordering and limiting equipment lists.
constexpr qint16 A = 10, B = 11, C = 12, X = 30, Y = 31, Z = 32;

// Route number 1 composed on the toolbar; variants 3 (A, B) and, when asked,
// 7 (A, X, B) between A and B; variants 0..2 join other points.
struct CreatePlant : BuildPlant
{
    explicit CreatePlant(bool second = false)
    {
        Point(A, 1, QStringLiteral("A"));
        Point(B, 2, QStringLiteral("B"));
        Point(C, 1, QStringLiteral("C"));
        Machine(X, QStringLiteral("X"));
        Machine(Y, QStringLiteral("Y"));
        Machine(Z, QStringLiteral("Z"));
        // These fillers start at C and end at 40, so they never match a click on A and B. They
        // also keep list position and variant number apart: the match is the first one found but
        // has number 3.
        for (int v = 0; v < 3; ++v)
            SetVariant(0, v, MakeList({ C, X, 40 }));
        SetVariant(0, 3, MakeList({ A, B }));
        for (int v = 4; v < 7; ++v)
            SetVariant(0, v, MakeList({ C, X, 40 }));
        SetVariant(0, 7, second ? MakeList({ A, X, B }) : MakeList({ C, X, 40 }));
        // Composed route numbers count from 1, while Route() and the variant table count from 0,
        // so number 1 is Route(0).
        Build().SelRouteNum = 1;
        Build().SelRouteFlag = 1;
    }
    // Drops the bracketed tail a message may carry, leaving the bare text to compare; a message
    // without a bracket comes back whole.
    QString Failure() const { return mainWindow.FailureMsg.section(QLatin1Char('['), 0, 0); }
};

TEST(CreateRoute, StartThenEndSelectsTheRoute)
{
    CreatePlant p;
    PlantContext plant = p.Plant();
    CreateRoute(plant, A);
    EXPECT_EQ(p.Build().RouteStartPoint, A);
    EXPECT_EQ(p.Route(0).Status, 0);
    EXPECT_TRUE(p.ReadFile(QStringLiteral("RouteOn.txt")).isEmpty());

    CreateRoute(plant, B);
    RouteRecord& r = p.Route(0);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Selected, 1);
    EXPECT_EQ(r.BegSyl, A);
    EXPECT_EQ(r.EndSyl, B);
    EXPECT_EQ(Codes(r.Equipment), (std::vector<qint16> { A, B }));
    // The route number again, counted from 1, not the index 0.
    EXPECT_EQ(p.Build().SelRouteEdit, 1);
    EXPECT_EQ(p.Build().RouteVariantNo[0], 3);
    // Found variants are kept as numbers, each followed by a comma, so a single match still ends
    // in one.
    EXPECT_EQ(p.Build().RouteVariantText, QStringLiteral("3,"));
    EXPECT_FALSE(p.mainWindow.routeBuilding.variantSelector.Visible);
    // The variant number, an empty line, then one caption per item in route order, with CRLF line
    // ends.
    EXPECT_EQ(p.ReadFile(QStringLiteral("RouteOn.txt")), QByteArray(" 3 \r\n\r\nA\r\nB\r\n"));
    // Records lie in route order at a fixed size, so the first CommutRecordSize bytes belong to
    // route index 0.
    const CommutRecord stored = UnpackCommutRecord(p.ReadFile(QStringLiteral("commut.bin")).left(CommutRecordSize));
    EXPECT_EQ(stored.Variant, 3);
    EXPECT_EQ(stored.Operation, 1);
    EXPECT_TRUE(p.mainWindow.FailureMsg.isEmpty());
}

TEST(CreateRoute, TwoVariantsShowTheSpinnerAndKeepTheFirst)
{
    CreatePlant p(true);
    PlantContext plant = p.Plant();
    CreateRoute(plant, A);
    CreateRoute(plant, B);
    const VariantSelectorDisplay& sel = p.mainWindow.routeBuilding.variantSelector;
    EXPECT_TRUE(sel.Visible);
    EXPECT_EQ(sel.Max, 2);
    // The spinner counts from 1: value 1 is the first variant found, number 3, and value 2 would
    // be number 7.
    EXPECT_EQ(sel.Value, 1);
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { A, B }));
    EXPECT_EQ(p.Build().RouteVariantNo[0], 3);
    EXPECT_TRUE(p.ReadFile(QStringLiteral("RouteOn.txt")).startsWith(" 3 \r\n"));
}

TEST(CreateRoute, VariantHeldByAnotherRouteIsNotLeftMarked)
{
    // A stands in both variants, so holding it blocks 3 and 7 alike and the selector finds no free
    // one to stop at.
    CreatePlant p(true);
    PlantContext plant = p.Plant();
    // A working route holds A, B's variant 3 items: the selector tries 7,
    // the route still ends with 3, and nothing of 7 stays marked for it.
    p.Route(1).Equipment = MakeList({ A });
    p.tables.Equip[A].PictureType = PictureKind::Conveyor;
    MarkRouteEquip(p.tables, 1, 2, 4);
    MarkRouteEquip(p.tables, 1, 6, 4);
    CreateRoute(plant, A);
    CreateRoute(plant, B);
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { A, B }));
    // X is the one item of variant 7 that variant 3 lacks, so a mark left over from trying 7 would
    // show here.
    EXPECT_EQ(p.State(X).RouteState, 0);
    EXPECT_EQ(p.State(X).OwnerRoute, 0);
    EXPECT_EQ(p.State(B).RouteState, 1);
    // Held while working: the join question.
    EXPECT_EQ(p.Build().IntakeCommand, 1);
    EXPECT_TRUE(p.mainWindow.routeBuilding.JoinQuestionPending);
}

struct Refusal
{
    const char* name;
    std::function<void(CreatePlant&)> setup;
    const char* text;
    // True where the refusal also forgets both clicked points; the silo and tripper refusals keep
    // them.
    bool pointsCleared;
};

TEST(CreateRoute, RefusalsWithTheirTexts)
{
    const Refusal cases[] = {
        { "start silo selection without bottom silos",
            [](CreatePlant& p) { p.tables.Equip[A].Mode = ElementMode::SiloSelection; },
            " НЕ УСТАНОВЛЕНЫ НОМЕРА СИЛОСОВ-ИСТОЧНИКОВ !!", false },
        { "destination without top silo",
            [](CreatePlant& p) {
                p.tables.Equip[B].Mode = ElementMode::SiloSelection;
                // Needed for this refusal: with tripper control off, a destination without a top
                // silo is accepted, as SiloChecksThatPass shows.
                p.settings.TripperControl = true;
            },
            " НЕ УСТАНОВЛЕН НОМЕР СИЛОСА-ПРИЕМНИКА !!", false },
        { "tripper at another silo",
            [](CreatePlant& p) {
                p.tables.Equip[B].Mode = ElementMode::SiloSelection;
                p.tables.Equip[B].Param600 = 1;
                p.settings.TripperControl = true;
                SiloSelectionState(p.State(B)).TopSilo() = 5;
                // The tripper stands at 4 while the chosen top silo is 5; this mismatch is what
                // gets refused.
                SiloSelectionState(p.State(B)).TripperSilo() = 4;
            },
            " ПОЗИЦИЯ СБРАСЫВАЮЩЕЙ ТЕЛЕЖКИ НЕ СООТВЕТСТВУЕТ НОМЕРУ ЗАДАННОГО СИЛОСА-ПРИЕМНИКА !!", false },
        { "route without variants", [](CreatePlant& p) { p.Route(0).ComplPathNum = 0; },
            "НЕ СУЩЕСТВУЕТ МАРШРУТА  МЕЖДУ ВЫБРАННЫМИ ТОЧКАМИ !!", true },
        { "no variant between the points", [](CreatePlant& p) { p.tables.RouteVariants[3].Head = -1; },
            "НЕ СУЩЕСТВУЕТ МАРШРУТА  МЕЖДУ ВЫБРАННЫМИ ТОЧКАМИ!!", true },
        { "crops differ",
            [](CreatePlant& p) {
                p.settings.CropControlEnabled = true;
                p.tables.Equip[A].CropIdx = 1;
                p.tables.Equip[B].CropIdx = 2;
            },
            "ПЕРЕМЕЩЕНИЕ ВЫПОЛНИТЬ НЕЛЬЗЯ-НЕСОВПАДЕНИЕ КУЛЬТУР!", true },
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plant for each case, so no setting or message carries over. Without the second
        // variant, 3 is the only one joining A and B, and switching it off leaves no match.
        CreatePlant p;
        PlantContext plant = p.Plant();
        // Runs after the context is taken, so the cases rely on the context seeing later changes
        // to tables and settings.
        c.setup(p);
        CreateRoute(plant, A);
        CreateRoute(plant, B);
        // Compared to the letter: the two texts about a missing route differ only in the space
        // before the exclamation marks.
        EXPECT_EQ(p.Failure(), QString::fromUtf8(c.text));
        EXPECT_EQ(p.Route(0).Status, 0);
        EXPECT_EQ(p.Route(0).Selected, 0);
        EXPECT_EQ(p.Build().RouteStartPoint, c.pointsCleared ? 0 : A);
        EXPECT_EQ(p.Build().RouteEndPoint, c.pointsCleared ? 0 : B);
        EXPECT_TRUE(p.ReadFile(QStringLiteral("RouteOn.txt")).isEmpty());
    }
}

TEST(CreateRoute, SiloChecksThatPass)
{
    CreatePlant p;
    PlantContext plant = p.Plant();
    // Bottom silos in slots 2 and 5 of the start; no variant passes them,
    // so the variants found are used as they are.
    EquipRecord& start = p.tables.Equip[A];
    start.Mode = ElementMode::SiloSelection;
    // The last value is the silo number: 101 here comes out as the first source silo.
    start.Chan[2] = { 1, 0, 0, 101 };
    start.Chan[5] = { 1, 0, 0, 102 };
    // The destination is in repair: its checks are skipped.
    p.tables.Equip[B].Mode = ElementMode::SiloSelection;
    p.settings.TripperControl = true;
    p.State(B).InRepair = 1;
    CreateRoute(plant, A);
    CreateRoute(plant, B);
    EXPECT_EQ(p.Build().SourceSiloCount, 2);
    // The numbers are packed in slot order, so slots 2 and 5 become entries 0 and 1, and the rest
    // stay 0.
    EXPECT_EQ(p.Build().SourceSiloNums[0], 101);
    EXPECT_EQ(p.Build().SourceSiloNums[1], 102);
    EXPECT_EQ(p.Build().SourceSiloNums[2], 0);
    EXPECT_EQ(p.Route(0).Status, 1);

    // Tripper control off: a destination without top silo is accepted.
    CreatePlant q;
    PlantContext plant2 = q.Plant();
    q.tables.Equip[B].Mode = ElementMode::SiloSelection;
    CreateRoute(plant2, A);
    CreateRoute(plant2, B);
    EXPECT_EQ(q.Route(0).Status, 1);
}

TEST(AddStartBunker, MergesTheVariantWithTheLongestCommonTail)
{
    CreatePlant p;
    PlantContext plant = p.Plant();
    // A -> X -> Y -> B, C -> X, C -> Z -> Y.
    p.tables.Equip[A].NextLinks[0] = X;
    p.tables.Equip[C].NextLinks = { X, Z };
    p.tables.Equip[X].NextLinks[0] = Y;
    p.tables.Equip[Z].NextLinks[0] = Y;
    p.tables.Equip[Y].NextLinks[0] = B;
    p.SetVariant(0, 4, MakeList({ A, X, Y, B }));
    p.SetVariant(0, 6, MakeList({ C, Z, Y, B }));
    p.SetVariant(0, 8, MakeList({ C, X, 40 }));
    p.SetVariant(0, 9, MakeList({ C, X, Y, B }));
    // Variant 4 is A, X, Y, B. Variant 6 shares the tail Y, B with it and 9 shares X, Y, B, so 9
    // wins by three items to two.
    EXPECT_EQ(BestTailVariant(p.tables, p.settings, 0, QStringLiteral("6,9,"), 4), 9);
    // The best candidate now comes first, so the choice does not depend on its place in the text.
    EXPECT_EQ(BestTailVariant(p.tables, p.settings, 0, QStringLiteral("9,6,"), 9), 9);
    EXPECT_EQ(BestTailVariant(p.tables, p.settings, 0, QString(), 4), -1);

    RouteBuildState& b = p.Build();
    b.RouteVariantText = QStringLiteral("4,");
    // The last argument is a position in the variant text, not a variant number: position 0 holds
    // 4.
    ApplyRouteVariant(plant, 0, 0);
    ASSERT_EQ(p.Route(0).VariantNo, 4);
    b.PrevEndPoint = B;
    // In this mode one click is enough: C is taken as a further start and the end comes from
    // PrevEndPoint.
    b.RouteClickMode = 2;
    CreateRoute(plant, C);
    // Variant 9 adds only C to the items of 4. C and A both feed X, so both stand before it; Z
    // would appear had variant 6 been merged.
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { C, A, X, Y, B }));
    EXPECT_EQ(p.Route(0).BegSyl, C);
    EXPECT_EQ(p.Route(0).Selected, 1);
    EXPECT_EQ(p.State(C).RouteState, 1);
    EXPECT_EQ(b.RouteStartPoint, 0);
    // The mode lasts for one click and falls back to 0.
    EXPECT_EQ(b.RouteClickMode, 0);
}

TEST(OrderRouteEquip, KeepsEveryItemOnce)
{
    CreatePlant p;
    p.tables.Equip[X].NextLinks[0] = B;
    // Z feeds nothing of the route: it follows the ordered part.
    p.Route(0).Equipment = MakeList({ B, Z, X });
    OrderRouteEquip(p.tables, 0);
    // X feeds the end point B and so moves ahead of it.
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { X, B, Z }));
    // Without an end point nothing changes.
    p.Route(0).Equipment = MakeList({ Z, X });
    OrderRouteEquip(p.tables, 0);
    EXPECT_EQ(Codes(p.Route(0).Equipment), (std::vector<qint16> { Z, X }));
    // A merge past the list's room stops at it.
    RouteListRecord full;
    // Codes from 100 up cannot equal C (12) or X (30), so both items of variant 8 are new to the
    // full list and neither finds room.
    for (int i = 0; i < RouteListCapacity; ++i)
        full.Items[size_t(full.Count++)] = qint16(100 + i);
    p.Route(0).Equipment = full;
    p.SetVariant(0, 8, MakeList({ C, X }));
    MergeRouteVariant(p.settings, p.tables, 0, 8);
    EXPECT_EQ(p.Route(0).Equipment.Count, RouteListCapacity);
}

}  // namespace
}  // namespace granary::test
