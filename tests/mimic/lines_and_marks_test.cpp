// Mimic line colouring by route, the line lamps, selection and search
// frames, and the bunker fill polygon.
#include "mimic/display_record.h"
#include "mimic/element_creators.h"
#include "mimic/element_display.h"
#include "mimic/line_colours.h"
#include "mimic/line_links.h"
#include "mimic/mimic_selection.h"
#include "mimic/polygon.h"
#include "mimic/route_links.h"
#include "mimic/selection_marks.h"
#include "model/equip_kinds.h"
#include "support/plant_fixture.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

struct LinePlant : PlantFixture
{
    LinePlant()
    {
        tables.MimicLineCount = 3;
        tables.MimicLines.Size(3);
        for (int n = 0; n < 3; ++n) {
            MimicLineRecord& line = tables.MimicLines.Lines[size_t(n)];
            line.PointCount = n == 0 ? 5 : 2;
            line.ColorR = 0;
            line.ColorG = 120;
            line.ColorB = 200;
            line.ColorSet = 1;
            for (int p = 1; p <= line.PointCount; ++p)
                tables.MimicLines.Points[size_t(n)][size_t(p)] = { float(p * 150), float(n * 300) };
        }
        elements.Size(tables.EquipCount);
        CreateAllLineLinks(elements, tables.MimicLines);
        mimic.Layout = &elements;
        AddRoutes(2);
    }
    // Gives the colour of the first segment found for a zero-based line, which is enough because
    // the tests colour whole lines. A line without segments gives -1.
    qint32 ColorOf(int line) const
    {
        for (const MimicLineSegment& s : elements.Segments)
            if (s.Line == line)
                return s.Color;
        return -1;
    }
    MimicElements elements;
    // This initialiser runs before the constructor body fills the tables. The tests also change
    // settings and routes later, so they rely on the context referring to the fixture rather than
    // holding a copy.
    PlantContext ctx = Context();
};

TEST(MimicLines, FivePointLineHasFourSegments)
{
    LinePlant plant;
    std::vector<int> segments;
    for (const MimicLineSegment& s : plant.elements.Segments)
        if (s.Line == 0)
            segments.push_back(s.Segment);
    EXPECT_EQ(segments, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(plant.elements.Segments.size(), 6u);
}

// Each row sets what the line shows now, asks for a mode and checks what is left. Example: a reset
// (mode 4) over grey (1) paints grey and rewrites the mode to 1, but over green (7) it is refused
// and the mode stays 4, unless the route's RemoteSet is -1.
TEST(MimicLines, RouteDrawingModesAndWhatTheyMayOverdraw)
{
    LinePlant plant;
    Tables& t = plant.tables;
    // The route needs at least one item, because a route without equipment draws nothing, as the
    // end of this test shows.
    t.Routes[0].Equipment.Count = 1;
    t.Routes[0].Equipment.Items[0] = 1;
    const struct
    {
        const char* name;
        int shownBefore;
        qint16 mode;
        qint16 remote;
        bool drawn;
        qint32 color;
        int shownAfter;
        qint16 modeAfter;
    } cases[] = {
        { "grey", 7, 1, 0, true, VbRgb(128, 128, 128), 1, 1 },
        { "yellow-green over green", 7, 2, 0, false, -2, 7, 2 },
        { "yellow-green", 1, 2, 0, true, VbRgb(128, 255, 0), 2, 2 },
        { "reset returns free", 1, 4, 0, true, VbRgb(128, 128, 128), 1, 1 },
        { "reset kept off green", 7, 4, 0, false, -2, 7, 4 },
        { "reset of a remote route", 7, 4, -1, true, VbRgb(128, 128, 128), 1, 1 },
        { "white over olive", 6, 5, 0, false, -2, 6, 5 },
        { "olive", 5, 6, 0, true, VbRgb(200, 200, 0), 6, 6 },
        { "green", 7, 7, 0, true, VbRgb(0, 255, 0), 7, 7 },
    };
    for (const auto& c : cases) {
        t.MimicLines.Lines[1].LinkKind = quint8(c.shownBefore);
        t.Routes[0].RemoteSet = c.remote;
        // -2 is a marker that no drawing mode produces, so finding it afterwards proves that a
        // refused call left the segments alone.
        for (MimicLineSegment& s : plant.elements.Segments)
            s.Color = -2;
        // The mode is handed over in a variable of its own because DrawRouteLinkMode may rewrite
        // it.
        qint16 mode = c.mode;
        EXPECT_EQ(DrawRouteLinkMode(plant.ctx, 1, mode, 0), c.drawn) << c.name;
        EXPECT_EQ(plant.ColorOf(1), c.color) << c.name;
        EXPECT_EQ(t.MimicLines.Lines[1].LinkKind, c.shownAfter) << c.name;
        EXPECT_EQ(mode, c.modeAfter) << c.name;
    }
    // A route without equipment draws nothing.
    t.Routes[1].Equipment.Count = 0;
    // The last row drew mode 7 over 7 for route 0, so the same request can fail here only because
    // route 1 is empty.
    qint16 mode = 7;
    EXPECT_FALSE(DrawRouteLinkMode(plant.ctx, 1, mode, 1));
}

TEST(MimicLines, StateColoursBrighteningAndLinks)
{
    LinePlant plant;
    EXPECT_EQ(LineModeColor(9), 0);
    // A component gains 60 when there is room for it: 120 becomes 180 and 194 becomes 254, while
    // 200 would reach 260 and so stays. Zero stays zero, so brightening adds no new component to a
    // colour.
    EXPECT_EQ(BrightenComponent(0), 0);
    EXPECT_EQ(BrightenComponent(120), 180);
    EXPECT_EQ(BrightenComponent(200), 200);
    EXPECT_EQ(BrightenComponent(194), 254);

    EquipRecord& machine = plant.AddItem(4, 1, 15);
    // Line numbers stored in the tables count from 1, so this names line index 0. Its colour (0,
    // 120, 200) brightens to (0, 180, 200).
    machine.Lines[0] = 1;
    const qint16 sequence[] = { 4 };
    ColorSequenceLines(plant.ctx, sequence);
    EXPECT_EQ(plant.ColorOf(0), VbRgb(0, 180, 200));

    // Two lines linking each other are coloured until the count passes 16.
    plant.tables.MimicLines.Lines[1].LinkedLines[0] = 3;
    plant.tables.MimicLines.Lines[2].LinkedLines[0] = 2;
    // The count is carried through the linked calls and is the only thing that ends this circle of
    // links, so it has to start at 0 for each new colouring.
    int count = 0;
    ColorLinkedLines(plant.ctx, 2, 1, 2, 3, count);
    EXPECT_EQ(count, 17);
    EXPECT_EQ(plant.ColorOf(2), VbRgb(1, 2, 3));

    plant.tables.Routes[0].LineList.Count = 2;
    plant.tables.Routes[0].LineList.Lines[0] = 1;
    plant.tables.Routes[0].LineList.Lines[1] = 3;
    ColorRouteLinesByState(plant.ctx, 0, 9);
    EXPECT_EQ(plant.ColorOf(0), 0);
    EXPECT_EQ(plant.ColorOf(2), 0);
    EXPECT_EQ(plant.ColorOf(1), VbRgb(1, 2, 3));
}

TEST(MimicLines, LineLampsGoOutTwicePerOutput)
{
    LinePlant plant;
    plant.settings.LineLampsOn = true;
    // Output 5 travels as 4, one less than its number, and the lamp value 6 is the last byte.
    SendLineLamps(plant.ctx, 3, 5, 0, 6);
    const std::vector<int> frame { 3, 2, 0, 4, 112, 4, 6 };
    EXPECT_EQ(plant.frames, (std::vector<std::vector<int>> { frame, frame }));
    plant.frames.clear();
    // A second output other than 0 gets its own frame, also sent twice, which makes four.
    SendLineLamps(plant.ctx, 3, 5, 8, 6);
    EXPECT_EQ(plant.frames.size(), 4u);
    plant.frames.clear();
    // Three calls that must send nothing: a first argument of 32, a first output of 0 even though
    // the second is set, and lamps switched off in the settings. One check after them covers all
    // three.
    SendLineLamps(plant.ctx, 32, 5, 0, 6);
    SendLineLamps(plant.ctx, 3, 0, 1, 6);
    plant.settings.LineLampsOn = false;
    SendLineLamps(plant.ctx, 3, 5, 0, 6);
    EXPECT_TRUE(plant.frames.empty());
}

// Fixture with three kinds of element that react differently to selection: a gate at 2 that gets a
// frame, a pulse element at 3 that also has inputs to enable, and a control button at 4 that gets
// no frame.
struct MarkPlant : PlantFixture
{
    MarkPlant()
    {
        elements.Size(tables.EquipCount);
        mimic.Layout = &elements;
        EquipRecord& gate = AddItem(2, 4, PictureKind::Gate);
        gate.PointRole = 1;
        CreateGateWidget(elements, gate, 2, 1000, 2000);
        EquipRecord& pulse = AddItem(3, 12, PictureKind::Sampler);
        CreatePulseWidget(elements, pulse, 3, 3000, 2000);
        AddItem(4, 18, 0);
        CreateControlWidget(elements, tables.Equip[4], 4, 0, 0);
    }
    MimicElements elements;
    MimicSelection selection;
    PlantContext ctx = Context();
};

TEST(SelectionMarks, SelectingFramesTheElementAndRecordsRoutePoints)
{
    MarkPlant plant;
    std::vector<bool> unloads;
    std::vector<int> routed;
    SelectionHooks hooks;
    hooks.unloadDialogs = [&](bool all) { unloads.push_back(all); };
    hooks.composingRoute = [] { return true; };
    hooks.createRoute = [&](int i) { routed.push_back(i); };
    plant.selection.PointRouteMode = true;

    // The first call changes the selection and passes true to unloadDialogs. Repeating it on the
    // same element passes false, but createRoute is called both times.
    SelectEquipment(plant.ctx, plant.selection, 2, hooks);
    SelectEquipment(plant.ctx, plant.selection, 2, hooks);
    EXPECT_EQ(unloads, (std::vector<bool> { true, false }));
    EXPECT_EQ(plant.selection.CurEquipIndex, 2);
    // A reference, so the checks further down see the marks as each later call leaves them.
    const SelectionMarks& marks = plant.mimic.Marks;
    EXPECT_TRUE(marks.Selection.Visible);
    // Height + 110, width + 120, 50 above and left.
    EXPECT_EQ(marks.Selection.Twips, QRect(950, 1950, 220 + 120, 210 + 110));
    EXPECT_TRUE(marks.Single[0].Visible);
    // The single frame sits inside the selection frame: 40 above and left, with 80 added to each
    // side, so 220 x 210 becomes 300 x 290.
    EXPECT_EQ(marks.Single[0].Twips, QRect(960, 1960, 300, 290));
    EXPECT_EQ(plant.selection.RouteStartPoint, 2);
    EXPECT_EQ(routed, (std::vector<int> { 2, 2 }));

    // A pulse element takes its inputs while selected and gives them back.
    SelectEquipment(plant.ctx, plant.selection, 3, hooks);
    EXPECT_TRUE(plant.mimic.Element(3)->InputsEnabled);
    SelectEquipment(plant.ctx, plant.selection, 2, hooks);
    EXPECT_FALSE(plant.mimic.Element(3)->InputsEnabled);

    // A control button gets no frame: the frame stays where it was.
    SelectEquipment(plant.ctx, plant.selection, 4, hooks);
    EXPECT_EQ(marks.Selection.Twips, QRect(950, 1950, 340, 320));

    // Marking the pair 2 and 3 drops the current selection and its frame and leaves two keyboard
    // marks, which stay until ClearRouteMarks removes them.
    PlaceSquare5(plant.ctx, plant.selection, 2, 3);
    EXPECT_EQ(plant.selection.CurEquipIndex, 0);
    EXPECT_FALSE(marks.Selection.Visible);
    EXPECT_EQ(marks.Keyboard.size(), 2u);
    ClearRouteMarks(plant.ctx);
    EXPECT_TRUE(marks.Keyboard.empty());
}

TEST(SelectionMarks, SearchFrameRecordsTheFoundElementAsRoutePoint)
{
    MarkPlant plant;
    plant.selection.PointRouteMode = true;
    plant.selection.CurEquipIndex = 3;
    // The search frame has the same size and offset as the selection frame but is a separate mark.
    // Finding an element records the route point without selecting it, so the current element
    // stays 3.
    ShowFoundEquipment(plant.ctx, plant.selection, 2, {});
    EXPECT_TRUE(plant.mimic.Marks.Search.Visible);
    EXPECT_EQ(plant.mimic.Marks.Search.Twips, QRect(950, 1950, 340, 320));
    EXPECT_EQ(plant.selection.RouteStartPoint, 2);
    EXPECT_EQ(plant.selection.CurEquipIndex, 3);
}

TEST(Polygon, CornersAreConvertedToPixelsOfTheSurface)
{
    std::vector<std::vector<QPoint>> drawn;
    CPolygon polygon;
    PolygonSurface box;
    // 100 pixels over 1500 units and 60 over 900 both give 1/15 pixel per unit.
    box.ScaleWidth = 1500;
    box.ScaleHeight = 900;
    box.PixelWidth = 100;
    box.PixelHeight = 60;
    box.Polygon = [&](const std::vector<QPoint>& c) { drawn.push_back(c); };
    polygon.Device(box);
    EXPECT_FLOAT_EQ(polygon.FactorX(), 1.0f / 15);
    // 40 / 15 = 2.67 becomes 3 and 860 / 15 = 57.33 becomes 57, so pixels are rounded to the
    // nearest and not cut off. Slot 6 lies outside the fixed points and is refused.
    EXPECT_TRUE(polygon.Point_(40, 860, 0));
    EXPECT_EQ(polygon.FixedPoint(0), QPoint(3, 57));
    EXPECT_FALSE(polygon.Point_(1, 1, 6));

    polygon.POINT(0, 0);
    polygon.POINT(1500, 0);
    polygon.POINT(0, 900);
    EXPECT_TRUE(polygon.Draw());
    EXPECT_EQ(drawn.back(), (std::vector<QPoint> { { 0, 0 }, { 100, 0 }, { 0, 60 } }));
    EXPECT_FALSE(polygon.Draw());  // emptied by the first
    // Draw_4 uses the fixed points and keeps them, so it can be repeated. The refused Draw added
    // nothing, which makes the two results entries 1 and 2.
    EXPECT_TRUE(polygon.Draw_4());
    EXPECT_TRUE(polygon.Draw_4());
    EXPECT_EQ(drawn[1], drawn[2]);

    // A user scale running upwards keeps its direction.
    PolygonSurface up;
    // Pixels come from (y - top) / height: y = 100 gives 0 / -100, the top row, and y = 0 gives
    // -100 / -100 = 1, the full 50 pixels down.
    up.ScaleTop = 100;
    up.ScaleWidth = 100;
    up.ScaleHeight = -100;
    up.PixelWidth = 50;
    up.PixelHeight = 50;
    polygon.Device(up);
    polygon.Point_(0, 100, 1);
    EXPECT_EQ(polygon.FixedPoint(1), QPoint(0, 0));
    polygon.Point_(100, 0, 1);
    EXPECT_EQ(polygon.FixedPoint(1), QPoint(50, 50));
}

TEST(Polygon, BunkerFillReachesTheDisplayRecord)
{
    MarkPlant plant;
    EquipRecord& bunker = plant.AddItem(5, 1, PictureKind::MeasuredBunker);
    bunker.PicWidth = 1500;
    bunker.PicHeight = 900;
    PlacePictureBox(plant.elements, bunker, 5, 0, 0);
    CPolygon polygon;
    // At 1/15 pixel per unit, a margin of 40 gives 3 on the left, 1460 / 15 = 97 on the right and
    // 860 / 15 = 57 at the bottom, and the level 450 gives 30. The corners run from bottom left
    // upwards and round to bottom right.
    DrawBunkerFill(plant.ctx, polygon, 5, 450);
    EXPECT_EQ(plant.mimic.Element(5)->FillPolygon,
        (std::vector<QPoint> { { 3, 57 }, { 3, 30 }, { 97, 30 }, { 97, 57 } }));
    EXPECT_EQ(plant.mimic.Element(5)->FillColor, VbRgb(0, 255, 0));
}

}  // namespace
}  // namespace granary::test

namespace granary::test {
namespace {

TEST(MimicLines, LampPanelPlantSwitchesTheLampsOfGreyAndGreenLines)
{
    LinePlant plant;
    plant.settings.ProjectName = QStringLiteral("qarnev");
    // The site profile is looked up from the project name, so the name has to be set first.
    plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
    plant.settings.LineLampsOn = true;
    MimicLineRecord& line = plant.tables.MimicLines.Lines[1];
    // LinkValue1 and LinkValue2 are the two outputs, and LinkValue3 becomes the first byte of the
    // frame. With the second output 0, each drawing sends a single frame, twice.
    line.LinkValue1 = 5;
    line.LinkValue2 = 0;
    line.LinkValue3 = 3;
    plant.AddItem(9, 1, 15).Name = QStringLiteral("КОРАБЛЬ").leftJustified(32);
    plant.tables.Routes[0].Equipment.Count = 1;
    plant.tables.Routes[0].Equipment.Items[0] = 9;
    qint16 mode = 7;
    DrawRouteLinkMode(plant.ctx, 1, mode, 0);
    mode = 5;
    DrawRouteLinkMode(plant.ctx, 1, mode, 0);  // kept out by green: no lamps
    mode = 1;
    DrawRouteLinkMode(plant.ctx, 1, mode, 0);
    // Each entry holds the two outputs and the lamp value: 5 when the line turns green, 0 when it
    // goes grey. The refused mode 5 between them leaves neither an entry nor a frame.
    EXPECT_EQ(plant.mimic.RouteLampText, QStringLiteral("5,0,5;5,0,0;"));
    const std::vector<int> ship { 3, 2, 0, 4, 112, 4, 5 };
    const std::vector<int> off { 3, 2, 0, 4, 112, 4, 0 };
    EXPECT_EQ(plant.frames, (std::vector<std::vector<int>> { ship, ship, off, off }));
}

}  // namespace
}  // namespace granary::test
