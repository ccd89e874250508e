// The humidifier's control window against the loopback plant-data server
// that plays the humidifier: the fields its mode enables, the commands of
// the mode, and the adjusting-humidity spinner coupled to its box.
#include "devices/humidifier_model.h"

#include "devices/humidifier.h"
#include "support/task_window_bench.h"
#include "ui/main/humidifier_task_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Index = 53;

class HumidifierTaskWindow : public ::testing::Test, public TaskWindowBench
{
protected:
    HumidifierTaskWindow()
    {
        reply = [this](const RequestFrame& f) { return model.Reply(f); };
        EquipRecord& eq = plant.AddItem(Index, 131, 131);
        eq.Name = QStringLiteral("Увлажнитель 1");
        eq.PictureFile = QStringLiteral("% т/ч л/ч");
        eq.Chan[0].Controller = 6;
        eq.AuxParams = { 4, 2 };
        device = StartDevice<Humidifier>(131, Index, 3450, 8550);
    }
    static std::vector<frmHumidifierTask*> Windows() { return TaskWindowBench::Windows<frmHumidifierTask>(); }
    frmHumidifierTask* Open()
    {
        Pass();
        device->SetTaskShow();
        Serve();
        return Windows().empty() ? nullptr : Windows().front();
    }

    HumidifierModel model;
    Humidifier* device = nullptr;
};

TEST_F(HumidifierTaskWindow, TheModeEnablesItsFieldsAndTheSpinnerFollowsTheBox)
{
    model.mode = 4;
    Pass();
    device->SetTaskShow();
    Serve();
    device->SetTaskShow();
    ASSERT_EQ(Windows().size(), 1u);
    frmHumidifierTask& w = *Windows().front();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Управление увлажнением 'Увлажнитель 1'"));
    auto enabled = [&w](const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(); };
    EXPECT_TRUE(enabled("txtGivenWtrStrm"));
    EXPECT_NE(w.findChild<QLineEdit*>(QStringLiteral("txtGivenWtrStrm"))->text(), QStringLiteral("Запрос.."));
    EXPECT_TRUE(enabled("cmdSetGivenWtrStrm"));
    EXPECT_FALSE(enabled("tasktxt1"));
    EXPECT_FALSE(enabled("txtInGrainHum"));
    // Mode 4 of permitted 4, 2: regulation 1, manual, stop.
    ASSERT_EQ(w.cboCommand()->count(), 3);
    EXPECT_EQ(w.cboCommand()->itemText(0), QStringLiteral("Переход в режим регулирования 1"));

    w.tasktxt2()->setText(QStringLiteral("6,5"));
    EXPECT_EQ(w.taskupd2()->value(), 65);
    w.tasktxt2()->setText(QStringLiteral("abc"));
    EXPECT_EQ(w.taskupd2()->value(), 65);
    w.taskupd2()->setValue(72);
    EXPECT_EQ(w.tasktxt2()->text(), QStringLiteral("7.2"));

    EXPECT_TRUE(w.grab().save(PicturePath(QStringLiteral("frmHumidifierTask"))));
    w.close();
    EXPECT_FALSE(device->Display().TaskOpen);
}

TEST_F(HumidifierTaskWindow, TheButtonsCheckAndSendTheirValuesTheResetsAskTheChiefPassword)
{
    model.mode = 2;
    Pass();
    device->SetTaskShow();
    Serve();
    ASSERT_EQ(Windows().size(), 1u);
    frmHumidifierTask& w = *Windows().front();
    auto button = [&w](const char* name) { return w.findChild<QPushButton*>(QString::fromLatin1(name)); };
    // The mode decides which fields are open; each entry opens its own here.
    auto apply = [&](const char* boxName, const char* buttonName, const QString& text) {
        auto* box = w.findChild<QLineEdit*>(QString::fromLatin1(boxName));
        box->setEnabled(true);
        box->setReadOnly(false);
        box->setText(text);
        button(buttonName)->setEnabled(true);
        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        return Serve();
    };

    EXPECT_TRUE(Has(apply("tasktxt2", "taskbtn2", QStringLiteral("-1.5")), "7 [5, 0, 0, 192, 191]"));

    // A negative output humidity and a water stream above a word are refused.
    const size_t before = plant.dialogs.Messages().size();
    EXPECT_TRUE(apply("tasktxt1", "taskbtn1", QStringLiteral("-1.5")).empty());
    EXPECT_TRUE(apply("txtGivenWtrStrm", "cmdSetGivenWtrStrm", QStringLiteral("70000")).empty());
    EXPECT_EQ(plant.dialogs.Messages().size(), before + 2);
    for (const char* text : { "12,5", "12.5" }) {
        model.givenHumidity = 0;
        EXPECT_FALSE(apply("tasktxt1", "taskbtn1", QString::fromLatin1(text)).empty()) << text;
        EXPECT_FLOAT_EQ(model.givenHumidity, 12.5f) << text;
    }

    // The grain reset goes out only after the chief password.
    QTest::mouseClick(button("taskbtn3"), Qt::LeftButton);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_TRUE(Serve().empty());
    prompt.answer = true;
    QTest::mouseClick(button("taskbtn3"), Qt::LeftButton);
    EXPECT_TRUE(Has(Serve(), "5 [1]"));

    // Execute with nothing chosen sends nothing; with a command it sends it.
    w.cboCommand()->setCurrentIndex(-1);
    QTest::mouseClick(button("cmdExecute"), Qt::LeftButton);
    EXPECT_TRUE(Serve().empty());
    ASSERT_GT(w.cboCommand()->count(), 0);
    w.cboCommand()->setCurrentIndex(0);
    const int code = w.cboCommand()->itemData(0).toInt();
    QTest::mouseClick(button("cmdExecute"), Qt::LeftButton);
    const std::vector<QByteArray> sent = Texts(Serve());
    const QByteArray command = QStringLiteral("31 [%1,").arg(code).toLatin1();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const QByteArray& t) { return t.startsWith(command); }))
        << code;
    w.close();
}

// The adjusting humidity's set button shows a spinner change not yet set in
// red and turns grey when pressed; the humidifier's own value arriving in
// the box is no change of the operator's.
TEST_F(HumidifierTaskWindow, TheAdjustingButtonShowsAChangeNotYetSet)
{
    model.mode = 2;
    frmHumidifierTask* w = Open();
    ASSERT_NE(w, nullptr);
    auto* button = w->findChild<QPushButton*>(QStringLiteral("taskbtn2"));
    const QColor red(255, 100, 100);
    EXPECT_NE(w->tasktxt2()->text(), QString());
    EXPECT_NE(button->palette().color(QPalette::Button), red);
    w->taskupd2()->setEnabled(true);
    w->taskupd2()->stepUp();
    EXPECT_EQ(button->palette().color(QPalette::Button), red);
    button->setEnabled(true);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(button->palette().color(QPalette::Button), QColor(210, 210, 210));
    QTest::mouseRelease(button, Qt::LeftButton);
    w->close();
}

// Without a chief password a counter reset is refused with the message that
// names the setting, the prompt never asked; a guarded window does not close.
TEST_F(HumidifierTaskWindow, WithoutAChiefPasswordTheResetsAreRefusedAndSaySo)
{
    chiefPassword.clear();
    model.mode = 2;
    frmHumidifierTask* w = Open();
    ASSERT_NE(w, nullptr);
    for (const char* name : { "taskbtn3", "cmdResetWaterArchive" }) {
        auto* button = w->findChild<QPushButton*>(QString::fromLatin1(name));
        button->setEnabled(true);
        plant.dialogs.Clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(plant.dialogs.Count(), 1) << name;
        EXPECT_TRUE(plant.dialogs.Messages()[0].text.contains(QStringLiteral("[Common]"))) << name;
        EXPECT_TRUE(plant.dialogs.Messages()[0].text.contains(QStringLiteral("ChiefPassword"))) << name;
        EXPECT_TRUE(plant.dialogs.Messages()[0].text.endsWith(QStringLiteral("elevator_Devices.ini"))) << name;
        EXPECT_TRUE(Serve().empty()) << name;
    }
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_FALSE(w->isNotAllowUnload);

    w->isNotAllowUnload = true;
    w->close();
    EXPECT_EQ(Windows().size(), 1u);
    w->isNotAllowUnload = false;
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(Windows().empty());
    EXPECT_FALSE(device->Display().TaskOpen);
}

}  // namespace
}  // namespace granary::test
