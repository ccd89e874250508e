// Lamps of the hardware mimic panel as the level and position displays set
// them: the lamp map, the frame sent twice, and what the first scan withholds.
#include "mimic/level_picture.h"
#include "mimic/mnemo_lamps.h"
#include "mimic/position_display.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int I = 3;

class PanelLamps : public ::testing::Test, public PlantFixture
{
protected:
    PanelLamps()
    {
        settings.MnemoPresence = true;
        tables.MnemoMap.resize(static_cast<size_t>(tables.EquipCount) + 1);
        // Lamp k of item I: panel controller 20, row 7, column k.
        for (quint8 k = 0; k < 6; ++k)
            tables.MnemoMap[I].Lamp[k] = { 1, 20, 7, k };
        AddItem(I, 1, 17);
    }
    // (lamp, value) of the frames sent, each frame checked whole.
    std::vector<std::pair<int, int>> Sent()
    {
        std::vector<std::pair<int, int>> lamps;
        for (const auto& f : frames) {
            EXPECT_EQ(std::vector<int>(f.begin(), f.begin() + 6), (std::vector<int> { 20, 3, 0, 4, 48, 7 }));
            lamps.emplace_back(f[6], f[7]);
        }
        frames.clear();
        return lamps;
    }
    PlantContext ctx = Context();
};

using Lamps = std::vector<std::pair<int, int>>;

TEST_F(PanelLamps, LampGoesOutTwiceOnlyWhenMappedAndAddressed)
{
    SetMnemoLamp(ctx, I, 2, 2);
    EXPECT_EQ(Sent(), (Lamps { { 2, 2 }, { 2, 2 } }));

    struct Case
    {
        const char* name;
        quint8 used, controller;
        int lamp;
        bool sent;
    } cases[]
        = { { "not in use", 0, 20, 1, false }, { "controller 0", 1, 0, 1, false }, { "controller 32", 1, 32, 1, false },
              { "controller 31", 1, 31, 1, true }, { "lamp 6", 1, 20, 6, false }, { "lamp -1", 1, 20, -1, false } };
    for (const Case& c : cases) {
        tables.MnemoMap[I].Lamp[1].Flags = c.used;
        tables.MnemoMap[I].Lamp[1].Controller = c.controller;
        SetMnemoLamp(ctx, I, c.lamp, 2);
        EXPECT_EQ(frames.size(), c.sent ? 2u : 0u) << c.name;
        frames.clear();
    }
    settings.MnemoPresence = false;
    SetMnemoLamp(ctx, I, 0, 2);
    SetMnemoLamp(ctx, 99, 0, 2);
    EXPECT_TRUE(frames.empty());
}

TEST_F(PanelLamps, LevelsLightTheirTwoLowBitsOnChangeOnly)
{
    cycle.FirstCycle = true;
    ShowSiloLevel(ctx, I, 2);  // the first scan withholds the lamp put out
    EXPECT_EQ(Sent(), (Lamps { { 1, 2 }, { 1, 2 } }));
    cycle.FirstCycle = false;
    ShowSiloLevel(ctx, I, 2);
    EXPECT_TRUE(Sent().empty());
    ShowSiloLevel(ctx, I, 3);
    EXPECT_EQ(Sent(), (Lamps { { 0, 2 }, { 0, 2 }, { 1, 2 }, { 1, 2 } }));
    ShowSiloLevel(ctx, I, 5);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(tables.EquipState[I].ShownState, 5);
    ShowSiloLevel(ctx, I, 1);
    EXPECT_EQ(Sent(), (Lamps { { 0, 2 }, { 0, 2 }, { 1, 0 }, { 1, 0 } }));
    ShowSiloLevel(ctx, I, 9);  // outside 0..7: level 0 without lamps
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(tables.EquipState[I].ShownState, 0);
}

TEST_F(PanelLamps, PositionDisplaysSetLampZeroByState)
{
    tables.Equip[I].Mode = 4;
    struct Case
    {
        void (*show)(PlantContext&, int, int);
        int code;
        Lamps lamps;
        int shown;
    } cases[] = {
        { ShowGateState, 1, { { 0, 0 }, { 0, 0 } }, 1 },
        { ShowGateState, 3, { { 0, 2 }, { 0, 2 } }, 3 },
        { ShowGateState, 4, {}, 4 },
        { ShowGateState, 6, {}, 4 },  // no such state: nothing changes
        { ShowTubeState, 4, { { 0, 0 }, { 0, 0 } }, 4 },
        { ShowTubeState, 3, {}, 4 },
        { ShowTubeGState, 2, { { 0, 2 }, { 0, 2 } }, 2 },
        { ShowTubeGState, 3, {}, 3 },
    };
    int n = 0;
    for (const Case& c : cases) {
        c.show(ctx, I, c.code);
        EXPECT_EQ(Sent(), c.lamps) << "case " << n;
        EXPECT_EQ(tables.EquipState[I].ShownState, c.shown) << "case " << n;
        ++n;
    }
    // Flaps light one lamp per end mark; other families are left alone.
    ShowFlapState(ctx, I, 3);
    EXPECT_TRUE(Sent().empty());
    tables.Equip[I].Mode = 3;
    ShowFlapState(ctx, I, 3);
    EXPECT_EQ(Sent(), (Lamps { { 0, 0 }, { 0, 0 }, { 1, 2 }, { 1, 2 } }));
}

}  // namespace
}  // namespace granary::test
