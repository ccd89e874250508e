// Every window the menus and keys ask for has a window behind it: the main
// window's registry knows each one, and on the demonstration station each
// window the demonstration's elements offer opens from its menu item or key
// as the operator opens it, without "no window to show it yet".
#include "commands/menu_windows.h"
#include "devices/start_devices.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "support/demo_main_window.h"
#include "support/log_capture.h"
#include "ui/main/device_menus.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/operator_dialogs.h"
#include "ui/operator/window_registry.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeinfo>

namespace granary {
namespace {

// Windows expected still missing on this branch, built alongside it: a
// request for one of them logs "no window to show it yet". Empty the list as
// they arrive; the tests fail for a name that is listed but has arrived.
// (The tripper-car window opens from prop_Silo.)
const std::set<QString> ExpectedStillMissing = {
    QStringLiteral("frmURZ"),
    QStringLiteral("prop_Humidifier"),
    QStringLiteral("frmHumidifierTool"),
    QStringLiteral("frmRepair"),
    QStringLiteral("prop_Silo"),
    QStringLiteral("frmInpCulture"),
    QStringLiteral("frmMillingBlend"),
};
// Opened by the device exchange's milling-blend button, not by a menu.
const QString MillingBlend = QStringLiteral("frmMillingBlend");

// Named in the menu windows for the keys' and toolbar's sake, opened by their
// own owners (the rule viewers by F1, the fault list by the route toolbar's
// start check), not through the registry.
const std::set<QString> OpenedOutsideTheRegistry = {
    QStringLiteral("frmShowExpression"),
    QStringLiteral("frmShowRichExpression"),
    QStringLiteral("frmRouteEmergency"),
};

const QString NoWindow = QStringLiteral(": no window to show it yet");

constexpr int LastMenuWindow = static_cast<int>(MenuWindow::frmSilagesSelProp);

QSet<QWidget*> VisibleWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu*>(w))
            shown.insert(w);
    return shown;
}

// The window's name as its class or object is named. Classes without their
// own meta-object are known by their C++ type ("N7granary7frmGrafE").
bool IsWindow(const QWidget* w, const QString& name)
{
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    const QString type = QString::fromLatin1(typeid(*w).name());
    return w->objectName() == name || cls == name || cls.endsWith(QStringLiteral("::") + name)
        || type.contains(QString::number(name.size()) + name + QLatin1Char('E'));
}

QString TypeName(const QWidget* w)
{
    return QString::fromLatin1(typeid(*w).name());
}

class EveryWindow : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(station->settings.WorkMode);
    }
    void TearDown() override { CloseOpened(); }

    int Item(const char* name) const
    {
        const int index = FindItem(QString::fromUtf8(name));
        EXPECT_NE(index, 0) << name;
        return index;
    }
    // A process device is pressed on its panel, which covers its element.
    QPoint Centre(int index) const
    {
        const MimicCanvas& canvas = *window->Canvas();
        if (const auto panel = canvas.devicePanel ? canvas.devicePanel(index) : std::nullopt)
            return panel->Frame.center() / TwipsPerPixel;
        return ItemCentre(index);
    }
    void Pick(int index) { QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(index)); }
    void RightPress(int index)
    {
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, Centre(index));
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->hide();
    }
    // The element's pop-up menu item `name` (with its array index) as the
    // operator chooses it.
    void ChooseElementItem(int element, const char* name, int index)
    {
        Pick(element);
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, element);
        RightPress(element);
        QMenu* shown = window->Picking()->LastPopup();
        ASSERT_NE(shown, nullptr) << name;
        QAction* action = window->Menus()->Item(QString::fromLatin1(name), index);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(shown->actions().contains(action)) << name << " is not in " << qPrintable(shown->objectName());
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << name << " " << index;
        action->trigger();
    }
    void ChooseDeviceItem(int element, const char* name)
    {
        Pick(element);
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, element);
        RightPress(element);
        QAction* action = window->Dialogs()->DeviceMenus().Item(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << name;
        action->trigger();
    }
    void PressKey(int element, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        Pick(element);
        QTest::keyClick(window->picClient(), key, modifiers);
    }
    // The windows shown since `before`; fails unless one of them is `name`.
    void ExpectOpened(const QSet<QWidget*>& before, const QString& name, const QString& how)
    {
        QStringList seen;
        bool found = false;
        for (QWidget* w : VisibleWindows()) {
            if (before.contains(w))
                continue;
            opened_.append(w);
            seen << TypeName(w);
            found = found || IsWindow(w, name);
        }
        EXPECT_TRUE(found) << qPrintable(how) << " opened " << qPrintable(seen.join(QStringLiteral(", ")))
                           << " instead of " << qPrintable(name);
    }
    // A window expected still missing says so in the log; any other opens.
    void ExpectShown(const QSet<QWidget*>& before, const QString& name, const QString& how, const test::LogCapture& log)
    {
        if (ExpectedStillMissing.count(name))
            EXPECT_TRUE(log.Lines().contains(name + NoWindow)) << qPrintable(how);
        else
            ExpectOpened(before, name, how);
    }
    static void ExpectOnlyMissingLogged(const test::LogCapture& log)
    {
        for (const QString& line : log.Lines())
            EXPECT_TRUE(line.endsWith(NoWindow) && ExpectedStillMissing.count(line.chopped(NoWindow.size())))
                << qPrintable(line);
    }
    void CloseOpened()
    {
        for (QWidget* w : std::as_const(opened_))
            if (QApplication::topLevelWidgets().contains(w))
                w->close();
        opened_.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<QWidget*> opened_;
};

TEST_F(EveryWindow, TheRegistryKnowsEveryMenuWindowButThoseStillBeingBuilt)
{
    std::set<QString> known;
    for (int w = 1; w <= LastMenuWindow; ++w) {
        const QString name = MenuWindowName(static_cast<MenuWindow>(w));
        ASSERT_FALSE(name.isEmpty()) << w;
        known.insert(name);
        if (OpenedOutsideTheRegistry.count(name))
            continue;
        if (ExpectedStillMissing.count(name))
            EXPECT_FALSE(window->Windows().Has(static_cast<MenuWindow>(w)))
                << qPrintable(name) << " has arrived: take it off ExpectedStillMissing";
        else
            EXPECT_TRUE(window->Windows().Has(static_cast<MenuWindow>(w))) << qPrintable(name);
    }
    for (const QString& name : ExpectedStillMissing)
        EXPECT_TRUE(known.count(name) || name == MillingBlend) << qPrintable(name);
}

TEST_F(EveryWindow, TheMillingBlendButtonHasItsWindow)
{
    const bool installed = bool(station->runtime.startDevices.Services().openMillingBlend);
    if (ExpectedStillMissing.count(MillingBlend))
        EXPECT_FALSE(installed) << "frmMillingBlend has arrived: take it off ExpectedStillMissing";
    else
        EXPECT_TRUE(installed);
}

// Each row: a demonstration element, the item of its pop-up menu, the window.
struct MenuCase
{
    const char* element;
    const char* item;
    int index;
    const char* window;
};

TEST_F(EveryWindow, EachElementMenuOpensItsWindow)
{
    const MenuCase cases[] = {
        { "Конвейер 1", "mnuEquip1", 10, "prop_BMP" },
        { "Конвейер 1", "mnuEquip1", 9, "prop_Sensor" },
        { "Конвейер 1", "mnuEquip1", 12, "frmArchStatus" },
        { "Нория 3", "mnuEquip1", 9, "prop_Sensor_Modb" },
        { "Клапан 1", "mnuFlap1", 3, "prop_VentGate" },
        { "Клапан трёхпозиционный", "mnuFlap3Addr", -1, "prop_Flap3" },
        { "Задвижка силоса 1", "mnuGateAddr", -1, "prop_VentGate" },
        { "Задвижка силоса 1", "mnuGateHistory", -1, "frmArchStatus" },
        { "Задвижка-маркер", "mnuGateAddr", -1, "frmProperty_GateMarker" },
        { "Труба 3 позиция 3", "mnuTubeAddr", -1, "prop_TubeModb" },
        { "Труба 3 позиция 3", "mnuTubeFloatStatus", -1, "prop_TubeStrongco" },
        { "Температура силоса 1", "mnuAnalogProp", -1, "prop_Analog" },
        { "Температура силоса 1", "mnuAnalogCalib", -1, "frmAnalCalibr" },
        { "Температура силоса 1", "mnuViewCalib", -1, "frmAnalogCalibView" },
        { "Температура силоса 1", "mnuAnalogGraf", -1, "frmGraf" },
        { "Температура силоса 1", "mnuImitAn", -1, "frmAnalogImit" },
        { "Питатель нории 1", "mnuInvertorOper", -1, "frmInvertorOper" },
        { "Регулятор подачи", "mnuPIDAddr1", -1, "prop_Regul" },
        { "Регулятор подачи", "mnuPIDParam1", -1, "prop_PID_Param1" },
        { "ПИД-регулятор 1", "mnuPIDParam", -1, "prop_PID_Param" },
        { "Отборник проб", "mnuPulseAddr", -1, "prop_GrainTrier" },
        { "Лот силоса 1", "mnuLotOper", -1, "frmLotRT" },
        { "Весы 1", "mnuScaleAddr", -1, "prop_ScalesBLM64_CP02" },
        { "Весы M2000", "mnuTextAddr", -1, "prop_ScalesM2000" },
        { "Весы приёмки", "mnuTextAddr", -1, "prop_TextBox_BLM64" },
        { "Сообщения", "mnuTextSet", -1, "frmTextCorr" },
        { "Встряхиватель фильтра", "mnuShakerEx", -1, "prop_Shaker" },
        { "Площадка 1", "mnuEquip1", 20, "frmStatusEquip" },
        { "Силос 1", "mnuSylProp", -1, "prop_Silo" },
        { "Площадка 1", "mnuEquip1", 19, "frmSend" },
        { "Задвижка силоса 1", "mnuGateOp", -1, "frmGateOpBelm" },
        { "Весы приёмки", "mnuSetMass", -1, "frmScaleSet" },
    };
    test::LogCapture log("granary.menus");
    for (const MenuCase& c : cases) {
        const QString how = QStringLiteral("%1 %2(%3)").arg(QString::fromUtf8(c.element), c.item).arg(c.index);
        const int element = Item(c.element);
        if (QByteArray(c.item) == "mnuSetMass")  // a weigher whose set value the operator gives
            station->tables.Equip[size_t(element)].Chan[0].Flags = 1;
        const QSet<QWidget*> before = VisibleWindows();
        ChooseElementItem(element, c.item, c.index);
        ExpectShown(before, QString::fromLatin1(c.window), how, log);
        CloseOpened();
    }
    ExpectOnlyMissingLogged(log);
}

// The devices' control windows ("УПРАВЛЕНИЕ") open only in work mode; in
// demonstration the device says it is not active.
TEST_F(EveryWindow, TheDeviceMenusOpenTheirWindows)
{
    struct DeviceCase
    {
        const char* element;
        const char* item;
        const char* window;
    };
    const DeviceCase cases[] = {
        { "Силкорпус 1", "mnuSilSelProp", "frmSilagesSelProp" },
        { "Силкорпус 1", "mnuSilSelControl", "frmSilagesSelProp" },
        { "Увлажнитель 1", "mnuInHumChange", "frmInHumChange" },
        { "УРЗ 1", "mnuURZProp", "frmURZ" },
        { "Увлажнитель 1", "mnuHumidifierProp", "prop_Humidifier" },
        { "Увлажнитель 1", "mnuHumidifierTool", "frmHumidifierTool" },
        { "Увлажнитель 1", "mnuInHumChange", "frmRepair" },  // in repair
    };
    test::LogCapture log("granary.menus");
    for (const DeviceCase& c : cases) {
        const int element = Item(c.element);
        if (QByteArray(c.window) == "frmRepair")
            station->tables.EquipState[size_t(element)].InRepair = 1;
        const QSet<QWidget*> before = VisibleWindows();
        ChooseDeviceItem(element, c.item);
        ExpectShown(before, QString::fromLatin1(c.window), QString::fromUtf8(c.element) + QLatin1Char(' ') + c.item, log);
        CloseOpened();
    }
    ExpectOnlyMissingLogged(log);
}

// The button panels of a machine and a gate open on a double-click at the
// element. (The bunker panel opens the same way on a bunker picture, which the
// demonstration does not have.)
TEST_F(EveryWindow, DoubleClicksOpenTheButtonPanels)
{
    struct PanelCase
    {
        const char* element;
        const char* window;
    };
    const PanelCase cases[] = {
        { "Сепаратор", "frmEquipForm" },
        { "Задвижка силоса 1", "frmGateForm" },
    };
    for (const PanelCase& c : cases) {
        const int element = Item(c.element);
        Pick(element);
        const QSet<QWidget*> before = VisibleWindows();
        QTest::mouseDClick(window->picClient(), Qt::LeftButton, {}, Centre(element));
        ExpectOpened(before, QString::fromLatin1(c.window), QString::fromUtf8(c.element) + QStringLiteral(" double-click"));
        CloseOpened();
    }
}

// The status row's labels reach the picks through their event filter; here
// the picks are called as that filter calls them.
TEST_F(EveryWindow, TheStatusLabelsOpenTheirWindows)
{
    PlantContext& plant = station->runtime.engine.Context();
    plant.tables.Routes.at(0).Status = 1;
    plant.settings.ListOfRepairs = true;
    MimicPicking& picks = *window->Picking();
    struct LabelCase
    {
        const char* how;
        std::function<void()> event;
        const char* window;
    };
    const LabelCase cases[] = {
        { "clock double-click", [&] { picks.lblTime_DblClick(); }, "frmAlarmArch" },
        { "network label click", [&] { picks.lblNet_Click(); }, "frmDebugCan" },
        { "repair shape click", [&] { picks.shaReg_Click(); }, "frmListOfRepairs" },
        { "Shift+Ctrl press on route label 1", [&] { picks.lblRouteStat_MouseDown(1, 1, 1 | 2); }, "frmDebugRoute" },
    };
    for (const LabelCase& c : cases) {
        const QSet<QWidget*> before = VisibleWindows();
        c.event();
        ExpectOpened(before, QString::fromLatin1(c.window), QString::fromLatin1(c.how));
        CloseOpened();
    }
}

TEST_F(EveryWindow, TheKeysOpenTheirWindows)
{
    struct KeyCase
    {
        const char* element;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* window;
    };
    const KeyCase cases[] = {
        { "Конвейер 1", Qt::Key_F3, {}, "prop_BMP" },
        { "Нория 3", Qt::Key_F3, {}, "prop_BMP_Mdb" },
        { "Конвейер 1", Qt::Key_F2, {}, "prop_Sensor" },
        { "Конвейер 1", Qt::Key_F4, {}, "frmArchStatus" },
        { "Бункер 1", Qt::Key_F3, {}, "prop_GrainTank" },
        // In demonstration a pipe of gates offers only the debugging menu.
        { "Труба 2 позиция 1", Qt::Key_F3, {}, "prop_TubeGate" },
        { "Температура силоса 1", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "frmAnalogActual" },
        { "Конвейер 1", Qt::Key_Space, {}, "frmStatusShow" },
        { "Конвейер 1", Qt::Key_F1, {}, "frmShowExpression" },
        { "Конвейер 1", Qt::Key_F1, Qt::ShiftModifier, "frmShowRichExpression" },
    };
    // The correction key works on a channel whose flags allow it.
    station->tables.Equip[size_t(Item("Температура силоса 1"))].Flags |= 8;
    test::LogCapture log("granary.menus");
    for (const KeyCase& c : cases) {
        const QSet<QWidget*> before = VisibleWindows();
        PressKey(Item(c.element), c.key, c.modifiers);
        ExpectOpened(before, QString::fromLatin1(c.window),
            QStringLiteral("%1 key %2").arg(QString::fromUtf8(c.element)).arg(int(c.key), 0, 16));
        CloseOpened();
    }
    ExpectOnlyMissingLogged(log);
}

}  // namespace
}  // namespace granary
