// The main window on the demonstration station: picking with the mouse, the
// pop-up menu of the picked element, the button panel, the scroll buttons.
#include "ui/main/general_window.h"

#include "fieldbus/plc_link_lost.h"
#include "mimic/element_display.h"
#include "model/controller_record.h"
#include "plant/plant_context.h"
#include "support/event_wait.h"
#include "ui/main/frame_controls.h"
#include "ui/main/main_commands.h"
#include "ui/main/plc_link_windows.h"

#include "commands/operator_traces.h"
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
#include "support/shown_windows.h"
#include "support/temp_station.h"
#include "ui/main/button_panels.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/lot_meter_ui.h"
#include "ui/operator/modbus_status_ui.h"
#include "ui/operator/route_property_ui.h"
#include "support/test_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace granary {
namespace {

using test::DemoDescription;
using test::TopLevel;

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

// A place on `bar` right of every visible button: the bar's blank end.
QPoint BlankEnd(QToolBar* bar)
{
    int right = 0;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->isVisible())
            right = std::max(right, b->mapTo(bar, QPoint(b->width(), 0)).x());
    return QPoint((right + bar->width()) / 2, bar->height() / 2);
}

// Workplace 1 takes the route toolbar; a right press on either toolbar, on a
// button or beside the buttons, opens nothing and hides no toolbar.
TEST_F(DemoMainWindow, ARightPressOnTheToolbarsOpensNoMenuAndHidesNoToolbar)
{
    Toolbar2* workplaces = window->WorkplaceToolbar();
    ASSERT_NE(workplaces, nullptr);
    QTest::mouseClick(workplaces->Button(1), Qt::LeftButton);
    RouteToolbarUi* routes = window->RouteToolbar1();
    ASSERT_TRUE(QTest::qWaitFor([routes] { return routes->isVisible(); }, test::EventWaitMs));
    auto* workplaceBar = qobject_cast<QToolBar*>(workplaces->parentWidget());
    ASSERT_NE(workplaceBar, nullptr);
    ASSERT_TRUE(workplaceBar->isVisible());

    QToolButton* select = routes->Button(QStringLiteral("tbr1Select"));
    ASSERT_TRUE(select->isVisible());
    const QPoint routeEnd = BlankEnd(routes);
    const QPoint workplaceEnd = BlankEnd(workplaceBar);
    ASSERT_LT(routeEnd.x(), routes->width());
    ASSERT_LT(workplaceEnd.x(), workplaceBar->width());
    const struct
    {
        const char* place;
        QToolBar* bar;
        QPoint at;
    } places[] = {
        { "the route toolbar's blank end", routes, routeEnd },
        { "ВЫБОР", routes, select->mapTo(routes, select->rect().center()) },
        { "the workplace toolbar's blank end", workplaceBar, workplaceEnd },
        { "workplace 1", workplaceBar, workplaces->Button(1)->mapTo(workplaceBar, workplaces->Button(1)->rect().center()) },
        { "workplace 2's stop", workplaceBar, workplaces->Button(5)->mapTo(workplaceBar, workplaces->Button(5)->rect().center()) },
    };
    for (const auto& p : places) {
        ASSERT_TRUE(p.bar->rect().contains(p.at)) << p.place;
        EXPECT_FALSE(test::RightPressOpensAPopup(p.bar, p.at)) << p.place;
        EXPECT_TRUE(routes->isVisible()) << p.place;
        EXPECT_TRUE(workplaceBar->isVisible()) << p.place;
    }
}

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
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), test::EventWaitMs);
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

    // "Включить" and "Выключить" run the machine menu's items 2 and 0, so the
    // operator's command is logged as from the menu; "Свойства" hides the
    // panel, the switching buttons leave it open.
    const QString name = station->tables.Equip[size_t(separator)].Name;
    QTest::mouseClick(panel->lvButtonEquipOn, Qt::LeftButton);
    EXPECT_EQ(DailyLog().count(name + QString::fromUtf8(CommandText::On)), 1) << qPrintable(DailyLog());
    QTest::mouseClick(panel->lvButtonEquipOff, Qt::LeftButton);
    EXPECT_EQ(DailyLog().count(name + QString::fromUtf8(CommandText::Off)), 1) << qPrintable(DailyLog());
    EXPECT_TRUE(panel->isVisible());
    // "Ремонт" and "Снять с ремонта" run the machine menu's repair items.
    const EquipStateRecord& st = station->tables.EquipState[size_t(separator)];
    QTest::mouseClick(panel->lvButtonEquipRepeir, Qt::LeftButton);
    EXPECT_NE(st.InRepair, 0);
    QTest::mouseClick(panel->lvButtonRepNo, Qt::LeftButton);
    EXPECT_EQ(st.InRepair, 0);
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

TEST_F(DemoMainWindow, TheWindowOpensOnTheScreenWithTheWholeStatusAreaInSight)
{
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->frameGeometry(), screen);

    // The status area as the station lays it out at the first showing.
    StatusAreaConfig config;
    config.ProjectName = station->settings.ProjectName;
    config.WorkMode = station->settings.WorkMode;
    config.BellPresent = true;
    config.ControllerCount = station->settings.ControllerCount;
    config.ControllerList = station->settings.ControllerList;
    StatusArea* area = window->AddStatusArea(config);
    ASSERT_NE(area, nullptr);
    QCoreApplication::processEvents();
    QWidget* client = window->ClientArea();
    // Every control of the area lies in the visible part of the mimic: under
    // the toolbars, beside the scroll bars, inside the window.
    const auto expectAllInSight = [&](const char* when) {
        const QRect visible(client->mapTo(window.get(), QPoint(0, 0)), client->size());
        ASSERT_TRUE(window->rect().contains(visible)) << when;
        const QWidget* controls[] = { area->lblNet(), area->labNetStat().at(1), area->labFailureMsg(), area->cmdArch(),
            area->Shape1(), area->comStartBell(), area->comStopBell(), area->shaReg(), area->cmdRegistr(),
            area->Text7(), area->Text8() };
        for (const QWidget* c : controls) {
            EXPECT_TRUE(c->isVisible()) << when << " " << qPrintable(c->objectName());
            const QRect at(c->mapTo(window.get(), QPoint(0, 0)), c->size());
            EXPECT_TRUE(visible.contains(at)) << when << " " << qPrintable(c->objectName()) << " at " << at.x() << ","
                                              << at.y() << " " << at.width() << "x" << at.height() << " in "
                                              << visible.width() << "x" << visible.height();
        }
        // The area takes the mouse on its controls only.
        EXPECT_TRUE(area->mask().contains(area->cmdArch()->geometry().center())) << when;
        EXPECT_FALSE(area->mask().contains(client->rect().center())) << when;
    };
    expectAllInSight("at the first size");

    // The route toolbar joins the workplace toolbar; the area keeps its edges.
    window->RouteToolbar1()->show();
    QCoreApplication::processEvents();
    expectAllInSight("with both toolbars");
    // A smaller and a larger window.
    window->showNormal();
    window->setGeometry(QRect(screen.topLeft() + QPoint(40, 30), QSize(700, 500)));
    QCoreApplication::processEvents();
    expectAllInSight("in a smaller window");
    window->resize(1400, 1000);
    QCoreApplication::processEvents();
    expectAllInSight("in a larger window");
    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGeneral1_status.png");
    EXPECT_TRUE(window->grab().save(png));
}

TEST_F(DemoMainWindow, RestoredFromMaximisedTheWindowKeepsItsFrameOnTheScreen)
{
    const QRect area = window->screen()->availableGeometry();
    ASSERT_TRUE(window->isMaximized());
    // What the window manager's restore button gives back: the frame, title
    // bar included, whole on the screen, with room on every side.
    window->showNormal();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->isMaximized());
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                                      << " in " << area.width() << "x" << area.height();
    EXPECT_GT(frame.top(), area.top());
    EXPECT_LT(frame.bottom(), area.bottom());
    EXPECT_LE((frame.center() - area.center()).manhattanLength(), 2);
    window->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->frameGeometry(), area);
}

TEST_F(DemoMainWindow, AScrollBarThatGoesAwayReturnsTheMimicToItsEdge)
{
    QWidget* canvas = window->picClient();
    const QSize mimic = canvas->size();
    window->showNormal();
    window->resize(mimic / 2);
    QCoreApplication::processEvents();
    cScrollBars& bars = window->Scroll();
    ASSERT_TRUE(bars.Visible(0) && bars.Visible(1));
    bars.SetValue(0, bars.Max(0));
    bars.SetValue(1, bars.Max(1));
    ASSERT_EQ(canvas->pos(), QPoint(-bars.Max(0), -bars.Max(1)));

    // Wide enough for the whole width: the mimic returns to the left, the
    // vertical bar keeps its place.
    const int top = canvas->y();
    window->resize(mimic.width() + 100, window->height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(bars.Visible(0));
    EXPECT_EQ(bars.Value(0), 0);
    EXPECT_EQ(canvas->x(), 0);
    ASSERT_TRUE(bars.Visible(1));
    EXPECT_EQ(canvas->y(), std::max(top, -bars.Max(1)));
    EXPECT_EQ(canvas->y(), -bars.Value(1));

    // Large enough for all of it: the whole mimic is in sight, and a smaller
    // window afterwards starts from the top left corner.
    window->resize(mimic + QSize(100, 100));
    QCoreApplication::processEvents();
    EXPECT_FALSE(bars.Visible(1));
    EXPECT_EQ(canvas->pos(), QPoint(0, 0));
    window->resize(mimic / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->pos(), QPoint(0, 0));
    EXPECT_EQ(bars.Value(0), 0);
    EXPECT_EQ(bars.Value(1), 0);
}

TEST_F(DemoMainWindow, ALateActivationNeverUndoesTheOperatorsPick)
{
    const int conveyor = FindElement(PictureKind::Conveyor, 1);
    const int gate = FindElement(PictureKind::Gate, 4);
    ASSERT_NE(conveyor, 0);
    ASSERT_NE(gate, 0);
    QWidget* canvas = window->picClient();
    qint16& current = station->mimicSelection.CurEquipIndex;
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(gate));
    ASSERT_EQ(current, gate);

    // A dialog that picks another element gives the main window its own pick
    // back when the window is active again.
    window->Form_Deactivate();
    current = conveyor;
    window->Form_Activate();
    EXPECT_EQ(current, gate);

    // The operator's click on the mimic comes before the activation: the
    // element clicked stays picked, and its menu is the one that opens.
    window->Form_Deactivate();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(conveyor));
    ASSERT_EQ(current, conveyor);
    window->Form_Activate();
    EXPECT_EQ(current, conveyor);
    QTest::mousePress(canvas, Qt::RightButton, {}, Centre(conveyor));
    QMenu* menu = window->Picking()->LastPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("mnuEquip"));
    menu->hide();
}

TEST_F(DemoMainWindow, TheDialogsOpenOverTheMainWindowNotInTheScreensCorner)
{
    window->showNormal();
    window->setGeometry(QRect(window->screen()->availableGeometry().topLeft() + QPoint(60, 40), QSize(700, 500)));
    QCoreApplication::processEvents();
    // The fault list of a refused route start has no place of its own.
    window->RouteToolbar1()->ShowRouteCheck({ QStringLiteral("Нория 1") }, { QStringLiteral("М1") });
    auto* faults = window->findChild<frmRouteEmergency*>();
    ASSERT_NE(faults, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(faults));
    const QPoint off = faults->frameGeometry().center() - window->frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
    // Moved by the operator, it keeps its place when it opens again.
    faults->move(faults->pos() + QPoint(30, 20));
    const QPoint moved = faults->pos();
    faults->hide();
    faults->show();
    EXPECT_EQ(faults->pos(), moved);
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

namespace granary {
namespace {

TEST_F(DemoMainWindow, TheInverterDecorationOpensTheValueEntryAndTheReadBackFillsTheFrequencyBox)
{
    const int decoration = FindElement(PictureKind::Decoration, 1);
    ASSERT_NE(decoration, 0);
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(decoration));
    EXPECT_EQ(window->Picking()->state.OpcTagSuffix, QStringLiteral("1"));
    Form1* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Form1*>(w); f && f->isVisible())
            form = f;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Input Data"));
    // Demonstration mode: OK only gives the window its button.
    form->TextInput()->setText(QStringLiteral("50"));
    QTest::mouseClick(form->Yes(), Qt::LeftButton);
    ASSERT_NE(form->NewButton(), nullptr);
    EXPECT_EQ(form->NewButton()->text(), QStringLiteral("Нажми на меня!!!!"));
    QTest::mouseClick(form->No(), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());

    // A read-back of the inverter's frequency lands in its frequency box. The
    // demonstration, without a Modbus TCP PLC, has no frequency.ini and asks
    // for none, so the read-back is put in here as its link would.
    PlantContext& plant = station->runtime.engine.Context();
    EXPECT_EQ(plant.valueLinks.FrequencyCount, 0);
    const int inverter = FindElement(PictureKind::FrequencyInverter, 12);
    ASSERT_NE(inverter, 0);
    ElementDisplayRecord* d = plant.mimic.Element(inverter);
    ASSERT_NE(d, nullptr);
    d->FreqText = QStringLiteral("500 Гц");
    ++d->FreqTextSerial;
    FrameControls& frames = window->Commands()->Frames();
    frames.Update();
    ASSERT_NE(frames.txtFreq(inverter), nullptr);
    EXPECT_EQ(frames.txtFreq(inverter)->text(), QStringLiteral("500 Гц"));
}

TEST(PlcLinkWindows, TheLinkLostWindowShowsTheLinksLabelAndGoesWhenTheLinkIsBack)
{
    test::TestApp();
    PlcLinkLost logic;
    ControllerTable table;
    table.Entries[0].Protocol = ProtocolModbusTcp;
    ErrorPLCConnect window(logic);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ERROR PLC"));
    logic.ReportControllerLost(table, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Label1()->text(), QStringLiteral("Утеряна связь с PLC_1"));
    EXPECT_EQ(window.Label1()->font().pointSize(), 24);
    window.close();
    EXPECT_TRUE(window.isVisible()) << "only the link's return closes it";
    table.Entries[0].HeartbeatSeen = true;
    logic.Timer1_Timer();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(logic.FailedPlc(), PlcLinkLost::NoneFailed);

    Form2 second;
    EXPECT_EQ(second.windowTitle(), QStringLiteral("ERROR PLC"));
    EXPECT_EQ(second.Label1()->text(), QStringLiteral("Утеряна связь с PLC!"));
    EXPECT_FALSE(second.isVisible());
}

TEST_F(DemoMainWindow, TheModbusDeviceWindowsOpenFromTheirMenusAndKeys)
{
    // The level meter over silo 1: its window measures in demonstration.
    const int meter = FindElement(PictureKind::LevelMeterDisplay, 9);
    ASSERT_NE(meter, 0);
    // The window checks the gate over the silo as the scan last saw it: the
    // operator opens it once the mimic shows that gate closed. Until the
    // scans have seen the closed end switch the gate reads as between.
    const int gate = FindItem(QStringLiteral("Задвижка силоса 1"));
    ASSERT_NE(gate, 0);
    const EquipStateRecord& gateState = station->tables.EquipState[size_t(gate)];
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateState.ShownState == 1; }, test::EventWaitMs))
        << "the silo's gate is not shown closed";
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(meter));
    QAction* lotItem = window->Menus()->Item(QStringLiteral("mnuLotOper"));
    ASSERT_NE(lotItem, nullptr);
    lotItem->trigger();
    frmLotRT* lot = TopLevel<frmLotRT>();
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->windowTitle(), QStringLiteral("ЛОТ: Лот силоса 1"));
    ASSERT_TRUE(lot->comMeasureExec()->isEnabled()) << "the silo's gate is closed";
    lot->comMeasureExec()->click();
    lot->comMeasureExec()->click();
    ASSERT_EQ(lot->lstData()->count(), 2);
    EXPECT_TRUE(lot->lstData()->item(0)->text().endsWith(QStringLiteral("        1.05 м")));
    EXPECT_TRUE(lot->lstData()->item(1)->text().endsWith(QStringLiteral("        1.03 м")));
    lot->close();

    // A pipe position's current state: no distributor word in demonstration.
    const int position = FindElement(PictureKind::PipePosition, 6);
    ASSERT_NE(position, 0);
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(position));
    QAction* stateItem = window->Menus()->Item(QStringLiteral("mnuTubeFloatStatus"));
    ASSERT_NE(stateItem, nullptr);
    stateItem->trigger();
    prop_TubeStrongco* distributor = TopLevel<prop_TubeStrongco>();
    ASSERT_NE(distributor, nullptr);
    EXPECT_EQ(distributor->txtNumPos()->text(), QStringLiteral("????"));
    distributor->close();

    // F2 on the machine of the Modbus RTU link opens its unit's error boxes.
    const int machine = FindElement(PictureKind::BucketElevatorG, 1);
    ASSERT_NE(machine, 0);
    ASSERT_EQ(station->tables.Equip[size_t(machine)].DataSource, 2);
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(machine));
    QTest::keyClick(window->picClient(), Qt::Key_F2);
    prop_Sensor_Modb* sensor = TopLevel<prop_Sensor_Modb>();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->windowTitle(), QStringLiteral("датчик схода ленты 1"));
    sensor->close();
}

}  // namespace
}  // namespace granary
