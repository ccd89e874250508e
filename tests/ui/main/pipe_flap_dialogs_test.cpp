// The property dialogs of the three-position flap, the gate-built and the
// Modbus pipe positions and the sampler on the demonstration station: the
// element's menu item and F3 open them, the saves rewrite the element's plan
// record, the sampler only shows and closes when the station's main window
// becomes active.
#include "ui/operator/pipe_flap_dialogs_ui.h"

#include "model/plan_file.h"
#include "model/tables.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_picking.h"
#include "ui/operator/viewer_windows_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

// Each test picks an element on the mimic, opens its dialog both ways, works the boxes and buttons
// with simulated input and then compares two copies of the plan record: the live one in the
// station's tables and the one read back from the plan file. A successful save must leave both
// equal, and a refused one must leave both as they were. The indexes below tie the tests to fixed
// elements of the demonstration plan. Picking comes first, since the key and the menu item act on
// the current selection.
constexpr int Flap3 = 10;  // "Клапан трёхпозиционный"
constexpr int GatePipe = 43;  // "Труба 2 позиция 1"
constexpr int ModbusPipe = 44;  // "Труба 3 позиция 3"
constexpr int Sampler = 45;  // "Отборник проб"

class DemoPropertyDialogs : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        // A fatal assertion inside the opening helper returns only from that helper, so the
        // failure is checked here before the station is dereferenced.
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(station->settings.WorkMode);
    }
    void TearDown() override
    {
        // Dialogs are top-level windows of their own. Those a failed test left open are closed
        // before the main window is destroyed, so that the next test's search does not find them.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get())
                w->close();
        window.reset();
    }

    void Pick(int index)
    {
        QTest::mouseClick(
            window->picClient(), Qt::LeftButton, {}, station->runtime.elements.Element(index)->Pixels().center());
        // Confirms that the click landed on the intended element and not on a neighbour drawn over
        // its centre.
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, index);
    }
    // Keys go to the mimic's drawing area, never to the dialog, so F3 and Esc exercise the main
    // window's handling.
    void Key(Qt::Key key) { QTest::keyClick(window->picClient(), key); }
    void Choose(const char* item)
    {
        QAction* action = window->Menus()->Item(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }
    // The one visible dialog of its kind.
    template <typename T> T* Shown() const
    {
        // The search goes on after the first match, so a second visible dialog of the same kind is
        // reported instead of being hidden by the first.
        T* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                EXPECT_EQ(found, nullptr) << "one instance only";
                found = t;
            }
        return found;
    }
    // Opens the element's dialog by F3, closes it, opens it by the menu item.
    template <typename T> T* OpenByKeyAndMenu(int index, const char* item)
    {
        Pick(index);
        Key(Qt::Key_F3);
        T* byKey = Shown<T>();
        EXPECT_NE(byKey, nullptr) << "F3";
        if (byKey)
            byKey->close();
        // Lets events posted by the close run before the search, so that the menu item below has
        // to bring the dialog up anew.
        QCoreApplication::processEvents();
        EXPECT_EQ(Shown<T>(), nullptr);
        // There is no second pick: the menu item works on the selection made for F3.
        Choose(item);
        T* byMenu = Shown<T>();
        EXPECT_NE(byMenu, nullptr) << item;
        // May be null after a failed opening, as the checks above do not stop the test. Callers
        // assert on it before use.
        return byMenu;
    }
    // Sends real key presses instead of setting the text, so the box's own input rules apply. An
    // empty text just clears the box. The last check fails if the box refused or altered a
    // character.
    void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        ASSERT_EQ(box->text(), text);
    }
    EquipRecord& Eq(int index) { return station->tables.Equip[size_t(index)]; }
    std::optional<EquipRecord> Stored(int index) const
    {
        // Reads the plan file afresh on each call, so the result shows what a save has written and
        // not what the tables hold.
        return ReadEquipRecord(station->settings.ProjectBase + QStringLiteral(".pln11"), index);
    }
    void SavePng(QWidget* w, const QString& name)
    {
        // Only the writing of the picture is checked. It is not compared with a reference image.
        EXPECT_TRUE(
            w->grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

TEST_F(DemoPropertyDialogs, TheThreePositionFlapsDialogReSavesItsRowsIntoItsRecord)
{
    prop_Flap3* dialog = OpenByKeyAndMenu<prop_Flap3>(Flap3, "mnuFlap3Addr");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ВВОД ПАРАМЕТРОВ КЛАПАНА НА 3 ПОЗ"));
    EXPECT_EQ(dialog->txtName()->text(), QStringLiteral("Клапан трёхпозиционный"));
    EXPECT_EQ(dialog->Row(6).txtCan->text(), QStringLiteral("16"));
    EXPECT_EQ(dialog->Row(3).txtCon->text(), QString());
    EXPECT_FALSE(dialog->Row(0).txtCard->isEnabled()) << "the dialog shows, it does not edit";
    EXPECT_FALSE(dialog->txtTimeOut()->isEnabled());
    SavePng(dialog, QStringLiteral("prop_Flap3"));

    // The mask is spoilt in memory after the dialog has opened. Finding 255 instead of 7 after the
    // save therefore proves that the save rebuilt the mask and did not just write the record back.
    Eq(Flap3).ChanMask = 7;
    QTest::mouseClick(dialog->cmdYES(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Shown<prop_Flap3>(), nullptr) << "closed after the save";
    EXPECT_EQ(Eq(Flap3).ChanMask, 255);
    ASSERT_TRUE(Stored(Flap3));
    EXPECT_EQ(*Stored(Flap3), Eq(Flap3));

    // A resize of the main window unloads it.
    Choose("mnuFlap3Addr");
    ASSERT_NE(Shown<prop_Flap3>(), nullptr);
    // Called directly in place of a real resize. The dialog was reopened first because the save
    // had closed it.
    window->Viewers()->UnloadDialogs();
    EXPECT_EQ(Shown<prop_Flap3>(), nullptr);
}

TEST_F(DemoPropertyDialogs, TheGateBuiltPipesDialogRefusesABadControllerInPlaceThenSaves)
{
    prop_TubeGate* dialog = OpenByKeyAndMenu<prop_TubeGate>(GatePipe, "mnuTubeAddrG");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ПАРАМЕТРЫ ПОВ.ТРУБЫ(ЗАДВИЖКИ)"));
    EXPECT_EQ(dialog->labIndex()->text(), QStringLiteral("43"));
    EXPECT_EQ(dialog->Row(2).txtCard->text(), QStringLiteral("4"));
    EXPECT_EQ(dialog->UpDown1()->value(), 1);
    EXPECT_EQ(dialog->UpDown2()->value(), 1);
    // A copy is needed: Eq returns a reference to the live record, and comparing that with itself
    // later would prove nothing.
    const EquipRecord before = Eq(GatePipe);

    Type(dialog->Row(2).txtCon, QStringLiteral("40"));
    QTest::mouseClick(dialog->cmdYES(), Qt::LeftButton);
    EXPECT_EQ(dialogs.Texts(), QStringList { QStringLiteral("НЕПРАВИЛЬНЫЙ ВВОД АДРЕСА КАНАЛА!") });
    // The focus goes to the row's first box, txtCard, though the bad number was typed in txtCon.
    // Asking the dialog for its focus widget works even when the dialog is not the active window.
    EXPECT_EQ(dialog->focusWidget(), dialog->Row(2).txtCard);
    EXPECT_EQ(Shown<prop_TubeGate>(), dialog) << "stays open";
    EXPECT_EQ(Eq(GatePipe), before) << "the scan keeps the old address";
    EXPECT_EQ(*Stored(GatePipe), before);

    Type(dialog->Row(2).txtCon, QStringLiteral("1"));
    Type(dialog->txtTimeOut(), QStringLiteral("12,6"));
    dialog->UpDown1()->setValue(2);
    dialog->UpDown2()->setValue(5);
    SavePng(dialog, QStringLiteral("prop_TubeGate"));
    QTest::mouseClick(dialog->cmdYES(), Qt::LeftButton);
    EXPECT_EQ(Shown<prop_TubeGate>(), nullptr);
    // The fraction is dropped, not rounded: "12,6" gives 12, where rounding would give 13.
    EXPECT_EQ(Eq(GatePipe).TimeParam, 12);
    // The 2 set in UpDown1 is expected in both Flags and TubeGateFlag, while the 5 from UpDown2
    // goes to PosInputCode.
    EXPECT_EQ(Eq(GatePipe).Flags, 2);
    EXPECT_EQ(Eq(GatePipe).TubeGateFlag, 2);
    EXPECT_EQ(Eq(GatePipe).PosInputCode, 5);
    EXPECT_EQ(*Stored(GatePipe), Eq(GatePipe));
}

TEST_F(DemoPropertyDialogs, TheModbusPipesDialogShowsItsDeviceAndSavesOnlyTheTimeOut)
{
    prop_TubeModb* dialog = OpenByKeyAndMenu<prop_TubeModb>(ModbusPipe, "mnuTubeAddr");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" позиция пов.трубы(ModbRTU)"));
    EXPECT_EQ(dialog->cmbType()->currentText(), QStringLiteral("STRONGCO"));
    EXPECT_EQ(dialog->txtContr()->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog->txtPosNum()->text(), QStringLiteral("3"));
    // The list's type is written out because the widgets are of different classes, and their
    // pointers give no common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*> { dialog->cmbType(), dialog->txtContr(), dialog->txtName() })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(dialog->txtTimeOut()->isEnabled());
    SavePng(dialog, QStringLiteral("prop_TubeModb"));

    Type(dialog->txtTimeOut(), QString());
    QTest::mouseClick(dialog->comSave(), Qt::LeftButton);
    EXPECT_EQ(dialogs.Texts(), QStringList { QStringLiteral("Ошибка ввода!") });
    EXPECT_EQ(Shown<prop_TubeModb>(), dialog);

    // The copy differs from the live record only in TimeParam, so the whole-record comparisons
    // after the save also catch a change to any other field.
    EquipRecord expected = Eq(ModbusPipe);
    // This dialog rounds: "3,5" typed below is stored as 4, unlike the gate-built pipe's, which
    // cuts the fraction off.
    expected.TimeParam = 4;
    Type(dialog->txtTimeOut(), QStringLiteral("3,5"));
    QTest::mouseClick(dialog->comSave(), Qt::LeftButton);
    EXPECT_EQ(Shown<prop_TubeModb>(), nullptr);
    EXPECT_EQ(Eq(ModbusPipe), expected);
    EXPECT_EQ(*Stored(ModbusPipe), expected);

    // Esc in the main window unloads it.
    Choose("mnuTubeAddr");
    ASSERT_NE(Shown<prop_TubeModb>(), nullptr);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Shown<prop_TubeModb>(), nullptr);
}

TEST_F(DemoPropertyDialogs, TheSamplersDialogOnlyShowsAndClosesWhenTheStationsMainWindowIsActivated)
{
    prop_GrainTrier* dialog = OpenByKeyAndMenu<prop_GrainTrier>(Sampler, "mnuPulseAddr");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ОТБОРНИК"));
    EXPECT_EQ(dialog->txtName()->text(), QStringLiteral("Отборник проб"));
    EXPECT_EQ(dialog->txtPeriod()->text(), QStringLiteral("2,5"));
    EXPECT_EQ(dialog->txtTimeOnState()->text(), QStringLiteral("1,5"));
    EXPECT_EQ(dialog->Row(1).txtCan->text(), QStringLiteral("19"));
    EXPECT_TRUE(dialog->chkControl()->isChecked());
    SavePng(dialog, QStringLiteral("prop_GrainTrier"));

    const EquipRecord before = Eq(Sampler);
    const std::optional<EquipRecord> stored = Stored(Sampler);
    // The boxes accept the typing, so the unchanged records below show that the button discards
    // the edits, not that the edits never happened.
    Type(dialog->txtPeriod(), QStringLiteral("99"));
    Type(dialog->txtName(), QStringLiteral("Sampler 2"));
    dialog->chkControl()->click();
    QTest::mouseClick(dialog->cmdYES(), Qt::LeftButton);
    EXPECT_EQ(Eq(Sampler), before);
    EXPECT_EQ(Stored(Sampler), stored);
    EXPECT_TRUE(dialogs.Texts().isEmpty());

    QApplication::setActiveWindow(dialog);
    // The dialog must really be active first, or the step to no active window would change nothing
    // and the next check would pass without testing it.
    ASSERT_TRUE(dialog->isActiveWindow());
    // No window of the station active: the operator went to another program.
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(Shown<prop_GrainTrier>(), dialog);
    // The dialog is made active again so that the focus then passes straight from it to the main
    // window, which is the change that closes it.
    QApplication::setActiveWindow(dialog);
    QApplication::setActiveWindow(window.get());
    EXPECT_EQ(Shown<prop_GrainTrier>(), nullptr);
}

}  // namespace
}  // namespace granary
