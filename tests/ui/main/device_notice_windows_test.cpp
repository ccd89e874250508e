// The device menus of the demonstration station: the control windows are
// not offered out of work mode, a humidifier in repair shows the repair
// notice in place of its input-humidity window, and the humidifier's
// additional properties list its regulators and mark the one clicked.
#include "support/demo_main_window.h"

#include "mimic/element_display.h"
#include "mimic/selection_marks.h"
#include "plant/plant_context.h"
#include "ui/main/device_menus.h"
#include "ui/main/humidifier_task_window.h"
#include "ui/main/humidifier_tool_window.h"
#include "ui/main/operator_dialogs.h"
#include "ui/main/repair_window.h"
#include "ui/main/urz_task_window.h"

#include "ui/main/mimic_canvas.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace granary::test {
namespace {

class DeviceNoticeWindows : public DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        if (HasFatalFailure())
            return;
        plant = &station->runtime.engine.Context();
        regulator = FindItem(QStringLiteral("УРЗ 1"));
        humidifier = FindItem(QStringLiteral("Увлажнитель 1"));
        ASSERT_NE(regulator, 0);
        ASSERT_NE(humidifier, 0);
        window->Dialogs()->DeviceMenus().popup = [this](QMenu* menu, QPoint) { popups.push_back(menu->objectName()); };
    }
    // Picks the device and chooses `item` of the menu its right press pops up.
    void Choose(int index, const char* item)
    {
        // The device is clicked on its panel, which stands in front of its element.
        const auto panel = window->Canvas()->devicePanel(index);
        ASSERT_TRUE(panel.has_value()) << index;
        const QPoint at = panel->Frame.center() / 15;
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, at);
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, index);
        const size_t before = popups.size();
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, at);
        ASSERT_EQ(popups.size(), before + 1) << item;
        QAction* action = window->Dialogs()->DeviceMenus().Item(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    template <typename Window> static std::vector<Window*> Shown()
    {
        std::vector<Window*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<Window*>(w); t && t->isVisible())
                found.push_back(t);
        return found;
    }
    static void Save(QWidget* w, const char* name)
    {
        EXPECT_TRUE(w->grab().save(
            QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    }

    PlantContext* plant = nullptr;
    int regulator = 0;
    int humidifier = 0;
    std::vector<QString> popups;
};

TEST_F(DeviceNoticeWindows, OutOfWorkModeTheControlWindowsSayTheDeviceIsNotActive)
{
    Choose(regulator, "mnuURZControl");
    Choose(humidifier, "mnuHumidifierControl");
    ASSERT_EQ(dialogs.Count(), 2);
    for (const auto& m : dialogs.Messages())
        EXPECT_EQ(m.text, QStringLiteral("В демонстрационном режиме устройство не активно!"));
    EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("Управление 'УРЗ 1'"));
    EXPECT_TRUE(Shown<frmURZTask>().empty());
    EXPECT_TRUE(Shown<frmHumidifierTask>().empty());
}

TEST_F(DeviceNoticeWindows, AHumidifierInRepairShowsTheRepairNotice)
{
    Choose(humidifier, "mnuHumidifierRepair");
    Choose(humidifier, "mnuInHumChange");
    Choose(humidifier, "mnuInHumChange");  // each choice a window of its own
    const std::vector<frmRepair*> shown = Shown<frmRepair>();
    ASSERT_EQ(shown.size(), 2u);
    frmRepair* notice = shown.front();
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Управление"));
    EXPECT_EQ(notice->tasklab1()->text(), QStringLiteral("Устройство находится в состоянии ремонта!"));
    Save(notice, "frmRepair");
    for (frmRepair* w : shown)
        QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(Shown<frmRepair>().empty());
}

// Closing takes the mark away from the regulator clicked in the list, but
// leaves a mark that went to another element in between.
TEST_F(DeviceNoticeWindows, TheToolListsTheRegulatorsAndTakesItsOwnMarkAwayOnly)
{
    const SelectionMark& square = plant->mimic.Marks.Single[0];
    auto openTool = [this]() -> frmHumidifierTool* {
        Choose(humidifier, "mnuHumidifierTool");
        const std::vector<frmHumidifierTool*> shown = Shown<frmHumidifierTool>();
        return shown.size() == 1 ? shown.front() : nullptr;
    };
    frmHumidifierTool* tool = openTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->windowTitle(), QStringLiteral("Дополнительные свойства увлажнения"));
    EXPECT_EQ(tool->lblHeading()->text(),
        QStringLiteral("Настройка режима работы 2 (для  получения данных о расходе зерна с компонентов УРЗ)"));
    EXPECT_EQ(tool->lblName()->text(), QStringLiteral("Увлажнитель 1"));
    ASSERT_EQ(tool->lstURZ()->count(), 1);
    EXPECT_EQ(tool->lstURZ()->item(0)->text(), QStringLiteral("УРЗ 1"));
    EXPECT_TRUE(tool->lstURZ()->isEnabled());
    EXPECT_FALSE(square.Visible);

    QListWidget* list = tool->lstURZ();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(tool->ChosenRegulator(), regulator);
    EXPECT_TRUE(square.Visible);
    EXPECT_EQ(plant->mimic.Marks.Square1Equip, regulator);
    Save(tool, "frmHumidifierTool");
    QTest::keyClick(list, Qt::Key_Escape, Qt::ShiftModifier);  // Esc with Shift does not close
    ASSERT_EQ(Shown<frmHumidifierTool>().size(), 1u);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(Shown<frmHumidifierTool>().empty());
    EXPECT_FALSE(square.Visible);
    EXPECT_EQ(plant->mimic.Marks.Square1Equip, 0);

    tool = openTool();
    ASSERT_NE(tool, nullptr);
    list = tool->lstURZ();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(square.Visible);
    GetEquipMimicControl(*plant, humidifier);  // another element marked meanwhile
    QTest::mouseClick(tool->cmdYes(), Qt::LeftButton);
    EXPECT_TRUE(Shown<frmHumidifierTool>().empty());
    EXPECT_TRUE(square.Visible);
    EXPECT_EQ(plant->mimic.Marks.Square1Equip, humidifier);
}

}  // namespace
}  // namespace granary::test
