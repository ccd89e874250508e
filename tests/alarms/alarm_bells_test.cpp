// Which bell a failure or a start warning sounds, and the bell list switch.
#include "alarms/alarm_bells.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

TEST(StartAlarmBell, OnlyWithABellAndAnArmedItem)
{
    const struct
    {
        const char* name;
        bool present;
        int index;
        qint16 armed;
        bool rings;
    } cases[] = {
        { "armed item", true, 4, -1, true },
        { "no item", true, 0, 0, true },
        { "item not armed", true, 4, 0, false },
        { "no bell", false, 4, -1, false },
        { "not an item", true, 500, -1, false },
    };
    for (const auto& c : cases) {
        PlantFixture plant;
        plant.settings.BellPresent = c.present;
        plant.tables.EquipState[4].BellArmed = c.armed;
        PlantContext ctx = plant.Context();
        StartAlarmBell(ctx, 15000, c.index);
        const AlarmBells& b = plant.bellSignals;
        EXPECT_EQ(b.Bell1Alarm, c.rings) << c.name;
        EXPECT_EQ(b.IndicatorRed, c.rings) << c.name;
        EXPECT_EQ(b.Bell1Ms, c.rings ? 15000 : 0) << c.name;
    }
}

TEST(StartWarningBell, ARunningWarningKeepsItsTime)
{
    PlantFixture plant;
    plant.settings.BellPresent = true;
    PlantContext ctx = plant.Context();
    StartWarningBell(ctx, -1, 5000);
    plant.bellSignals.Bell1Ms = 1200;
    StartWarningBell(ctx, -1, 30000);
    EXPECT_EQ(plant.bellSignals.Bell1Ms, 1200);
    EXPECT_EQ(plant.bellSignals.Bell2Ms, 5000);
    EXPECT_TRUE(plant.bellSignals.Bell1Warning);
}

TEST(AllBellsOff, FrameTwiceInWorkModeOutputsInDemonstration)
{
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    AllBellsOff(ctx);
    EXPECT_TRUE(plant.frames.empty()) << "no bell list";

    plant.bells.BellFrameOff = QByteArray::fromHex("0a020004600102");
    plant.bells.BellCollTable[0] = { 0x80, 1, 2, 3 };
    plant.images.InputWords(0, 1) = 0xFF;
    AllBellsOff(ctx);
    EXPECT_TRUE(plant.frames.empty());
    EXPECT_NE(plant.images.InputWords(0, 1), 0xFF) << "the listed output is cleared";

    plant.settings.WorkMode = true;
    AllBellsOff(ctx);
    const std::vector<int> off { 10, 2, 0, 4, 0x60, 1, 2 };
    EXPECT_EQ(plant.frames, (std::vector<std::vector<int>> { off, off }));
}

}  // namespace
}  // namespace granary::test
