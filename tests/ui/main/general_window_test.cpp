// The main window on the demonstration station: picking with the mouse, the
// pop-up menu of the picked element, the button panel, the scroll buttons.
#include "ui/main/general_window.h"

#include "controls/lv_buttons.h"
#include "mimic/display_record.h"
#include "model/equip_kinds.h"
#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/main/button_panels.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "support/test_app.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

using test::DemoDescription;

class DemoMainWindow : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
    }

    // The middle of element `index` on the mimic host.
    QPoint Centre(int index) const { return station->runtime.elements.Element(index)->Pixels().center(); }

    int FindElement(quint8 kind, qint16 mode) const
    {
        for (int i = 1; i <= station->tables.EquipCount; ++i) {
            const EquipRecord& e = station->tables.Equip[size_t(i)];
            if (e.InUse && e.PictureType == kind && e.Mode == mode)
                return i;
        }
        return 0;
    }
};

TEST_F(DemoMainWindow, ALeftClickPicksAndARightClickOpensTheElementsMenu)
{
    const int conveyor = FindElement(PictureKind::Conveyor, 1);
    const int gate = FindElement(PictureKind::Gate, 4);
    ASSERT_NE(conveyor, 0);
    ASSERT_NE(gate, 0);
    QWidget* canvas = window->picClient();

    // Right first: not the current element, nothing opens.
    QTest::mouseClick(canvas, Qt::RightButton, {}, Centre(gate));
    EXPECT_EQ(window->Picking()->LastPopup(), nullptr);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(gate));
    EXPECT_EQ(station->mimicSelection.CurEquipIndex, gate);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(conveyor));
    EXPECT_EQ(station->mimicSelection.CurEquipIndex, conveyor);
    EXPECT_EQ(window->Picking()->state.CurDeviceEquip, conveyor);

    QTest::mousePress(canvas, Qt::RightButton, {}, Centre(conveyor));
    QMenu* menu = window->Picking()->LastPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("mnuEquip"));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("ВЫКЛЮЧИТЬ"));

    // The window with its menu, as the operator sees it.
    QImage shot = window->grab().toImage();
    {
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
    }
    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGeneral1_mnuEquip.png");
    EXPECT_TRUE(shot.save(png));
    menu->hide();
}

TEST_F(DemoMainWindow, ADoubleClickOnAMachineOpensItsPanelWhoseButtonsSwitchIt)
{
    const int elevator = FindElement(PictureKind::BucketElevatorMainV, 1);
    const int separator = FindElement(PictureKind::Separator, 1);
    ASSERT_NE(separator, 0);
    ASSERT_NE(elevator, 0);
    QWidget* canvas = window->picClient();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(separator));
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, Centre(separator));
    frmEquipForm* panel = window->Panels()->EquipPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), station->tables.Equip[size_t(separator)].Name);
    EXPECT_EQ(panel->lvButtonEquipOn->Caption(), QStringLiteral("Включить"));

    // "Свойства" hides the panel; the switching buttons leave it open.
    QTest::mouseClick(panel->lvButtonEquipOff, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(panel->lvButtonEquipProperty, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // A double click on an elevator is no machine panel's: the panel stays hidden.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(elevator));
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, Centre(elevator));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(DemoMainWindow, TheScrollButtonsShiftTheMimic)
{
    const int conveyor = FindElement(PictureKind::Conveyor, 1);
    const int left = station->runtime.elements.Element(conveyor)->Twips.left();
    QTest::mouseClick(window->comRightScr(), Qt::LeftButton);
    QTest::mouseClick(window->comRightScr(), Qt::LeftButton);
    EXPECT_EQ(station->runtime.elements.Element(conveyor)->Twips.left(), left - 1000);
    QTest::mouseClick(window->comLeftScr(), Qt::LeftButton);
    QTest::mouseClick(window->comLeftScr(), Qt::LeftButton);
    EXPECT_EQ(station->runtime.elements.Element(conveyor)->Twips.left(), left);
}

TEST_F(DemoMainWindow, TheGateMenuOpensTheGatesAutomaticModeWindow)
{
    const int gate = FindElement(PictureKind::Gate, 4);
    ASSERT_NE(gate, 0);
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(gate));
    QAction* item = window->Menus()->Item(QStringLiteral("mnuGateAuto"));
    ASSERT_NE(item, nullptr);
    // Offered for a gate that the switch-on rules open.
    window->Menus()->Offer(item, true);
    item->trigger();
    QPointer<QWidget> dialog = window->findChild<QWidget*>(QStringLiteral("frmGateAuto"));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    // A resize of the main window closes the small dialogs.
    window->resize(window->size() + QSize(10, 10));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

}  // namespace
}  // namespace granary
