// Gate, three-position flap, tap and reversible-conveyor menus: what goes out
// in either mode, what is refused, and the traces the commands leave.
#include "menu_plant.h"

#include "commands/gate_menu.h"
#include "commands/reversible_menu.h"
#include "model/site_profile.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Runs the menu handlers of four plant items against one simulated plant and checks what they
// leave behind: frames sent, input images, log lines, archived events, stored repair marks and
// notices to the stations. The fixture builds the items and writes the plan before a test body
// starts. A test that leaves settings.WorkMode alone runs in demonstration, where an accepted
// command sets the limit inputs at once; with WorkMode true it goes out as frames. Frames and
// records pile up within a test, so ClearSent() has to come before a step that checks for silence
// or reads frame 0 again.
constexpr int Gate = 4;
constexpr int Flap3 = 9;
constexpr int Tap = 11;
constexpr int Rev = 12;

class GateMenuTest : public ::testing::Test, public MenuPlant
{
protected:
    GateMenuTest()
    {
        AddGate(Gate).TimeParam = 20;
        tables.Equip[Gate].Name = QStringLiteral("Задвижка 4").leftJustified(32);
        EquipRecord& flap = AddItem(Flap3, 8, 31);
        flap.TechNum = QStringLiteral("3").leftJustified(16);
        flap.ChanMask = 255;
        flap.TimeParam = 30;
        // Rows 0 to 3 get card 1 and rows 4 to 7 card 2, while the channel keeps counting across
        // both: row 5 becomes controller 7, card 2, channel 6. The mask 255 has one bit for each
        // of these eight rows.
        for (int row = 0; row < 8; ++row)
            flap.Chan[static_cast<size_t>(row)] = { 0, 7, static_cast<qint16>(row / 4 + 1), static_cast<qint16>(row + 1) };
        EquipRecord& tap = AddItem(Tap, 1, 1);
        tap.Name = QStringLiteral("Кран 11").leftJustified(32);
        tap.ChanMask = 7;
        tap.StartDelay = 2;
        tap.Chan[0] = { 0, 3, 1, 1 };
        tap.Chan[1] = { 0, 3, 1, 2 };
        tap.Chan[2] = { 0, 3, 1, 3 };
        EquipRecord& rev = AddMachine(Rev, 5);
        rev.PictureType = 16;
        rev.Reverse = 1;
        rev.Chan[2] = { 0, 1, 1, 6 };
        // Written last, so the plan holds the items as set up above; the repair tests read the
        // stored mark back.
        WritePlan();
    }
};

TEST_F(GateMenuTest, TapOpenAndCloseAreArchivedWithTheirOwnStates)
{
    TapOpen(ctx, Tap);
    EXPECT_TRUE(Input(3, 1, 1));
    // Input 1 is the open end and input 3 the closed end. A command has to clear one as it sets
    // the other, or the tap would read as open and closed together.
    EXPECT_FALSE(Input(3, 1, 3));
    mnuTapClose_Click(ctx, Tap);
    EXPECT_FALSE(Input(3, 1, 1));
    EXPECT_TRUE(Input(3, 1, 3));
    EXPECT_EQ(records.LogLines(),
        QStringList({ Name(Tap) + QStringLiteral("КОМАНДА:ОТКРЫТЬ"), Name(Tap) + QStringLiteral("КОМАНДА:ЗАКРЫТЬ") }));
    // Open 2, close 1 (a close once looked like an opening in the archive).
    EXPECT_EQ(States(Tap), (std::vector<int> { 2, 1 }));
    EXPECT_EQ(records.Events()[1].Event, 0);

    State(Tap).InRepair = 1;
    TapOpen(ctx, Tap);
    mnuTapClose_Click(ctx, Tap);
    // Repair refuses both tap commands without a trace, so the count stays at the two lines logged
    // before.
    EXPECT_EQ(records.LogLines().size(), 2);
}

TEST_F(GateMenuTest, GateOpenAndCloseInDemonstration)
{
    EXPECT_TRUE(mnuGateOn_Click(ctx, Gate));
    EXPECT_TRUE(Input(2, 1, 4));  // open limit
    // The exact two-line list below also proves that this stop leaves no log line.
    mnuGateStop_Click(ctx, Gate);  // nothing in demonstration
    mnuGateOff_Click(ctx, Gate);
    EXPECT_TRUE(Input(2, 1, 3));
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(records.LogLines(),
        QStringList({ Name(Gate) + QStringLiteral("КОМАНДА:ОТКРЫТЬ"), Name(Gate) + QStringLiteral("КОМАНДА:ЗАКРЫТЬ") }));
    for (const EquipEventRecord& e : records.Events())
        EXPECT_EQ(e.Event, 4096);
    EXPECT_EQ(States(Gate), (std::vector<int> { 2, 1 }));

    // In repair: nothing at all, not even a message.
    State(Gate).InRepair = 1;
    EXPECT_FALSE(mnuGateOn_Click(ctx, Gate));
    // The closed input is left over from the close above; had the refused opening played, it would
    // have been cleared.
    EXPECT_TRUE(Input(2, 1, 3));
    EXPECT_EQ(records.LogLines().size(), 2);
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST_F(GateMenuTest, ATravelTimeThatDoesNotFitRefusesBeforeAnything)
{
    settings.WorkMode = true;
    // Refusals go to the diagnostic log and not to the operator's records: three refused commands,
    // three captured lines.
    LogCapture log("granary.commands");
    // The frame carries ten times TimeParam in a signed 16-bit word. 3277 would give 32770, above
    // the limit of 32767, while 3276 gives 32760 and passes.
    tables.Equip[Gate].TimeParam = 3277;
    EXPECT_FALSE(mnuGateOn_Click(ctx, Gate));
    mnuGateOff_Click(ctx, Gate);
    ExecFlapLeft(ctx, Gate);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(records.LogLines().isEmpty());
    EXPECT_EQ(log.Lines().size(), 3);

    tables.Equip[Gate].TimeParam = 3276;
    mnuGateOff_Click(ctx, Gate);
    ASSERT_FALSE(Sent().isEmpty());
    // The time word 32760 rides in the frame, low byte first.
    EXPECT_EQ(quint8(Sent()[0][18]) + 256 * quint8(Sent()[0][19]), 32760);

    ClearSent();
    // 256 is one more than a byte can hold. A bad time withholds even the stop, which repair alone
    // does not do in the next test.
    tables.Equip[Flap3].TimeParam = 256;
    mnuFlap3Right_Click(ctx, Flap3);
    mnuFlap3Stop_Click(ctx, Flap3);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(GateMenuTest, ThreePositionFlapMovesOnlyOutOfRepairAndKeepsItsMark)
{
    settings.WorkMode = true;
    mnuFlap3Repare_Click(ctx, Flap3);
    EXPECT_EQ(State(Flap3).InRepair, 1);
    EXPECT_EQ(mimic.Element(Flap3)->PictureState, 4);
    EXPECT_EQ(StoredRepairMark(Flap3), 0x80000000u) << "the mark survives a restart";
    mnuFlap3LEFT_Click(ctx, Flap3);
    mnuFlap3Right_Click(ctx, Flap3);
    mnuFlap3Down_Click(ctx, Flap3);
    EXPECT_TRUE(Sent().isEmpty()) << "not even down moves a flap in repair";
    mnuFlap3Stop_Click(ctx, Flap3);
    EXPECT_EQ(Sent().size(), 2) << "the stop still goes out";
    // Byte 6 tells the flap orders apart: 127 for the stop, 10 for down.
    EXPECT_EQ(quint8(Sent()[0][6]), 127);
    EXPECT_TRUE(records.LogLines().isEmpty());

    ClearSent();
    mnuFlap3NoRepare_Click(ctx, Flap3);
    // Leaving repair has to clear the stored mark too, or the flap would be back in repair after a
    // restart.
    EXPECT_EQ(StoredRepairMark(Flap3), 0u);
    mnuFlap3Down_Click(ctx, Flap3);
    ASSERT_EQ(Sent().size(), 2);
    EXPECT_EQ(quint8(Sent()[0][6]), 10);
    EXPECT_EQ(News()[0], -1) << "no notice for a flap";

    // Demonstration: the positions play, the stop plays nothing.
    settings.WorkMode = false;
    ClearSent();
    mnuFlap3Stop_Click(ctx, Flap3);
    mnuFlap3LEFT_Click(ctx, Flap3);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(mnuFlap3Addr_Click(ctx, Flap3).Window, MenuWindow::prop_Flap3);
}

TEST_F(GateMenuTest, GateRepairMarksAndExemption)
{
    mnuGateRepare_Click(ctx, Gate);
    EXPECT_EQ(State(Gate).Blocked, 1);
    EXPECT_EQ(mimic.Element(Gate)->PictureState, 5);
    EXPECT_EQ(StoredRepairMark(Gate), 0x80000000u);
    mnuGateNoRepare_Click(ctx, Gate);
    EXPECT_EQ(State(Gate).Blocked, 1) << "leaving repair keeps the interlocks released";
    EXPECT_EQ(StoredRepairMark(Gate), 0u);
    EXPECT_EQ(records.LogLines(),
        QStringList({ Name(Gate) + QStringLiteral("КОМАНДА:РЕМОНТ"), Name(Gate) + QStringLiteral("КОМАНДА:СНЯТЬ С РЕМОНТА") }));
    // The archive uses 4 for entering repair and 8 for leaving it, beside 2 for open and 1 for
    // close.
    EXPECT_EQ(States(Gate), (std::vector<int> { 4, 8 }));
    EXPECT_EQ(News()[0], -1);

    // The handler toggles DValue and returns the new setting. GateStartExempt reports true while
    // it is 1.0, so the second call takes the exemption away again.
    EXPECT_TRUE(mnuStartFailure_Click(ctx, Gate));
    EXPECT_EQ(State(Gate).DValue, 1.0);
    EXPECT_TRUE(GateStartExempt(ctx, Gate));
    EXPECT_FALSE(mnuStartFailure_Click(ctx, Gate));
    EXPECT_EQ(State(Gate).DValue, 0.0);
}

TEST_F(GateMenuTest, GateWindowsByProtocolAndKind)
{
    const std::pair<int, MenuWindow> protocols[] = { { 0, MenuWindow::frmGateOpBelm }, { 4, MenuWindow::frmGateOp },
        { 6, MenuWindow::frmGateOpOPC }, { 2, MenuWindow::None } };
    for (auto [protocol, window] : protocols)
        EXPECT_EQ(mnuGateOp_Click(ctx, Gate, protocol).Window, window) << protocol;
    // Protocol 2 opened no window in the loop above; the site profile alone changes that answer,
    // so it may only be replaced after the loop.
    settings.Site = MatchSiteProfile(QStringLiteral("TalvDun1"));
    EXPECT_EQ(mnuGateOp_Click(ctx, Gate, 2).Window, MenuWindow::frmFlapSwitch);

    EXPECT_EQ(mnuGateAddr_Click(ctx, Gate).Window, MenuWindow::prop_VentGate);
    tables.Equip[Gate].PictureType = 70;
    EXPECT_EQ(mnuGateAddr_Click(ctx, Gate).Window, MenuWindow::frmProperty_GateMarker);
    EXPECT_EQ(mnuGateHistory_Click(ctx, 0).Window, MenuWindow::None);
}

TEST_F(GateMenuTest, ReversibleRunsClearTheOtherDirectionFirst)
{
    settings.WorkMode = true;
    mnuRevLeft_Click(ctx, Rev);
    // The clearing frame is checked at the front and the start at the back. With fewer than two
    // frames both checks would look at the same one.
    ASSERT_GE(Sent().size(), 2);
    // The right-hand output (row 2: controller 1, card 1, channel 6) goes off first.
    EXPECT_EQ(Sent()[0], Wire({ 1, 3, 0, 4, 13, 1, 6, 0 }));
    EXPECT_EQ(commands.CmdToChannel0, 0);
    EXPECT_EQ(quint8(Sent().back()[4]), 20);
    EXPECT_EQ(quint8(Sent().back()[5]), 2) << "first direction";

    ClearSent();
    mnuRevRight_Click(ctx, Rev);
    EXPECT_EQ(Sent()[0], Wire({ 1, 3, 0, 4, 13, 1, 5, 0 }));
    EXPECT_EQ(commands.CmdToChannel0, 1);
    EXPECT_EQ(quint8(Sent().back()[5]), 3);

    // A stop only for a machine that runs or was commanded to.
    ClearSent();
    // Both signs of activity are wiped, since the run just commanded may have left them set. Input
    // 3 alone, with the countdown still 0, is then enough to let the stop out.
    State(Rev).InBits = { 0, 0, 0, 0, 0, 0, 0, 0 };
    State(Rev).Countdown = 0;
    mnuRevStop_Click(ctx, Rev);
    EXPECT_TRUE(Sent().isEmpty());
    State(Rev).InBits[3] = 1;
    mnuRevStop_Click(ctx, Rev);
    EXPECT_FALSE(Sent().isEmpty());

    // Repair: no archive line, the mark stored, the stations told.
    const int lines = int(records.LogLines().size());
    mnuRevRepair_Click(ctx, Rev);
    EXPECT_EQ(StoredRepairMark(Rev), 0x80000000u);
    // The third value is 0 on entering repair and 1 on leaving it; the last is the item number. A
    // gate or flap expects -1 in front instead, meaning no notice.
    EXPECT_EQ(News(), (std::array<int, 4> { 3, 0, 0, Rev }));
    ClearSent();
    mnuRevLeft_Click(ctx, Rev);
    EXPECT_TRUE(Sent().isEmpty());
    mnuRevNoRepair_Click(ctx, Rev);
    EXPECT_EQ(News(), (std::array<int, 4> { 3, 0, 1, Rev }));
    EXPECT_EQ(records.LogLines().size(), lines);
}

TEST_F(GateMenuTest, ReversibleOnTheModbusGateLinkGetsNothingInDemonstration)
{
    tables.Equip[Rev].DataSource = 2;
    mnuRevLeft_Click(ctx, Rev);
    mnuRevStop_Click(ctx, Rev);
    EXPECT_TRUE(commands.ModbusRtu.Items.isEmpty());
    // The simulated input stays off as well, so in demonstration this link neither queues a run
    // nor plays one.
    EXPECT_FALSE(Input(1, 1, 5));
    settings.WorkMode = true;
    mnuRevRight_Click(ctx, Rev);
    EXPECT_EQ(commands.ModbusRtu.Items.size(), 0) << "card 1 has no drive register";
}

}  // namespace
}  // namespace granary::test
