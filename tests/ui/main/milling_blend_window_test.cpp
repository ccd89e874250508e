// The milling-batch blend on the demonstration station: the main window's
// button opens it over the four regulators the device settings name, the
// operator's typing recalculates it, Enter and "Отмена" close it with nothing
// applied, and the confirmed job stores the largest line stream.
#include "devices/start_devices.h"
#include "devices/urz_device.h"
#include "support/demo_main_window.h"
#include "ui/main/milling_blend_window.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

using C = BlendControl;

class MillingBlendWindow : public DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        if (HasFatalFailure())
            return;
        host = &station->runtime.startDevices;
    }
    // A click on the main window's button; the blend it opened, if any.
    frmMillingBlend* Open()
    {
        auto* button = window->findChild<QPushButton*>(QStringLiteral("cmdMillingBlend"));
        EXPECT_TRUE(button && button->isVisible());
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        // A closed window is deleted later; the open one is the shown one.
        frmMillingBlend* blend = nullptr;
        for (frmMillingBlend* shown : window->findChildren<frmMillingBlend*>())
            if (shown->isVisible())
                blend = shown;
        // The focus rules need the window to hold the keyboard focus.
        if (blend)
            QApplication::setActiveWindow(blend);
        return blend;
    }
    // The operator replaces the text of a box.
    static void Retype(frmMillingBlend& w, C box, const QString& text)
    {
        QLineEdit* edit = w.Box(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    QByteArray DevicesIni() const
    {
        QFile file(host->DevicesIni.name());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    frmStartDevices* host = nullptr;
};

TEST_F(MillingBlendWindow, TheButtonOpensTheBlendAndEnterClosesItWithNothingApplied)
{
    EXPECT_EQ(host->Settings.MillingBlendEquip, (std::array<int, 4> { 77, 78, 79, 80 }));
    QPointer<frmMillingBlend> w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Задание помольной партии"));
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblURZ21Percent"))->text(), QStringLiteral("УРЗ 2.1, %"));
    // Demonstration: no regulator has a fresh stream, so everything is 0 and 50 %.
    EXPECT_EQ(w->lblGeneralStream()->text(), QStringLiteral("0"));
    EXPECT_EQ(w->Box(C::txtLine1StreamRel)->text(), QStringLiteral("50"));

    Retype(*w, C::txtLineMaxStream, QStringLiteral("4000"));
    Retype(*w, C::txtLine1Stream, QStringLiteral("300"));
    EXPECT_EQ(w->lblGeneralStream()->text(), QStringLiteral("300"));
    EXPECT_EQ(w->lblStream(0)->text(), QStringLiteral("150"));
    EXPECT_EQ(w->Box(C::txtLine1StreamRel)->text(), QStringLiteral("100"));

    // Emptied, the box is refused; left, it shows and counts 0.
    Retype(*w, C::txtLine1Stream, QString());
    EXPECT_EQ(w->MsgBar()->currentMessage(), QStringLiteral("Некорректный ввод значения расхода для линии 1!"));
    EXPECT_FALSE(w->Button(C::cmdSetJob)->isEnabled());
    EXPECT_EQ(w->Box(C::txtLine1Stream)->palette().color(QPalette::Base), QColor(230, 192, 114));
    w->Box(C::txtLine2Stream)->setFocus();
    EXPECT_EQ(w->Box(C::txtLine1Stream)->text(), QStringLiteral("0"));
    EXPECT_EQ(w->lblGeneralStream()->text(), QStringLiteral("0"));
    EXPECT_TRUE(w->Button(C::cmdSetJob)->isEnabled());
    EXPECT_TRUE(w->MsgBar()->currentMessage().isEmpty());

    Retype(*w, C::txtLine1Stream, QStringLiteral("1000"));
    Retype(*w, C::txtLine1Stream1Rel, QStringLiteral("12,5"));
    EXPECT_EQ(w->lblStream(0)->text(), QStringLiteral("125"));
    EXPECT_EQ(w->Box(C::txtLine1Stream2Rel)->text(), QStringLiteral("87.5"));
    EXPECT_TRUE(w->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmMillingBlend.png")));

    // Enter in a box presses "Отмена": nothing reaches the regulators or the file.
    QTest::keyClick(w->Box(C::txtLine1Stream1Rel), Qt::Key_Return);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(host->Settings.MillingBlendLineMaxStream, 5000);
    EXPECT_TRUE(DevicesIni().contains("MillingBlendLineMaxStream=5000\r\n"));
    EXPECT_EQ(dialogs.Count(), 0);

    // A new window starts from the regulators again; "Отмена" closes it too.
    QPointer<frmMillingBlend> again = Open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Box(C::txtLineMaxStream)->text(), QStringLiteral("5000"));
    QTest::mouseClick(again->Button(C::cmdCancel), Qt::LeftButton);
    EXPECT_TRUE(!again || !again->isVisible());
}

TEST_F(MillingBlendWindow, TheJobIsBlockedBeyondARegulatorsRangeAndSetAfterYes)
{
    QPointer<frmMillingBlend> w = Open();
    ASSERT_TRUE(w);
    Retype(*w, C::txtLineMaxStream, QStringLiteral("100000"));
    Retype(*w, C::txtLine1Stream, QStringLiteral("70000"));
    Retype(*w, C::txtLine1Stream1Rel, QStringLiteral("100"));
    EXPECT_EQ(w->lblStream(0)->text(), QStringLiteral("70000"));
    EXPECT_FALSE(w->Button(C::cmdSetJob)->isEnabled());
    EXPECT_EQ(w->MsgBar()->currentMessage(),
        QStringLiteral("Значение расхода для УРЗ 1.1 должно быть в пределах 0 .. 65535!"));

    Retype(*w, C::txtLine1Stream1Rel, QStringLiteral("60"));
    ASSERT_TRUE(w->Button(C::cmdSetJob)->isEnabled());
    dialogs.Answer(DialogResult::No);
    QTest::mouseClick(w->Button(C::cmdSetJob), Qt::LeftButton);
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text,
        QStringLiteral("Вы уверены, что вы хотите произвести установку рассчитанных значений"));
    EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("Внимание!"));
    EXPECT_EQ(dialogs.Messages()[0].buttons, DialogButtons::YesNo);
    EXPECT_TRUE(w && w->isVisible());
    EXPECT_TRUE(DevicesIni().contains("MillingBlendLineMaxStream=5000\r\n"));

    dialogs.Answer(DialogResult::Yes);
    QTest::mouseClick(w->Button(C::cmdSetJob), Qt::LeftButton);
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(host->Settings.MillingBlendLineMaxStream, 100000);
    EXPECT_TRUE(DevicesIni().contains("MillingBlendLineMaxStream=100000\r\n"));
}

TEST_F(MillingBlendWindow, AnIndexThatIsNoRegulatorKeepsTheWindowShut)
{
    // Item 53 is the humidifier.
    host->Settings.MillingBlendEquip = { 77, 78, 79, 53 };
    EXPECT_EQ(Open(), nullptr);
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text,
        QStringLiteral("Элемент 53 из MillingBlendEquip не является регулятором расхода зерна!"));
    EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("Задание помольной партии"));
}

}  // namespace
}  // namespace granary::test
