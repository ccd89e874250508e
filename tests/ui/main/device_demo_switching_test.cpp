// Switching the demonstration's regulator and humidifier from their pop-up
// menus: the device takes the mode its command asks for, the item's inputs
// follow on the next scan, and the daily log, the item's state and its panel
// on the mimic tell the operator.
#include "support/demo_main_window.h"
#include "ui/main/device_menus.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/operator_dialogs.h"
#include "util/vb_color.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <iterator>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

class DeviceDemoSwitching : public DemoRouteWindowTest
{
protected:
    // Picks the device's panel, opens its menu with a right press as the
    // operator does and runs item `name`.
    void Choose(int index, const char* name)
    {
        const auto panel = window->Canvas()->devicePanel(index);
        ASSERT_TRUE(panel.has_value()) << index;
        const QPoint at = panel->Frame.center() / 15;
        frmForMenu& menus = window->Dialogs()->DeviceMenus();
        QString shown;
        menus.popup = [&shown](QMenu* menu, QPoint) { shown = menu->objectName(); };
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, at);
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, at);
        ASSERT_FALSE(shown.isEmpty()) << "no device menu on " << index;
        QAction* item = menus.Item(QString::fromLatin1(name));
        ASSERT_TRUE(item && item->isVisible() && item->isEnabled()) << name;
        item->trigger();
    }
    qint32 FrameColour(int index) const { return window->Canvas()->devicePanel(index)->FrameBackColor; }
    // The daily log lines of the item (its name as the plan holds it, padded).
    QStringList LogOf(int index) const
    {
        QStringList lines;
        const QString name = station->tables.Equip[size_t(index)].Name;
        for (const QString& line : DailyLog().split(QStringLiteral("\r\n")))
            if (line.contains(name))
                lines.append(line.mid(line.indexOf(name) + name.size()));
        return lines;
    }
};

TEST_F(DeviceDemoSwitching, TheMenusSwitchBothDevicesAndTheLogTheStateAndThePanelFollow)
{
    struct Case
    {
        const char* name;
        const char* on;
        const char* off;
    };
    const Case cases[] = { { "УРЗ 1", "mnuURZOn", "mnuURZOff" }, { "Увлажнитель 1", "mnuHumidifierOn", "mnuHumidifierOff" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = FindItem(QString::fromUtf8(c.name));
        ASSERT_NE(index, 0);
        const EquipStateRecord& st = station->tables.EquipState[size_t(index)];
        Tick();
        Tick();
        ASSERT_EQ(st.ShownState, 1) << "a device that was never switched on shows off";
        const qint32 idle = FrameColour(index);
        const qsizetype before = LogOf(index).size();

        Choose(index, c.on);
        Tick();
        Tick();
        EXPECT_EQ(st.RunState, 3);
        EXPECT_EQ(st.ShownState, 8);
        EXPECT_EQ(FrameColour(index), VbGreen);
        const QString on[] = { QStringLiteral("КОМАНДА:ВКЛЮЧИТЬ"), QStringLiteral("включено(ДИСТАНЦИОННО)") };
        EXPECT_EQ(LogOf(index).mid(before), QStringList(std::begin(on), std::end(on)));

        Choose(index, c.off);
        Tick();
        Tick();
        EXPECT_EQ(st.RunState, 0);
        EXPECT_EQ(st.ShownState, 1);
        EXPECT_EQ(FrameColour(index), idle);
        const QString onOff[] = { on[0], on[1], QStringLiteral("КОМАНДА: ВЫКЛЮЧИТЬ"), QStringLiteral("выключено") };
        EXPECT_EQ(LogOf(index).mid(before), QStringList(std::begin(onOff), std::end(onOff)));
    }
}

TEST_F(DeviceDemoSwitching, ADeviceInRepairIgnoresTheSwitch)
{
    const int regulator = FindItem(QStringLiteral("УРЗ 1"));
    ASSERT_NE(regulator, 0);
    Choose(regulator, "mnuURZRepair");
    Tick();
    const qsizetype before = LogOf(regulator).size();
    Choose(regulator, "mnuURZOn");
    Tick();
    Tick();
    EXPECT_EQ(station->tables.EquipState[size_t(regulator)].RunState, 0);
    EXPECT_EQ(LogOf(regulator).size(), before);
}

}  // namespace
}  // namespace granary::test
