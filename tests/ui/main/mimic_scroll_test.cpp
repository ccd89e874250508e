// The scroll buttons shift elements and lines; the bars move the mimic host.
#include "ui/main/mimic_scroll.h"

#include "mimic/display_record.h"
#include "mimic/line_links.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(MimicScroll, TwoRightPressesShiftEverythingLeftAndTwoLeftPressesRestoreIt)
{
    test::PlantFixture plant;
    MimicElements elements;
    elements.Size(plant.tables.EquipCount);
    struct Placed
    {
        int index;
        qint16 mode;
        bool moves;
    } placed[] = { { 1, 1, true }, { 2, 4, true }, { 3, 14, true }, { 4, 17, false }, { 5, 71, false },
        { 6, 15, false } };
    for (const Placed& p : placed) {
        EquipRecord& e = plant.AddItem(p.index, p.mode, 0);
        e.PosLeft = 3000 + p.index;
        e.PosTop = 600;
        MimicElementRecord& r = *elements.Element(p.index);
        r.Kind = MimicElementKind::Gate;
        r.Twips = QRect(e.PosLeft, e.PosTop, 300, 300);
    }
    MimicLineTable& lines = plant.tables.MimicLines;
    lines.Size(2);
    lines.Lines[0].PointCount = 3;
    lines.Points[0][1] = { 100, 200 };
    lines.Points[0][2] = { 1100, 200 };
    lines.Points[0][3] = { 1100, 900 };
    CreateAllLineLinks(elements, lines);
    const std::vector<MimicLineSegment> before = elements.Segments;

    MimicScroll scroll;
    for (int k = 0; k < 2; ++k) {
        comRightScr_Click(scroll);
        ScrollMimic(plant.tables, elements, scroll);
        ReMoveAllLineDt(lines, elements, scroll.MimicScrollX, scroll.MimicScrollY);
    }
    EXPECT_EQ(scroll.MimicScrollX, -1000);
    for (const Placed& p : placed) {
        const int expected = 3000 + p.index - (p.moves ? 1000 : 0);
        EXPECT_EQ(elements.Element(p.index)->Twips.left(), expected) << "mode " << p.mode;
        EXPECT_EQ(elements.Element(p.index)->Twips.top(), 600);
    }
    ASSERT_EQ(elements.Segments.size(), 2u);
    EXPECT_EQ(elements.Segments[0].From, QPointF(-900, 200));
    EXPECT_EQ(elements.Segments[1].To, QPointF(100, 900));

    for (int k = 0; k < 2; ++k) {
        comLeftScr_Click(scroll);
        ScrollMimic(plant.tables, elements, scroll);
        ReMoveAllLineDt(lines, elements, scroll.MimicScrollX, scroll.MimicScrollY);
    }
    for (const Placed& p : placed)
        EXPECT_EQ(elements.Element(p.index)->Twips.left(), 3000 + p.index);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(elements.Segments[i].From, before[i].From);
        EXPECT_EQ(elements.Segments[i].To, before[i].To);
    }
    comUpScr_Click(scroll);
    comDownScr_Click(scroll);
    comDownScr_Click(scroll);
    EXPECT_EQ(scroll.MimicScrollY, 500);
}

TEST(MimicScroll, TheBarsMoveTheHostByTheirValueInPixels)
{
    // Thumb at 150 on a screen of 15 twips per pixel.
    EXPECT_EQ(PicClientPosition(QPoint(-300, 0), 1, true, 150, 15), QPoint(-300, -2250));
    EXPECT_EQ(PicClientPosition(QPoint(0, -450), 0, true, 20, 15), QPoint(-300, -450));
    // A hidden bar puts the host back at the corner, whatever the other bar did.
    EXPECT_EQ(PicClientPosition(QPoint(-300, -450), 0, false, 20, 15), QPoint(0, 0));
}

TEST(MimicScroll, BarRangesFollowTheMimicBeyondTheClientArea)
{
    struct Case
    {
        int mimic;
        int client;
        bool skip;
        bool visible;
        int max;
        int large;
    } cases[] = {
        { 800, 600, false, true, 200, 200 },
        { 800, 100, false, true, 700, 87 },
        { 800, 780, false, false, 0, 0 },
        { 800, 779, false, true, 21, 21 },
        { 800, 0, true, false, 0, 0 },  // minimized: nothing divides by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        const ScrollBarRange r = BarRangeFor(c.mimic, c.client);
        EXPECT_EQ(r.skip, c.skip);
        EXPECT_EQ(r.visible, c.visible);
        EXPECT_EQ(r.max, c.max);
        EXPECT_EQ(r.largeChange, c.large);
    }
}

}  // namespace
}  // namespace granary
