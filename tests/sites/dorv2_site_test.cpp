// The flap-line hooks of the mill dorv2: a feeder stopped when the line its
// flap points to is not ready, the feeders of a failed route stopped, and
// each flap's two lines coloured.
#include "commands/demo_positions.h"
#include "mimic/display_record.h"
#include "sites/ob_dorv2.h"
#include "sites/site_hooks.h"
#include "sites/site_route_hooks.h"
#include "sites/site_station.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteCommand;
using test::SiteCommands;
using test::SiteStation;

constexpr std::array<int, 6> Line1 = { 21, 149, 39, 187, 12, 146 };
constexpr std::array<int, 6> Line2 = { 20, 148, 43, 186, 13, 144 };

// Both lines running, every flap between its positions, every feeder running.
struct Dorv2 : SiteStation
{
    bool Start()
    {
        if (!SiteStation::Start(QStringLiteral("dorv2")))
            return false;
        RecordCommands();
        s->settings.WorkMode = true;
        for (const int i : Line1)
            St(i).RunState = 3;
        for (const int i : Line2)
            St(i).RunState = 1;
        for (const int flap : { 103, 102, 91, 90 })
            St(flap).RunState = 0;
        for (const int feeder : { 99, 96, 97, 98 })
            St(feeder).RunState = 1;
        return true;
    }
    Dorv2Site& Hook() { return plant->sites.ob_dorv2; }
    void Run() { Hook().RunSiteInterlocks(*plant); }
    qint32 LineColor(int number) const
    {
        for (const MimicLineSegment& segment : plant->mimic.Layout->Segments)
            if (segment.Line == number - 1)
                return segment.Color;
        return -1;
    }
};

std::vector<SiteCommand> Off(int feeder)
{
    return { { "switch", feeder, 0, 4000 } };
}

TEST(Dorv2Site, AFeederIsStoppedWhenTheLineItsFlapPointsToIsNotReady)
{
    struct Case
    {
        const char* name;
        std::function<void(Dorv2&)> set;
        bool stopped;
    } cases[] = {
        { "both lines ready", [](Dorv2&) {}, false },
        { "elevator 21 with its other feedback only", [](Dorv2& d) { d.St(21).RunState = 2; }, true },
        { "149, 39, 187, 12 stopped in repair", [](Dorv2& d) {
             for (const int i : { 149, 39, 187, 12 }) {
                 d.St(i).RunState = 0;
                 d.St(i).InRepair = 1;
             }
         }, false },
        { "146 stopped, the others in repair", [](Dorv2& d) {
             for (const int i : { 149, 39, 187, 12 })
                 d.St(i).InRepair = 1;
             d.St(146).RunState = 0;
             d.St(146).InRepair = 1;
         }, true },
        { "line 2 stopped", [](Dorv2& d) { d.St(144).RunState = 0; }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dorv2 d;
        ASSERT_TRUE(d.Start());
        d.St(103).RunState = 1;
        c.set(d);
        d.Run();
        EXPECT_EQ(SiteCommands(), c.stopped ? Off(99) : std::vector<SiteCommand> {});
        if (c.stopped) {
            EXPECT_EQ(d.St(99).ShownState, 1);  // the normal stopped picture
        }
    }
}

TEST(Dorv2Site, Line2HasNoRepairExemptionAndOnlyRunningFeedersAreStopped)
{
    Dorv2 d;
    ASSERT_TRUE(d.Start());
    d.St(102).RunState = 2;
    d.St(91).RunState = 2;
    d.St(97).RunState = 2;  // its other feedback only: not running
    d.St(148).RunState = 0;
    d.St(148).InRepair = 1;
    d.Run();
    EXPECT_EQ(SiteCommands(), Off(96));
    // The failure step of route index 1 stops 97 whatever its state, and
    // leaves 99 (flap at 0) alone; route index 0 has no flap at position 1.
    SiteCommands().clear();
    d.St(96).Countdown = 0;
    SiteRouteStopStep(*d.plant, 0);
    EXPECT_TRUE(SiteCommands().empty());
    SiteRouteStopStep(*d.plant, 1);
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "switch", 96, 0, 4000 }, { "switch", 97, 0, 4000 } }));
    SiteCommands().clear();
    SiteRouteStopStep(*d.plant, 2);
    EXPECT_TRUE(SiteCommands().empty());
}

TEST(Dorv2Site, AStopWaitsUntilThePartnersCountdownIsCountedBelowZero)
{
    Dorv2 d;
    ASSERT_TRUE(d.Start());
    d.St(103).RunState = 1;
    d.St(21).RunState = 0;
    d.St(99).Countdown = 400;
    d.Run();
    d.Run();
    EXPECT_EQ(d.St(99).Countdown, 0);  // reached exactly 0: no stop yet
    EXPECT_TRUE(SiteCommands().empty());
    d.Run();
    EXPECT_EQ(SiteCommands(), Off(99));
    // Demonstration: WriteEquipCommand, and the partner's command hold cleared.
    SiteCommands().clear();
    d.s->settings.WorkMode = false;
    d.St(99).Countdown = 0;
    d.St(99).CmdState = 3;
    d.Run();
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "demo", 99, 0, 4000 } }));
    EXPECT_EQ(d.St(99).CmdState, 0);
}

TEST(Dorv2Site, TheScanStopsAFeederOfTheDemonstrationPlant)
{
    SiteStation d;
    ASSERT_TRUE(d.Start(QStringLiteral("dorv2")));
    FlapLeft(*d.plant, 103);
    d.Switch(99, true);
    d.RunFor(8000);
    EXPECT_EQ(d.St(103).RunState, 1);
    // Line 1 stands: the feeder was stopped by the scan.
    EXPECT_EQ(d.St(99).RunState, 0);
}

TEST(Dorv2Site, EachFlapColoursTheLineItPointsToGreenAndItsOtherLineGrey)
{
    Dorv2 d;
    ASSERT_TRUE(d.Start());
    ASSERT_NE(d.plant->mimic.Layout, nullptr);
    const qint32 grey = VbRgb(90, 90, 90);
    for (int line = 1; line <= 7; ++line)
        ASSERT_EQ(d.LineColor(line), grey) << line;
    d.St(103).RunState = 1;
    d.St(102).RunState = 2;
    d.St(91).RunState = 3;  // both end switches: neither position
    d.St(90).RunState = 1;  // its second line is not drawn
    ColorSiteLines(*d.plant);
    const qint32 green = VbRgb(0, 255, 0);
    const qint32 dim = VbRgb(128, 128, 128);
    EXPECT_EQ(d.LineColor(1), green);
    EXPECT_EQ(d.LineColor(2), dim);
    EXPECT_EQ(d.LineColor(3), dim);
    EXPECT_EQ(d.LineColor(4), green);
    EXPECT_EQ(d.LineColor(5), grey);
    EXPECT_EQ(d.LineColor(6), grey);
    EXPECT_EQ(d.LineColor(7), grey);
    // Another project leaves the lines as they are.
    d.s->settings.Site = MatchSiteProfile(QStringLiteral("dorv3"));
    d.St(103).RunState = 2;
    ColorSiteLines(*d.plant);
    EXPECT_EQ(d.LineColor(1), green);
}

}  // namespace
}  // namespace granary
