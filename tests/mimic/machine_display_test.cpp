// What a machine's and a fan's state look like in their display records.
#include "mimic/element_display.h"
#include "mimic/machine_display.h"
#include "support/plant_fixture.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

TEST(ShowMotorState, StoredStateAndColour)
{
    const struct
    {
        int state;
        qint16 before;
        quint8 inRepair;
        qint16 stored;
        qint32 color;  // -1: the template's colour is kept
    } cases[] = {
        { 1, 0, 0, 1, VbRgb(153, 204, 153) },
        { 3, 0, 0, 3, VbRgb(255, 0, 0) },
        { 8, 0, 0, 8, VbRgb(0, 255, 0) },
        { 12, 0, 0, 11, -1 },  // the bell is stored as the rule state
        { 13, 0, 0, 1, -1 },  // outside 1..12: the normal picture
        { 8, 0, 1, 4, VbRgb(0, 128, 255) },  // an item in repair is always drawn in repair
        { 5, 7, 0, 7, -1 },  // selection is not shown over a route run
        { 6, 2, 0, 2, -1 },
        { 5, 8, 0, 5, VbRgb(3, 150, 18) },
    };
    for (const auto& c : cases) {
        PlantFixture plant;
        plant.AddItem(3, 1, 15);
        EquipStateRecord& st = plant.tables.EquipState[3];
        st.ShownState = c.before;
        st.InRepair = c.inRepair;
        PlantContext ctx = plant.Context();
        ShowMotorState(ctx, 3, c.state);
        EXPECT_EQ(st.ShownState, c.stored) << c.state << " over " << c.before;
        EXPECT_EQ(plant.mimic.Element(3)->BackColor, c.color) << c.state << " over " << c.before;
    }
}

TEST(ShowMotorState, FansAndLampsAfterTheFirstScan)
{
    PlantFixture plant;
    plant.AddItem(3, 5, 20);
    plant.AddItem(4, 1, 15);
    plant.settings.MnemoPresence = true;
    plant.tables.MnemoMap.resize(32);
    for (quint8 lamp = 0; lamp < 4; ++lamp)
        plant.tables.MnemoMap[4].Lamp[lamp] = { 1, 20, 4, lamp };
    PlantContext ctx = plant.Context();

    // A fan is coloured by the fan display, which keeps the state it shows.
    plant.tables.EquipState[3].ShownState = 2;
    ShowMotorState(ctx, 3, 3);
    EXPECT_EQ(plant.tables.EquipState[3].ShownState, 3);
    EXPECT_EQ(plant.mimic.Element(3)->ShapeColor[0], VbRgb(255, 0, 0));

    // During the first scan lamps are only lit, never put out.
    plant.cycle.FirstCycle = true;
    ShowMotorState(ctx, 4, 8);
    ShowMotorState(ctx, 4, 1);
    std::vector<std::pair<int, int>> lamps;
    for (const auto& f : plant.frames)
        lamps.emplace_back(f[6], f[7]);
    EXPECT_EQ(lamps, (std::vector<std::pair<int, int>> { { 0, 2 }, { 0, 2 }, { 2, 2 }, { 2, 2 } }));
    plant.frames.clear();
    plant.cycle.FirstCycle = false;
    ShowMotorState(ctx, 4, 3);
    lamps.clear();
    for (const auto& f : plant.frames)
        lamps.emplace_back(f[6], f[7]);
    EXPECT_EQ(lamps,
        (std::vector<std::pair<int, int>> {
            { 0, 0 }, { 0, 0 }, { 2, 0 }, { 2, 0 }, { 1, 1 }, { 1, 1 }, { 3, 1 }, { 3, 1 } }));
}

// (lamp, value) of each lamp frame sent, in order; every frame goes out twice.
std::vector<std::pair<int, int>> SentLamps(const PlantFixture& plant)
{
    std::vector<std::pair<int, int>> lamps;
    for (const auto& f : plant.frames)
        lamps.emplace_back(f[6], f[7]);
    return lamps;
}

// States that put every lamp out: those the display knows put them out in
// slot order, an unknown state the running pair (0, 2) before the failure
// pair (1, 3).
TEST(ShowMotorState, LampsGoOutInTheOrderOfTheirState)
{
    using Lamps = std::vector<std::pair<int, int>>;
    const Lamps slotOrder { { 0, 0 }, { 0, 0 }, { 1, 0 }, { 1, 0 }, { 2, 0 }, { 2, 0 }, { 3, 0 }, { 3, 0 } };
    const Lamps pairOrder { { 0, 0 }, { 0, 0 }, { 2, 0 }, { 2, 0 }, { 1, 0 }, { 1, 0 }, { 3, 0 }, { 3, 0 } };
    const struct
    {
        int state;
        const Lamps& lamps;
    } cases[] = { { 1, slotOrder }, { 4, slotOrder }, { 11, slotOrder }, { 13, pairOrder }, { 0, pairOrder },
        { -1, pairOrder } };
    for (const auto& c : cases) {
        PlantFixture plant;
        plant.AddItem(4, 1, 15);
        plant.settings.MnemoPresence = true;
        plant.tables.MnemoMap.resize(32);
        for (quint8 lamp = 0; lamp < 4; ++lamp)
            plant.tables.MnemoMap[4].Lamp[lamp] = { 1, 20, 4, lamp };
        PlantContext ctx = plant.Context();
        ShowMotorState(ctx, 4, c.state);
        EXPECT_EQ(SentLamps(plant), c.lamps) << c.state;
        EXPECT_EQ(plant.tables.EquipState[4].ShownState, c.state == 4 || c.state == 11 ? c.state : 1) << c.state;
    }
}

TEST(ShowVentState, StoredStateAndColours)
{
    constexpr qint32 Kept = -1;  // the template's colour
    const struct
    {
        int state;
        qint16 before;
        qint16 stored;
        qint32 shapes;
        qint32 border;
    } cases[] = {
        { 1, 7, 1, VbRgb(192, 192, 192), VbRgb(60, 60, 60) },
        { 2, 1, 2, VbRgb(0, 255, 255), VbRgb(0, 0, 255) },
        { 4, 1, 4, VbRgb(0, 0, 255), VbRgb(60, 60, 60) },
        { 5, 1, 5, VbRgb(255, 255, 255), VbRgb(60, 60, 60) },
        { 6, 5, 6, VbRgb(153, 204, 0), VbRgb(60, 60, 60) },
        { 7, 6, 7, VbRgb(0, 255, 255), VbRgb(60, 60, 60) },
        { 8, 1, 8, VbRgb(0, 255, 255), VbRgb(255, 0, 0) },
        { 9, 7, 3, VbRgb(255, 0, 0), VbRgb(60, 60, 60) },  // a sensor trip is kept as a failure
        { 5, 7, 7, Kept, Kept },  // selection is not shown over a route run
        { 6, 2, 2, Kept, Kept },  // nor preparation over a fan run by hand
        { 10, 8, 8, Kept, Kept },  // no such fan state
        { 0, 4, 4, Kept, Kept },
    };
    for (const auto& c : cases) {
        PlantFixture plant;
        plant.AddItem(3, 5, 20);
        plant.tables.EquipState[3].ShownState = c.before;
        PlantContext ctx = plant.Context();
        ShowVentState(ctx, 3, c.state);
        const ElementDisplayRecord& d = *plant.mimic.Element(3);
        EXPECT_EQ(plant.tables.EquipState[3].ShownState, c.stored) << c.state << " over " << c.before;
        EXPECT_EQ(d.ShapeColor[0], c.shapes) << c.state << " over " << c.before;
        EXPECT_EQ(d.BorderColor, c.border) << c.state << " over " << c.before;
    }
}

// A fan that ran in a route and was released can be selected for the next
// route: the release's "normal" replaces the running state it showed.
TEST(ShowVentState, AReleasedFanCanBeSelectedAgain)
{
    PlantFixture plant;
    plant.AddItem(3, 5, 20);
    PlantContext ctx = plant.Context();
    ShowEquipState(ctx, 3, 7);
    ShowEquipState(ctx, 3, 1);
    ShowEquipState(ctx, 3, 5);
    EXPECT_EQ(plant.tables.EquipState[3].ShownState, 5);
    EXPECT_EQ(plant.mimic.Element(3)->ShapeColor[0], VbRgb(255, 255, 255));
    ShowEquipState(ctx, 3, 6);
    EXPECT_EQ(plant.mimic.Element(3)->ShapeColor[0], VbRgb(153, 204, 0));
}

}  // namespace
}  // namespace granary::test
