// The sensor dialog as the operator meets it: opened from the element menu
// and F2 of the demonstration elevator, a sensor set up on a free input and
// saved, then tripped and restored by the test buttons while its conveyor
// runs; and the window's own keys and closing.
#include "commands/machine_menu.h"
#include "interlocks/sensor_files.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/start_permission.h"
#include "model/main_window_display.h"
#include "plant/plant_context.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "support/plant_fixture.h"
#include "support/test_app.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/operator/sensor_dialog_ui.h"
#include "ui/operator/viewer_windows_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Conveyor1 = 2;  // demo/elevator.txt

prop_Sensor* OpenSensorDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<prop_Sensor*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class SensorDialogDemo : public DemoRouteWindowTest
{
protected:
    bool Runs(int item) const
    {
        const qint16 run = station->tables.EquipState[size_t(item)].RunState;
        return run == 1 || run == 3;
    }
    bool Input(int c, int k, int n) const
    {
        return (station->tables.Images.InputWords(c - 1, k - 1) & station->settings.BitMasks[size_t(n - 1)]) != 0;
    }
    void MenuItem(int item)
    {
        QAction* action = window->Menus()->Item(QStringLiteral("mnuEquip1"), item);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
};

TEST_F(SensorDialogDemo, ASensorSetUpOnAFreeInputTripsTheRunningConveyor)
{
    Pick(Conveyor1);
    MenuItem(MachineMenuItem::Sensors);
    prop_Sensor* d = OpenSensorDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Конвейер 1:ДАТЧИКИ    c D"));
    EXPECT_EQ(d->lblNumSens()->text(), QStringLiteral("количество датчиков=0"));
    EXPECT_TRUE(d->Option1(0)->isChecked());

    // F2 on the same conveyor brings the same dialog to the front.
    QTest::keyClick(window->picClient(), Qt::Key_F2);
    EXPECT_EQ(OpenSensorDialog(), d);

    d->cmbType()->setCurrentIndex(1);
    d->cmbType()->activated(1);
    EXPECT_EQ(d->lblNumSens()->text(), QStringLiteral("количество датчиков=1"));
    ASSERT_TRUE(d->txtContr(0)->isVisible());
    d->txtName()->selectAll();
    d->txtName()->insert(QStringLiteral("Подпор"));  // as typed: QTest types ASCII only
    QTest::keyClicks(d->txtContr(0), QStringLiteral("1"));
    QTest::keyClicks(d->txtCard(0), QStringLiteral("4"));
    QTest::keyClicks(d->txtCan(0), QStringLiteral("1"));
    d->txtSend()->selectAll();
    d->txtSend()->insert(QStringLiteral("ПОДПОР"));
    for (QCheckBox* box : { d->chkSend(), d->chkOff() }) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
    }

    // Saved into the project's sensor files.
    const QString base = station->settings.ProjectBase;
    QFile sen(base + QStringLiteral(".sen"));
    ASSERT_TRUE(sen.open(QIODevice::ReadOnly));
    ASSERT_TRUE(sen.seek((SensorRecordNumber(Conveyor1, 0) - 1) * SensorFileRecordSize));
    const std::optional<SensorRecord> saved = UnpackSensorRecord(sen.read(SensorFileRecordSize));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Kind, 1);
    EXPECT_EQ(saved->Name, QStringLiteral("Подпор          "));
    EXPECT_EQ((std::array { saved->Addr[0].Controller, saved->Addr[0].Card, saved->Addr[0].Channel }),
        (std::array<qint16, 3> { 1, 4, 1 }));
    EXPECT_EQ(saved->Texts[0], QStringLiteral("ПОДПОР  "));
    EXPECT_EQ(saved->Flags[0], SensorAction::SwitchOff | SensorAction::Message);
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".sti")));

    // The input at its norm, the conveyor started by hand.
    d->cmdDebug1()->click();
    EXPECT_TRUE(Input(1, 4, 1));
    for (int i = 0; i < 5; ++i)
        Tick();  // the scan unpacks the forced input before the start checks it
    MenuItem(MachineMenuItem::On);
    for (int i = 0; i < 100 && !Runs(Conveyor1); ++i)
        Tick();
    ASSERT_TRUE(Runs(Conveyor1)) << "the conveyor did not start: " << plant->mainWindow.FailureMsg.toStdString();
    for (int i = 0; i < 20; ++i)
        Tick();
    ASSERT_TRUE(Runs(Conveyor1)) << "the sensor at its norm stopped it";

    // The live tick shows the input on green.
    d->timSensStat()->timeout({});
    EXPECT_EQ(d->labStat(0)->text(), QStringLiteral("1"));

    d->cmdDebug_Put()->click();
    EXPECT_FALSE(Input(1, 4, 1));
    for (int i = 0; i < 50 && Runs(Conveyor1); ++i)
        Tick();
    EXPECT_FALSE(Runs(Conveyor1)) << "the tripped sensor did not stop the conveyor";
    EXPECT_TRUE(plant->mainWindow.FailureMsg.startsWith(QStringLiteral("Конвейер 1  (АВАРИЯ:ПОДПОР)")))
        << plant->mainWindow.FailureMsg.toStdString();
    d->timSensStat()->timeout({});
    EXPECT_EQ(d->labStat(0)->text(), QStringLiteral("0"));
    EXPECT_EQ(d->labStat(0)->palette().color(QPalette::Window), QColor(255, 128, 128));

    d->cmdDebug1()->click();
    EXPECT_TRUE(Input(1, 4, 1));
    EXPECT_TRUE(d->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/prop_Sensor.png")));

    // Esc closes it; F2 loads it again with the saved sensor; another pick closes it.
    QTest::keyClick(window->picClient(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenSensorDialog(), nullptr);
    QTest::keyClick(window->picClient(), Qt::Key_F2);
    d = OpenSensorDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lblNumSens()->text(), QStringLiteral("количество датчиков=1"));
    EXPECT_EQ(d->txtCard(0)->text(), QStringLiteral("4"));
    EXPECT_EQ(d->combDataSource()->currentText(), QStringLiteral("каналы BLM64"));
    Pick(Conveyor1 + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenSensorDialog(), nullptr);
}

TEST_F(SensorDialogDemo, ConfiguredSlotsAreGreenOverTheirWholeButton)
{
    station->tables.Sensors.At(Conveyor1, 0)->Kind = 1;
    station->tables.Sensors.At(Conveyor1, 2)->Kind = 5;
    Pick(Conveyor1);
    MenuItem(MachineMenuItem::Sensors);
    prop_Sensor* d = OpenSensorDialog();
    ASSERT_NE(d, nullptr);
    const QColor green(0, 192, 0);
    const auto greenShare = [&](int slot) {
        const QImage image = d->Option1(slot)->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == green;
        return double(count) / (image.width() * image.height());
    };
    // Green but for the indicator and the caption.
    EXPECT_GT(greenShare(0), 0.6);
    EXPECT_GT(greenShare(2), 0.6);
    EXPECT_EQ(greenShare(1), 0.0);
}

// The window on a plant of its own: Ctrl+D of a period-measuring sensor in
// work mode, the typing limit of its time boxes, and another pick.
TEST(SensorDialogWindow, CtrlDOpensTheParameterReadOfAPeriodSensor)
{
    TestApp();
    PlantFixture plant;
    plant.settings.WorkMode = true;
    plant.tables.Sensors.Resize(plant.tables.EquipCount);
    plant.AddItem(5, 1, 15).Name = QStringLiteral("Нория").leftJustified(32);
    SensorRecord r;
    r.Kind = 4;
    r.Addr[0] = { 0, 3, 2, 5 };
    r.ChatterTime = 40;
    r.NoOperationTime = 123456789;  // longer than the operator may type
    *plant.tables.Sensors.At(5, 0) = r;
    PlantContext ctx = plant.Context();
    qint16 cur = 5;
    ViewerWindows viewers(ctx, cur);
    ASSERT_TRUE(viewers.ShowMenuWindow({ MenuWindow::prop_Sensor, 5 }));
    prop_Sensor* d = OpenSensorDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtChatter()->text(), QStringLiteral("40"));
    EXPECT_EQ(d->txtNooperation()->text(), QStringLiteral("123456789"));
    EXPECT_FALSE(d->txtChatter()->isEnabled());
    EXPECT_FALSE(d->cmdSave()->isVisible());
    QTest::keyClick(d->txtName(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(d->cmdSave()->isVisible());
    EXPECT_EQ(d->cmdSave()->text(), QStringLiteral("ПРОЧИТАТЬ ПАРАМЕТРЫ ДАТЧИКА ИЗ КОНТРОЛЛЕРА"));
    EXPECT_TRUE(d->txtChatter()->isEnabled());
    d->txtChatter()->selectAll();
    QTest::keyClicks(d->txtChatter(), QStringLiteral("123456"));
    EXPECT_EQ(d->txtChatter()->text(), QStringLiteral("1234"));
    d->cmdSave()->click();
    ASSERT_EQ(plant.frames.size(), 1u);
    EXPECT_EQ(plant.frames[0], (std::vector<int> { 3, 2, 0, 2, 10, 2, 5 }));
    EXPECT_FALSE(d->txtChatter()->isEnabled());

    viewers.EquipmentSelected();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenSensorDialog(), nullptr);
}

}  // namespace
}  // namespace granary::test
