// The machine property dialog as the operator meets it on the demonstration
// station: opened from the conveyor's menu and F3 as a view, its delays
// unlocked with the settings password (the fallback, password files of the
// station's own writer, a tampered copy) and saved into the conveyor's plan
// record alone, its live inputs following the running conveyor, the register
// machine handed to the register variant, and the windows it opened closing
// with it.
#include "commands/machine_menu.h"
#include "mimic/display_record.h"
#include "model/plan_file.h"
#include "startup/settings_password.h"
#include "support/demo_main_window.h"
#include "support/shown_windows.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/mnemo_window.h"
#include "ui/operator/machine_dialog_ui.h"
#include "ui/operator/sensor_dialog_ui.h"
#include "ui/operator/settings_password_window.h"
#include "util/vb_color.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace granary::test {
namespace {

using test::Settle;
constexpr int Conveyor1 = 2;  // demo/elevator.txt
constexpr int Separator = 5;
constexpr int Elevator3 = 42;  // on Modbus registers (source 2)

QByteArray MakePrivateKey(QByteArray* publicPem)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        return {};
    BIO* priv = BIO_new(BIO_s_mem());
    BIO* pub = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_PUBKEY(pub, key);
    char* data = nullptr;
    long n = BIO_get_mem_data(priv, &data);
    const QByteArray privatePem(data, int(n));
    n = BIO_get_mem_data(pub, &data);
    *publicPem = QByteArray(data, int(n));
    BIO_free(priv);
    BIO_free(pub);
    EVP_PKEY_free(key);
    return privatePem;
}

template <typename W> W* Shown(const QString& name = {})
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible())
            if (name.isEmpty() || window->objectName() == name)
                return window;
    return nullptr;
}

class MachineDialogDemo : public DemoRouteWindowTest
{
protected:
    void TearDown() override { Settle(); }

    void MenuItem(int item)
    {
        QAction* action = window->Menus()->Item(QStringLiteral("mnuEquip1"), item);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
    prop_BMP* OpenProperties(int element)
    {
        Pick(element);
        MenuItem(MachineMenuItem::Properties);
        Settle();
        return Shown<prop_BMP>();
    }
    // A click in a delay box answered at the settings password prompt with
    // `typed`, or cancelled when `typed` is empty. True when the box took the
    // caret (unlocked).
    bool ClickDelay(QLineEdit* box, const QString& typed)
    {
        bool prompted = false;
        QTimer::singleShot(0, [&] {
            auto* prompt = qobject_cast<frmInputPasswordNew*>(QApplication::activeModalWidget());
            if (!prompt)
                return;
            prompted = true;
            if (typed.isEmpty()) {
                prompt->No_Click();
                return;
            }
            prompt->txtPassw()->setText(typed);
            prompt->Yes_Click();
            // A refused password leaves the prompt up: give up.
            if (prompt->isVisible())
                prompt->No_Click();
        });
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(prompted) << "no password prompt";
        return !box->isReadOnly() && box->window()->focusWidget() == box;
    }
    QByteArray PlanBytes() const
    {
        QFile file(station->settings.ProjectBase + QStringLiteral(".pln11"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(MachineDialogDemo, TheConveyorOpensAsAViewAndItsUnlockedDelaysAreSavedIntoItsRecordAlone)
{
    prop_BMP* d = OpenProperties(Conveyor1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), QStringLiteral("prop_BMP"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("ВВОД ПАРАМЕТРОВ ОБОРУДОВАНИЯ"));
    EXPECT_EQ(d->Text4()->text(), QStringLiteral("Конвейер 1"));
    EXPECT_EQ(d->Text7()->text(), QStringLiteral("Конвейер"));
    EXPECT_FALSE(d->Combo1()->isVisible());
    EXPECT_FALSE(d->cmbSource()->isEnabled());
    EXPECT_FALSE(d->Check(MachineCheck::Reverce)->isEnabled());
    for (QWidget* usable : std::initializer_list<QWidget*> { d->txtTimeOut(), d->txtTimeStart(), d->cmdSave(),
             d->cmdSensor(), d->cmdMnemo(), d->cmdCancel() })
        EXPECT_TRUE(usable->isEnabled());
    EXPECT_TRUE(d->txtTimeOut()->isReadOnly());
    EXPECT_EQ(d->txtTimeStart()->text(), QStringLiteral("3"));

    // F3 on the same conveyor brings the same dialog to the front.
    QTest::keyClick(window->picClient(), Qt::Key_F3);
    EXPECT_EQ(Shown<prop_BMP>(), d);
    EXPECT_TRUE(d->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/prop_BMP.png")));

    // Without password files the station's fallback unlocks; a cancelled
    // prompt leaves the other box locked.
    EXPECT_FALSE(ClickDelay(d->txtTimeOut(), QString()));
    EXPECT_TRUE(d->txtTimeOut()->isReadOnly());
    ASSERT_TRUE(ClickDelay(d->txtTimeStart(), ReadSettingsPasswordConfig(folder.Path()).Fallback));

    // The operator picks another element meanwhile: the save still reaches the conveyor.
    Pick(Separator);
    ASSERT_EQ(station->mimicSelection.CurEquipIndex, Separator);
    d->txtTimeStart()->selectAll();
    QTest::keyClicks(d->txtTimeStart(), QStringLiteral("9"));
    const QByteArray before = PlanBytes();
    QTest::mouseClick(d->cmdSave(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Shown<prop_BMP>(), nullptr);
    EXPECT_EQ(station->tables.Equip[Conveyor1].StartDelay, 9);
    QByteArray expected = before;
    expected.replace(qsizetype(Conveyor1) * PlanRecordSize, PlanRecordSize,
        PackEquipRecord(station->tables.Equip[Conveyor1]));
    EXPECT_EQ(PlanBytes(), expected) << "only the conveyor's record changed";
    EXPECT_EQ(ReadEquipRecord(station->settings.ProjectBase + QStringLiteral(".pln11"), Conveyor1)->StartDelay, 9);
}

// "ЗАПИСАТЬ" with nothing changed stores the record the plan already holds:
// the plan file is left alone, as any file the station would write back as it
// is.
TEST_F(MachineDialogDemo, SavingWithNothingChangedLeavesThePlanFileAlone)
{
    const QByteArray plan = QFile::encodeName(station->settings.ProjectBase + QStringLiteral(".pln11"));
    // A day ago, so a write shows whatever the file system's clock step.
    const timespec dayAgo { ::time(nullptr) - 86400, 0 };
    const timespec times[2] = { dayAgo, dayAgo };
    ASSERT_EQ(::utimensat(AT_FDCWD, plan.constData(), times, 0), 0);
    const QByteArray before = PlanBytes();
    prop_BMP* d = OpenProperties(Conveyor1);
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->cmdSave(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Shown<prop_BMP>(), nullptr);
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << qPrintable(dialogs.Texts().join(QLatin1Char('|')));
    EXPECT_EQ(PlanBytes(), before);
    struct stat st = {};
    ASSERT_EQ(::stat(plan.constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, dayAgo.tv_sec) << "the plan file was written";
}

TEST_F(MachineDialogDemo, TheDelaysUnlockOnlyWithThePasswordFilesOnceTheyExistAndNeverWithATamperedOne)
{
    QByteArray publicPem;
    const QByteArray privatePem = MakePrivateKey(&publicPem);
    ASSERT_FALSE(privatePem.isEmpty());
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("DATA/Password.pem"), publicPem));
    QString error;
    ASSERT_TRUE(WriteSettingsPasswordFiles(folder.FilePath(QStringLiteral("DATA")), QStringLiteral("Элеватор 3"),
        ReadSettingsPasswordConfig(folder.Path()).PassPhrase, privatePem, &error))
        << error.toStdString();

    const QString fallback = ReadSettingsPasswordConfig(folder.Path()).Fallback;
    prop_BMP* d = OpenProperties(Conveyor1);
    ASSERT_NE(d, nullptr);
    dialogs.Clear();
    EXPECT_FALSE(ClickDelay(d->txtTimeOut(), fallback));
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text, QStringLiteral("Неверный пароль"));
    EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("Ошибка"));
    EXPECT_TRUE(ClickDelay(d->txtTimeOut(), QStringLiteral("Элеватор 3")));
    d->close();
    Settle();

    QByteArray bytes = folder.ReadBytes(QStringLiteral("DATA/Password.dat"));
    ASSERT_GT(bytes.size(), 20);
    bytes[20] = char(bytes[20] ^ 0x01);
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("DATA/Password.dat"), bytes));
    d = OpenProperties(Conveyor1);
    ASSERT_NE(d, nullptr);
    for (const QString& typed : { QStringLiteral("Элеватор 3"), fallback, QStringLiteral("NULL") })
        EXPECT_FALSE(ClickDelay(d->txtTimeStart(), typed)) << typed.toStdString();
    EXPECT_TRUE(d->txtTimeStart()->isReadOnly());
}

TEST_F(MachineDialogDemo, TheLiveStateFollowsTheConveyorAndTheNameTooltipChangesAtOnce)
{
    prop_BMP* d = OpenProperties(Conveyor1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->timStat()->isActive());
    EXPECT_EQ(d->timStat()->interval(), 750);
    d->timStat()->timeout({});
    EXPECT_EQ(d->labStat(1)->text(), QStringLiteral("ВЫКЛ"));
    EXPECT_EQ(d->labStat(1)->palette().color(QPalette::Window), QColor(192, 192, 192));

    Pick(Conveyor1);
    MenuItem(MachineMenuItem::On);
    QStringList times;
    for (int i = 0; i < 100 && d->labStat(1)->text() != QStringLiteral("ВКЛ"); ++i) {
        Tick();
        d->timStat()->timeout({});
        times << d->labTime()->text();
    }
    EXPECT_EQ(d->labStat(1)->text(), QStringLiteral("ВКЛ"));
    EXPECT_EQ(d->labStat(1)->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(d->labStat(0)->text(), QStringLiteral("ВКЛ")) << "the command output is on";
    EXPECT_TRUE(d->labStat(2)->text().isEmpty()) << "row 2 is not in use";
    EXPECT_TRUE(times.filter(QStringLiteral("t= ")).size() > 0) << times.join(QLatin1Char('|')).toStdString();

    // A typed name shows on the mimic at once; the record keeps its own. (The
    // conveyor's view has its name box disabled: the typing goes to its handler.)
    d->Logic().SetText(MachineBox::Name, QStringLiteral("K-1 new "));
    EXPECT_EQ(station->runtime.elements.Element(Conveyor1)->ToolTip, QStringLiteral("K-1 new"));
    EXPECT_EQ(station->tables.Equip[Conveyor1].Name.trimmed(), QStringLiteral("Конвейер 1"));

    // "СВОЙСТВА" of another machine: the open dialog gives way to one of its own.
    Pick(Separator);
    MenuItem(MachineMenuItem::Properties);
    prop_BMP* separator = Shown<prop_BMP>();
    ASSERT_NE(separator, nullptr);
    EXPECT_NE(separator, d);
    EXPECT_EQ(separator->Element(), Separator);
    EXPECT_EQ(separator->Text4()->text(), QStringLiteral("Сепаратор"));
    QTest::keyClick(separator, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Shown<prop_BMP>(), nullptr);
}

TEST_F(MachineDialogDemo, ARegisterMachineIsHandedToTheRegisterVariantAndTheOpenedWindowsCloseWithTheDialog)
{
    prop_BMP* d = OpenProperties(Conveyor1);
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->cmdMnemo(), Qt::LeftButton);
    QTest::mouseClick(d->cmdSensor(), Qt::LeftButton);
    ASSERT_NE(Shown<prop_Mnemo>(), nullptr);
    ASSERT_NE(Shown<prop_Sensor>(), nullptr);
    QTest::mouseClick(d->cmdCancel(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Shown<prop_Mnemo>(), nullptr);
    EXPECT_EQ(Shown<prop_Sensor>(), nullptr);

    // The sensor window opened from the menu, then the register machine's
    // properties: prop_BMP loads, hands over and unloads, taking the sensor
    // window with it.
    Pick(Conveyor1);
    MenuItem(MachineMenuItem::Sensors);
    ASSERT_NE(Shown<prop_Sensor>(), nullptr);
    Pick(Elevator3);
    MenuItem(MachineMenuItem::Properties);
    Settle();
    EXPECT_EQ(Shown<prop_BMP>(QStringLiteral("prop_BMP")), nullptr);
    prop_BMP* mdb = Shown<prop_BMP>(QStringLiteral("prop_BMP_Mdb"));
    ASSERT_NE(mdb, nullptr);
    EXPECT_EQ(Shown<prop_Sensor>(), nullptr);
    EXPECT_EQ(mdb->windowTitle(), QStringLiteral("ВВОД ПАРАМЕТРОВ(для Modbus -каналов)"));
    EXPECT_EQ(mdb->Text4()->text(), QStringLiteral("Нория 3"));
    EXPECT_EQ(mdb->Text2(0)->text(), QStringLiteral("64")) << "register 100 in hexadecimal";
    EXPECT_EQ(mdb->Text1(0)->text(), QStringLiteral("7"));
    EXPECT_TRUE(mdb->txtTimeOut()->isReadOnly()) << "the register variant asks the password too";
    // The register variant's live state runs in the view as well.
    EXPECT_TRUE(mdb->timStat()->isActive());
    EXPECT_TRUE(mdb->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/prop_BMP_Mdb.png")));

    // F3 opens the register variant directly.
    mdb->close();
    Settle();
    Pick(Elevator3);
    QTest::keyClick(window->picClient(), Qt::Key_F3);
    Settle();
    EXPECT_NE(Shown<prop_BMP>(QStringLiteral("prop_BMP_Mdb")), nullptr);
}

}  // namespace
}  // namespace granary::test
