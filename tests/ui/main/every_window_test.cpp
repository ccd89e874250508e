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
#include "ui/main/route_status_labels.h"
#include "ui/main/status_area.h"
#include "ui/operator/window_registry.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeinfo>

namespace granary {
namespace {

// Named in the menu windows for the keys' and toolbar's sake, opened by their
// own owners (the rule viewers by F1, the fault list by the route toolbar's
// start check), not through the registry.
const std::set<QString> OpenedOutsideTheRegistry = {
    QStringLiteral("frmShowExpression"),
    QStringLiteral("frmShowRichExpression"),
    QStringLiteral("frmRouteEmergency"),
};

const QString NoWindow = QStringLiteral(": no window to show it yet");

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

// One way of opening a window: what the operator does, and the window.
struct OpenCase
{
    QString how;
    std::function<void()> open;
    QString window;
};

class EveryWindow : public test::DemoRouteWindowTest
{
protected:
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
    void Select(int index)
    {
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(index));
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, index);
    }
    void RightPress(int index)
    {
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, Centre(index));
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->hide();
    }
    // Item `item` (`index` in an item array) of the menu the element pops up.
    OpenCase Menu(const char* element, const char* item, int index, const char* name)
    {
        const QString how = QStringLiteral("%1 %2(%3)").arg(QString::fromUtf8(element), item).arg(index);
        return { how,
            [this, element, item, index] {
                const int e = Item(element);
                Select(e);
                RightPress(e);
                QMenu* shown = window->Picking()->LastPopup();
                ASSERT_NE(shown, nullptr) << item;
                QAction* action = window->Menus()->Item(QString::fromLatin1(item), index);
                ASSERT_NE(action, nullptr) << item;
                ASSERT_TRUE(shown->actions().contains(action))
                    << item << " is not in " << qPrintable(shown->objectName());
                ASSERT_TRUE(action->isVisible() && action->isEnabled()) << item << " " << index;
                action->trigger();
            },
            QString::fromLatin1(name) };
    }
    OpenCase DeviceMenu(const char* element, const char* item, const char* name)
    {
        return { QString::fromUtf8(element) + QLatin1Char(' ') + item,
            [this, element, item] {
                const int e = Item(element);
                Select(e);
                RightPress(e);
                QAction* action = window->Dialogs()->DeviceMenus().Item(QString::fromLatin1(item));
                ASSERT_NE(action, nullptr) << item;
                ASSERT_TRUE(action->isVisible() && action->isEnabled()) << item;
                action->trigger();
            },
            QString::fromLatin1(name) };
    }
    OpenCase Key(const char* element, Qt::Key key, Qt::KeyboardModifiers modifiers, const char* name)
    {
        return { QStringLiteral("%1 key %2").arg(QString::fromUtf8(element)).arg(int(key), 0, 16),
            [this, element, key, modifiers] {
                Select(Item(element));
                QTest::keyClick(window->picClient(), key, modifiers);
            },
            QString::fromLatin1(name) };
    }
    OpenCase DoubleClick(const char* element, const char* name)
    {
        return { QString::fromUtf8(element) + QStringLiteral(" double-click"),
            [this, element] {
                const int e = Item(element);
                Select(e);
                QTest::mouseDClick(window->picClient(), Qt::LeftButton, {}, Centre(e));
            },
            QString::fromLatin1(name) };
    }

    // Each case opens its window, or, for one expected still missing, says in
    // the log that it has none; nothing else is logged.
    void ExpectEachOpens(const std::vector<OpenCase>& cases)
    {
        test::LogCapture log("granary.menus");
        for (const OpenCase& c : cases) {
            const QSet<QWidget*> before = VisibleWindows();
            c.open();
            ExpectOpened(before, c.window, c.how);
            CloseOpened();
        }
        for (const QString& line : log.Lines())
            EXPECT_FALSE(line.endsWith(NoWindow)) << qPrintable(line);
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

TEST_F(EveryWindow, TheRegistryKnowsEveryMenuWindow)
{
    // Every value after None has a name; the first without one is past the end.
    std::set<QString> known;
    for (int w = 1;; ++w) {
        const QString name = MenuWindowName(static_cast<MenuWindow>(w));
        if (name.isEmpty())
            break;
        known.insert(name);
        if (OpenedOutsideTheRegistry.count(name))
            continue;
        EXPECT_TRUE(window->Windows().Has(static_cast<MenuWindow>(w))) << qPrintable(name);
    }
    EXPECT_TRUE(known.count(QStringLiteral("frmSilagesSelProp")));
}

TEST_F(EveryWindow, TheMillingBlendButtonHasItsWindow)
{
    EXPECT_TRUE(bool(station->runtime.startDevices.Services().openMillingBlend));
}

TEST_F(EveryWindow, EachElementMenuOpensItsWindow)
{
    // A weigher whose set value the operator gives.
    station->tables.Equip[size_t(Item("Весы приёмки"))].Chan[0].Flags = 1;
    ExpectEachOpens({
        Menu("Конвейер 1", "mnuEquip1", 10, "prop_BMP"),
        Menu("Конвейер 1", "mnuEquip1", 9, "prop_Sensor"),
        Menu("Конвейер 1", "mnuEquip1", 12, "frmArchStatus"),
        Menu("Нория 3", "mnuEquip1", 9, "prop_Sensor_Modb"),
        Menu("Клапан 1", "mnuFlap1", 3, "prop_VentGate"),
        Menu("Клапан трёхпозиционный", "mnuFlap3Addr", -1, "prop_Flap3"),
        Menu("Задвижка силоса 1", "mnuGateAddr", -1, "prop_VentGate"),
        Menu("Задвижка силоса 1", "mnuGateHistory", -1, "frmArchStatus"),
        Menu("Задвижка силоса 1", "mnuGateOp", -1, "frmGateOpBelm"),
        Menu("Задвижка-маркер", "mnuGateAddr", -1, "frmProperty_GateMarker"),
        Menu("Труба 3 позиция 3", "mnuTubeAddr", -1, "prop_TubeModb"),
        Menu("Труба 3 позиция 3", "mnuTubeFloatStatus", -1, "prop_TubeStrongco"),
        Menu("Силос 1", "mnuSylProp", -1, "prop_Silo"),
        Menu("Температура силоса 1", "mnuAnalogProp", -1, "prop_Analog"),
        Menu("Температура силоса 1", "mnuAnalogCalib", -1, "frmAnalCalibr"),
        Menu("Температура силоса 1", "mnuViewCalib", -1, "frmAnalogCalibView"),
        Menu("Температура силоса 1", "mnuAnalogGraf", -1, "frmGraf"),
        Menu("Температура силоса 1", "mnuImitAn", -1, "frmAnalogImit"),
        Menu("Питатель нории 1", "mnuInvertorOper", -1, "frmInvertorOper"),
        Menu("Регулятор подачи", "mnuPIDAddr1", -1, "prop_Regul"),
        Menu("Регулятор подачи", "mnuPIDParam1", -1, "prop_PID_Param1"),
        Menu("ПИД-регулятор 1", "mnuPIDParam", -1, "prop_PID_Param"),
        Menu("Отборник проб", "mnuPulseAddr", -1, "prop_GrainTrier"),
        Menu("Лот силоса 1", "mnuLotOper", -1, "frmLotRT"),
        Menu("Весы 1", "mnuScaleAddr", -1, "prop_ScalesBLM64_CP02"),
        Menu("Весы M2000", "mnuTextAddr", -1, "prop_ScalesM2000"),
        Menu("Весы приёмки", "mnuTextAddr", -1, "prop_TextBox_BLM64"),
        Menu("Весы приёмки", "mnuSetMass", -1, "frmScaleSet"),
        Menu("Сообщения", "mnuTextSet", -1, "frmTextCorr"),
        Menu("Встряхиватель фильтра", "mnuShakerEx", -1, "prop_Shaker"),
        Menu("Площадка 1", "mnuEquip1", 20, "frmStatusEquip"),
        Menu("Площадка 1", "mnuEquip1", 19, "frmSend"),
    });
}

// The pit's crop entry opens only while the station's crop check is on (the
// route editor's "РАЗРЕШЕН КОНТР. КУЛЬТ").
TEST_F(EveryWindow, TheCropEntryOpensFromThePitWhileCropControlIsOn)
{
    station->settings.CropControlEnabled = true;
    ExpectEachOpens({ Menu("Завальная яма", "mnuBunk1", 4, "frmInpCulture") });
}

// The devices' control windows ("УПРАВЛЕНИЕ") open only in work mode; in
// demonstration the device says it is not active.
TEST_F(EveryWindow, TheDeviceMenusOpenTheirWindows)
{
    ExpectEachOpens({
        DeviceMenu("Силкорпус 1", "mnuSilSelProp", "frmSilagesSelProp"),
        DeviceMenu("Силкорпус 1", "mnuSilSelControl", "frmSilagesSelProp"),
        DeviceMenu("Увлажнитель 1", "mnuInHumChange", "frmInHumChange"),
        DeviceMenu("УРЗ 1", "mnuURZProp", "frmURZ"),
        DeviceMenu("Увлажнитель 1", "mnuHumidifierProp", "prop_Humidifier"),
        DeviceMenu("Увлажнитель 1", "mnuHumidifierTool", "frmHumidifierTool"),
    });
    // A humidifier in repair answers the input-humidity item with its notice.
    station->tables.EquipState[size_t(Item("Увлажнитель 1"))].InRepair = 1;
    ExpectEachOpens({ DeviceMenu("Увлажнитель 1", "mnuInHumChange", "frmRepair") });
}

// The button panels of a machine and a gate open on a double-click at the
// element. (The bunker panel opens the same way on a bunker picture, which the
// demonstration does not have.)
TEST_F(EveryWindow, DoubleClicksOpenTheButtonPanels)
{
    ExpectEachOpens({
        DoubleClick("Сепаратор", "frmEquipForm"),
        DoubleClick("Задвижка силоса 1", "frmGateForm"),
    });
}

TEST_F(EveryWindow, TheStatusLabelsOpenTheirWindows)
{
    plant->tables.Routes.at(0).Status = 1;
    plant->settings.ListOfRepairs = true;
    RouteStatusLabels* labels = InstallStatusArea();
    StatusArea* area = window->Status();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(labels->lblRouteStat(1), nullptr);
    ExpectEachOpens({
        { QStringLiteral("clock double-click"), [&] { QTest::mouseDClick(labels->lblTime(), Qt::LeftButton); },
            QStringLiteral("frmAlarmArch") },
        { QStringLiteral("network label click"), [&] { QTest::mouseClick(area->lblNet(), Qt::LeftButton); },
            QStringLiteral("frmDebugCan") },
        { QStringLiteral("repair shape click"), [&] { QTest::mouseClick(area->shaReg(), Qt::LeftButton); },
            QStringLiteral("frmListOfRepairs") },
        { QStringLiteral("Shift+Ctrl click on route label 1"),
            [&] {
                QTest::mouseClick(
                    labels->lblRouteStat(1), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
            },
            QStringLiteral("frmDebugRoute") },
    });
}

// The sensor switch of the demonstration: a left click turns the sensor
// checks off and on, a right press offers the debugging menu, whose items set
// the speed of starts and stops.
TEST_F(EveryWindow, TheSensorSwitchTurnsTheChecksAndOffersTheDebugMenu)
{
    InstallStatusArea();
    QLabel* sens = window->Status()->labSens();
    ASSERT_TRUE(sens->isVisible());
    bool& suppressed = station->runtime.sensorReactions.SensorsSuppressed;
    ASSERT_FALSE(suppressed);
    EXPECT_EQ(sens->toolTip(), QStringLiteral("ДАТЧИКИ ПОДКЛЮЧЕНЫ"));
    EXPECT_EQ(sens->palette().color(sens->backgroundRole()), QColor(0, 255, 0));

    QTest::mouseClick(sens, Qt::LeftButton);
    EXPECT_TRUE(suppressed);
    EXPECT_EQ(sens->toolTip(), QStringLiteral("ДАТЧИКИ ОТКЛЮЧЕНЫ"));
    EXPECT_EQ(sens->palette().color(sens->backgroundRole()), QColor(255, 0, 0));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QTest::mousePress(sens, Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("ОТЛАДКА"));
    QAction* fivefold = window->Menus()->Item(QStringLiteral("mnuDebugTime5"));
    ASSERT_TRUE(menu->actions().contains(fivefold));
    fivefold->trigger();
    menu->hide();
    EXPECT_EQ(plant->settings.SpeedFactor, 5);
    EXPECT_TRUE(fivefold->isChecked());
    EXPECT_TRUE(suppressed) << "the right press leaves the checks as they are";
}

// The modeless windows the main window opens belong to it: the full-screen
// mimic would otherwise cover them at the next click, for good. The window
// manager keeps a window above its owner only when the window is of a
// transient type (a dialog) and names that owner; a plain window that names
// one is still left to fall behind. Opened again, each stays the one window
// of its kind, above the main window.
TEST_F(EveryWindow, TheStatusRouteDebugAndValueEntryWindowsStandAboveTheMainWindow)
{
    plant->tables.Routes.at(0).Status = 1;
    RouteStatusLabels* labels = InstallStatusArea();
    ASSERT_NE(labels->lblRouteStat(1), nullptr);
    const OpenCase cases[] = {
        Key("Вентилятор АС", Qt::Key_Space, {}, "frmStatusShow"),
        { QStringLiteral("Shift+Ctrl click on route label 1"),
            [&] {
                QTest::mouseClick(
                    labels->lblRouteStat(1), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
            },
            QStringLiteral("frmDebugRoute") },
        { QStringLiteral("click on the inverter's decoration"),
            [this] { QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(Item("ЧП 1"))); },
            QStringLiteral("Form1") },
    };
    ASSERT_NE(window->windowHandle(), nullptr);
    for (const OpenCase& c : cases) {
        for (const bool again : { false, true }) {
            SCOPED_TRACE(again ? "opened again" : "opened");
            const QSet<QWidget*> before = VisibleWindows();
            c.open();
            if (!again)
                ExpectOpened(before, c.window, c.how);
            QList<QWidget*> shown;
            for (QWidget* w : VisibleWindows())
                if (IsWindow(w, c.window))
                    shown.append(w);
            for (QWidget* w : std::as_const(shown))
                if (!opened_.contains(w))
                    opened_.append(w);
            ASSERT_EQ(shown.size(), 1) << qPrintable(c.how);
            QWidget* w = shown.front();
            EXPECT_TRUE(w->isWindow()) << qPrintable(c.how);
            EXPECT_EQ(w->parentWidget(), window.get()) << qPrintable(c.how);
            EXPECT_EQ(w->windowType(), Qt::Dialog) << qPrintable(c.how);
            EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << qPrintable(c.how);
            ASSERT_NE(w->windowHandle(), nullptr) << qPrintable(c.how);
            EXPECT_TRUE(w->windowHandle()->isVisible()) << qPrintable(c.how);
            EXPECT_EQ(w->windowHandle()->type(), Qt::Dialog) << qPrintable(c.how);
            EXPECT_EQ(w->windowHandle()->transientParent(), window->windowHandle()) << qPrintable(c.how);
            // The operator goes back to the mimic; the window stays open.
            Select(Item("Вентилятор АС"));
        }
        CloseOpened();
    }
}

TEST_F(EveryWindow, TheKeysOpenTheirWindows)
{
    // The correction key works on a channel whose flags allow it.
    station->tables.Equip[size_t(Item("Температура силоса 1"))].Flags |= 8;
    ExpectEachOpens({
        Key("Конвейер 1", Qt::Key_F3, {}, "prop_BMP"),
        Key("Нория 3", Qt::Key_F3, {}, "prop_BMP_Mdb"),
        Key("Конвейер 1", Qt::Key_F2, {}, "prop_Sensor"),
        Key("Конвейер 1", Qt::Key_F4, {}, "frmArchStatus"),
        Key("Бункер 1", Qt::Key_F3, {}, "prop_GrainTank"),
        // In demonstration a pipe of gates offers only the debugging menu.
        Key("Труба 2 позиция 1", Qt::Key_F3, {}, "prop_TubeGate"),
        Key("Температура силоса 1", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "frmAnalogActual"),
        Key("Конвейер 1", Qt::Key_Space, {}, "frmStatusShow"),
        Key("Конвейер 1", Qt::Key_F1, {}, "frmShowExpression"),
        Key("Конвейер 1", Qt::Key_F1, Qt::ShiftModifier, "frmShowRichExpression"),
    });
}

}  // namespace
}  // namespace granary
