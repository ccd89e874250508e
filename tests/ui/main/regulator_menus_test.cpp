// The regulator and inverter windows on the demonstration station: opened
// from the elements' menus and F3, unlocked with the station's settings
// password (the fallback, then password files of the project's own writer,
// then a tampered copy), saving into the station's plan file, and the
// inverter's mark on the mimic following its mode.
#include "support/rsa_key_pair.h"
#include "support/shown_windows.h"
#include "model/plan_file.h"
#include "plant/pulse_view.h"
#include "startup/settings_password.h"
#include "support/demo_main_window.h"
#include "controls/up_down.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "ui/operator/regulator_windows_ui.h"
#include "util/vb_color.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

using test::KeyPair;
using test::MakeKeyPair;
using test::Settle;
using test::TopLevel;

// Drives the windows of two plan elements through menus, keys and mouse clicks, and checks the
// outcome in the open window, in the plan file or on the mimic. SetUp opens the main window and
// looks up the two element indexes that the helpers and tests share. A test picks an element,
// triggers its menu item and fetches the window that appears by its type. Stored reads saved
// values back from disk while Mark reads the running station, so a mode change can be checked on
// both sides.
class DemoRegulators : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        // A failed ASSERT inside OpenDemoMainWindow returns only from that function, so SetUp must
        // stop here itself before the lookups rely on a station that did not open.
        if (HasFatalFailure())
            return;
        inverter = Find(QStringLiteral("Питатель нории 1"));
        regulator = Find(QStringLiteral("Регулятор подачи"));
        ASSERT_NE(inverter, 0);
        ASSERT_NE(regulator, 0);
    }
    void TearDown() override { Settle(); }

    int Find(const QString& name) const { return FindItem(name); }
    QPoint Centre(int index) const { return ItemCentre(index); }
    // Picks the element and runs its menu item as the operator does.
    void Choose(int index, const char* item) { ChooseMenuItem(index, item); }
    // The record as the station's plan file holds it now (kept until the next call).
    const EquipRecord& Stored(int index)
    {
        // Every call reads the file again, so a value checked through it has been saved and is not
        // merely held in memory. A record that cannot be read becomes a default one.
        stored = ReadEquipRecord(station->settings.ProjectBase + QStringLiteral(".pln11"), index).value_or(EquipRecord {});
        return stored;
    }
    // Opens the inverter's settings from its regulator window.
    prop_RegulCurrent* OpenSettings()
    {
        Choose(inverter, "mnuInvertProp");
        prop_Regul* regul = TopLevel<prop_Regul>();
        if (!regul)
            return nullptr;
        // The settings window is reached only through this menu action of the regulator window. A
        // null result, here or above, is left for the caller to assert.
        regul->mnuInstall()->trigger();
        Settle();
        return TopLevel<prop_RegulCurrent>();
    }
    bool Unlocks(prop_RegulCurrent* settings, const QString& typed)
    {
        settings->txtPsw()->setText(typed);
        QTest::mouseClick(settings->comPassw(), Qt::LeftButton);
        // The Save button serves as the lock's state: the answer is whether the typed password has
        // left it enabled.
        return settings->comSave()->isEnabled();
    }
    qint32 Mark() const
    {
        for (const MimicPart& part : station->runtime.elements.Element(inverter)->Parts)
            if (part.Role == MimicPartRole::Indicator)
                return part.BackColor;
        // Returned when the element has no indicator part. VbRgb colours are not negative, so a
        // missing mark fails the colour checks instead of matching one.
        return -2;
    }

    int inverter = 0;
    int regulator = 0;
    EquipRecord stored;
};

TEST_F(DemoRegulators, SettingsUnlockWithTheFallbackThenOnlyWithThePasswordFilesAndNeverWithATamperedOne)
{
    prop_RegulCurrent* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(TopLevel<prop_Regul>(), nullptr);
    const QString fallback = ReadSettingsPasswordConfig(folder.Path()).Fallback;
    EXPECT_TRUE(Unlocks(settings, fallback)) << "a station without password files has the fallback";
    QTest::mouseClick(settings->UpDnNoSens()->UpButton(), Qt::LeftButton);
    QTest::mouseClick(settings->comSave(), Qt::LeftButton);
    EXPECT_EQ(PulseView(Stored(inverter)).CurrentDeadZone100mA(), 6);

    // The key pair is made for this run: the private key writes the password files, and only the
    // public key is put in the station's folder.
    const KeyPair keys = MakeKeyPair();
    ASSERT_FALSE(keys.privatePem.isEmpty());
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("DATA/Password.pem"), keys.publicPem));
    QString error;
    ASSERT_TRUE(WriteSettingsPasswordFiles(folder.FilePath(QStringLiteral("DATA")), QStringLiteral("Элеватор 3"),
        ReadSettingsPasswordConfig(folder.Path()).PassPhrase, keys.privatePem, &error))
        << error.toStdString();
    settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(Unlocks(settings, fallback)) << "the fallback is gone once the files exist";
    EXPECT_TRUE(Unlocks(settings, QStringLiteral("Элеватор 3")));
    // OpenSettings finds its window by type, so the unlocked one is closed before the next stage
    // opens another.
    settings->close();

    QByteArray bytes = folder.ReadBytes(QStringLiteral("DATA/Password.dat"));
    ASSERT_GT(bytes.size(), 20);
    // Flipping one bit is enough to spoil the file; the size check above keeps index 20 inside it.
    bytes[20] = char(bytes[20] ^ 0x01);
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("DATA/Password.dat"), bytes));
    settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(Unlocks(settings, QStringLiteral("Элеватор 3")));
    EXPECT_FALSE(Unlocks(settings, fallback));
    // One refusal came from the fallback after the files were written and two from the tampered
    // file: 1 + 2 = 3. The correct password in between did not reset the count, nor did opening
    // the window again.
    EXPECT_EQ(window->Regulators()->Access().WrongCodeCount, 3);
}

TEST_F(DemoRegulators, ConverterSettingsAndF3OpenOnTheRegulator)
{
    Choose(regulator, "mnuPIDParam1");
    prop_PID_Param1* param = TopLevel<prop_PID_Param1>();
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->Box(0)->text(), QStringLiteral("25"));
    EXPECT_EQ(param->Box(4)->text(), QStringLiteral("3"));
    param->Box(0)->setText(QStringLiteral("30"));
    QTest::mouseClick(param->cmdSet(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(TopLevel<prop_PID_Param1>(), nullptr);
    EXPECT_EQ(Stored(regulator).PrevLinks[0], 30);

    // F3 acts on the picked element, so the click on the mimic has to come first.
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(regulator));
    QTest::keyClick(window->picClient(), Qt::Key_F3);
    prop_Regul* regul = TopLevel<prop_Regul>();
    ASSERT_NE(regul, nullptr);
    EXPECT_EQ(regul->Logic().Index(), regulator);
    EXPECT_EQ(regul->cmbType()->currentIndex(), 3);
    EXPECT_EQ(regul->txtCon(1)->text(), QStringLiteral("1"));
    // Esc in the main window closes it with the other dialogs.
    QTest::keyClick(window->picClient(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(TopLevel<prop_Regul>(), nullptr);
}

TEST_F(DemoRegulators, InverterOperationSwitchesTheMarkAndAPulseClickClosesIt)
{
    EXPECT_EQ(Mark(), VbRgb(255, 0, 0));
    Choose(inverter, "mnuInvertorOper");
    frmInvertorOper* oper = TopLevel<frmInvertorOper>();
    ASSERT_NE(oper, nullptr);
    // The name is padded to 32 characters: "Нория 1" has 7, so 25 blanks stand before the closing
    // bracket.
    EXPECT_EQ(oper->labLinkElem()->text(),
        QStringLiteral("регулировать ток  (") + QStringLiteral("Нория 1").leftJustified(32) + QStringLiteral(")"));
    // Choosing a mode takes effect at once: the mark and the stored record change with no save
    // button pressed. Automatic is stored as -1, manual as 0.
    QTest::mouseClick(oper->optAuto(), Qt::LeftButton);
    EXPECT_EQ(Mark(), VbRgb(0, 255, 0));
    EXPECT_EQ(Stored(inverter).AutoMode, -1);
    EXPECT_EQ(PulseView(Stored(inverter)).CurrentSetpointHalfAmps(), 20);
    QTest::mouseClick(oper->optHand(), Qt::LeftButton);
    EXPECT_EQ(Mark(), VbRgb(255, 0, 0));
    EXPECT_EQ(Stored(inverter).AutoMode, 0);

    // The window lies over the mimic: the click reaches the element as the
    // canvas hands it on.
    window->Picking()->ElementMouseDown(inverter, MouseButton::Left, 0, 0, Centre(inverter));
    window->Picking()->ElementClick(inverter);
    Settle();
    EXPECT_EQ(TopLevel<frmInvertorOper>(), nullptr) << "a click on a pulse element closes it";
}

TEST_F(DemoRegulators, InverterTestShowsTheRegistersOfBothDevices)
{
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(inverter));
    // The device index counts from zero, so 1 means device 2. The registers are filled before the
    // window opens because its fields are read straight afterwards; they show tenths with a
    // decimal comma, 253 as "25,3" and 184 as "18,4".
    station->tables.Images.ModbusRegB.Set(qint16(253), 1, 102);  // device 2: the inverter
    station->tables.Images.ModbusRegB.Set(qint16(184), 0, 103);  // device 1: "Нория 1"
    frmInvertorDebug* debug = window->ShowInverterDebug();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->txtF()->text(), QStringLiteral("25,3"));
    EXPECT_EQ(debug->txtI()->text(), QStringLiteral("18,4"));
    // Leaves a picture of the window beside the test program, and fails if it cannot be written
    // there.
    EXPECT_TRUE(debug->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmInvertorDebug.png")));
}

}  // namespace
}  // namespace granary
