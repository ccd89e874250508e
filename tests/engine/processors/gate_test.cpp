// The gate processor: position codes, the settle scans, the one-scan lag of
// the display and archive, repair, outputs as feedback and the direct-output
// sequence of gates without a travel controller.
#include "engine/processors/gate.h"

#include "plant/output_readback.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/element_display.h"
#include "position_plant.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int G = 5;  // the gate's slot

class Gate : public ::testing::Test, public PositionPlant
{
protected:
    Gate()
    {
        EquipRecord& eq = AddItem(G, 4, 22);
        eq.Chan[0] = { 0, 3, 2, 5 };  // close output
        eq.Chan[1] = { 0, 3, 2, 6 };  // open output
    }

    EquipRecord& Eq() { return tables.Equip[G]; }
    EquipStateRecord& St() { return tables.EquipState[G]; }
    ElementDisplayRecord& Mimic() { return *mimic.Element(G); }
    void Switches(int closed, int open)
    {
        St().InBits[2] = static_cast<quint8>(closed);
        St().InBits[3] = static_cast<quint8>(open);
    }
    void Scan(int times = 1)
    {
        for (int k = 0; k < times; ++k)
            ProcessGate(ctx, G);
    }
};

TEST_F(Gate, ClosedGateWaitsItsSettleScansThenShowsOnce)
{
    Switches(1, 0);
    Scan(16);
    EXPECT_EQ(St().RunState, 0);
    EXPECT_EQ(St().ShownState, 0);
    EXPECT_TRUE(records.Events().empty());
    Scan();  // the 17th scan
    EXPECT_EQ(St().ShownState, 1);
    EXPECT_EQ(Mimic().ShapeColor[0], VbRgb(112, 112, 112));
    Scan(3);
    EXPECT_EQ(records.EventCodes(G), std::vector<int> { 0 });
}

TEST_F(Gate, NewPositionIsShownAndArchivedOnTheNextScan)
{
    Switches(1, 0);
    Scan(17);
    struct Step
    {
        int closed, open;
        int runState, shownState;
        std::vector<int> events;
    } steps[] = {
        { 0, 0, 2, 1, { 0 } },  // leaves the closed switch: code 2 seen
        { 0, 0, 2, 3, { 0, 256 } },  // shown and archived one scan later
        { 0, 1, 1, 3, { 0, 256 } },  // open switch made
        { 0, 1, 1, 2, { 0, 256, 16384 } }, { 0, 1, 1, 2, { 0, 256, 16384 } },
        { 1, 1, 3, 2, { 0, 256, 16384 } },  // both switches: fault
        { 1, 1, 3, 4, { 0, 256, 16384 } },  // shown, never archived
    };
    int n = 0;
    for (const Step& s : steps) {
        Switches(s.closed, s.open);
        Scan();
        EXPECT_EQ(St().RunState, s.runState) << "step " << n;
        EXPECT_EQ(St().ShownState, s.shownState) << "step " << n;
        EXPECT_EQ(records.EventCodes(G), s.events) << "step " << n;
        ++n;
    }
}

TEST_F(Gate, FaultShowsDuringTheSettleScansAndInvertedSwitchesSwapTheBits)
{
    // Closed switch inverted: raw 0 reads as made, raw 1 as open.
    Eq().Chan[2].Flags = 0x4000;
    Switches(0, 1);
    Scan(2);
    EXPECT_EQ(St().RunState, 3);
    EXPECT_EQ(St().ShownState, 4);
    EXPECT_TRUE(records.Events().empty());
    Switches(1, 1);
    Scan();
    EXPECT_EQ(St().RunState, 1);
}

// A running sensor that trips while the gate is open closes it through the
// gate command, once for the whole trip: the travel that follows (the gate
// leaving its open switch) does not re-arm the close.
TEST_F(Gate, SensorTripClosesAnOpenGateOncePerTrip)
{
    settings.WorkMode = true;
    Eq().Flags = static_cast<qint16>(128);
    Eq().ChanMask = 0x0F;
    Eq().TimeParam = 20;
    SensorRecord* sensor = tables.Sensors.At(G, 0);
    sensor->Kind = 1;
    sensor->Addr[0] = { 0, 1, 1, 1 };  // input (1, 1, 1) at 0: tripped
    sensor->Flags[0] = SensorAction::SwitchOff;
    Switches(0, 1);
    St().RunState = 1;
    St().ShownState = 2;
    St().ScanCount = 100;

    const std::vector<int> closeOn { 3, 3, 0, 4, 13, 2, 5, 255 };
    int closeOnFrames = 0;
    for (int scan = 1; scan <= 60; ++scan) {
        const size_t before = frames.size();
        Scan();
        for (size_t k = before; k < frames.size(); ++k)
            closeOnFrames += frames[k] == closeOn ? 1 : 0;
        if (closeOnFrames > 0 && scan < 40)
            Switches(0, 0);  // the gate travels
        if (scan == 40)
            Switches(1, 0);
    }
    EXPECT_EQ(closeOnFrames, 2);  // one output write, sent twice
    EXPECT_EQ(St().RunState, 0);
    EXPECT_EQ(St().Position, 0);

    // A new trip after the sensor was back in norm acts again.
    images.InputBits.Set(1, 0, 0, 0);
    Scan();
    images.InputBits.Set(0, 0, 0, 0);
    Switches(0, 1);
    Scan(2);
    EXPECT_EQ(St().Position, 1);
}

TEST_F(Gate, ScanCountRestartsAboveTheSettleScans)
{
    St().ScanCount = 32768;
    Scan();
    EXPECT_EQ(St().ScanCount, 1024);
}

TEST_F(Gate, RepairAtStartUpIsShownOnceThenLeftAlone)
{
    Eq().RepairMark = -1;
    Eq().Deblock = 1;
    Eq().BellNum = 1;
    cycle.FirstCycle = true;
    Switches(0, 1);
    Scan();
    EXPECT_EQ(St().InRepair, 1);
    EXPECT_EQ(St().Blocked, 1);
    EXPECT_EQ(St().BellArmed, -1);
    EXPECT_EQ(St().ShownState, 5);
    EXPECT_EQ(Mimic().PictureState, 5);
    EXPECT_EQ(St().RunState, 0);

    cycle.FirstCycle = false;
    St().Countdown = 5000;
    Scan(30);
    EXPECT_EQ(St().Countdown, 0);
    EXPECT_EQ(St().RunState, 0);
    EXPECT_EQ(St().ShownState, 5);
    EXPECT_TRUE(records.Events().empty());
}

TEST_F(Gate, HiddenGateHidesItsWidgetAndItsPicture)
{
    Eq().Flags = 32;
    cycle.FirstCycle = true;
    Scan();
    EXPECT_TRUE(Mimic().Hidden);
    EXPECT_FALSE(mimic.Element(0)->Hidden);

    Eq().Chan[5].Flags = 9;
    Scan();
    EXPECT_TRUE(mimic.Element(9)->Hidden);
}

TEST_F(Gate, OutputsAsFeedbackReadTheOutputImageAndAskForReadBack)
{
    Eq().Flags = 8;
    Eq().Chan[2] = { 0, 7, 1, 3 };
    Eq().Chan[3] = { 0, 7, 1, 4 };
    settings.WorkMode = true;
    images.OutputImage.Set(1, 6, 0, 3);  // open output of node 7 on
    Scan();
    EXPECT_EQ(St().RunState, 1);
    EXPECT_TRUE(outputReadBack.Pending[6]);

    // An incomplete closed address stops the reading: between, no read-back.
    outputReadBack.Pending = {};
    Eq().Chan[2].Card = 0;
    Scan();
    EXPECT_EQ(St().RunState, 2);
    EXPECT_FALSE(outputReadBack.Pending[6]);
}

// The direct-output close of a gate on the controllers' own outputs: the
// command arms 2000 ms of changeover pause, then the close output is held
// until the closed switch is made or TimeParam seconds have run out. The
// cycle time counts once per scan.
TEST_F(Gate, DirectOutputCloseTimesItsOutputInCycleTime)
{
    Eq().Flags = static_cast<qint16>(128);
    Eq().TimeParam = 10;
    struct Case
    {
        int switchMadeAt;  // scan at which the closed switch reads 1; 0 never
        int onAt, offAt;
    } cases[] = {
        { 0, 11, 61 },  // on after 2000 ms, off after 10 s without feedback
        { 20, 11, 20 },  // off on the scan the switch is made
    };
    for (const Case& c : cases) {
        frames.clear();
        Switches(0, 1);
        St().Position = 1;  // as the close command leaves it
        St().Countdown = 2000;
        int onAt = 0;
        int offAt = 0;
        for (int scan = 1; scan <= 80 && offAt == 0; ++scan) {
            if (scan == c.switchMadeAt)
                Switches(1, 0);
            const size_t before = frames.size();
            Scan();
            for (size_t k = before; k < frames.size(); ++k) {
                // The output frame: [node, 3, 0, 4, 13, card, channel, value], sent twice.
                ASSERT_EQ(frames[k], (std::vector<int> { 3, 3, 0, 4, 13, 2, 5, frames[k][7] }));
                (frames[k][7] == 255 ? onAt : offAt) = scan;
            }
        }
        EXPECT_EQ(onAt, c.onAt) << "switch at " << c.switchMadeAt;
        EXPECT_EQ(offAt, c.offAt) << "switch at " << c.switchMadeAt;
        EXPECT_EQ(frames.size(), 4u);
        EXPECT_EQ(St().Position, 0);
        EXPECT_EQ(St().Countdown, 0);
    }
}

TEST_F(Gate, CoilGateDrivesCoilsOnTheSameTiming)
{
    Eq().Flags = static_cast<qint16>(128);
    Eq().DataSource = 3;
    Eq().TimeParam = 2;
    Eq().Chan[1] = { 0, 4, 1, 0x0004 };  // open coil: device 4, coil 1 x 16 + 2
    Switches(1, 0);
    St().Position = 3;
    St().Countdown = 2000;
    auto& coils = commands.ModbusRtu.Items;
    int onAt = 0;
    int offAt = 0;
    for (int scan = 1; scan <= 40; ++scan) {
        const qsizetype before = coils.size();
        Scan();
        if (coils.size() > before)
            (static_cast<quint8>(coils.back()[4]) == 0xFF ? onAt : offAt) = scan;
    }
    EXPECT_EQ(onAt, 11);
    EXPECT_EQ(offAt, 21);
    ASSERT_EQ(coils.size(), 2);
    EXPECT_EQ(coils[0].left(6), QByteArray::fromHex("04050012ff00"));
    EXPECT_TRUE(frames.empty());
}

}  // namespace
}  // namespace granary::test
