// The small element dialogs on screen: the timed flap window, the gate's
// automatic mode, the device list of a control button, the equipment search,
// the bunker scale settings and the purge time.
#include "commands/command_plant.h"
#include "model/site_profile.h"
#include "ui/operator/button_list_ui.h"
#include "ui/operator/equip_search_ui.h"
#include "ui/operator/flap_switch_ui.h"
#include "ui/operator/scale_set_ui.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Opens each small element dialog on a test plant, types and clicks in it, and checks the outcome
// in the equipment table, the settings, a file or the window itself. Every test builds its own
// DialogPlant, so elements and sent frames do not carry over between tests. Messages raised by a
// dialog are read back from plant.dialogs, and timer ticks are delivered by hand through Fire.
// Values a dialog reads at construction must be in the plant before the window is created.
constexpr int Gate = 5;
constexpr int Button = 20;

// Runs the timer's connected slots before returning, so a tick needs neither an event loop nor a
// real delay. It is invoked by name because QTimer's timeout is a private signal.
void Fire(QTimer& timer)
{
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
}

struct DialogPlant : CommandPlant
{
    DialogPlant()
    {
        // One step is 5 x 100 ms = 0.5 s; the step counts and times in both gate tests follow from
        // it.
        settings.GateStep100ms = 5;
        settings.WorkMode = true;
        EquipRecord& gate = AddGate(Gate);
        gate.Name = QStringLiteral("Задвижка 5").leftJustified(32);
        gate.TimeParam = 30;
        EquipRecord& button = AddItem(Button, 15, 0);
        button.Name = QStringLiteral("Кнопки").leftJustified(32);
        // Thirteen machines, 1 to 14 without the gate's index: one more than a control button's
        // list can take.
        for (int k = 1; k <= 14; ++k)
            if (k != Gate)
                AddMachine(k);
    }
};

TEST(FlapSwitchWindow, DrivesForTheChosenStepsAndWaitsThem)
{
    DialogPlant plant;
    auto* window = new frmFlapSwitch(plant.ctx, Gate);
    window->show();
    // 30 s of travel at 0.5 s a step gives 60 steps, yet the spinner does not rest on its maximum:
    // 60 comes back as 59.
    EXPECT_EQ(window->UpDnGate()->maximum(), 60);
    EXPECT_TRUE(window->TimerGate().isActive());
    window->UpDnGate()->setValue(60);
    EXPECT_EQ(window->UpDnGate()->value(), 59);
    window->UpDnGate()->setValue(4);
    EXPECT_EQ(window->lblTimeOpen()->text(), QStringLiteral("2 c"));
    EXPECT_EQ(window->cmdOpenT()->text(), QStringLiteral("ОТКРЫВАТЬ Задвижка 5"));
    plant.ClearSent();
    QTest::mouseClick(window->cmdOpenT(), Qt::LeftButton);
    EXPECT_EQ(plant.Sent().size(), 3);
    EXPECT_FALSE(window->cmdCloseT()->isEnabled());
    // Four steps were chosen and each tick counts one of them, so the close button is back after
    // the fourth.
    for (int k = 0; k < 4; ++k)
        Fire(window->TimerGate());
    EXPECT_TRUE(window->cmdCloseT()->isEnabled());
    EXPECT_TRUE(window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmFlapSwitch.png")));
    // The window deletes itself after closing. That deletion is a posted DeferredDelete event, so
    // it has to be delivered here before the guard can turn null.
    QPointer<frmFlapSwitch> guard(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(GateAutoWindow, StoresTheStepsAndClosingRowTakesNoInput)
{
    DialogPlant plant;
    auto* window = new frmGateAuto(plant.ctx, Gate);
    window->show();
    EXPECT_EQ(window->UpDown1()->value(), 2);
    EXPECT_EQ(window->txtTon()->text(), QStringLiteral("1"));
    // The spinner writes Param330 at once, with no save button; 7 steps x 0.5 s show as 3,5 with a
    // decimal comma.
    window->UpDown1()->setValue(7);
    EXPECT_EQ(plant.tables.Equip[Gate].Param330, 7);
    EXPECT_EQ(window->txtTon()->text(), QStringLiteral("3,5"));
    QTest::mouseClick(window->chkLogicOn(), Qt::LeftButton);
    EXPECT_EQ(plant.tables.Equip[Gate].Param324, 1);
    EXPECT_FALSE(window->findChild<QSpinBox*>(QStringLiteral("UpDown2"))->isEnabled());
    window->close();
}

TEST(ButtonListWindow, EditsTheListOfTheElementItWasOpenedFor)
{
    DialogPlant plant;
    // The window asks the callback for the picked element; capturing by reference lets the test
    // change the pick between clicks.
    int current = 0;
    frmButt_OnOff window(plant.ctx, [&current] { return current; });
    window.ShowFor(Button);
    // Every control the editing needs takes input.
    for (QWidget* w : std::initializer_list<QWidget*> { window.lstOfEquip(), window.txtName(), window.comAdd(),
             window.comDel(), window.comSave(), window.txtPauseOn(), window.txtPauseOff() })
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(window.txtName()->text(), QStringLiteral("Кнопки").leftJustified(32));
    EXPECT_EQ(window.txtPauseOn()->text(), QStringLiteral("0"));

    // A second control button leaves the open window with the first.
    window.ShowFor(Button - 1);
    EXPECT_EQ(window.ButtonIndex(), Button);

    // Index 5 is left out, so these twelve fill the list exactly. Machine 14 is then refused for
    // the count alone, with a message and no change to the list.
    for (int k : { 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13 }) {
        current = k;
        QTest::mouseClick(window.comAdd(), Qt::LeftButton);
    }
    EXPECT_EQ(window.lstOfEquip()->count(), 12);
    current = 14;
    QTest::mouseClick(window.comAdd(), Qt::LeftButton);
    EXPECT_EQ(window.lstOfEquip()->count(), 12);
    EXPECT_EQ(plant.dialogs.Texts().value(0), QStringLiteral("Превышение допустимого количества устройств(не более 12)!"));

    window.lstOfEquip()->setCurrentRow(0);
    QTest::mouseClick(window.comDel(), Qt::LeftButton);
    EXPECT_EQ(window.lstOfEquip()->count(), 11);
    EXPECT_EQ(window.lstOfEquip()->item(0)->text(), plant.tables.Equip[2].Name);

    window.txtPauseOn()->setText(QStringLiteral("10"));
    window.txtPauseOff()->setText(QStringLiteral("2"));
    window.txtName()->setText(QStringLiteral("Нории"));
    QTest::mouseClick(window.comSave(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    const EquipRecord& button = plant.tables.Equip[Button];
    // With machine 1 deleted, eleven links remain (2 to 4 and 6 to 13), packed from slot 0; the
    // slot behind them reads 0.
    EXPECT_EQ(button.GroupLinks[0], 2);
    EXPECT_EQ(button.GroupLinks[10], 13);
    EXPECT_EQ(button.GroupLinks[11], 0);
    EXPECT_EQ(button.Param326, 10);
    EXPECT_EQ(button.Param328, 2);
    EXPECT_EQ(button.Name, QStringLiteral("Нории").leftJustified(32));

    // Opened again, it shows the element it is opened for now.
    window.ShowFor(Button - 1);
    EXPECT_EQ(window.ButtonIndex(), Button - 1);
    EXPECT_EQ(window.lstOfEquip()->count(), 0);
}

TEST(EquipSearchWindow, FindsIndicesNamesAndAddresses)
{
    DialogPlant plant;
    std::vector<int> shown;
    SearchEquipNew window(plant.ctx);
    window.PictureFine = [&shown](int index) { shown.push_back(index); };
    window.show();

    // Index 31 exists but its element has no name yet, so the search only raises a message. Once
    // named, it goes straight to PictureFine and the list stays empty, while 32 is no index at
    // all.
    window.txtTextIndex()->setText(QStringLiteral("31"));
    QTest::mouseClick(window.SearchButton(), Qt::LeftButton);
    EXPECT_TRUE(plant.dialogs.Texts().value(0) == QStringLiteral("Выбраной индекс не задействованый!"));
    plant.tables.Equip[31].Name = QStringLiteral("Последний").leftJustified(32);
    QTest::mouseClick(window.SearchButton(), Qt::LeftButton);
    EXPECT_EQ(shown, std::vector<int> { 31 });
    EXPECT_EQ(window.ListBoxEquip()->count(), 0);
    window.txtTextIndex()->setText(QStringLiteral("32"));
    QTest::mouseClick(window.SearchButton(), Qt::LeftButton);
    EXPECT_EQ(plant.dialogs.Texts().constLast(), QStringLiteral("Нет такого индекса"));

    window.WordOn()->setChecked(true);
    EXPECT_TRUE(window.txtTextIndex()->text().isEmpty());
    EXPECT_FALSE(window.txtTextIndex()->isVisibleTo(&window));
    window.txtTextWord()->setText(QStringLiteral("Конвейер 1"));
    QTest::mouseClick(window.SearchButton(), Qt::LeftButton);
    QStringList lines;
    for (int k = 0; k < window.ListBoxEquip()->count(); ++k)
        lines << window.ListBoxEquip()->item(k)->text();
    // The typed text may be just part of a name, so 1 and 10 to 14 match; each row shows the bare
    // index.
    EXPECT_EQ(lines, (QStringList { "1", "10", "11", "12", "13", "14" }));
    window.ListBoxEquip()->setCurrentRow(1);
    window.ListBoxEquip_Click();
    EXPECT_EQ(shown.back(), 10);

    window.AdressOn()->setChecked(true);
    // Controller 2, card 1, channel 3 belongs to gate 5 alone in this plant.
    window.txtTextCont()->setText(QStringLiteral("2"));
    window.txtTextPlata()->setText(QStringLiteral("1"));
    window.txtTextChanal()->setText(QStringLiteral("3"));
    QTest::mouseClick(window.SearchButton(), Qt::LeftButton);
    EXPECT_EQ(window.ListBoxEquip()->count(), 1);
    EXPECT_EQ(window.ListBoxEquip()->item(0)->text(), QStringLiteral("5"));
    window.txtTextChanal()->setText(QStringLiteral("9"));
    QTest::mouseClick(window.SearchButton(), Qt::LeftButton);
    EXPECT_EQ(plant.dialogs.Texts().constLast(), QStringLiteral("Нет такого адресса"));
    // Choosing the address search again keeps the three texts; another search empties them.
    window.AdressOn()->click();
    EXPECT_EQ(window.txtTextCont()->text(), QStringLiteral("2"));
    EXPECT_EQ(window.txtTextChanal()->text(), QStringLiteral("9"));
    window.IndexOn()->click();
    EXPECT_TRUE(window.txtTextCont()->text().isEmpty());
    EXPECT_FALSE(window.txtTextCont()->isVisibleTo(&window));
}

TEST(ScaleSetWindow, StoresTheMassesAndCloses)
{
    DialogPlant plant;
    // The site profile is derived from the project name, so the name comes first, and both precede
    // the window.
    plant.settings.ProjectName = QStringLiteral("tolmarek2");
    plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
    EquipRecord& bunker = plant.AddItem(30, 11, 0);
    // Masses on screen are ten times the stored value: 90 here gives the spinner's maximum of 900.
    bunker.Param330 = 90;
    bunker.Chan[0].Controller = 2;
    auto* window = new frmScaleSet(plant.ctx, 30);
    QPointer<frmScaleSet> guard(window);
    window->show();
    EXPECT_FALSE(window->cmdDebugMass()->isVisible());
    EXPECT_EQ(window->UpDown1(3)->maximum(), 900);
    EXPECT_EQ(window->txtMinMass(2)->text(), QStringLiteral("100"));
    // An entry above the maximum is cut to 900 and the window stays open for another try.
    window->txtMinMass(2)->setText(QStringLiteral("2000"));
    QTest::mouseClick(window->commSet(), Qt::LeftButton);
    EXPECT_EQ(window->txtMinMass(2)->text(), QStringLiteral("900"));
    EXPECT_TRUE(window->isVisible());
    // 855 / 10 = 85.5 is stored as 86. An accepted entry also closes the window, and the guard
    // confirms its deletion.
    window->txtMinMass(2)->setText(QStringLiteral("855"));
    QTest::mouseClick(window->commSet(), Qt::LeftButton);
    EXPECT_EQ(bunker.Param324, 86);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(BlastWindow, SetsThePurgeTime)
{
    DialogPlant plant;
    // Folder and file must be ready before frmBlast is built, because its construction already
    // reads the time and puts it into the settings.
    ASSERT_TRUE(QDir(plant.folder.path()).mkpath(QStringLiteral("DATA")));
    plant.ctx.programFolder = plant.folder.path();
    QFile file(plant.folder.path() + QStringLiteral("/DATA/TimeOfBlast.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(" 40 \r\n");
    file.close();
    frmBlast window(plant.ctx);
    EXPECT_EQ(window.UpDown1()->value(), 40);
    EXPECT_EQ(plant.settings.blast.BlastSeconds, 40);
    window.UpDown1()->setValue(90);
    QTest::mouseClick(window.comSet(), Qt::LeftButton);
    EXPECT_EQ(plant.settings.blast.BlastSeconds, 90);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(" 90 \r\n"));
}

}  // namespace
}  // namespace granary::test
