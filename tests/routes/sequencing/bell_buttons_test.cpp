// The main window's bell buttons: the manual bell with its bell test, and the
// bell reset.
#include "alarms/alarm_bells.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "routes/sequencing/bell_buttons.h"
#include "routes/sequencing/bell_failure.h"
#include "routes/sequencing/route_cycle.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

struct BellPlant : PlantFixture
{
    BellPlant()
    {
        settings.BellPresent = true;
        bellSignals.Bell1Contr = 1;
        bellSignals.Bell1Card = 1;
        bellSignals.Bell1Chan = 3;
    }
    PlantContext plant = Context();
};

TEST(BellButtons, ManualBellArmsTheTestAndRingsUntilReset)
{
    for (const bool atStart : { false, true }) {
        BellPlant p;
        p.settings.BellAtStart = atStart;
        comStartBell_Click(p.plant);
        EXPECT_EQ(p.cycle.BellCheckArmed, atStart);
        EXPECT_EQ(p.routeCycle.BellFailure.BellTestMode, atStart ? 1 : 0);
        EXPECT_TRUE(p.bellSignals.Bell1Warning);
        EXPECT_EQ(p.bellSignals.Bell1Ms, 30000);
        EXPECT_TRUE(p.bellSignals.IndicatorRed);
        // A second press while it rings does not lengthen it.
        p.bellSignals.Bell1Ms = 1000;
        comStartBell_Click(p.plant);
        EXPECT_EQ(p.bellSignals.Bell1Ms, 1000);

        comStopBell_Click(p.plant);
        EXPECT_FALSE(p.bellSignals.Bell1Warning);
        EXPECT_FALSE(p.bellSignals.IndicatorRed);
    }
}

TEST(BellButtons, WorkModeMultiBellRingsTheListOnly)
{
    BellPlant p;
    p.settings.WorkMode = true;
    p.bells.MultiBell = true;
    comStartBell_Click(p.plant);
    // The list's own frame rings; the warning timer of bell 1 is not started.
    EXPECT_FALSE(p.bellSignals.Bell1Warning);
    // It rings until the reset, and the indicator says so until then.
    EXPECT_TRUE(p.bellSignals.IndicatorRed);
    comStopBell_Click(p.plant);
    EXPECT_FALSE(p.bellSignals.IndicatorRed);
}

TEST(BellButtons, SiteWithItsOwnBellHookRingsNothing)
{
    BellPlant p;
    p.settings.ProjectName = QStringLiteral("KASTELMOR_1");
    p.settings.Site = MatchSiteProfile(p.settings.ProjectName);
    p.settings.BellAtStart = true;
    comStartBell_Click(p.plant);
    EXPECT_FALSE(p.cycle.BellCheckArmed);
    EXPECT_FALSE(p.bellSignals.Bell1Warning);
    EXPECT_FALSE(p.bellSignals.IndicatorRed);
}

}  // namespace
}  // namespace granary::test
