// The analog channel and PID parameter windows on the demonstration station:
// opened from the elements' menus and F3 as the operator opens them, closed
// by Esc, and the PID frames queued for the controller line.
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/shown_windows.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "ui/operator/channel_dialogs_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

using test::Settle;
using test::TopLevel;
class DemoChannelDialogs : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        if (HasFatalFailure())
            return;
        temperature = Find(QStringLiteral("Температура силоса 1"));
        pid = Find(QStringLiteral("ПИД-регулятор 1"));
        ASSERT_NE(temperature, 0);
        ASSERT_NE(pid, 0);
    }
    void TearDown() override { Settle(); }

    int Find(const QString& name) const { return FindItem(name); }
    QPoint Centre(int index) const { return ItemCentre(index); }
    void Choose(int index, const char* item) { ChooseMenuItem(index, item); }

    int temperature = 0;
    int pid = 0;
};

TEST_F(DemoChannelDialogs, TemperatureChannelOpensFromItsMenuAndF3AndEscClosesIt)
{
    Choose(temperature, "mnuAnalogProp");
    prop_Analog* d = TopLevel<prop_Analog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Logic().Index(), temperature);
    EXPECT_EQ(d->txtName()->text(), QStringLiteral("Температура силоса 1"));
    // A temperature channel: the device caption, and no threshold to tick.
    EXPECT_EQ(d->Label2()->text(), QStringLiteral("прибор"));
    EXPECT_FALSE(d->chkAlarm()->isEnabled());
    d->close();
    Settle();

    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(temperature));
    QTest::keyClick(window->picClient(), Qt::Key_F3);
    d = TopLevel<prop_Analog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Logic().Index(), temperature);
    QTest::keyClick(window->picClient(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(TopLevel<prop_Analog>(), nullptr);
}

TEST_F(DemoChannelDialogs, PidRegulatorParametersAreAskedOnTheControllerLine)
{
    station->link.TxQueue.Clear();
    Choose(pid, "mnuPIDParam");
    prop_PID_Param* d = TopLevel<prop_PID_Param>();
    ASSERT_NE(d, nullptr);
    d->optPar(8)->click();
    QTest::mouseClick(d->cmdRecieve(), Qt::LeftButton);
    d->txtParam(1)->setText(QString());
    d->optPar(1)->click();
    QTest::keyClicks(d->txtParam(1), QStringLiteral("2,5"));
    QTest::mouseClick(d->cmdSend(), Qt::LeftButton);
    ASSERT_EQ(station->link.TxQueue.Count(), 2);
    // Controller 5, card 2, channel 3 of the regulator's first row.
    EXPECT_EQ(station->link.TxQueue.Item(1).left(12).toHex(' '), QByteArray("05 07 00 0c 11 09 00 02 04 02 03 00"));
    EXPECT_EQ(station->link.TxQueue.Item(2).mid(7, 10).toHex(' '), QByteArray("02 01 07 03 02 01 00 00 20 40"));
}

// The demonstration's marker gate: "СВОЙСТВА" and F3 show its view.
using DemoMarkerGate = test::DemoMainWindowTest;

TEST_F(DemoMarkerGate, OpensItsViewFromItsMenuAndF3)
{
    OpenDemoMainWindow();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int Gate = 73;  // "Задвижка-маркер"
    ASSERT_EQ(station->tables.Equip[Gate].Name.trimmed(), QStringLiteral("Задвижка-маркер"));
    ASSERT_EQ(station->tables.Equip[Gate].AutoMode, -1);
    const QPoint centre = station->runtime.elements.Element(Gate)->Pixels().center();
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(station->mimicSelection.CurEquipIndex, Gate);
    QTest::mousePress(window->picClient(), Qt::RightButton, {}, centre);
    if (QMenu* menu = window->Picking()->LastPopup())
        menu->hide();
    QAction* properties = window->Menus()->Item(QStringLiteral("mnuGateAddr"));
    ASSERT_NE(properties, nullptr);
    properties->trigger();
    frmProperty_GateMarker* view = TopLevel<frmProperty_GateMarker>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Find<QLineEdit>(QStringLiteral("txtBit_4"))->text(), QStringLiteral("14"));
    EXPECT_TRUE(view->Find<QCheckBox>(QStringLiteral("chkNorm_0"))->isChecked());
    view->close();
    Settle();

    QTest::keyClick(window->picClient(), Qt::Key_F3);
    view = TopLevel<frmProperty_GateMarker>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Find<QLabel>(QStringLiteral("labIndex"))->text(), QStringLiteral("index=73"));
    view->close();
    Settle();
}

}  // namespace
}  // namespace granary
