// The regulator's control window on the mimic's device panels, against the
// loopback plant-data server that plays the regulator: one window per
// device, the set stream refused or sent, the reset behind the chief
// password, the commands of the mode.
#include "devices/device_bench.h"
#include "devices/regulator_model.h"

#include "devices/device_settings.h"
#include "devices/urz_device.h"
#include "mimic/display_record.h"
#include "support/test_app.h"
#include "ui/main/device_panels.h"
#include "ui/main/urz_task_window.h"
#include "util/cp1251.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Index = 43;

struct AnsweringPrompt : PasswordPrompt
{
    bool Request(const QString& valid, const QString&) override
    {
        ++asked;
        return answer && valid == QStringLiteral("boss");
    }
    bool answer = false;
    int asked = 0;
};

// Widgets need the application before the bench would make a core one.
struct WidgetApp
{
    WidgetApp() { TestApp(); }
};

class UrzTaskWindow : public ::testing::Test, public WidgetApp, public DeviceBench
{
protected:
    UrzTaskWindow()
    {
        reply = [this](const RequestFrame& f) { return model.Reply(f); };
        EquipRecord& eq = plant.AddItem(Index, 130, 130);
        eq.Name = QStringLiteral("УРЗ 1");
        eq.TechNum = QStringLiteral("т/ч");
        eq.Chan[0].Controller = 5;
        eq.Chan[0].Channel = 2;
        WriteIni(
            ToCp1251(QStringLiteral("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=%1\r\n").arg(peer.Port())));
        LoadDevicesSettings(
            host.DevicesIni, dir.path() + QStringLiteral("/test"), host.Settings, plant.settings.devicesCommon);
        plant.settings.LogPath = dir.path() + QStringLiteral("/log");
        device = static_cast<URZDevice*>(CreateDevice(130, host, ctx, Index, 2250, 8700));
        Load(true);
        EXPECT_TRUE(WaitFor([this] { return Connected() && peer.HasClient(); }));
        TaskWindowServices services;
        services.prompt = &prompt;
        services.chiefPassword = &chief;
        panels = std::make_unique<DevicePanels>(plant.devices, canvas, services);
        canvas.devicePanel(Index);  // the panel is painted: the device paints through it
    }
    ~UrzTaskWindow() override { panels.reset(); }

    static std::vector<frmURZTask*> Windows()
    {
        std::vector<frmURZTask*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<frmURZTask*>(w); t && t->isVisible())
                found.push_back(t);
        return found;
    }

    RegulatorModel model;
    URZDevice* device = nullptr;
    MimicElements elements;
    MimicCanvas canvas { elements };
    AnsweringPrompt prompt;
    const QString chief = QStringLiteral("boss");
    std::unique_ptr<DevicePanels> panels;
};

TEST_F(UrzTaskWindow, OneWindowShowsTheModesCommandsAndTakesTheOperatorsInput)
{
    model.state = 3;
    model.setStream = 900;
    Pass();
    device->SetTaskShow();
    Serve();
    device->SetTaskShow();
    ASSERT_EQ(Windows().size(), 1u);
    frmURZTask& w = *Windows().front();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Управление УРЗ 'УРЗ 1'"));
    EXPECT_EQ(w.tasktxt1()->text(), QStringLiteral("900"));
    ASSERT_EQ(w.cboCommand()->count(), 4);
    EXPECT_EQ(w.cboCommand()->itemText(0), QStringLiteral("Переход в автоматический режим"));
    EXPECT_TRUE(w.cmdExecute()->isEnabled());

    // A set stream the parser refuses is not sent; a good one is.
    w.tasktxt1()->setText(QStringLiteral("32768"));
    QTest::mouseClick(w.taskbtn1(), Qt::LeftButton);
    EXPECT_EQ(plant.dialogs.Messages().size(), 1u);
    EXPECT_TRUE(Serve().empty());
    w.tasktxt1()->setText(QStringLiteral("1200"));
    QTest::mouseClick(w.taskbtn1(), Qt::LeftButton);
    EXPECT_TRUE(Has(Serve(), "11 [1, 2, 176, 4]"));
    EXPECT_EQ(model.setStream, 1200);

    // The reset asks the chief password; refused, nothing goes out.
    QTest::mouseClick(w.taskbtn2(), Qt::LeftButton);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_TRUE(Serve().empty());
    prompt.answer = true;
    QTest::mouseClick(w.taskbtn2(), Qt::LeftButton);
    EXPECT_TRUE(Has(Serve(), "4 [1, 2]"));
    // Confirmed once, the same window resets again without asking.
    prompt.answer = false;
    QTest::mouseClick(w.taskbtn2(), Qt::LeftButton);
    EXPECT_EQ(prompt.asked, 2);
    EXPECT_TRUE(Has(Serve(), "4 [1, 2]"));

    w.cboCommand()->setCurrentIndex(3);  // closing
    QTest::mouseClick(w.cmdExecute(), Qt::LeftButton);
    EXPECT_TRUE(Has(Serve(), "31 [2, 1, 1]"));

    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmURZTask.png");
    EXPECT_TRUE(w.grab().save(png));
    w.close();
    EXPECT_FALSE(device->Display().TaskOpen);
    EXPECT_TRUE(Windows().empty());
}

}  // namespace
}  // namespace granary::test
