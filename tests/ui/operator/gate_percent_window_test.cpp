// The percent gate window and the two-position valve panel.
#include "commands/command_plant.h"
#include "ui/operator/gate_percent_ui.h"
#include "ui/operator/gate_two_pos_ui.h"
#include "controls/lv_buttons.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Tests the window that moves a gate to a chosen percent of its travel, and the panel that shows
// valve pictures. The fixture puts gate 5 on a Modbus TCP controller and records both outputs, the
// queued register requests and the frames handed to sendFrame, so a test can check what a click
// sent. Timer ticks are raised by hand, one percent of the bar per tick, instead of waiting for
// the real interval. The valve panel needs none of this and works from a folder of pictures.
constexpr int GateIndex = 5;

struct GatePercentFixture : ::testing::Test
{
    GatePercentFixture()
    {
        TestApp();
        plant.settings.WorkMode = true;
        // A span does not own its ints, so the frame is copied into a vector that can be checked
        // after the call.
        plant.ctx.sendFrame = [this](std::span<const int> frame) { frames.emplace_back(frame.begin(), frame.end()); };
        plant.AddGate(GateIndex);
        // The tests read the requests from the ModbusTcp queue, so controller 2 gets that protocol
        // before a window is made.
        ControllerRecord& c = *plant.tables.Controllers.Controller(2);
        c.Protocol = ProtocolModbusTcp;
    }

    QStringList& Requests() { return plant.commands.ModbusTcp.Items; }

    CommandPlant plant;
    std::vector<std::vector<int>> frames;
    // Gate 5: 20 s of travel, target register 301 (300 on the wire).
    std::vector<PercentGateRecord> gates { { 3, 9000, 10 }, { GateIndex, 20000, 301 } };
};

TEST_F(GatePercentFixture, GateMissingFromTheTableIsRefused)
{
    // The table holds gate 3 alone, so the lookup of gate 5 fails: ShowWindow returns false and
    // leaves one message.
    const std::vector<PercentGateRecord> others { { 3, 9000, 10 } };
    frmGatePersent window(plant.ctx, others, GateIndex);
    EXPECT_FALSE(window.ShowWindow());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(plant.dialogs.Texts(), QStringList({ QString::fromUtf8(PercentGateMissingText) }));
    QTest::mouseClick(window.CloseGate(), Qt::LeftButton);
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_TRUE(frames.empty());
}

TEST_F(GatePercentFixture, MovesByPercentAndStaysOpenWhileMoving)
{
    frmGatePersent window(plant.ctx, gates, GateIndex);
    ASSERT_TRUE(window.ShowWindow());
    // Controller 2 (index 1): read two registers from 300.
    EXPECT_EQ(Requests(), QStringList({ "1,0,0,0,0,6,1,3,1,44,0,2" }));
    // One tick stands for one percent of the travel: 20000 ms / 100 = 200 ms.
    EXPECT_EQ(window.Logic().TimerInterval(), 200);

    window.Slider1()->setValue(50);
    EXPECT_EQ(window.LabelPersent()->text(), QStringLiteral("50%"));
    // Register and value go out as two bytes each, high byte first: 1 * 256 + 44 = 300 and 39 *
    // 256 + 16 = 10000.
    QTest::mouseClick(window.OpenPersent(), Qt::LeftButton);
    // 50 % of 20 s = 10000 ms.
    EXPECT_EQ(Requests().last(), QStringLiteral("1,0,0,0,0,6,1,6,1,44,39,16"));
    EXPECT_FALSE(window.ClosePersent()->isEnabled());
    EXPECT_TRUE(window.TimerOpenGate().isActive());

    // Closing is refused while the bar moves.
    window.close();
    EXPECT_TRUE(window.isVisible());
    // Fifty ticks take the bar from 0 to 50. Raised directly, they need no waiting, where the real
    // timer would take 50 * 200 ms = 10 s.
    for (int k = 0; k < 50; ++k)
        QMetaObject::invokeMethod(&window.TimerOpenGate(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(window.ProgressBar1()->value(), 50);
    EXPECT_FALSE(window.TimerOpenGate().isActive());
    EXPECT_TRUE(window.ClosePersent()->isEnabled());

    // The same percent again sends nothing.
    const qsizetype sent = Requests().size();
    // Bar and slider both stand at 50, so neither button has any distance to move.
    QTest::mouseClick(window.OpenPersent(), Qt::LeftButton);
    QTest::mouseClick(window.ClosePersent(), Qt::LeftButton);
    EXPECT_EQ(Requests().size(), sent);

    // Full closing: time 0 and the gate's own close command.
    QTest::mouseClick(window.CloseGate(), Qt::LeftButton);
    EXPECT_EQ(Requests().last(), QStringLiteral("1,0,0,0,0,6,1,6,1,44,0,0"));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0][18], 10);
    EXPECT_EQ(window.Slider1()->value(), 0);
    for (int k = 0; k < 50; ++k)
        QMetaObject::invokeMethod(&window.TimerOpenGate(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(window.ProgressBar1()->value(), 0);
    window.close();
    EXPECT_FALSE(window.isVisible());

    // Closed already: nothing more.
    frames.clear();
    QTest::mouseClick(window.CloseGate(), Qt::LeftButton);
    EXPECT_TRUE(frames.empty());
}

TEST_F(GatePercentFixture, BarStopsAtTheTargetFromEitherSide)
{
    GatePercentLogic window(plant.ctx, gates, GateIndex);
    ASSERT_TRUE(window.Load());
    window.UpdateLoad(12000);  // read back: 60 %
    EXPECT_EQ(window.View().Label, QStringLiteral("60%"));
    EXPECT_EQ(window.CurrentPercent(), 60);
    // Full closing, and while the bar is still at 20 % an opening to 10 %:
    // the bar goes on down to 10 and stops there.
    window.CloseGate_Click();
    // Forty ticks leave the bar at 60 - 40 = 20 percent, with the target still 0 and the timer
    // running.
    for (int k = 0; k < 40; ++k)
        window.TimerOpenGate_Timer();
    window.Slider1_Scroll(10);
    window.OpenPersent_Click();
    // Nine ticks bring 20 down to 11, one short of the target, so the timer must still be on; the
    // tenth reaches 10 and stops it. An opening can therefore move the bar downwards.
    for (int k = 0; k < 9; ++k)
        window.TimerOpenGate_Timer();
    EXPECT_TRUE(window.TimerEnabled());
    window.TimerOpenGate_Timer();
    EXPECT_FALSE(window.TimerEnabled());
    EXPECT_EQ(window.ShownPercent(), 10);
    EXPECT_TRUE(window.QueryUnload());
}

TEST(Gate2PosWindow, ButtonsChangeOnlyPicturesAndColours)
{
    TestApp();
    QTemporaryDir program;
    const QString folder = program.path() + QStringLiteral("/LIBBMP/клапан");
    // Saving an image does not create folders, so the path has to exist first.
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Fatal on failure, because without this one file a null pixmap would no longer tell a missing
    // picture from a present one.
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/norma4.jpg")));

    frmGate2Pos panel(program.path());
    QTest::mouseClick(panel.lvButtons_Stop(), Qt::LeftButton);
    EXPECT_EQ(panel.Logic().View().ValvePicture, QStringLiteral("norma4.jpg"));
    EXPECT_FALSE(panel.Picture1()->pixmap().isNull());
    EXPECT_EQ(panel.lvButtons_Stop()->BackColor(), VbRed);
    QTest::mouseClick(panel.lvButtons_Left(), Qt::LeftButton);
    EXPECT_EQ(panel.lvButtons_Stop()->BackColor(), VbButtonFace);
    EXPECT_TRUE(panel.Picture1()->pixmap().isNull());  // norma2.jpg is missing

    QTest::mouseClick(panel.lvButtons_Repeir(), Qt::LeftButton);
    EXPECT_TRUE(panel.Logic().RepairShown());
    EXPECT_EQ(panel.lvButtons_Repeir()->BackColor(), VbHighlight);
    // The second click undoes the first. The view names norma10.jpg although the folder does not
    // hold it.
    QTest::mouseClick(panel.lvButtons_Repeir(), Qt::LeftButton);
    EXPECT_FALSE(panel.Logic().RepairShown());
    EXPECT_EQ(panel.Logic().View().ValvePicture, QStringLiteral("norma10.jpg"));
}

}  // namespace
}  // namespace granary::test
