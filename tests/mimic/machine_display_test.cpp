// What a machine's and a fan's state look like in their display records.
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

    // A fan is coloured by the fan display and keeps its shown state.
    plant.tables.EquipState[3].ShownState = 2;
    ShowMotorState(ctx, 3, 3);
    EXPECT_EQ(plant.tables.EquipState[3].ShownState, 2);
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

}  // namespace
}  // namespace granary::test
