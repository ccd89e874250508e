// The level meter's control window and the Modbus device status windows as
// the main window opens them from the element menus and keys.
#include "commands/command_layer.h"
#include "model/plan_file.h"
#include "support/event_wait.h"
#include "support/plant_fixture.h"
#include "ui/operator/lot_meter_ui.h"
#include "ui/operator/modbus_status_ui.h"
#include "ui/operator/viewer_windows_ui.h"
#include "support/test_app.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Numbers of the elements in the tables and in the window requests. The meter is also the element
// picked at the start, through curEquipIndex.
constexpr int Meter = 9;
constexpr int Gate = 10;
constexpr int Pipe = 11;
constexpr int Machine = 12;

// Returns the first visible window of the type, or null. Tests close and reopen the same kind of
// window, so a closed one must not be found again.
template <typename W> W* OpenWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

// Sets up a level meter with a gate behind it, a distributor and a belt machine, and opens their
// windows through ViewerWindows. Tests put words into the Modbus register image or set element
// states, then check the controls and the queue of outgoing requests. The viewers are built from
// ctx and curEquipIndex, so both must be declared before them.
struct ModbusWindowsTest : ::testing::Test
{
    ModbusWindowsTest()
    {
        plant.settings.ProjectBase = dir.path() + QStringLiteral("/proj");
        EquipRecord& meter = plant.AddItem(Meter, 9, 72);
        meter.Name = QStringLiteral("Лот 1").leftJustified(32);
        // The 12 is the network address the meter's window shows.
        meter.Chan[0] = { 0, 12, 0, 0 };
        // The gate is tied to the meter by this link. Opening it later in the test is what blocks
        // the measurement.
        meter.NextLinks[0] = Gate;
        plant.AddItem(Gate, 4, 22);
        // Address 5 and register 120. The register image counts devices from 0, so this element's
        // word lies at (4, 120).
        plant.AddItem(Pipe, 6, 31).Chan[0] = { 0, 5, 0, 120 };
        // Address 7: its words lie under index 6 of the image, and a request to it begins with the
        // byte 7.
        plant.AddItem(Machine, 1, 15).Chan[0] = { 0, 7, 0, 0 };
        PlanHeaderRecord header;
        header.PlanPresent = 1;
        header.CapacityCode = 511;
        WritePlanFile(plant.settings.ProjectBase + QStringLiteral(".pln11"), header, plant.tables.Equip);
    }
    // Closes and deletes what a test left open while the viewers and the plant are still alive;
    // the members go only after this body.
    ~ModbusWindowsTest() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The windows need the application before the first member widget.
    struct App
    {
        App() { TestApp(); }
    } app;
    QTemporaryDir dir;
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    qint16 curEquipIndex = Meter;
    ViewerWindows viewers { ctx, curEquipIndex };
};

TEST_F(ModbusWindowsTest, LevelMeterWindowMeasuresInDemonstrationAndShowsItsDiagnostics)
{
    ASSERT_TRUE(viewers.ShowMenuWindow({ MenuWindow::frmLotRT, Meter }));
    frmLotRT* lot = OpenWindow<frmLotRT>();
    ASSERT_TRUE(lot);
    EXPECT_EQ(lot->windowTitle(), QStringLiteral("ЛОТ: Лот 1"));
    EXPECT_EQ(lot->txtNetAddr()->text(), QStringLiteral("12"));
    QTest::mouseClick(lot->comMeasureExec(), Qt::LeftButton);
    QTest::mouseClick(lot->comMeasureExec(), Qt::LeftButton);
    // In demonstration each click adds its reading at once, so two clicks give two lines without
    // any waiting.
    ASSERT_EQ(lot->lstData()->count(), 2);
    // Only the end of the line is compared; whatever stands before the reading is left open.
    EXPECT_TRUE(lot->lstData()->item(0)->text().endsWith(QStringLiteral("        1.05 м")));
    EXPECT_EQ(lot->txtMeasure()->text(), QStringLiteral("1.05"));
    EXPECT_EQ(lot->labDiagn()->text(), QStringLiteral("ЗАПРОС РАЗРЕШЕНИЯ НА СТАРТ"));
    // Nothing may go out in demonstration: the step timer stays idle and the request queue empty.
    EXPECT_FALSE(lot->TimerSendReq()->isActive());
    EXPECT_TRUE(plant.commands.ModbusRtu.Items.isEmpty());

    lot->mnuDiagnost()->trigger();
    frmLotDiagnost* diagnost = OpenWindow<frmLotDiagnost>();
    ASSERT_TRUE(diagnost);
    EXPECT_EQ(diagnost->windowTitle(), QStringLiteral("ЛОТ: ДИАГНОСТИКА/ОШИБКИ"));
    QTest::mouseClick(lot->comClearHistory(), Qt::LeftButton);
    EXPECT_EQ(lot->lstData()->count(), 0);
    lot->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(OpenWindow<frmLotDiagnost>()) << "the diagnostics close with the window";

    // In network mode the start runs the timer of the steps; an open gate stops it first.
    plant.settings.WorkMode = true;
    // A new window is opened after the mode has changed. The same click now queues one request,
    // starts the 7000 ms timer and locks the button until the measurement has moved on.
    viewers.ShowMenuWindow({ MenuWindow::frmLotRT, Meter });
    lot = OpenWindow<frmLotRT>();
    ASSERT_TRUE(lot);
    QTest::mouseClick(lot->comMeasureExec(), Qt::LeftButton);
    EXPECT_TRUE(lot->TimerSendReq()->isActive());
    EXPECT_EQ(lot->TimerSendReq()->interval(), 7000);
    EXPECT_FALSE(lot->comMeasureExec()->isEnabled());
    EXPECT_EQ(plant.commands.ModbusRtu.Items.size(), 1);
    lot->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Set before the window opens, so the block is already in place when it first shows: the start
    // button is off and the error label visible.
    plant.tables.EquipState[Gate].RunState = 1;
    viewers.ShowMenuWindow({ MenuWindow::frmLotRT, Meter });
    lot = OpenWindow<frmLotRT>();
    ASSERT_TRUE(lot);
    EXPECT_FALSE(lot->comMeasureExec()->isEnabled());
    EXPECT_TRUE(lot->labErr()->isVisible());
    // The label itself takes the click and hides. The button is not checked again afterwards.
    QTest::mouseClick(lot->labErr(), Qt::LeftButton);
    EXPECT_FALSE(lot->labErr()->isVisible());
}

TEST_F(ModbusWindowsTest, DistributorAndBeltSensorWindowsShowTheirWords)
{
    plant.tables.Images.ModbusRegB(4, 120) = 0x0205;
    ASSERT_TRUE(viewers.ShowMenuWindow({ MenuWindow::prop_TubeStrongco, Pipe }));
    prop_TubeStrongco* pipe = OpenWindow<prop_TubeStrongco>();
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->txtNumPos()->text(), QStringLiteral("????"));
    EXPECT_TRUE(pipe->StatusBox(DistributorStatus::chkMotor)->isChecked());
    EXPECT_FALSE(pipe->chkErr(0)->isVisible());
    // Keeps the low byte 5 and bit 9 and adds bits 11 and 15. Now the position reads 5 and two
    // more boxes are on. The cast is needed because 0x8A05 is above the largest qint16.
    plant.tables.Images.ModbusRegB(4, 120) = static_cast<qint16>(0x8A05);
    // Called directly, so the test need not wait for the window's own timer to read the changed
    // word.
    pipe->ReadStatusStrongco();
    EXPECT_EQ(pipe->txtNumPos()->text(), QStringLiteral("5"));
    EXPECT_TRUE(pipe->StatusBox(DistributorStatus::chkIPS)->isChecked());
    EXPECT_TRUE(pipe->StatusBox(DistributorStatus::chkDisableEnable)->isChecked());
    EXPECT_TRUE(pipe->TimerReqStr()->isActive());

    ASSERT_TRUE(viewers.ShowMenuWindow({ MenuWindow::prop_Sensor_Modb, Machine }));
    prop_Sensor_Modb* sensor = OpenWindow<prop_Sensor_Modb>();
    ASSERT_TRUE(sensor);
    // 0x0080 has only bit 7 set, so of the boxes 0 to 14 just number 7 may be checked.
    plant.tables.Images.ModbusRegB(6, 308) = 0x0080;
    curEquipIndex = Pipe;  // another pick: the window keeps its machine
    // One call queues the request and starts a second timer. The boxes follow only when that timer
    // fires, so the test waits for box 7 before it looks at the others.
    sensor->timDataReq_Timer();
    ASSERT_EQ(plant.commands.ModbusRtu.Items.size(), 1);
    EXPECT_EQ(quint8(plant.commands.ModbusRtu.Items[0][0]), 7);
    EXPECT_TRUE(sensor->timDataVis()->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sensor->chkErr(7)->isChecked(); }, EventWaitMs));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(sensor->chkErr(i)->isChecked(), i == 7) << i;
    EXPECT_EQ(sensor->chkErr(7)->text(), QStringLiteral("датчик схода ленты 1"));
}

}  // namespace
}  // namespace granary::test
