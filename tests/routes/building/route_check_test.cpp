// The route check of the Enter key, the route points marked with Insert and
// the "++" button that builds the route through them.
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/mimic_selection.h"
#include "mimic/selection_marks.h"
#include "routes/building/build_plant.h"
#include "routes/building/route_check.h"
#include "routes/building/route_through_marks.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr qint16 A = 10, B = 11, C = 12;

struct CheckPlant : BuildPlant
{
    CheckPlant()
    {
        Point(A, 1, QStringLiteral("НОРИЯ 1"));
        Point(B, 2, QStringLiteral("СИЛОС 5"));
        Point(C, 2, QStringLiteral("СИЛОС 6"));
        for (int i : { 30, 40, 50 })
            Machine(i, QStringLiteral("ТР %1").arg(i));
        // Routes 1 and 3 join A and B; route 2 only through its second variant.
        SetVariant(0, 0, MakeList({ A, 30, B }));
        SetVariant(1, 0, MakeList({ A, 30, C }));
        SetVariant(1, 1, MakeList({ A, 30, 40, 50, B }));
        SetVariant(2, 0, MakeList({ A, 40, B }));
        elements.Size(tables.EquipCount);
        for (int i : { 30, 40, 50 }) {
            elements.Elements[size_t(i)].Kind = MimicElementKind::PictureImage;
            elements.Elements[size_t(i)].Twips = QRect(i * 100, 500, 300, 200);
        }
        mimic.Layout = &elements;
    }
    MimicElements elements;
};

TEST(RouteCheck, ListsTheTwoNamesAndTheRoutesOrNo)
{
    CheckPlant p;
    PlantContext plant = p.Plant();
    qint16 start = C, end = A;
    RouteCheckLists none = RouteCheck(plant, start, end);
    EXPECT_FALSE(none.Found);
    // The names as stored, 32 characters each.
    EXPECT_EQ(none.lstEmerg, (QStringList { QStringLiteral("СИЛОС 6").leftJustified(32),
                                 QStringLiteral("НОРИЯ 1").leftJustified(32) }));
    EXPECT_EQ(none.lstEmMsg, QStringList { QStringLiteral("нет") });
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);

    start = A;
    end = B;
    const RouteCheckLists found = RouteCheck(plant, start, end);
    EXPECT_TRUE(found.Found);
    EXPECT_EQ(found.lstEmMsg, (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

TEST(RouteMarks, EachMachineOnceWithItsOwnMark)
{
    CheckPlant p;
    PlantContext plant = p.Plant();
    MimicSelection selection;
    EXPECT_EQ(MarkedRoutePointCount(plant), 0);
    EXPECT_TRUE(AddRouteMark(plant, selection, 40));
    EXPECT_TRUE(AddRouteMark(plant, selection, 50));
    EXPECT_FALSE(AddRouteMark(plant, selection, 40));
    EXPECT_EQ(p.tables.RouteMarks, (std::vector<qint16> { 40, 50 }));
    const SelectionMarks& marks = p.mimic.Marks;
    ASSERT_EQ(marks.Keyboard.size(), 2u);
    EXPECT_EQ(marks.Keyboard[1].Twips, QRect(5000 - 40, 460, 380, 280));

    ClearRouteMarks(plant);
    EXPECT_EQ(MarkedRoutePointCount(plant), 0);
    EXPECT_TRUE(marks.Keyboard.empty());
}

// A point is never without its keyboard mark, even on an element the mimic
// shows no control for; and clearing the marks when there is none leaves the
// points as they are.
TEST(RouteMarks, PointsAndKeyboardMarksGoTogether)
{
    CheckPlant p;
    PlantContext plant = p.Plant();
    MimicSelection selection;
    const SelectionMarks& marks = p.mimic.Marks;
    ASSERT_FALSE(p.elements.Element(A)->Exists());
    EXPECT_TRUE(AddRouteMark(plant, selection, 40));
    EXPECT_TRUE(AddRouteMark(plant, selection, A));
    EXPECT_EQ(p.tables.RouteMarks, (std::vector<qint16> { 40, A }));
    ASSERT_EQ(marks.Keyboard.size(), 2u);
    EXPECT_TRUE(marks.Keyboard[0].Visible);
    EXPECT_FALSE(marks.Keyboard[1].Visible);
    ClearRouteMarks(plant);
    EXPECT_EQ(p.tables.RouteMarks, std::vector<qint16> { 0 });
    EXPECT_TRUE(marks.Keyboard.empty());

    p.tables.RouteMarks = { 30 };
    ClearRouteMarks(plant);
    EXPECT_EQ(p.tables.RouteMarks, std::vector<qint16> { 30 });
}

TEST(RoutePlus, BuildsTheRouteThroughTheMarksAndWritesRouteOn)
{
    CheckPlant p;
    PlantContext plant = p.Plant();
    MimicSelection selection;
    // No marked point: nothing, and no file.
    EXPECT_FALSE(cmdPlus_Click(plant, 2, A, B));
    AddRouteMark(plant, selection, 40);
    AddRouteMark(plant, selection, 50);
    // No composed route, or a point missing.
    EXPECT_FALSE(cmdPlus_Click(plant, 0, A, B));
    EXPECT_FALSE(cmdPlus_Click(plant, 4, A, B));
    EXPECT_FALSE(cmdPlus_Click(plant, 2, 0, B));
    EXPECT_TRUE(p.ReadFile(QStringLiteral("RouteOn.txt")).isEmpty());

    ASSERT_TRUE(cmdPlus_Click(plant, 2, A, B));
    EXPECT_EQ(Codes(p.Route(1).Equipment), (std::vector<qint16> { A, 30, 40, 50, B }));
    EXPECT_EQ(p.Route(1).Selected, 1);
    // No variant line: an empty line, then the names.
    const QString expected = QStringLiteral("\r\nНОРИЯ 1\r\nТР 30\r\nТР 40\r\nТР 50\r\nСИЛОС 5\r\n");
    EXPECT_EQ(p.ReadFile(QStringLiteral("RouteOn.txt")), ToCp1251(expected));

    // Points no variant passes leave the file as it was.
    ClearRouteMarks(plant);
    AddRouteMark(plant, selection, 50);
    AddRouteMark(plant, selection, 40);
    EXPECT_FALSE(cmdPlus_Click(plant, 1, A, B));
    EXPECT_EQ(p.ReadFile(QStringLiteral("RouteOn.txt")), ToCp1251(expected));
}

}  // namespace
}  // namespace granary::test
