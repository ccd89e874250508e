// The mimic lines of a route.
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "mimic/route_line_list.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace granary::test {
namespace {

// One route and a plan of 200 mimic lines: numbers 1 to 200 exist, and a larger one lies past the
// plan.
struct LinePlant : PlantFixture
{
    LinePlant()
    {
        AddRoutes(1);
        tables.MimicLineCount = 200;
        tables.MimicLines.Size(200);
    }
    void Link(int line, std::initializer_list<int> next)
    {
        int k = 0;
        for (int n : next)
            tables.MimicLines.Lines[size_t(line - 1)].LinkedLines[size_t(k++)] = qint16(n);
    }
    // Replaces the equipment of route 0 on each call, so a test can build several lists in turn
    // without the codes adding up.
    std::vector<int> Build(std::initializer_list<qint16> codes)
    {
        RouteRecord& r = tables.Routes[0];
        r.Equipment = RouteListRecord {};
        for (qint16 c : codes)
            r.Equipment.Items[size_t(r.Equipment.Count++)] = c;
        BuildRouteLineList(tables, 0);
        return std::vector<int>(r.LineList.Lines.begin(), r.LineList.Lines.begin() + r.LineList.Count);
    }
};

TEST(BuildRouteLineList, LinesByKindAndPosition)
{
    LinePlant p;
    p.AddItem(5, ElementMode::Machine, PictureKind::Conveyor).Lines = { 3, 0, 4 };
    EXPECT_EQ(p.Build({ 5 }), (std::vector<int> { 3, 4 }));

    EquipRecord& flap = p.AddItem(6, ElementMode::Flap3, PictureKind::ThreeWayFlap);
    flap.Lines = { 10, 11, 12 };
    p.Link(11, { 13 });
    EXPECT_EQ(p.Build({ 2048 + 6 }), (std::vector<int> { 11, 13 }));
    EXPECT_EQ(p.Build({ 6 }), std::vector<int> {});  // no position: no line

    EquipRecord& reverse = p.AddItem(7, ElementMode::Machine, PictureKind::ReversibleConveyor);
    reverse.Reverse = 1;
    reverse.Lines = { 20, 21, 22 };
    EXPECT_EQ(p.Build({ 1024 + 7 }), (std::vector<int> { 20 }));
    EXPECT_EQ(p.Build({ 2048 + 7 }), (std::vector<int> { 21 }));

    // A line shared by two members stands once; numbers past the plan's lines
    // are passed over.
    p.AddItem(8, ElementMode::Machine, PictureKind::Conveyor).Lines = { 4, 500, 30 };
    EXPECT_EQ(p.Build({ 5, 8 }), (std::vector<int> { 3, 4, 30 }));
}

TEST(BuildRouteLineList, CyclesEndAndTheListIsBounded)
{
    LinePlant p;
    p.AddItem(5, ElementMode::Machine, PictureKind::Conveyor).Lines[0] = 1;
    p.Link(1, { 2 });
    p.Link(2, { 1 });
    EXPECT_EQ(p.Build({ 5 }), (std::vector<int> { 1, 2 }));

    // 150 different lines would pass the list's room of 128.
    for (int i = 1; i <= 150; ++i) {
        EquipRecord& eq = p.AddItem(i % 30 + 1, ElementMode::Machine, PictureKind::Conveyor);
        eq.Lines[size_t((i - 1) / 30)] = qint16(i + 20);
    }
    std::initializer_list<qint16> all { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
        23, 24, 25, 26, 27, 28, 29, 30 };
    EXPECT_EQ(p.Build(all).size(), 128u);
}

}  // namespace
}  // namespace granary::test
