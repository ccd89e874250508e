// The BALNIROV interlock of item 18 behind item 84 and the twice-daily output
// pulses, on a station of that plant's items in demonstration mode.
#include "sites/ob_baln.h"
#include "sites/site_hooks.h"
#include "sites/site_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteCommand;
using test::SiteCommands;
using test::SiteStation;

constexpr std::array<int, 4> Feeders = { 54, 69, 32, 33 };

struct Baln : SiteStation
{
    bool Start(const QString& project = QStringLiteral("BALNIROV"))
    {
        return SiteStation::Start(QStringLiteral("balnirov"), project);
    }
    BalnSite& Hook() { return plant->sites.ob_baln; }
    void Run() { Hook().RunSiteInterlocks(*plant); }
    int LogicLines(const char* text)
    {
        return int(LogLines().filter(QString::fromUtf8(text)).size());
    }
};

// All four feeders and the lead running through the demonstration plant;
// item 18 stopped.
void RunFeedersAndLead(Baln& b)
{
    for (const int m : Feeders)
        b.Switch(m, true);
    b.Switch(84, true);
}

TEST(BalnSite, Item18IsStartedThreeMinutesAfterTheFourFeedersRunBehindItem84)
{
    Baln b;
    ASSERT_TRUE(b.Start());
    RunFeedersAndLead(b);
    for (const int m : Feeders)
        ASSERT_EQ(b.St(m).RunState, 3) << m;  // running, both feedback inputs made
    ASSERT_EQ(b.St(18).RunState, 0);
    const qint32 left = b.Hook().InterlockCountdown();
    ASSERT_GT(left, 170000);
    ASSERT_LE(left, 180000);
    b.RunFor(left - 200);
    EXPECT_EQ(b.Hook().InterlockCountdown(), 200);
    EXPECT_EQ(b.s->runtime.mainWindow.txtCollection, QStringLiteral("200"));
    EXPECT_EQ(b.LogicLines("КОМАНДА:ВКЛЮЧИТЬ ПО ЛОГИКЕ"), 0);
    b.Tick();
    EXPECT_EQ(b.St(18).Countdown, 4000);  // commanded on the expiry scan, after the items
    b.RunFor(4200);  // the command's time
    EXPECT_EQ(b.St(18).RunState, 3);  // the demonstration plant followed the command

    // The log line: the name as stored (32 characters) and the text, with the time.
    const QStringList lines = b.LogLines().filter(QStringLiteral("КОМАНДА:ВКЛЮЧИТЬ ПО ЛОГИКЕ"));
    ASSERT_EQ(lines.size(), 1);
    const QString name = b.s->tables.Equip[18].Name.leftJustified(32, QLatin1Char(' '), true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^  \\d\\d:\\d\\d:\\d\\d  ")).match(lines[0]).hasMatch())
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[0].mid(12), name + QStringLiteral("КОМАНДА:ВКЛЮЧИТЬ ПО ЛОГИКЕ"));
    bool event = false;
    for (const EquipEventRecord& e : b.Events())
        if (e.Equip == 18 && e.Value1 == 16) {
            EXPECT_EQ(e.Event, 0);
            EXPECT_EQ(e.Value2, -32000);
            EXPECT_EQ(e.Value3, -32000);
            EXPECT_EQ(e.Flag, 0);
            event = true;
        }
    EXPECT_TRUE(event);
}

TEST(BalnSite, WorkModeSwitchesItem18OnThroughSwitchEquip)
{
    Baln b;
    ASSERT_TRUE(b.Start());
    b.RecordCommands();
    b.s->settings.WorkMode = true;
    for (const int m : { 54, 69, 32, 33, 84 })
        b.St(m).RunState = 1;
    b.St(18).RunState = 0;
    for (int k = 0; k < 900; ++k)
        b.Run();
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "switch", 18, 255, 4000 } }));
    // Work mode shows no countdown.
    EXPECT_TRUE(b.s->runtime.mainWindow.txtCollection.isEmpty());
}

TEST(BalnSite, TheCountdownPausesWhileAFeederStopsAndItem18RunningIsOnlyInterlocked)
{
    Baln b;
    ASSERT_TRUE(b.Start());
    b.RecordCommands();
    b.s->settings.WorkMode = true;
    for (const int m : { 54, 69, 32, 33, 84 })
        b.St(m).RunState = 1;
    // 60 s left.
    for (int k = 0; k < 600; ++k)
        b.Run();
    ASSERT_EQ(b.Hook().InterlockCountdown(), 60000);
    for (const int m : Feeders) {
        SCOPED_TRACE(m);
        b.St(m).RunState = 2;  // stopped, its other feedback made
        for (int k = 0; k < 50; ++k)
            b.Run();
        EXPECT_EQ(b.Hook().InterlockCountdown(), 60000);
        b.St(m).RunState = 1;
    }
    // Item 84 stopped pauses it as well (the stop rule has nothing to stop).
    b.St(84).RunState = 0;
    b.Run();
    EXPECT_EQ(b.Hook().InterlockCountdown(), 60000);
    // Item 84 at 2 is not 0: the start rule goes on.
    b.St(84).RunState = 2;
    b.St(18).RunState = 255;  // running, as the wide reading has it
    b.St(18).Blocked = 1;
    for (int k = 0; k < 300; ++k)
        b.Run();
    EXPECT_EQ(b.Hook().InterlockCountdown(), 0);
    EXPECT_EQ(b.St(18).Blocked, 0);
    EXPECT_TRUE(SiteCommands().empty());
    // Re-armed on the next scan.
    b.Run();
    EXPECT_EQ(b.Hook().InterlockCountdown(), 180000 - 200);
}

TEST(BalnSite, StopRuleWaitsForItem18sLastCommand)
{
    Baln b;
    ASSERT_TRUE(b.Start());
    b.RecordCommands();
    b.s->settings.WorkMode = true;
    b.St(84).RunState = 0;
    b.St(18).RunState = 1;
    b.St(18).Countdown = 1000;
    b.St(18).Blocked = 0;
    b.Run();
    EXPECT_TRUE(SiteCommands().empty());
    b.St(18).Countdown = 0;
    b.Run();
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "switch", 18, 0, 4000 } }));
    EXPECT_EQ(b.St(18).Blocked, 1);
    EXPECT_EQ(b.LogicLines("КОМАНДА:ВЫКЛЮЧИТЬ ПО ЛОГИКЕ"), 1);
    int offEvents = 0;
    for (const EquipEventRecord& e : b.Events())
        offEvents += e.Equip == 18 && e.Value1 == 32 ? 1 : 0;
    EXPECT_EQ(offEvents, 1);
    // Stopped with its other feedback (2) is not running for the stop rule.
    SiteCommands().clear();
    b.St(18).RunState = 2;
    b.Run();
    EXPECT_TRUE(SiteCommands().empty());
}

TEST(BalnSite, TwoPulsesEachMorningAndEvening)
{
    Baln b;
    ASSERT_TRUE(b.Start());
    b.RecordCommands();
    struct Case
    {
        QTime at;
        int value;  // -1: nothing written
    } cases[] = {
        { QTime(7, 59, 3), -1 },  // state 0 between the windows
        { QTime(7, 58, 59), -1 },
        { QTime(7, 59, 0), 255 },
        { QTime(7, 59, 1), -1 },
        { QTime(7, 59, 6), -1 },
        { QTime(7, 59, 7), 0 },
        { QTime(7, 59, 8), -1 },
        { QTime(8, 0, 1), 255 },
        { QTime(8, 0, 7), 0 },
        { QTime(8, 0, 8), -1 },
        { QTime(19, 59, 0), 255 },
        { QTime(19, 59, 9), 0 },
        { QTime(20, 0, 0), 255 },
        { QTime(20, 0, 30), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.toString().toStdString());
        SiteCommands().clear();
        b.clock.SetNow(QDateTime(QDate(2026, 12, 13), c.at));
        b.Run();
        if (c.value < 0)
            EXPECT_TRUE(SiteCommands().empty());
        else
            EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "output", 4, c.value, 805 } }));
    }
}

TEST(BalnSite, AStartAtEightSkipsToTheEveningAndTheSecondProjectHasPulsesOnly)
{
    Baln b;
    ASSERT_TRUE(b.Start(QStringLiteral("BALNIROV1")));
    b.RecordCommands();
    b.s->settings.WorkMode = true;
    for (const int m : { 54, 69, 32, 33, 84 })
        b.St(m).RunState = 1;
    b.St(18).Blocked = 1;
    for (const QTime at : { QTime(8, 0, 0), QTime(8, 0, 7), QTime(19, 58, 0), QTime(19, 59, 0) }) {
        b.clock.SetNow(QDateTime(QDate(2026, 12, 13), at));
        for (int k = 0; k < 900; ++k)
            b.Run();
    }
    // Nothing but the 19:59 pulse: item 18 is never commanded.
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "output", 4, 255, 805 } }));
    EXPECT_EQ(b.Hook().PulseState(), 1);
    EXPECT_EQ(b.Hook().InterlockCountdown(), 0);
    EXPECT_EQ(b.St(18).Blocked, 1);
}

TEST(BalnSite, OtherProjectsAndSmallerPlansAreLeftAlone)
{
    for (const char* project : { "demo", "balnirov" }) {
        Baln b;
        ASSERT_TRUE(b.Start(QString::fromUtf8(project)));
        b.RecordCommands();
        b.clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(7, 59, 0)));
        b.Run();
        EXPECT_TRUE(SiteCommands().empty()) << project;
        EXPECT_EQ(b.Hook().PulseState(), 0);
    }
    // A plan without item 84: the pulses run, the interlock touches nothing.
    Baln b;
    ASSERT_TRUE(b.Start());
    b.RecordCommands();
    b.s->settings.WorkMode = true;
    b.s->tables.EquipCount = 83;
    b.St(18).RunState = 1;
    b.Run();
    EXPECT_TRUE(SiteCommands().empty());
    EXPECT_EQ(b.St(18).Blocked, 0);
}

}  // namespace
}  // namespace granary
