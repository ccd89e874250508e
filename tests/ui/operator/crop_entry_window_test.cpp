// The crop entry as the operator meets it on the demonstration station with
// its crop check on: the intake pit's "ВВОД КУЛЬТУРЫ" asks the settings password of the station's
// own password files, then sets the pit's crop, its tool tip and its plan
// record; a tampered password file opens nothing, and the window closes at
// once when crop control is off. The window is kept on top, and so is the
// box that tells a wrong password, above it.
#include "model/plan_file.h"
#include "startup/settings_password.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/loopback_peer.h"
#include "support/next_message_box.h"
#include "support/rsa_key_pair.h"
#include "support/shown_windows.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "ui/operator/crop_entry_ui.h"
#include "ui/operator/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

using test::Settle;
constexpr int Pit = 1;  // demo/elevator.txt: "Завальная яма", flags 0x400 + 0x800
const QString Password = QStringLiteral("Элеватор 3");

frmInpCulture* ShownCropEntry()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<frmInpCulture*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

class CropEntryDemo : public DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        const KeyPair keys = MakeKeyPair();
        ASSERT_FALSE(keys.privatePem.isEmpty());
        ASSERT_TRUE(folder.WriteBytes(QStringLiteral("DATA/Password.pem"), keys.publicPem));
        QString error;
        ASSERT_TRUE(WriteSettingsPasswordFiles(folder.FilePath(QStringLiteral("DATA")), Password,
            ReadSettingsPasswordConfig(folder.Path()).PassPhrase, keys.privatePem, &error))
            << error.toStdString();
        // The demonstration station with its crop check on.
        OpenDemoMainWindow(
            DemoDescription() + QStringLiteral("\ncontrol \"[КОНТРОЛЬ_СБРАСЫВАЮЩИХ_ТЕЛЕЖЕК]\" \"0;0;1\"\n"));
        ASSERT_TRUE(station->settings.CropControlEnabled);
    }
    void TearDown() override { Settle(); }

    // "ВВОД КУЛЬТУРЫ" of the pit's menu, as the operator chooses it.
    frmInpCulture* OpenCropEntry()
    {
        const QPoint at = station->runtime.elements.Element(Pit)->Pixels().center();
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, at);
        EXPECT_EQ(station->mimicSelection.CurEquipIndex, Pit);
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, at);
        if (QMenu* menu = window->Picking()->LastPopup())
            menu->hide();
        QAction* item = window->Menus()->Item(QStringLiteral("mnuBunk1"), 4);
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_EQ(item->text(), QStringLiteral("ВВОД КУЛЬТУРЫ"));
        EXPECT_TRUE(item->isVisible() && item->isEnabled()) << "offered for Flags 0x800";
        item->trigger();
        Settle();
        return ShownCropEntry();
    }
    void TypePassword(frmInpCulture* w, const QString& typed)
    {
        w->txtPassw()->setText(typed);
        QTest::mouseClick(w->cmdPassw(), Qt::LeftButton);
    }
    EquipRecord StoredPit() const
    {
        return ReadEquipRecord(station->settings.ProjectBase + QStringLiteral(".pln11"), Pit).value_or(EquipRecord {});
    }
};

TEST_F(CropEntryDemo, ThePitAsksTheSettingsPasswordThenTakesTheChosenCrop)
{
    frmInpCulture* w = OpenCropEntry();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ВВОД КУЛЬТУРЫ В БУНКЕРЕ"));
    EXPECT_TRUE(w->labPassw()->isVisible());
    EXPECT_FALSE(w->ComboCult()->isVisible());
    EXPECT_FALSE(w->cmdYES()->isVisible());

    dialogs.Clear();
    TypePassword(w, QStringLiteral("элеватор 3"));
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text, QStringLiteral("Неверный пароль"));
    EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("Ошибка"));
    EXPECT_TRUE(w->txtPassw()->text().isEmpty());
    EXPECT_FALSE(w->ComboCult()->isVisible());

    TypePassword(w, Password);
    EXPECT_FALSE(w->txtPassw()->isVisible());
    ASSERT_TRUE(w->ComboCult()->isVisible());
    EXPECT_EQ(w->cmdYES()->text(), QStringLiteral("ВВОД  КУЛЬТУРЫ В  БУНКЕРЕ"));
    const CropTable& crops = station->tables.Crops;
    ASSERT_GE(crops.CropCount, 2);
    EXPECT_EQ(w->ComboCult()->count(), crops.CropCount);
    EXPECT_EQ(w->ComboCult()->currentIndex(), -1);

    // Asked again from the menu: the password stands, the list is made anew.
    ASSERT_EQ(OpenCropEntry(), w);
    EXPECT_TRUE(w->ComboCult()->isVisible());
    EXPECT_EQ(w->ComboCult()->count(), crops.CropCount);

    QTest::mouseClick(w->cmdYES(), Qt::LeftButton);
    EXPECT_EQ(ShownCropEntry(), w) << "no crop chosen: the window stays";
    // Another crop than the one the demonstration gives the pit.
    ASSERT_EQ(station->tables.Equip[Pit].CropIdx, 1);
    w->ComboCult()->setCurrentIndex(2);
    w->ComboCult()->activated(2);
    EXPECT_TRUE(w->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmInpCulture.png")));
    QTest::mouseClick(w->cmdYES(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(ShownCropEntry(), nullptr);
    EXPECT_EQ(station->tables.Equip[Pit].CropIdx, 2);
    EXPECT_EQ(StoredPit().CropIdx, 2);
    EXPECT_EQ(station->runtime.elements.Element(Pit)->ToolTip, QStringLiteral("Завальная яма;") + crops.CropNames[2]);
}

TEST_F(CropEntryDemo, ATamperedPasswordFileOpensNothingNotEvenNull)
{
    QByteArray bytes = folder.ReadBytes(QStringLiteral("DATA/Password.dat"));
    ASSERT_GT(bytes.size(), 20);
    bytes[20] = char(bytes[20] ^ 0x01);
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("DATA/Password.dat"), bytes));
    frmInpCulture* w = OpenCropEntry();
    ASSERT_NE(w, nullptr);
    dialogs.Clear();
    for (const QString& typed : { QStringLiteral("NULL"), Password })
        TypePassword(w, typed);
    EXPECT_EQ(dialogs.Count(), 2);
    EXPECT_FALSE(w->ComboCult()->isVisible());
    EXPECT_FALSE(w->Logic().PasswordConfirmed);

    // Esc in the main window unloads it with the other dialogs.
    QTest::keyClick(window->picClient(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(ShownCropEntry(), nullptr);
}

TEST_F(CropEntryDemo, WithCropControlOffTheWindowClosesAtOnce)
{
    station->settings.CropControlEnabled = false;
    dialogs.Clear();
    EXPECT_EQ(OpenCropEntry(), nullptr);
    EXPECT_EQ(dialogs.Count(), 0) << "closed without a message";
    EXPECT_TRUE(window->Windows().Has(MenuWindow::frmInpCulture));
}

// The same window with the program's own message boxes.
class CropEntryBoxes : public CropEntryDemo
{
protected:
    void SetUp() override
    {
        programBoxes = true;
        CropEntryDemo::SetUp();
    }
};

TEST_F(CropEntryBoxes, AWrongPasswordIsToldInABoxOwnedByTheWindowAndKeptOnTopWithIt)
{
    frmInpCulture* w = OpenCropEntry();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == w; }, 30000));

    const auto seen = test::AnswerNextBox(QMessageBox::Ok);
    TypePassword(w, QStringLiteral("элеватор 3"));
    ASSERT_TRUE(seen->shown) << "no box for the wrong password";
    EXPECT_EQ(seen->text, QStringLiteral("Неверный пароль"));
    EXPECT_EQ(seen->title, QStringLiteral("Ошибка"));
    EXPECT_EQ(seen->owner, w->windowHandle());
    EXPECT_TRUE(seen->keptOnTop);
    // Answered, the box leaves the window as it was, ready for the next try.
    EXPECT_EQ(ShownCropEntry(), w);
    EXPECT_TRUE(w->txtPassw()->text().isEmpty());
    EXPECT_FALSE(w->ComboCult()->isVisible());
}

}  // namespace
}  // namespace granary::test
