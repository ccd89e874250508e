// Rotating pipe and tripper menus: the tripper's node and frames, targets and
// refusals, the pipe position and repair commands and their traces.
#include "menu_plant.h"

#include "commands/tube_menu.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Tripper = 9;
constexpr int Carrier = 10;
constexpr int Pipe = 12;
// The two positions sit on channels 1 and 2 of one card, so setting one must clear the other's
// bit.
constexpr int OtherPipe = 13;

class TubeMenuTest : public ::testing::Test, public MenuPlant
{
protected:
    TubeMenuTest()
    {
        EquipRecord& tripper = AddItem(Tripper, 7, 23);
        tripper.Param602 = 5 * 256 + 128;  // node 6
        tripper.TrolleyCtrl = 2;
        tripper.Chan[2].Channel = Carrier;
        // The tripper reaches this item through Chan[2].Channel. Its row, controller 7 and card 2,
        // is the word InputWords(6, 1), as the image counts both from zero.
        AddItem(Carrier, 9, 32).Chan[0] = { 0, 7, 2, 1 };
        for (int k = 0; k < 2; ++k) {
            EquipRecord& eq = AddItem(Pipe + k, 6, 10);
            eq.Name = QStringLiteral("Труба 4.%1").arg(k + 1).leftJustified(32);
            eq.TechNum = QStringLiteral("4.%1").arg(k + 1).leftJustified(16);
            eq.ChanMask = 7;
            eq.Chan[2] = { 0, 3, 1, static_cast<qint16>(k + 1) };
        }
        // Written after the last item is filled in, so that the plan holds all four.
        WritePlan();
    }
};

TEST_F(TubeMenuTest, TripperNodeRoundsHalfToEven)
{
    // The parameter is divided by 256: 1408 gives 5.5 and goes up to the even 6, 1152 gives 4.5
    // and goes down to 4, while 1407 falls just short of a half and gives 5.
    const std::pair<qint16, int> cases[] = { { 1408, 6 }, { 1152, 4 }, { 1407, 5 }, { 256, 1 }, { 127, 0 } };
    for (auto [param, node] : cases)
        EXPECT_EQ(TripperNode(param), node) << param;
    // -1 / 256 would round to 0, so the empty result shows that the sign counts before any
    // rounding.
    EXPECT_EQ(TripperNode(-1), std::nullopt);
}

TEST_F(TubeMenuTest, TripperFramesCarryNodeNumberTargetAndMode)
{
    // Frames go out in work mode only; without this the same clicks act on the input images.
    settings.WorkMode = true;
    State(Tripper).Position = 17;
    mnuTrollPos_Click(ctx, Tripper);
    mnuTrollLft_Click(ctx, Tripper);
    mnuTrollRgt_Click(ctx, Tripper);
    mnuTrollStop_Click(ctx, Tripper);
    // Each frame opens with node 6. The three moves end with the target 17 and a mode, 0 for the
    // position, 1 for left and 2 for right; the stop is shorter and has neither.
    const QList<QByteArray> expected { Wire({ 6, 3, 0, 4, 73, 2, 17, 0 }), Wire({ 6, 3, 0, 4, 73, 2, 17, 1 }),
        Wire({ 6, 3, 0, 4, 73, 2, 17, 2 }), Wire({ 6, 1, 0, 4, 72, 2 }) };
    EXPECT_EQ(Sent(), expected);
    EXPECT_TRUE(records.LogLines().isEmpty()) << "the tripper commands leave no archive line";

    // Without a target only the stop goes out.
    ClearSent();
    State(Tripper).Position = 0;
    mnuTrollPos_Click(ctx, Tripper);
    mnuTrollLft_Click(ctx, Tripper);
    mnuTrollRgt_Click(ctx, Tripper);
    mnuTrollStop_Click(ctx, Tripper);
    EXPECT_EQ(Sent(), QList<QByteArray> { Wire({ 6, 1, 0, 4, 72, 2 }) });
}

TEST_F(TubeMenuTest, AnAddressOrTargetThatCannotBeSentIsRefusedWithALogLine)
{
    settings.WorkMode = true;
    LogCapture log("granary.commands");
    // 300 is more than the 255 that one byte of a frame can hold.
    State(Tripper).Position = 300;
    mnuTrollPos_Click(ctx, Tripper);
    mnuTrollLft_Click(ctx, Tripper);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(log.Lines().size(), 2);
    mnuTrollStop_Click(ctx, Tripper);
    EXPECT_EQ(Sent().size(), 1) << "the stop has no target to check";

    ClearSent();
    log.Clear();
    State(Tripper).Position = 17;
    // A negative parameter yields no node, and since every frame opens with the node, even the
    // stop is refused here.
    tables.Equip[Tripper].Param602 = -256;
    mnuTrollPos_Click(ctx, Tripper);
    mnuTrollStop_Click(ctx, Tripper);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(log.Lines().size(), 2);

    // A node outside 1..31 is refused silently.
    log.Clear();
    tables.Equip[Tripper].Param602 = 40 * 256;
    mnuTrollStop_Click(ctx, Tripper);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(TubeMenuTest, DemonstrationPlaysOnlyTheSetPosition)
{
    // WorkMode stays off here, so a command can show itself only in the carrier's input word.
    State(Tripper).Position = 3;
    mnuTrollLft_Click(ctx, Tripper);
    mnuTrollStop_Click(ctx, Tripper);
    EXPECT_EQ(tables.Images.InputWords(6, 1), 0);
    mnuTrollPos_Click(ctx, Tripper);
    EXPECT_EQ(tables.Images.InputWords(6, 1), 0xC0);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(TubeMenuTest, PipePositionAndRepair)
{
    // Bit 0 belongs to channel 1, which is Pipe, and bit 1 to channel 2, OtherPipe. The test
    // starts with the other position on.
    tables.Images.InputWords(2, 0) = 0b10;
    mnuTubeON_Click(ctx, Pipe);
    EXPECT_EQ(tables.Images.InputWords(2, 0), 0b01) << "this position on, the other off";
    EXPECT_EQ(records.LogLines(), QStringList { Name(Pipe) + QStringLiteral("КОМАНДА:УСТАНОВИТЬ ПОЗИЦИЮ") });
    EXPECT_EQ(States(Pipe), std::vector<int> { 2 });
    mnuTubeDebugOFF_Click(ctx, Pipe);
    EXPECT_EQ(tables.Images.InputWords(2, 0), 0);
    mnuTubeStop_Click(ctx, Pipe);
    EXPECT_TRUE(Sent().isEmpty()) << "the stop is work mode only";

    // A running countdown is planted so that its reset by the repair command can be seen.
    State(Pipe).Countdown = 900;
    mnuTubeRepair_Click(ctx, Pipe);
    EXPECT_EQ(State(Pipe).InRepair, 1);
    EXPECT_EQ(State(Pipe).Blocked, 1);
    EXPECT_EQ(State(Pipe).Countdown, 0);
    // Repair is also kept in the stored mark, as its top bit, and not only in the live state.
    EXPECT_EQ(StoredRepairMark(Pipe), 0x80000000u);
    EXPECT_EQ(News(), (std::array<int, 4> { 3, 0, 0, Pipe }));
    mnuTubeON_Click(ctx, Pipe);
    EXPECT_EQ(tables.Images.InputWords(2, 0), 0) << "a pipe in repair is not moved";

    // Taken while the pipe is still in repair, to compare with the picture after the release.
    const int shown = mimic.Element(Pipe)->PictureState;
    mnuTubeNoRepair_Click(ctx, Pipe);
    EXPECT_EQ(State(Pipe).InRepair, 0);
    EXPECT_EQ(State(Pipe).Blocked, 0);
    EXPECT_EQ(StoredRepairMark(Pipe), 0u);
    // Only the third number tells the release, 1, from the entry into repair, 0.
    EXPECT_EQ(News(), (std::array<int, 4> { 3, 0, 1, Pipe }));
    EXPECT_EQ(mimic.Element(Pipe)->PictureState, shown) << "not redrawn";
    // The refused mnuTubeON_Click left no second 2 in the trace.
    EXPECT_EQ(States(Pipe), (std::vector<int> { 2, 4, 8 }));
    EXPECT_EQ(records.LogLines().last(), Name(Pipe) + QStringLiteral("КОМАНДА:СНЯТЬ С РЕМОНТ"));
}

TEST_F(TubeMenuTest, PropertyWindowsByPipeKind)
{
    EXPECT_EQ(mnuTubeAddr_Click(ctx, Pipe).Window, MenuWindow::prop_VentGate);
    tables.Equip[Pipe].Flags = 2;
    EXPECT_EQ(mnuTubeAddr_Click(ctx, Pipe).Window, MenuWindow::prop_TubeGate);
    // Flags still holds 2 here, so picture type 64 takes precedence over the flag.
    tables.Equip[Pipe].PictureType = 64;
    EXPECT_EQ(mnuTubeAddr_Click(ctx, Pipe).Window, MenuWindow::prop_TubeModb);
    EXPECT_EQ(mnuSylProp_Click(ctx, Tripper).Window, MenuWindow::prop_Silo);
    EXPECT_EQ(mnuTrollDetPos_Click(ctx, Tripper).Window, MenuWindow::frmTrolMov);
    // Index 0 stands for no element, and the answer is that no window opens.
    EXPECT_EQ(mnuTubeAddrG_Click(ctx, 0).Window, MenuWindow::None);
}

}  // namespace
}  // namespace granary::test
