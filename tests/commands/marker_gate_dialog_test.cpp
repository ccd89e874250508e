// What the marker gate's view shows of its record: nothing before its marker
// settings were applied, the command bits as bit numbers, and the boxes that
// depend on the gate's flags and gate system.
#include "command_plant.h"
#include "commands/marker_gate_dialog.h"
#include "plant/gate_view.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks the conversions between a command mask and its bit number by themselves, then the view
// that ShowMarkerGate builds from one equipment record. The fixture fills that record and marks
// its settings as applied. The tests change the record in place and ask for a new view, so each
// comparison follows from the record's state at that moment.
constexpr int Gate = 12;

TEST(MarkerGateMasks, OneBitGivesItsNumberAnythingElseZero)
{
    // A result of 0 has two meanings: 0x0001 really is bit 0, while 0x0000 and 0x0003 give 0
    // because they do not hold exactly one bit.
    const struct
    {
        quint16 mask;
        int bit;
    } cases[] = { { 0x0001, 0 }, { 0x0000, 0 }, { 0x0003, 0 }, { 0x0002, 1 }, { 0x0400, 10 }, { 0x8000, 15 } };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskToBitNumber(qint16(c.mask)), c.bit) << c.mask;
        // The way back is tested for single-bit masks: 0x0400 gives 10 and returns to 0x0400, but
        // 0x0003 gives 0 and 1 << 0 is not 3, so it is skipped.
        if (c.mask == quint16(1u << c.bit)) {
            EXPECT_EQ(quint16(BitNumberToMask(c.bit)), c.mask) << c.bit;
        }
    }
    EXPECT_EQ(BitNumberToMask(16), 0);
    EXPECT_EQ(BitNumberToMask(-1), 0);
}

class MarkerGateDialogTest : public ::testing::Test
{
protected:
    MarkerGateDialogTest()
    {
        EquipRecord& eq = plant.AddItem(Gate, 4, 70);
        eq.Name = QStringLiteral("Задвижка М1").leftJustified(32);
        eq.TechNum = QStringLiteral("ЗМ1").leftJustified(16);
        eq.Chan[0] = { 0, 2, 10, 0x0001 };  // close: bit 0
        eq.Chan[1] = { 0, 2, 10, 0x0002 };  // open: bit 1
        eq.Chan[4] = { 0, 2, 11, 0x0003 };  // two bits: shows 0
        eq.Chan[5] = { 0, 2, 11, 0x0000 };
        eq.Chan[6] = { 0, 2, 10, qint16(-32768) };  // stop: bit 15
        // This row holds no command mask: its 3 and 12 come back as ContrDur and MarkDur.
        eq.Chan[7] = { 0, 3, 12, 1 };
        eq.Chan[2] = { 1, 1, 3, 5 };
        eq.Chan[3] = { 0, 1, 3, 6 };
        eq.LocalControl = 1;
        // While this mark is 0 the boxes stay empty, so it must be set before a test can expect
        // filled ones.
        MarkerGateView<EquipRecord>(eq).SettingsApplied() = -1;
    }
    EquipRecord& Eq() { return plant.tables.Equip[Gate]; }

    CommandPlant plant;
};

TEST_F(MarkerGateDialogTest, ShowsTheRowsOnceSettingsWereApplied)
{
    const MarkerGateDialogView v = ShowMarkerGate(plant.ctx, Gate);
    EXPECT_EQ(v.Index, QStringLiteral("index=12"));
    EXPECT_EQ(v.Bit, (std::array<QString, 5> { "0", "1", "0", "0", "15" }));
    EXPECT_EQ(v.ContrMark[4], QStringLiteral("2"));
    EXPECT_EQ(v.Marker[2], QStringLiteral("11"));
    EXPECT_EQ(v.ContrDur, QStringLiteral("3"));
    EXPECT_EQ(v.MarkDur, QStringLiteral("12"));
    EXPECT_TRUE(v.NoClosed);
    EXPECT_EQ(v.Chann[1], QStringLiteral("6"));
    EXPECT_EQ(v.Norm, (std::array<bool, 2> { true, false }));
    EXPECT_TRUE(v.ArmContr);
    EXPECT_EQ(v.NameEquip, QStringLiteral("Задвижка М1"));
    EXPECT_EQ(v.TechName, QStringLiteral("ЗМ1"));

    // The names and masks stay in the record, so the empty boxes come from the cleared mark alone.
    MarkerGateView<EquipRecord>(Eq()).SettingsApplied() = 0;
    const MarkerGateDialogView empty = ShowMarkerGate(plant.ctx, Gate);
    EXPECT_EQ(empty.Index, QStringLiteral("index=12"));
    EXPECT_EQ(empty.Bit[4], QString());
    EXPECT_EQ(empty.NameEquip, QString());
    EXPECT_FALSE(empty.ArmContr);
    EXPECT_FALSE(empty.RecordShown);
    EXPECT_FALSE(empty.SysVisible);
}

TEST_F(MarkerGateDialogTest, FlagsAndGateSystemDecideWhatIsShown)
{
    // Flag bit 0 decides BegGate, and ArmGate needs it too: 0x0002 alone leaves both false, 0x0003
    // sets both.
    const struct
    {
        qint16 flags;
        qint16 system;
        bool begGate, armGate, armGateVisible, sysTicked, sysDetails, enableOpen;
    } cases[] = {
        { 0x0003, 0, true, true, true, false, false, false },
        { 0x0002, 0, false, false, false, false, false, false },
        { 0x0101, 3, true, false, true, true, true, true },
    };
    for (const auto& c : cases) {
        Eq().Flags = c.flags;
        Eq().GateSystem = c.system;
        const MarkerGateDialogView v = ShowMarkerGate(plant.ctx, Gate);
        EXPECT_EQ(v.BegGate, c.begGate) << c.flags;
        EXPECT_EQ(v.ArmGate, c.armGate) << c.flags;
        EXPECT_EQ(v.ArmGateVisible, c.armGateVisible) << c.flags;
        EXPECT_EQ(v.SysTicked, c.sysTicked) << c.flags;
        EXPECT_EQ(v.SysDetailsVisible, c.sysDetails) << c.flags;
        EXPECT_EQ(v.SysEnableOpen, c.enableOpen) << c.flags;
        // Gate system 0 is shown as an empty text, not as "0".
        EXPECT_EQ(v.Sys, c.system ? QString::number(c.system) : QString()) << c.flags;
        EXPECT_TRUE(v.SysVisible);
    }
}

}  // namespace
}  // namespace granary::test
