// The regulator's control window on the mimic's device panels, against the
// loopback plant-data server that plays the regulator: one window per
// device, the set stream refused or sent, the reset behind the chief
// password, the commands of the mode.
#include "devices/regulator_model.h"

#include "devices/urz_device.h"
#include "support/event_wait.h"
#include "support/task_window_bench.h"
#include "ui/main/urz_task_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Index = 43;

class UrzTaskWindow : public ::testing::Test, public TaskWindowBench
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
        device = StartDevice<URZDevice>(130, Index, 2250, 8700);
    }
    static std::vector<frmURZTask*> Windows() { return TaskWindowBench::Windows<frmURZTask>(); }
    frmURZTask* Open()
    {
        Pass();
        device->SetTaskShow();
        Serve();
        return Windows().empty() ? nullptr : Windows().front();
    }

    RegulatorModel model;
    URZDevice* device = nullptr;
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

    EXPECT_TRUE(w.grab().save(PicturePath(QStringLiteral("frmURZTask"))));
    w.close();
    EXPECT_FALSE(device->Display().TaskOpen);
    EXPECT_TRUE(Windows().empty());
}

// "Ok" and Esc close the window and the regulator lets go of it; turning to
// another window closes it too, unless the window is guarded while a dialog
// of its own is up.
TEST_F(UrzTaskWindow, OkEscAndLosingActivationCloseItUnlessGuarded)
{
    QWidget other;
    other.show();
    auto closed = [this] { return Windows().empty() && !device->Display().TaskOpen; };
    auto activate = [](QWidget* w) {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };

    frmURZTask* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cmdOk()->text(), QStringLiteral("Ok"));
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(closed());

    w = Open();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(closed());

    w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(activate(w));
    w->isNotAllowUnload = true;
    ASSERT_TRUE(activate(&other));
    EXPECT_EQ(Windows().size(), 1u);
    EXPECT_TRUE(device->Display().TaskOpen);
    w->isNotAllowUnload = false;
    ASSERT_TRUE(activate(w));
    ASSERT_TRUE(activate(&other));
    EXPECT_TRUE(closed());
}

// The field with the focus decides what Enter does: the stream box sets the
// stream (once), the command list executes; the box offers its text to be
// typed over.
TEST_F(UrzTaskWindow, EnterActsOnTheFocusedField)
{
    model.setStream = 900;
    frmURZTask* w = Open();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    w->cboCommand()->setFocus();
    EXPECT_TRUE(w->cmdExecute()->isDefault());
    EXPECT_FALSE(w->taskbtn1()->isDefault());

    QTest::mouseClick(w->tasktxt1(), Qt::LeftButton);
    EXPECT_TRUE(w->taskbtn1()->isDefault());
    EXPECT_FALSE(w->cmdExecute()->isDefault());
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->tasktxt1()->selectedText() == QStringLiteral("900"); }, EventWaitMs));

    QTest::keyClicks(w->tasktxt1(), QStringLiteral("1300"));
    QTest::keyClick(w->tasktxt1(), Qt::Key_Return);
    const std::vector<QByteArray> sent = Texts(Serve());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), QByteArray("11 [1, 2, 20, 5]")), 1);
    EXPECT_EQ(model.setStream, 1300);
    w->close();
}

}  // namespace
}  // namespace granary::test
