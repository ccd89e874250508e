/*
 * Sends bell codes through a complete station and compares the frames that come out. The plant
 * context's frame sender is replaced by one that stores each frame, while the bell addresses are
 * set directly in the runtime's bell signals. SendBellCode then reads those addresses and passes
 * one frame per configured bell to the sender.
 */
#include "alarms/alarm_bells.h"

#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>
#include <vector>

namespace granary {
namespace {

// The bell-zone list of the status area sends its position + 1 as the bell code.
TEST(BellZone, ZoneGoesToBothBellsAsPositionPlusOne)
{
    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd end;
    Station station(folder.Path(), dialogs, clock, end);
    std::vector<std::vector<int>> frames;
    PlantContext& plant = station.runtime.engine.Context();
    // The span is copied into a vector of its own, because the frames are compared after the call
    // has ended.
    plant.sendFrame = [&](std::span<const int> f) { frames.emplace_back(f.begin(), f.end()); };
    AlarmBells& st = station.runtime.bellSignals;
    st.Bell1Contr = 3;
    st.Bell1Card = 2;
    st.Bell1Chan = 5;
    st.Bell2Contr = 3;
    st.Bell2Card = 4;
    st.Bell2Chan = 1;
    SendBellCode(plant, 12);  // "Деж.электрик"
    ASSERT_EQ(frames.size(), 2u);
    // Controller 3 comes first, card 2, channel 5 and the code 12 + 1 = 13 come last.
    EXPECT_EQ(frames[0], (std::vector<int> { 3, 4, 0, 4, 99, 0, 2, 5, 13 }));
    EXPECT_EQ(frames[1], (std::vector<int> { 3, 4, 0, 4, 99, 1, 4, 1, 13 }));

    frames.clear();
    st.Bell1Contr = 0;
    st.Bell2Contr = 6;
    SendBellCode(plant, 0);
    ASSERT_EQ(frames.size(), 1u) << "an unset bell gets nothing";
    // The sixth value is 0 although this is bell 2, which had 1 there above: it counts the frames
    // sent, not the bells.
    EXPECT_EQ(frames[0], (std::vector<int> { 6, 4, 0, 4, 99, 0, 4, 1, 1 }));
}

}  // namespace
}  // namespace granary
