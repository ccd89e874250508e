// Two- and three-position flaps: position codes from the end switches, the
// archive events, repair, the Modbus ASCII follow-up request of two plants and
// the widgets and panel lamps of three-position flaps.
#include "engine/processors/flaps.h"

#include "mimic/element_display.h"
#include "position_plant.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int F = 6;

// One item with two end switches, driven by writing its inputs straight into InBits. State carries
// over from one Scan to the next within a test, so the order of the scans matters.
class Flap : public ::testing::Test, public PositionPlant
{
protected:
    Flap()
    {
        // The node, card and channel of each output come back in the expected results: 4, 2 and 7
        // of Chan[0] in the repair test's output frame, 2, 7 and 3, 8 in the two requests to the
        // Modbus ASCII link.
        EquipRecord& eq = AddItem(F, 2, 21);
        eq.Chan[0] = { 0, 4, 2, 7 };
        eq.Chan[1] = { 0, 4, 3, 8 };
    }
    EquipRecord& Eq() { return tables.Equip[F]; }
    EquipStateRecord& St() { return tables.EquipState[F]; }
    void Scan(int p1, int p2)
    {
        St().InBits[2] = static_cast<quint8>(p1);
        St().InBits[3] = static_cast<quint8>(p2);
        ProcessFlap(ctx, F);
    }
};

TEST_F(Flap, MovingBetweenPositionsShowsEachChangeOnceAndArchivesTheEnds)
{
    struct Step
    {
        int p1, p2;
        int shown;
        // The whole archive so far, not what the step adds, so a repeated event fails the
        // comparison.
        std::vector<int> events;
    } steps[] = {
        { 1, 0, 2, { 16384 } },  // position 1
        { 1, 0, 2, { 16384 } }, { 0, 0, 1, { 16384 } },  // moving: no event
        { 0, 1, 3, { 16384, 0 } },  // position 2
        { 1, 1, 4, { 16384, 0 } },  // both switches: fault, no event
    };
    int n = 0;
    for (const Step& s : steps) {
        Scan(s.p1, s.p2);
        // The second switch weighs 2 and the first 1, and the shown state is this code plus one:
        // inputs 0, 1 give code 2, shown as 3.
        EXPECT_EQ(St().RunState, s.p2 * 2 + s.p1) << "step " << n;
        EXPECT_EQ(St().ShownState, s.shown) << "step " << n;
        EXPECT_EQ(records.EventCodes(F), s.events) << "step " << n;
        ++n;
    }
    EXPECT_EQ(mimic.Element(F)->ShapeColor, (std::array<qint32, 2> { VbRgb(0, 255, 0), VbRgb(0, 255, 0) }));
}

TEST_F(Flap, PositiveFlagWordInvertsAnEndSwitchANegativeOneDoesNot)
{
    struct Case
    {
        qint16 flags;
        int raw;
        int code;
    } cases[] = { { 0x4000, 0, 1 }, { 0x4000, 1, 0 }, { static_cast<qint16>(0x8000), 0, 0 },
        { static_cast<qint16>(0x8000), 1, 1 } };
    // The second switch stays at 0, so the code is the first switch after inversion: 0x4000 turns
    // raw 0 into 1, while 0x8000, which is negative as a qint16, leaves raw 0 at 0.
    for (const Case& c : cases) {
        Eq().Chan[2].Flags = c.flags;
        Scan(c.raw, 0);
        EXPECT_EQ(St().RunState, c.code) << c.flags << " raw " << c.raw;
    }
}

TEST_F(Flap, RepairAtStartUpStopsEvaluationButNotADriveUnderWay)
{
    Eq().RepairMark = -1;
    Eq().Flags = static_cast<qint16>(128);
    Eq().TimeParam = 5;
    cycle.FirstCycle = true;
    Scan(1, 0);
    EXPECT_EQ(St().InRepair, 1);
    // Here 4 stands for repair; without the mark, inputs 1, 0 would show 2.
    EXPECT_EQ(St().ShownState, 4);
    EXPECT_EQ(mimic.Element(F)->PictureState, 4);

    cycle.FirstCycle = false;
    St().Position = 1;  // a close command before the repair mark was noticed
    // No changeover pause is left, so the closing output goes on within the next scan.
    St().Countdown = 0;
    Scan(0, 1);
    // One output write, sent twice: node 4, card 2, channel 7, value 255 for on. The closed switch
    // reads 0 and the 5 s of travel have not run out, so no off frame follows.
    EXPECT_EQ(FramesOf(13), (std::vector<std::vector<int>>(2, { 4, 3, 0, 4, 13, 2, 7, 255 })));
    // Evaluated, inputs 0, 1 would have given code 2.
    EXPECT_EQ(St().RunState, 0);
    EXPECT_EQ(St().ShownState, 4);
    EXPECT_TRUE(records.Events().empty());
}

TEST_F(Flap, LocalControlKeepsWhatWasShown)
{
    Scan(1, 0);
    Eq().LocalControl = 1;
    Scan(0, 1);
    EXPECT_EQ(St().RunState, 1);
    EXPECT_EQ(St().ShownState, 2);
}

TEST_F(Flap, TwoPlantsAskTheModbusAsciiLinkAfterAMove)
{
    struct Case
    {
        const char* project;
        qint16 node;
        bool queued;
    } cases[]
        = { { "tolmarek2", 4, true }, { "trusvelan2", 4, true }, { "tolmarek2", 3, false }, { "elev", 4, false } };
    for (const Case& c : cases) {
        settings.ProjectName = QString::fromLatin1(c.project);
        // The profile is matched again after each change of name, since setting ProjectName alone
        // leaves the previous case's Site in place.
        settings.Site = MatchSiteProfile(settings.ProjectName);
        Eq().Chan[0].Controller = c.node;
        fieldBus.MbAscGate = {};
        // Makes the same inputs count as a move again in every case; left at 2, the later cases
        // would archive nothing.
        St().ShownState = 0;
        Scan(1, 0);
        const ModbusAscGateRequest& r = fieldBus.MbAscGate;
        EXPECT_EQ(r.State, c.queued ? 3 : 0) << c.project << " node " << c.node;
        if (c.queued) {
            EXPECT_EQ(r.Addr, 1);
            EXPECT_EQ(r.Func, 1);
            EXPECT_EQ(r.Data, 4);
            EXPECT_EQ(r.Req1, (std::array<quint8, 4> { 1, 2, 7, 1 }));
            EXPECT_EQ(r.Req2, (std::array<quint8, 4> { 1, 3, 8, 1 }));
        }
    }
    // The move is archived once per case, whether or not a request was queued.
    EXPECT_EQ(records.EventCodes(F), std::vector<int>(4, 16384));
}

// One item whose position is coded by four inputs weighing 1, 2, 4 and 8: bits 0, 1, 1, 0 give 6
// and bits 1, 0, 0, 1 give 9.
class Flap3 : public ::testing::Test, public PositionPlant
{
protected:
    Flap3() { AddItem(F, 8, 31); }
    EquipStateRecord& St() { return tables.EquipState[F]; }
    // Signals of InBits(4..7).
    void Scan(std::array<int, 4> bits)
    {
        for (size_t k = 0; k < 4; ++k)
            St().InBits[4 + k] = static_cast<quint8>(bits[k]);
        ProcessFlap3(ctx, F);
    }
    // The widgets go in pairs: the first two for left, the next two for right, the last two for
    // down.
    std::array<bool, 6> Widgets() { return mimic.Element(F)->Flap3Visible; }
};

TEST_F(Flap3, PositionsShowTheirWidgetsAndLampsAfterTheFirstScan)
{
    AddLamps(F);
    cycle.FirstCycle = true;
    Scan({ 0, 1, 1, 0 });  // left
    EXPECT_EQ(St().RunState, 6);
    EXPECT_EQ(Widgets(), (std::array<bool, 6> { true, true, false, false, false, false }));
    // The first scan sets the widgets but sends no lamp frames.
    EXPECT_TRUE(Lamps().empty());

    cycle.FirstCycle = false;
    Scan({ 1, 0, 0, 1 });  // right
    EXPECT_EQ(St().RunState, 9);
    EXPECT_EQ(Widgets(), (std::array<bool, 6> { false, false, true, true, false, false }));
    EXPECT_EQ(
        Lamps(), (std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 0 }, { 1, 0 }, { 1, 0 }, { 2, 2 }, { 2, 2 } }));

    frames.clear();
    Scan({ 1, 0, 0, 1 });  // unchanged: nothing sent
    Scan({ 1, 0, 1, 0 });  // down
    EXPECT_EQ(Widgets(), (std::array<bool, 6> { false, false, false, false, true, true }));
    // Exactly six entries, two per lamp, also prove that the unchanged scan before sent none. Down
    // lights lamp 1, right lit lamp 2.
    EXPECT_EQ(
        Lamps(), (std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 0 }, { 1, 2 }, { 1, 2 }, { 2, 0 }, { 2, 0 } }));

    frames.clear();
    Scan({ 1, 1, 1, 0 });  // no position: nothing shown while travelling, no lamps
    // The bits add up to 7, which is no position, so the code falls to 0.
    EXPECT_EQ(St().RunState, 0);
    EXPECT_EQ(Widgets(), (std::array<bool, 6> {}));
    EXPECT_TRUE(Lamps().empty());
    // An unconfigured input (255) is no signal of a position.
    Scan({ 255, 1, 1, 0 });
    // Were 255 read as 0, the other bits would give 6, the left position.
    EXPECT_EQ(St().RunState, 0);
}

}  // namespace
}  // namespace granary::test
