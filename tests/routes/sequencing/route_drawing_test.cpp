// Route drawing: state pictures of a route list and the colours of its lines.
#include "mimic/element_display.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_drawing.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

struct DrawPlant : PlantFixture
{
    DrawPlant()
    {
        AddRoutes(2);
        tables.MimicLineCount = 20;
        tables.MimicLines.Size(20);
        settings.ProjectName = QStringLiteral("qarnev");  // its lamp panel lists every link drawn
        settings.Site = MatchSiteProfile(settings.ProjectName);
    }
    void Link(int line, int next) { tables.MimicLines.Lines[size_t(line - 1)].LinkedLines[0] = qint16(next); }
    int LinksDrawn() const { return int(mimic.LineLinkList.count(QLatin1Char('/'))) - 1; }
};

TEST(DrawRoute, DrawsPicturesLinesAndKeepsTheLineMode)
{
    DrawPlant p;
    PlantContext plant = p.Context();
    EquipRecord& machine = p.AddItem(5, ElementMode::Machine, PictureKind::Conveyor);
    machine.Lines[0] = 1;
    machine.Lines[1] = 2;
    machine.Reserved162[0] = 3;  // the thirteenth attached line
    p.Link(2, 4);
    EquipRecord& flap = p.AddItem(6, ElementMode::Flap3, PictureKind::ThreeWayFlap);
    flap.Lines = { 7, 8, 9 };
    p.AddItem(7, ElementMode::Flap, PictureKind::Flap).Lines[0] = 10;  // no position: not drawn
    p.tables.Routes[0].Equipment.Count = 3;
    p.tables.Routes[0].Equipment.Items = { 5, 2048 + 6, 7 };
    DrawRoute(plant, 0, 5, 7, 1, DrawRouteEquipment);
    EXPECT_EQ(p.mimic.LineLinkList, QStringLiteral("22/0/1/3/2/7/"));
    EXPECT_EQ(p.mimic.Elements[5].PictureState, 5);
    EXPECT_EQ(p.mimic.LineModes[3], 7);
    EXPECT_EQ(p.tables.Routes[0].LineList.LineMode, 7);

    // An empty list draws nothing; on this plant it then keeps the old mode.
    DrawRoute(plant, 1, 1, 3, 1, DrawRouteEquipment);
    EXPECT_EQ(p.tables.Routes[1].LineList.LineMode, 0);
    p.settings.Site = MatchSiteProfile(QStringLiteral("elev"));
    DrawRoute(plant, 1, 1, 3, 1, DrawRouteEquipment);
    EXPECT_EQ(p.tables.Routes[1].LineList.LineMode, 3);
}

TEST(DrawRoute, LinesLinkedInACycleEndAfterSeventeenLinks)
{
    DrawPlant p;
    PlantContext plant = p.Context();
    p.AddItem(5, ElementMode::Machine, PictureKind::Conveyor).Lines[0] = 1;
    p.Link(1, 2);
    p.Link(2, 1);
    p.tables.Routes[0].Equipment.Count = 1;
    p.tables.Routes[0].Equipment.Items[0] = 5;
    DrawRoute(plant, 0, 5, 6, 0, DrawRouteEquipment);
    EXPECT_EQ(p.LinksDrawn(), 1 + 17);  // the attached line, then the chain
}

}  // namespace
}  // namespace granary::test
