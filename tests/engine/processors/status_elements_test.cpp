// Pulse buttons, valves shown as pictures, bell checks and bin sensor panels.
#include "engine/processors/motor.h"
#include "engine/processors/status_elements.h"
#include "interlocks/sensor_reactions.h"
#include "support/machine_plant.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Item = 6;

TEST(ProcessPulseButton, ColourFollowsTheReportedOutputState)
{
    MachinePlant plant;
    // The button's address is 3, 2, 5. Records are matched by these numbers and not by their
    // position, so record 9 counts, while record 4, which differs only in the channel, does not.
    plant.AddItem(Item, 12, 36).Chan[0] = { 0, 3, 2, 5 };
    auto& records = plant.images.BlockStatus2;
    records[4] = { 3, 2, 4, 1, {} };  // another channel of the node
    records[9] = { 3, 2, 5, 1, {} };
    ProcessPulseButton(plant.ctx, Item);
    EXPECT_EQ(plant.State(Item).RunState, 1);
    EXPECT_EQ(plant.mimic.Element(Item)->BackColor, VbRgb(0, 255, 0));

    records[9].Value = 255;
    ProcessPulseButton(plant.ctx, Item);
    EXPECT_EQ(plant.mimic.Element(Item)->BackColor, VbRgb(192, 192, 192));

    // Another state is taken but keeps the colour; no record, no change.
    records[9].Value = 7;
    ProcessPulseButton(plant.ctx, Item);
    EXPECT_EQ(plant.State(Item).RunState, 7);
    EXPECT_EQ(plant.mimic.Element(Item)->BackColor, VbRgb(192, 192, 192));
    records[9] = {};
    records[4] = {};
    plant.State(Item).RunState = 0;
    ProcessPulseButton(plant.ctx, Item);
    EXPECT_EQ(plant.State(Item).RunState, 0);
}

TEST(ProcessFlapPicture, PictureFollowsThePositionInputs)
{
    MachinePlant plant;
    plant.AddItem(Item, 1, 1);
    EquipStateRecord& st = plant.State(Item);
    st.Countdown = 150;
    // The code is 2 for the open input plus 1 for the closed one, so both give 3 and none gives 0.
    // The state carries over from step to step, so the last row also shows that earlier bits do
    // not stick in the code.
    const struct
    {
        quint8 open;
        quint8 closed;
        qint16 code;
    } steps[] = { { 0, 1, 1 }, { 1, 0, 2 }, { 1, 1, 3 }, { 0, 0, 0 } };
    for (const auto& s : steps) {
        st.InBits[1] = s.open;
        st.InBits[2] = s.closed;
        ProcessFlapPicture(plant.ctx, Item);
        EXPECT_EQ(st.RunState, s.code);
        EXPECT_EQ(plant.mimic.Element(Item)->PictureState, s.code);
    }
    EXPECT_EQ(st.Countdown, 0);
}

struct BellCheck : ::testing::Test
{
    BellCheck()
    {
        EquipRecord& eq = plant.AddItem(Item, 1, 68);
        eq.TimeParam = 500;
        eq.NoSwitchOff = 1;
        // 0x4000 on channel 1 makes InBits[1] count as it is; without it the raw bit is inverted.
        eq.Chan[1].Flags = 0x4000;
        st.InBits[1] = 1;
        st.PrevRunState = 1;
        st.RunState = 1;
    }
    // One scan as the scan runs it: AllBellsOk is set before the equipment loop.
    void Scan()
    {
        plant.cycle.AllBellsOk = true;
        ProcessBellCheck(plant.ctx, Item);
    }
    MachinePlant plant;
    // Refers into plant and is bound before the constructor body uses it, so it must stay declared
    // after plant.
    EquipStateRecord& st = plant.State(Item);
};

TEST_F(BellCheck, AChangeCountsWhenItLastsTheDebounceTime)
{
    st.InBits[1] = 0;
    plant.Scans(5, [&] { Scan(); });
    EXPECT_TRUE(plant.cycle.AllBellsOk);
    EXPECT_EQ(st.RunState, 1);
    // The five scans above use up TimeParam 500 and still show the old state; this sixth one
    // accepts the 0.
    Scan();
    EXPECT_FALSE(plant.cycle.AllBellsOk);
    EXPECT_EQ(st.RunState, 0);
    EXPECT_EQ(st.RouteFlag, -1);
    // Scan() puts AllBellsOk back to true, so the false below means that an accepted 0 is reported
    // again on a later scan, not just at the change.
    Scan();
    EXPECT_FALSE(plant.cycle.AllBellsOk);

    // A change that goes back within the time is not shown.
    st.InBits[1] = 1;
    // Three scans each way make six, enough for acceptance if the time simply ran on across the
    // return to 0.
    plant.Scans(3, [&] { Scan(); });
    st.InBits[1] = 0;
    plant.Scans(3, [&] { Scan(); });
    EXPECT_EQ(st.RunState, 0);
    EXPECT_EQ(st.PrevRunState, 0);
}

TEST_F(BellCheck, InputIsInvertedWithoutTheActiveFlag)
{
    plant.tables.Equip[Item].Chan[1].Flags = 0;
    plant.tables.Equip[Item].TimeParam = 0;
    Scan();  // raw 1 counts as 0: the change is seen
    Scan();  // and accepted one scan later
    EXPECT_EQ(st.RunState, 0);
    EXPECT_FALSE(plant.cycle.AllBellsOk);
}

struct SensorPanel : ::testing::Test
{
    SensorPanel()
    {
        plant.AddItem(Item, 1, 17).Name = PaddedName(QStringLiteral("Бункер 2"));
        plant.tables.Equip[Item].BellNum = 1;
        SensorRecord& sensor = *plant.tables.Sensors.At(Item, 0);
        sensor.Kind = 1;
        // Addresses count from 1 and the input image from 0: 1, 4, 2 here is the bit 0, 3, 1 that
        // Level() sets.
        sensor.Addr[0] = { 0, 1, 4, 2 };
        sensor.Flags[0] = SensorAction::Message | SensorAction::Bell | 0x0008;
        sensor.Texts[0] = QStringLiteral("ВЕРХ    ");
        // The start-up scan has to run with FirstCycle set; after it the tests find SensorFlag and
        // BellArmed at -1.
        plant.cycle.FirstCycle = true;
        Scan();
        plant.cycle.FirstCycle = false;
    }
    void Scan() { ProcessSensorPanel(plant.ctx, Item); }
    void Level(quint8 value) { plant.images.InputBits.Set(value, 0, 3, 1); }

    MachinePlant plant;
    EquipStateRecord& st = plant.State(Item);
};

TEST_F(SensorPanel, TripIsReportedOnceAndItsEndLoggedOnce)
{
    EXPECT_EQ(st.SensorFlag, -1);
    EXPECT_EQ(st.BellArmed, -1);
    EXPECT_EQ(st.RunState, 1);

    // The bin is full (normal level 0) for five scans.
    Level(1);
    // Five scans in the tripped state give one log line and one alarm, with both padded texts
    // trimmed.
    plant.Scans(5, [&] { Scan(); });
    const QString alarm = QStringLiteral("Бункер 2  (АВАРИЯ:ВЕРХ)");
    EXPECT_EQ(plant.records.LogLines(), QStringList { alarm });
    EXPECT_EQ(plant.journal.RecentAlarms.size(), 1);
    EXPECT_EQ(st.RunState, 0);
    EXPECT_EQ(st.StartCommanded, 1);
    EXPECT_EQ(st.ShownState, 1);
    EXPECT_TRUE(plant.bellSignals.Bell1Alarm);

    Level(0);
    plant.Scans(3, [&] { Scan(); });
    EXPECT_EQ(plant.records.LogLines(), (QStringList { alarm, QStringLiteral("Бункер 2 (НОРМА:ВЕРХ)") }));
    EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { MachineEvent::BackToNorm });
    EXPECT_EQ(st.RunState, 1);
    EXPECT_EQ(st.StartCommanded, 0);
    EXPECT_EQ(st.ShownState, 0);
}

TEST_F(SensorPanel, FirstSensorInRepairShowsTheNormalLevel)
{
    // These flags are set after the start-up scan, so the repair mark has to be read on later
    // scans too. The cast is needed because 0x8000 is the sign bit of a qint16.
    plant.tables.Sensors.At(Item, 0)->Flags[0] = static_cast<qint16>(0x8000 | SensorAction::Message);
    // This level would otherwise be a trip with RunState 0, yet the panel has to go from the 0 set
    // below to the normal 1.
    Level(1);
    st.RunState = 0;
    st.SensorTrip = 1;
    plant.Scans(2, [&] { Scan(); });
    EXPECT_EQ(st.RunState, 1);
    EXPECT_EQ(st.SensorTrip2, 1);
    EXPECT_TRUE(plant.records.LogLines().isEmpty());
}

// Does not use the SensorPanel fixture, since that gives the element a sensor. SensorFlag staying
// 0 here is the counterpart of the -1 found there.
TEST(ProcessSensorPanelAlone, WithoutSensorsTheElementIsLeftAlone)
{
    MachinePlant plant;
    plant.AddItem(Item, 1, 17);
    plant.cycle.FirstCycle = true;
    ProcessSensorPanel(plant.ctx, Item);
    plant.cycle.FirstCycle = false;
    ProcessSensorPanel(plant.ctx, Item);
    EXPECT_EQ(plant.State(Item).SensorFlag, 0);
    EXPECT_EQ(plant.State(Item).RunState, 0);
    EXPECT_EQ(plant.State(Item).ShownState, 0);
}

}  // namespace
}  // namespace granary::test
