// Bell frames, the timing of alarms and warnings on the 500 ms bell timer,
// the alarm sound, and the bell indicator.
#include "alarms/alarm_bells.h"
#include "alarms/bell_ticks.h"
#include "model/controller_record.h"
#include "support/plant_fixture.h"
#include "support/recording_sound.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace granary::test {
namespace {

using Frames = std::vector<std::vector<int>>;

// A plant with two bells set up and a recorder in place of the sound output. What the calls under
// test send collects in `frames`, in sending order, each frame as a list of byte values; tests
// clear it between steps to look at one step alone.
struct BellPlant : PlantFixture
{
    BellPlant()
    {
        settings.BellPresent = true;
        settings.WorkMode = true;
        settings.AlarmSoundOn = true;
        settings.AlarmSoundFile = QStringLiteral("/data/тревога.wav");
        // The signals keep a pointer to this object's own member, so a BellPlant has to stay where
        // it was made.
        bellSignals.sound = &sound;
        // Bell 1 on controller 2, card 3, channel 4; bell 2 on the same controller.
        bellSignals.Bell1Contr = 2;
        bellSignals.Bell1Card = 3;
        bellSignals.Bell1Chan = 4;
        bellSignals.Bell2Contr = 2;
        bellSignals.Bell2Card = 3;
        bellSignals.Bell2Chan = 5;
    }
    RecordingSound sound;
    PlantContext ctx = Context();
};

TEST(StartWarningBell, SendsTheBellOnFrameTwicePerBell)
{
    // The duration byte is half the length in seconds, a half going to the even number: 5000 ms is
    // 2.5 and gives 2, 7000 ms is 3.5 and gives 4. 900000 ms would be 450 and is held at 255, the
    // most a byte can carry.
    const struct
    {
        qint32 ms;
        int duration;
    } cases[] = { { 5000, 2 }, { 7000, 4 }, { 30000, 15 }, { 900000, 255 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        BellPlant p;
        StartWarningBell(p.ctx, -1, c.ms);
        // Byte 0 is the controller, byte 1 the number of bytes after the command 97. Those are the
        // bell counted from 0, its card, its channel and the duration.
        const std::vector<int> bell1 { 2, 4, 0, 4, 97, 0, 3, 4, c.duration };
        const std::vector<int> bell2 { 2, 4, 0, 4, 97, 1, 3, 5, c.duration };
        EXPECT_EQ(p.frames, (Frames { bell1, bell1, bell2, bell2 }));
        EXPECT_TRUE(p.bellSignals.IndicatorRed);
        EXPECT_TRUE(p.sound.played.isEmpty()) << "a warning plays no sound";
    }
}

// Bell addresses outside the controllers are skipped, never indexed.
TEST(StartWarningBell, InvalidBellAddressesSendNothing)
{
    for (const quint8 contr : { quint8(0), quint8(65), quint8(255) }) {
        SCOPED_TRACE(int(contr));
        BellPlant p;
        p.bellSignals.Bell1Contr = contr;
        p.bellSignals.Bell2Contr = contr;
        // The frames are not cleared between the four calls, so the single check at the end covers
        // starting, stopping and the plain bell code together.
        StartWarningBell(p.ctx, -1, 5000);
        StartAlarmBell(p.ctx, 15000, 0);
        StopBells(p.ctx);
        SendBellCode(p.ctx, 0);
        EXPECT_TRUE(p.frames.empty());
    }
}

// The alarm blinks the indicator once a second, starting with a change to
// grey after the first second, plays the sound at once and every 3 s, and
// ends after its length.
TEST(BellTimerTick, AnAlarmBlinksAndRepeatsItsSound)
{
    BellPlant p;
    // Indicator and sound have to work outside work mode as well.
    p.settings.WorkMode = false;
    StartAlarmBell(p.ctx, 15000, 0);
    EXPECT_TRUE(p.bellSignals.IndicatorRed);
    EXPECT_EQ(p.sound.played, QStringList { QStringLiteral("/data/тревога.wav") });
    QString colours;
    // The window hears of each change of colour, not of each tick.
    int told = 0;
    int changes = 0;
    // Set after the alarm has started, so the first change to red is not counted.
    p.bellSignals.OnIndicatorChange = [&] { ++told; };
    // At 500 ms a tick, 15000 ms are 30 ticks; two more show that the indicator stays grey. It
    // changes on every second tick, which makes 15 changes up to tick 30, the last of them to
    // grey.
    for (int tick = 1; tick <= 32; ++tick) {
        const bool was = p.bellSignals.IndicatorRed;
        BellTimerTick(p.ctx);
        changes += p.bellSignals.IndicatorRed != was ? 1 : 0;
        if (tick % 2 == 0)
            colours += p.bellSignals.IndicatorRed ? QLatin1Char('R') : QLatin1Char('g');
        if (tick == 29) {
            EXPECT_TRUE(p.bellSignals.Bell1Alarm);
        }
    }
    EXPECT_EQ(colours, QStringLiteral("gRgRgRgRgRgRgRgg"));
    EXPECT_EQ(told, changes);
    EXPECT_EQ(told, 15);
    EXPECT_FALSE(p.bellSignals.Bell1Alarm);
    EXPECT_EQ(p.sound.played.size(), 1 + 5) << "at 3, 6, 9, 12 and 15 s";
}

TEST(BellTimerTick, AWarningEndsAfterItsLengthUnlessTheBellsAreOutputs)
{
    BellPlant p;
    StartWarningBell(p.ctx, -1, 5000);
    // Nine ticks are 4.5 s, one short of the 5 s asked for, so the warning must still be on; the
    // tenth ends it.
    for (int tick = 1; tick <= 9; ++tick)
        BellTimerTick(p.ctx);
    EXPECT_TRUE(p.bellSignals.Bell1Warning);
    BellTimerTick(p.ctx);
    EXPECT_FALSE(p.bellSignals.Bell1Warning);
    EXPECT_FALSE(p.bellSignals.IndicatorRed);
    // Once the warning has ended the length reads 30000, although this one was started with 5000.
    EXPECT_EQ(p.bellSignals.Bell1Ms, 30000);

    BellPlant o;
    o.settings.StartBellEnabled = true;  // bells switched as plain outputs
    StartWarningBell(o.ctx, -1, 5000);
    EXPECT_FALSE(o.frames.empty());
    for (const std::vector<int>& frame : o.frames)
        EXPECT_NE(frame[4], 97) << "outputs, not the bell command";
    // 40 ticks are 20 s, four times the length asked for, so the timer clearly does not end a bell
    // switched as an output.
    for (int tick = 0; tick < 40; ++tick)
        BellTimerTick(o.ctx);
    EXPECT_TRUE(o.bellSignals.Bell1Warning) << "stays on until the bell reset";
    StopBells(o.ctx);
    EXPECT_FALSE(o.bellSignals.Bell1Warning);
    EXPECT_FALSE(o.bellSignals.IndicatorRed);
}

TEST(StartAlarmBell2, OnePulseFrameAndTheSound)
{
    const struct
    {
        qint32 ms;
        // Whether a frame is expected. 1500 ms is too short for one, but the sound still plays.
        bool frame;
    } cases[] = { { 2000, true }, { 1500, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        BellPlant p;
        p.settings.AlarmBellOutputs = true;
        p.settings.WorkMode = false;  // bell 2's alarm frame goes in any mode
        StartAlarmBell2(p.ctx, c.ms, 4);
        const Frames expected = c.frame ? Frames { { 2, 6, 0, 4, 98, 1, 3, 5, 5, 10, 2 } } : Frames {};
        EXPECT_EQ(p.frames, expected);
        EXPECT_EQ(p.sound.played.size(), 1);
        EXPECT_FALSE(p.bellSignals.IndicatorRed) << "bell 2 leaves the indicator alone";
    }
}

TEST(Bell2TimerTick, AlarmAndWarningRunTheirLength)
{
    BellPlant p;
    StartAlarmBell2(p.ctx, 15000, 0);
    int ticks = 0;
    // The limit of 100 keeps an alarm that never ends from hanging the test; the count of 30 then
    // fails instead.
    while (p.bellSignals.Bell2Alarm && ticks < 100) {
        Bell2TimerTick(p.ctx);
        ++ticks;
    }
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(p.sound.played.size(), 1 + 5);

    p.frames.clear();
    StartWarningBell2(p.ctx, 30000);
    // Here the last byte is the length in whole seconds, 30 for 30000 ms, and the frame goes out
    // once. StartWarningBell sends 15 for the same length, and sends it twice.
    EXPECT_EQ(p.frames, (Frames { { 2, 4, 0, 4, 97, 1, 3, 5, 30 } }));
    ticks = 0;
    while (p.bellSignals.Bell2Warning && ticks < 100) {
        Bell2TimerTick(p.ctx);
        ++ticks;
    }
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(p.bellSignals.Bell2Ms, 30000);
}

TEST(StartAlarmBell, TheItemsBellOptionsChooseTheFrames)
{
    constexpr int Item = 4;
    const struct
    {
        const char* name;
        quint8 options;
        // In the first case the duration is 8: 15000 ms is 7.5 in units of two seconds, and the
        // half goes to the even number.
        Frames frames;
    } cases[] = {
        { "bell-on frame of bell 1", 0x20, { { 2, 4, 0, 4, 97, 0, 3, 4, 8 }, { 2, 4, 0, 4, 97, 0, 3, 4, 8 } } },
        { "pulse programs", 0x00,
            { { 2, 6, 0, 4, 98, 0, 3, 4, 5, 10, 12 }, { 2, 6, 0, 4, 98, 0, 3, 4, 5, 10, 12 },
                { 2, 6, 0, 4, 98, 1, 3, 5, 5, 10, 12 }, { 2, 6, 0, 4, 98, 1, 3, 5, 5, 10, 12 } } },
        { "own bell output", 0x80,
            { { 1, 8, 0, 7, 16, 2, 3, 3, 0, 6, 0, 12, 0 }, { 1, 8, 0, 7, 16, 2, 3, 3, 0, 6, 0, 12, 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BellPlant p;
        p.settings.AlarmBellOutputs = true;
        p.tables.EquipState[Item].BellArmed = -1;
        // The option bits are followed by the address of the item's own output. With 0x80 set, the
        // frame goes to controller 1 and carries 2 and 3 after the command; without it the address
        // is not used and the common bells ring.
        p.tables.Equip[Item].BellOut = { c.options, 1, 2, 3 };
        StartAlarmBell(p.ctx, 15000, Item);
        EXPECT_EQ(p.frames, c.frames);
    }
}

TEST(StartEquipBell, SendsTheItemsStartBell)
{
    constexpr int Item = 4;
    BellPlant p;
    p.settings.EquipBellTime100ms = 50;
    p.tables.Equip[Item].BellOut = { 0x80, 1, 2, 3 };
    EXPECT_TRUE(StartEquipBell(p.ctx, Item));
    // 50 tenths of a second go out as a 16-bit number, low byte first, so 50 and 0. The item's own
    // timer holds the same time in milliseconds, 5000.
    const std::vector<int> frame { 1, 8, 0, 7, 16, 2, 3, 50, 0, 1, 0, 1, 0 };
    EXPECT_EQ(p.frames, (Frames { frame, frame }));
    EXPECT_EQ(p.tables.EquipState[Item].BellTimer, 5000);

    // As outputs, the on time covers the run-up; a run-up past 16 bits is held.
    p.frames.clear();
    p.settings.StartBellEnabled = true;
    p.tables.Equip[Item].StartDelay = 32000;
    EXPECT_TRUE(StartEquipBell(p.ctx, Item));
    ASSERT_EQ(p.frames.size(), 2u);
    // Puts the 16-bit on time together again from its low and high byte. It stops at 32767, the
    // largest positive qint16, where a longer time would wrap to a negative one.
    EXPECT_EQ(p.frames[0][7] + 256 * p.frames[0][8], 32767);

    p.tables.Equip[Item].BellOut.Flags = 0;
    // Without option 0x80 the item has no bell of its own, and the result says that none was
    // started.
    EXPECT_FALSE(StartEquipBell(p.ctx, Item));
    EXPECT_FALSE(StartEquipBell(p.ctx, 5000)) << "not an item";
}

TEST(StopBells, ClearsTheBellsByTheirKind)
{
    BellPlant p;
    SendBellCode(p.ctx, 0);
    // One frame for each bell, not repeated as the bell-on frames are.
    EXPECT_EQ(p.frames, (Frames { { 2, 4, 0, 4, 99, 0, 3, 4, 1 }, { 2, 4, 0, 4, 99, 1, 3, 5, 1 } }));

    p.frames.clear();
    StartWarningBell(p.ctx, -1, 5000);
    // Drops the frames of the start, so that frames[0] below is the first one of the reset.
    p.frames.clear();
    StopBells(p.ctx);
    ASSERT_FALSE(p.frames.empty());
    // The off command 96 has a length of 0: it names no bell, card or channel.
    EXPECT_EQ(p.frames[0], (std::vector<int> { 2, 0, 0, 4, 96 })) << "the off frame first, then the outputs off";
    EXPECT_EQ(std::count_if(p.frames.begin(), p.frames.end(), [](const auto& f) { return f[4] == 96; }), 2);

    BellPlant site;
    site.settings.Site = MatchSiteProfile(QStringLiteral("KASTELMOR_1"));
    StartWarningBell(site.ctx, -1, 5000);
    // With this site's profile the reset sends nothing at all, yet it must still clear the
    // indicator.
    site.frames.clear();
    StopBells(site.ctx);
    EXPECT_TRUE(site.frames.empty());
    EXPECT_FALSE(site.bellSignals.IndicatorRed);

    // Demonstration: the warning only shows; the reset clears the bell bits.
    BellPlant demo;
    demo.settings.WorkMode = false;
    // All 16 bits are set beforehand, so the reset has something to clear. The image counts from
    // 0: controller 2, card 3 is word (1, 2), and channels 4 and 5 are the masks 3 and 4.
    demo.images.InputWords(1, 2) = -1;
    StartWarningBell(demo.ctx, -1, 5000);
    EXPECT_TRUE(demo.frames.empty());
    EXPECT_TRUE(demo.bellSignals.IndicatorRed);
    StopBells(demo.ctx);
    EXPECT_EQ(demo.images.InputWords(1, 2) & (demo.settings.BitMasks[3] | demo.settings.BitMasks[4]), 0);
}

// Bells switched as plain outputs ring until they are silenced. A route that
// starts working silences them at once when nobody else rings them; while
// another route still starts it leaves them ringing, and they are silenced
// whole once that start lets go of them too.
TEST(RouteStartBellsDone, SilencesBellsSwitchedAsOutputsOnceNobodyElseRingsThem)
{
    for (const bool otherStarts : { false, true }) {
        SCOPED_TRACE(otherStarts ? "route 2 starts" : "route 1 alone");
        BellPlant p;
        p.AddRoutes(4);
        p.settings.StartBellEnabled = true;
        PlantContext ctx = p.Context();
        // Counts only frames with the off command 96, so the frames that switch the outputs do not
        // matter. It reads the list anew at each call.
        const auto offFrames
            = [&p] { return std::count_if(p.frames.begin(), p.frames.end(), [](const auto& f) { return f[4] == 96; }); };
        p.tables.Routes[0].Status = 3;
        StartRouteBell(ctx, 0, 10000);
        if (otherStarts) {
            p.tables.Routes[1].Status = 3;
            StartRouteBell(ctx, 1, 10000);
        }
        p.frames.clear();
        // Route 1 has to leave status 3 before the call, or it would itself still count as
        // starting. In the second case route 2 stays at 3 and keeps the bells on.
        p.tables.Routes[0].Status = 4;
        RouteStartBellsDone(ctx, 0);
        EXPECT_EQ(offFrames(), otherStarts ? 0 : 2);
        EXPECT_EQ(p.bellSignals.IndicatorRed, otherStarts);
        EXPECT_EQ(p.bellSignals.Bell1Warning, otherStarts);
        if (!otherStarts)
            continue;
        p.frames.clear();
        // Route 2 was the last to hold the bells, so now both off frames go out, as they did at
        // once for route 1 alone.
        StopRouteBell(ctx, 1);
        EXPECT_EQ(offFrames(), 2);
        EXPECT_FALSE(p.bellSignals.IndicatorRed);
        EXPECT_FALSE(p.bellSignals.Bell1Warning);
    }
}

TEST(AllBellsOn, SendsOffBeforeOnAndTheMultiBellAlarmTheGroupFrame)
{
    BellPlant p;
    p.bells.MultiBell = true;
    p.bells.BellCount = 1;
    // With MultiBell set, these ready-made frames go out byte for byte in place of frames built
    // from the bell addresses: "0a" becomes 10 and "61" becomes 0x61.
    p.bells.BellFrameOn = QByteArray::fromHex("0a0200046101");
    p.bells.BellFrameOff = QByteArray::fromHex("0a0200046000");
    p.bells.BellFrame3 = QByteArray::fromHex("0a0200046203");
    StartWarningBell(p.ctx, -1, 5000);
    const std::vector<int> off { 10, 2, 0, 4, 0x60, 0 };
    const std::vector<int> on { 10, 2, 0, 4, 0x61, 1 };
    EXPECT_EQ(p.frames, (Frames { off, off, on, on }));

    p.frames.clear();
    p.settings.AlarmBellOutputs = true;
    StartAlarmBell(p.ctx, 15000, 0);
    const std::vector<int> group { 10, 2, 0, 4, 0x62, 3 };
    // The alarm sends its own group frame twice, with no off frame before it, even though the
    // warning is still running.
    EXPECT_EQ(p.frames, (Frames { group, group }));
    EXPECT_EQ(p.sound.played.size(), 1) << "one sound per alarm";
    EXPECT_TRUE(p.bellSignals.Bell1Alarm);
}

}  // namespace
}  // namespace granary::test
