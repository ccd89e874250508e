// The regulator and inverter windows on screen, opened the way the main
// window opens them (RegulatorWindows through the window registry): what the
// operator can and cannot change in each, and when each closes.
#include "commands/menu_plant.h"
#include "controls/up_down.h"
#include "plant/pulse_view.h"
#include "support/shown_windows.h"
#include "ui/operator/regulator_windows_ui.h"
#include "ui/operator/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Element numbers in the tables and the plan file. The elevator is the machine the inverter is
// linked to.
constexpr int Elevator = 3;
constexpr int Inverter = 7;
constexpr int Regulator = 8;

// Puts the pictures beside the test program, whatever the current folder is. Each run writes over
// the ones from the run before.
QString Png(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// Holds a plan with an elevator, an inverter linked to it and a regulator, each both in memory and
// on disk. Eq reads the memory and Stored the file, and many checks rest on the difference: a
// window may change one and not yet the other. RegulatorWindows opens the windows, either directly
// or through the registry it is registered with.
class RegulatorWindowsTest : public ::testing::Test
{
protected:
    RegulatorWindowsTest()
    {
        plant.AddMachine(Elevator).Name = QStringLiteral("Нория 1").leftJustified(32);
        EquipRecord& inverter = plant.AddItem(Inverter, 12, 41);
        inverter.Name = QStringLiteral("Питатель").leftJustified(32);
        inverter.Chan[0] = { 0, 2, 5, 0 };
        // The link decides whether the operating window may stay open, and the inverter test
        // writes the current under the linked machine's controller.
        inverter.LinkedEquip = Elevator;
        EquipRecord& regulator = plant.AddItem(Regulator, 12, 43);
        regulator.Name = QStringLiteral("Регулятор подачи").leftJustified(32);
        regulator.Chan[0] = { 0, 1, 6, 1 };
        regulator.Chan[1] = { 0, 1, 6, 2 };
        // Comes after the records are filled, so that memory and file start out equal.
        plant.WritePlan();
        windows.Register(registry);
    }
    // Lets pending closing and deletion finish while the members the windows use still exist.
    ~RegulatorWindowsTest() override { Settle(); }

    EquipRecord& Eq(int index) { return plant.tables.Equip[size_t(index)]; }
    // The record as the plan file holds it now (kept until the next call).
    const EquipRecord& Stored(int index)
    {
        // A record that cannot be read becomes a blank one, so the comparison in the test fails
        // instead of the program. The member keeps the returned reference valid, but a second call
        // overwrites it: two results cannot be compared with each other.
        stored = ReadEquipRecord(plant.settings.ProjectBase + QStringLiteral(".pln11"), index).value_or(EquipRecord {});
        return stored;
    }

    // Declared before windows because that is built from plant.ctx. The registry comes later still
    // and is therefore destroyed before the windows registered in it.
    MenuPlant plant;
    // The password check is passed in from outside. This one compares the whole text, so a
    // trailing blank makes it wrong.
    RegulatorWindows windows { plant.ctx, [](const QString& typed) { return typed == QStringLiteral("VAKR"); } };
    WindowRegistry registry;
    EquipRecord stored;
};

TEST_F(RegulatorWindowsTest, RegulatorShowsItsRecordReadOnlyAndItsSettingsItemOpensTheSettings)
{
    ASSERT_TRUE(registry.Show({ MenuWindow::prop_Regul, Regulator }));
    // The registry only tells whether the request was handled, so the window itself is fetched
    // here. QPointer turns null when the window is deleted, which is how these tests see that it
    // has really gone.
    QPointer<prop_Regul> regul = windows.ShowRegul(Regulator);
    ASSERT_TRUE(regul);
    EXPECT_EQ(regul->windowTitle(), QStringLiteral("РЕГУЛЯТОР"));
    EXPECT_EQ(regul->cmbType()->currentText(), QStringLiteral("ЗАДАТЧ.ДЛЯ РЕГУЛ.БЕЗ ПЕРЕДАЧ.ТЕК.ЗНАЧЕНИЯ"));
    EXPECT_EQ(regul->txtCard(1)->text(), QStringLiteral("6"));
    EXPECT_TRUE(regul->txtName()->isReadOnly());
    EXPECT_TRUE(regul->txtCon(0)->isReadOnly());
    EXPECT_TRUE(regul->chkHand()->isHidden());
    EXPECT_TRUE(regul->grab().save(Png("prop_Regul.png")));

    // Typed text reaches nothing; "ЗАПИСАТЬ" writes nothing.
    QTest::keyClicks(regul->txtMinVal(), QStringLiteral("77"));
    // A copy taken after the typing. That it equals both the record and the file after the click
    // shows that neither the keys nor the button changed anything.
    const EquipRecord before = Eq(Regulator);
    QTest::mouseClick(regul->cmdYes(), Qt::LeftButton);
    EXPECT_EQ(Eq(Regulator), before);
    EXPECT_EQ(Stored(Regulator), before);
    EXPECT_TRUE(regul->isVisible());

    // "НЕ УСТАНОВЛЕН": the kind changes in memory and the address rows go.
    Q_EMIT regul->cmbType()->activated(0);
    // The signal is emitted by hand because a combo box sends activated only for a choice by the
    // user, not when code sets the row.
    EXPECT_EQ(Eq(Regulator).PictureType, 0);
    EXPECT_TRUE(regul->txtCon(0)->isHidden());
    EXPECT_TRUE(regul->labMeas()->isHidden());
    // The change of kind is in memory only; the file still holds the 43 the record was created
    // with.
    EXPECT_EQ(Stored(Regulator).PictureType, 43);

    regul->mnuInstall()->trigger();
    Settle();
    EXPECT_TRUE(regul.isNull()) << "the regulator's window closes for its settings";
    prop_RegulCurrent* settings = windows.ShowRegulCurrent(Regulator);
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("НАСТРОЙКА РЕГУЛЯТОРА  F-I"));
}

TEST_F(RegulatorWindowsTest, CurrentSettingsUnlockWithTheSettingsPasswordAndCloseAtTheFourthWrongOne)
{
    QPointer<prop_RegulCurrent> settings = windows.ShowRegulCurrent(Inverter);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->txtPsw()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(settings->UpDnNoSens()->isEnabled());
    EXPECT_FALSE(settings->comSave()->isEnabled());
    EXPECT_TRUE(settings->labY()->isHidden());
    EXPECT_TRUE(settings->labNo()->isHidden());
    EXPECT_EQ(settings->txtNoSens()->text(), QStringLiteral("0,5"));

    // Three wrong entries are allowed and each shows the refusal. The correct one after them still
    // unlocks the window but does not clear the count.
    for (int k = 0; k < 3; ++k) {
        settings->txtPsw()->setText(QStringLiteral("VAKR "));
        QTest::mouseClick(settings->comPassw(), Qt::LeftButton);
        EXPECT_FALSE(settings->labNo()->isHidden()) << k;
    }
    EXPECT_EQ(settings->labNo()->text(), QStringLiteral("Неверный пароль! Повторите!"));
    settings->txtPsw()->setText(QStringLiteral("VAKR"));
    QTest::mouseClick(settings->comPassw(), Qt::LeftButton);
    EXPECT_TRUE(settings->labNo()->isHidden());
    EXPECT_FALSE(settings->labY()->isHidden());
    EXPECT_EQ(settings->labY()->text(), QStringLiteral("Пароль принят!"));
    ASSERT_TRUE(settings->UpDnNoSens()->isEnabled());
    // One step is 0,1: the text goes from 0,5 to 0,6, and the record gets 6 units of 100 mA.
    QTest::mouseClick(settings->UpDnNoSens()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(settings->txtNoSens()->text(), QStringLiteral("0,6"));
    EXPECT_TRUE(settings->grab().save(Png("prop_RegulCurrent.png")));
    QTest::mouseClick(settings->comSave(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(settings.isNull());
    EXPECT_EQ(PulseView(Stored(Inverter)).CurrentDeadZone100mA(), 6);

    // The fourth wrong password of the run closes the window, reopened or not.
    settings = windows.ShowRegulCurrent(Inverter);
    // The fourth wrong entry in all. The count lives in the shared access state and not in the
    // window, so one mistake is enough to close this newly opened one.
    settings->txtPsw()->setText(QStringLiteral("1"));
    QTest::mouseClick(settings->comPassw(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(settings.isNull());
    EXPECT_EQ(windows.Access().WrongCodeCount, 4);
}

TEST_F(RegulatorWindowsTest, ConverterSettingsCloseOnlyOnceStored)
{
    ASSERT_TRUE(registry.Show({ MenuWindow::prop_PID_Param1, Regulator }));
    QPointer<prop_PID_Param1> window = windows.ShowPidParam1(Regulator);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("параметры регулятора"));
    // The fourth text is no number. All five have to be valid before any is stored, which is why
    // the first link is still 0 after the click although "25" would have been accepted.
    const char* texts[] = { "25", "10", "50", "abc", "3" };
    for (int k = 0; k < 5; ++k)
        window->Box(k)->setText(QString::fromLatin1(texts[k]));
    EXPECT_TRUE(window->grab().save(Png("prop_PID_Param1.png")));
    QTest::mouseClick(window->cmdSet(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(window) << "a refused entry keeps the window open";
    EXPECT_EQ(Eq(Regulator).PrevLinks[0], 0);
    window->Box(3)->setText(QStringLiteral("5"));
    QTest::mouseClick(window->cmdSet(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(window.isNull());
    // The boxes go into PrevLinks by position: box 3 into entry 3, read here from the file.
    EXPECT_EQ(Stored(Regulator).PrevLinks[3], 5);
}

TEST_F(RegulatorWindowsTest, InverterOperationStaysOnTopAndHidesTheSetpointByHand)
{
    // Kept in half amperes: 37 shows as 18,5. One step down gives 36, shown as 18. It is set
    // before the window opens because the window fills its box from the record.
    PulseView(Eq(Inverter)).CurrentSetpointHalfAmps() = 37;
    ASSERT_TRUE(registry.Show({ MenuWindow::frmInvertorOper, Inverter }));
    QPointer<frmInvertorOper> window = windows.ShowInvertorOper(Inverter);
    EXPECT_TRUE(window->OnTop().OnTop());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->txtCurr()->text(), QStringLiteral("18,5"));
    EXPECT_TRUE(window->optHand()->isChecked());
    // By hand there is no setpoint to send, so its button is hidden; choosing automatic brings it
    // back.
    EXPECT_TRUE(window->cmdSetR()->isHidden());

    QTest::mouseClick(window->optAuto(), Qt::LeftButton);
    EXPECT_FALSE(window->cmdSetR()->isHidden());
    // The mode is in the file as soon as the option is clicked, without waiting for the setpoint
    // button.
    EXPECT_EQ(Stored(Inverter).AutoMode, -1);
    QTest::mouseClick(window->UpDnCurr()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(window->txtCurr()->text(), QStringLiteral("18"));
    EXPECT_TRUE(window->grab().save(Png("frmInvertorOper.png")));
    QTest::mouseClick(window->cmdSetR(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(PulseView(Stored(Inverter)).CurrentSetpointHalfAmps(), 36);

    // Without a linked element the window closes as soon as it is active.
    PulseView(Eq(Inverter)).LinkedElement() = 0;
    // Opening alone does not close it. The check for a link comes with the activation, so the test
    // activates the window explicitly.
    window = windows.ShowInvertorOper(Inverter);
    QApplication::setActiveWindow(window);
    Settle();
    EXPECT_TRUE(window.isNull());
}

TEST_F(RegulatorWindowsTest, InverterTestWritesTheTypedValuesIntoTheRegisterImage)
{
    // The image counts controllers from 0, so 52 becomes index 51 for the current. The inverter's
    // own 2 becomes index 1 for the frequency.
    Eq(Elevator).Chan[0].Controller = 52;
    frmInvertorDebug* window = windows.ShowInverterDebug(Inverter);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->txtF()->text(), QStringLiteral("0"));
    // The two boxes use a comma and a point on purpose; both have to be understood.
    window->txtF()->setText(QStringLiteral("12,34"));
    window->txtI()->setText(QStringLiteral("-1.25"));
    QTest::mouseClick(window->comSave(), Qt::LeftButton);
    // Values are kept in tenths: 12,34 gives 123.4 and is stored as 123.
    EXPECT_EQ(plant.tables.Images.ModbusRegB.At(1, 102), 123);
    // -1.25 gives -12.5 and becomes -13, so a half is not rounded towards zero.
    EXPECT_EQ(plant.tables.Images.ModbusRegB.At(51, 103), -13);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(RegulatorWindowsTest, RequestsWithoutAnElementShowNothingAndAPulseClickUnloadsThree)
{
    // Element 0 stands for no element. The registry still answers true, so the request counts as
    // handled.
    for (MenuWindow w : { MenuWindow::prop_Regul, MenuWindow::prop_PID_Param1, MenuWindow::frmInvertorOper })
        EXPECT_TRUE(registry.Show({ w, 0 })) << MenuWindowName(w).toStdString();
    // A kind of window this class does not open is answered with false, even for an element that
    // exists.
    EXPECT_FALSE(windows.Show({ MenuWindow::prop_Analog, Regulator }));

    QPointer<prop_Regul> regul = windows.ShowRegul(Inverter);
    QPointer<frmInvertorOper> oper = windows.ShowInvertorOper(Inverter);
    QPointer<prop_PID_Param1> param = windows.ShowPidParam1(Regulator);
    // Closes the regulator's and the operating window together but must leave the converter
    // settings alone, where values may be half entered.
    windows.UnloadPulseDialogs();
    Settle();
    EXPECT_TRUE(regul.isNull());
    EXPECT_TRUE(oper.isNull());
    EXPECT_FALSE(param.isNull()) << "the converter settings stay";
}

}  // namespace
}  // namespace granary::test
