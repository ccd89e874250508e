// The regulator's and the humidifier's property dialogs: opened from the
// device menus of the demonstration station, their saves read back from the
// plan file, the deblocking at once, the locks of the record's flags and of
// the extended access, and the status label against a device that follows
// its commands.
#include "alarms/history_view.h"
#include "alarms/process_records.h"
#include "devices/device_collection.h"
#include "devices/device_commands.h"
#include "model/plan_file.h"
#include "plant/plant_context.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/plan_file_plant.h"
#include "support/test_app.h"
#include "ui/main/device_menus.h"
#include "ui/main/device_property_dialogs.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/operator_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Indices of the devices "УРЗ 1" and "Увлажнитель 1" in the demonstration plan. They are fixed
// here and not looked up by name, so renumbering the plan breaks these tests.
constexpr int Regulator = 51;
constexpr int Humid = 53;

// Finds the first visible top-level window of the given dialog class, or null. The visibility
// check matters after a close: a dialog that waits for its deferred deletion is still among the
// top-level widgets but is hidden.
template <typename Dialog> Dialog* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// A click on the box's indicator (the box is wider than its caption).
void Tick(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Opens the demonstration station's main window for each test and reaches the dialogs through
// mouse and menu. Eq gives the record in memory, Stored the one in the plan file, so a test can
// tell an edit from a save.
class DevicePropertyDialogsTest : public DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        // Set before the window opens, so that the station starts on this date and does not depend
        // on the day of the run.
        clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
        OpenDemoMainWindow();
    }
    PlantContext& Plant() { return station->runtime.engine.Context(); }
    EquipRecord& Eq(int index) { return station->tables.Equip[size_t(index)]; }
    // Reads the plan file anew at each call. A record that cannot be read comes back as
    // EquipRecord {}, so a lost write shows as a wrong field value.
    EquipRecord Stored(int index) const
    {
        return ReadEquipRecord(station->settings.ProjectBase + QStringLiteral(".pln11"), index)
            .value_or(EquipRecord {});
    }
    // "Свойства" of the device's own menu, as the operator reaches it: a pick,
    // a right press, the item.
    template <typename Dialog> Dialog* Properties(int index, const char* item)
    {
        // The device's panel stands in front of its element and takes the clicks.
        const auto panel = window->Canvas()->devicePanel(index);
        // The ASSERT macros need a function that returns void, so this one uses EXPECT, goes on
        // with fallbacks and leaves the null check of the dialog to its callers.
        EXPECT_TRUE(panel.has_value()) << index;
        // Frames are in twips, 15 to a pixel. The regulator's frame (1200, 10500, 980 x 800) has
        // its centre at (1689, 10899), and QPoint rounds the division to pixel (113, 727).
        const QPoint at = panel ? panel->Frame.center() / 15 : QPoint();
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, at);
        EXPECT_EQ(station->mimicSelection.CurEquipIndex, index);
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, at);
        // The popup hook is not replaced here, so the press may open the menu for real. An open
        // popup would take the mouse clicks that follow; its action can still be triggered once it
        // is hidden.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->hide();
        QAction* action = window->Dialogs()->DeviceMenus().Item(QString::fromLatin1(item));
        EXPECT_TRUE(action && action->isEnabled()) << item;
        if (action)
            action->trigger();
        return OpenDialog<Dialog>();
    }
    frmURZ* OpenURZ() { return Properties<frmURZ>(Regulator, "mnuURZProp"); }
    prop_Humidifier* OpenHumidifier() { return Properties<prop_Humidifier>(Humid, "mnuHumidifierProp"); }
};

// Saves four pairs of delays through the dialog and reads each back from the plan file, then
// checks the log lines of the changes.
TEST_F(DevicePropertyDialogsTest, TheRegulatorsDialogShowsItsItemAndStoresItsDelaysInThePlan)
{
    // Values other than the expected results, so the first save shows as a change in the log: 5 ->
    // 0 and 9 -> 3. The mask has no box in this test and must come through unchanged.
    Eq(Regulator).ChanMask = 7;
    Eq(Regulator).StopDelay = 5;
    Eq(Regulator).StartDelay = 9;
    // Texts typed into the two delay boxes and the numbers the plan must hold afterwards. Blanks
    // around a number are dropped, and both point and comma separate decimals: 2.5 gives 2 and 3,5
    // gives 4.
    struct Case
    {
        const char* stop;
        const char* start;
        qint16 stopSaved;
        qint16 startSaved;
    } cases[] = {
        { "", "abc", 0, 3 },  // no number: the defaults
        { "7", "2.5", 7, 2 },  // halves to even
        { " 8 ", "3,5", 8, 4 }, { "6", "70000", 6, 4 },  // does not fit the record: kept
    };
    // The rows build on each other because they save into the same record. In the last one 70000
    // exceeds 32767, so the start delay keeps the 4 of the row before, while the stop delay still
    // goes from 8 to 6 in the same save. Reordering the rows changes the expected values.
    for (const Case& c : cases) {
        frmURZ* d = OpenURZ();
        ASSERT_NE(d, nullptr) << c.start;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Свойства УРЗ"));
        EXPECT_EQ(d->txtName()->text(), QStringLiteral("УРЗ 1"));
        EXPECT_EQ(d->txtAddress()->text(), QStringLiteral("5"));
        EXPECT_EQ(d->txtChannel()->text(), QStringLiteral("2"));
        EXPECT_EQ(d->txtUnits(0)->text(), QStringLiteral("т/ч"));
        d->txtTimeOut()->setText(QString::fromUtf8(c.stop));
        d->txtTimeStart()->setText(QString::fromUtf8(c.start));
        QTest::mouseClick(d->cmdYes(), Qt::LeftButton);
        EXPECT_EQ(OpenDialog<frmURZ>(), nullptr);
        const EquipRecord stored = Stored(Regulator);
        EXPECT_EQ(stored.StopDelay, c.stopSaved) << c.stop;
        EXPECT_EQ(stored.StartDelay, c.startSaved) << c.start;
        // Nothing computes a channel mask: the loaded one stays.
        EXPECT_EQ(stored.ChanMask, 7) << c.start;
    }
    const QString log = DailyLog();
    EXPECT_TRUE(log.contains(QStringLiteral("ЗАДЕРЖКА ВЫКЛЮЧЕНИЯ 5 -> 0 с, ВРЕМЯ ВКЛЮЧЕНИЯ 9 -> 3 с")))
        << qPrintable(log);
    // Found once, in the refusal line only: no line reports a change to 70000.
    EXPECT_EQ(log.count(QStringLiteral("70000")), 1) << qPrintable(log);
    EXPECT_TRUE(
        log.contains(QStringLiteral("ВРЕМЯ ВКЛЮЧЕНИЯ 70000 с не помещается в запись (-32768..32767), оставлено 4 с")));
    EXPECT_EQ(log.count(QStringLiteral("ЗАДЕРЖКА ВЫКЛЮЧЕНИЯ 8 -> 6 с")), 1);
}

// A blank name is replaced by the name of the device kind, and a zero controller or channel shows
// as an empty box and not as 0.
TEST_F(DevicePropertyDialogsTest, BlankNamesAndNoAddressShowTheKindAndEmptyBoxes)
{
    for (int index : { Regulator, Humid }) {
        Eq(index).Name = QString(32, QLatin1Char(' '));
        Eq(index).Chan[0].Controller = 0;
        Eq(index).Chan[0].Channel = 0;
    }
    frmURZ* urz = OpenURZ();
    ASSERT_NE(urz, nullptr);
    EXPECT_EQ(urz->txtName()->text(), QStringLiteral("УРЗ"));
    EXPECT_TRUE(urz->txtAddress()->text().isEmpty());
    EXPECT_TRUE(urz->txtChannel()->text().isEmpty());
    // QLineEdit cuts longer text at this limit, set from code or typed. The start delay's box took
    // 70000 whole in the test above, so it is not held to three characters.
    EXPECT_EQ(urz->txtTimeOut()->maxLength(), 3);
    urz->close();
    prop_Humidifier* hum = OpenHumidifier();
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->txtName()->text(), QStringLiteral("Увлажнение"));
    EXPECT_TRUE(hum->txtAddress()->text().isEmpty());
}

// The log switch is bit 0x10 of the record's flags. Saving it also has to bring the list of logged
// humidifiers in memory into line.
TEST_F(DevicePropertyDialogsTest, TheHumidifiersDialogShowsItsUnitsModesAndCodeAndGuardsItsLogSwitch)
{
    Eq(Humid).ChanMask = 31;
    prop_Humidifier* d = OpenHumidifier();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Свойства увлажнения"));
    EXPECT_EQ(d->txtName()->text(), QStringLiteral("Увлажнитель 1"));
    EXPECT_EQ(d->txtUnits(0)->text(), QStringLiteral("%"));
    EXPECT_EQ(d->txtUnits(2)->text(), QStringLiteral("л/ч"));
    EXPECT_EQ(d->lstModesCtrl()->count(), 3);
    EXPECT_EQ(d->txtCodeForMN()->text(), QStringLiteral("3"));
    // The humidifier's dialog has no channel box, so code that works through the common base must
    // expect null here.
    EXPECT_EQ(d->txtChannel(), nullptr);

    // Without the extended access the switch is locked, and a save leaves it.
    EXPECT_FALSE(d->chkWriteLog()->isEnabled());
    // A locked box ignores the mouse, but setChecked still changes it. The save therefore has to
    // leave the flag alone by itself and not rely on the box being unticked.
    d->chkWriteLog()->setChecked(true);
    QTest::mouseClick(d->cmdYes(), Qt::LeftButton);
    EXPECT_EQ(Stored(Humid).Flags & 0x10, 0);
    EXPECT_TRUE(Plant().processLog.LogDBHumidifiers.empty());

    // Set before the dialog is opened again; the switch of the new dialog is then enabled.
    Plant().historyView.ExtendedAccess = true;
    d = OpenHumidifier();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->chkWriteLog()->isEnabled());
    Tick(d->chkWriteLog());
    QTest::mouseClick(d->cmdYes(), Qt::LeftButton);
    // One save reaches three places: the flag in the plan file, the list in memory and the daily
    // log. The single log line also shows that the locked save before it reported nothing.
    EXPECT_EQ(Stored(Humid).Flags & 0x10, 0x10);
    EXPECT_EQ(Stored(Humid).ChanMask, 31);
    EXPECT_EQ(Plant().processLog.LogDBHumidifiers, std::vector<qint16> { Humid });
    EXPECT_EQ(DailyLog().count(QStringLiteral("ЗАПИСЬ ЗНАЧЕНИЙ В ЛОГ ВКЛЮЧЕНА")), 1);
}

// Goes through the ways out of the dialog in turn, with 44 as a start delay that must not turn up
// in the record unless it was saved.
TEST_F(DevicePropertyDialogsTest, RepairIsStoredOnSaveDeblockingAtOnceAndAnyOtherWayOutSavesNothing)
{
    // Ticking "ДЕБЛОКИРОВАНО" acts at once; "Отмена" does not take it back.
    frmURZ* d = OpenURZ();
    ASSERT_NE(d, nullptr);
    // A real click and not setChecked, since the dialog must react to the operator's click itself.
    // Blocked becomes 1 when the "deblocked" box is ticked, whatever the field's name suggests.
    Tick(d->chkDeblock());
    EXPECT_EQ(station->tables.EquipState[Regulator].Blocked, 1);
    d->chkRepair()->setChecked(true);
    d->txtTimeStart()->setText(QStringLiteral("44"));
    QTest::mouseClick(d->cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(OpenDialog<frmURZ>(), nullptr);
    EXPECT_EQ(station->tables.EquipState[Regulator].Blocked, 1);
    // A negative RepairMark means in repair, so a value from 0 up shows that the ticked repair box
    // was dropped with the rest.
    EXPECT_GE(Eq(Regulator).RepairMark, 0);
    EXPECT_NE(Eq(Regulator).StartDelay, 44);
    EXPECT_EQ(DailyLog().count(QStringLiteral("ДЕБЛОКИРОВАНО")), 1);

    // Esc and the loss of the focus close unsaved as well.
    d = OpenURZ();
    ASSERT_NE(d, nullptr);
    // The new dialog takes the tick from the device state that the cancelled one left behind.
    EXPECT_TRUE(d->chkDeblock()->isChecked());
    d->txtTimeStart()->setText(QStringLiteral("44"));
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(OpenDialog<frmURZ>(), nullptr);
    prop_Humidifier* h = OpenHumidifier();
    ASSERT_NE(h, nullptr);
    h->txtTimeStart()->setText(QStringLiteral("44"));
    // Sent by hand, so the result does not depend on how the desktop moves the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(h, &deactivate);
    EXPECT_EQ(OpenDialog<prop_Humidifier>(), nullptr);
    EXPECT_NE(Eq(Humid).StartDelay, 44);
    // A resize of the main window unloads it too.
    h = OpenHumidifier();
    ASSERT_NE(h, nullptr);
    h->txtTimeStart()->setText(QStringLiteral("44"));
    window->resize(window->size() + QSize(-40, -40));
    // Runs the deletions that are still queued, so a dialog unloaded by the resize is gone before
    // the search. The pointer h must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenDialog<prop_Humidifier>(), nullptr);
    EXPECT_NE(Eq(Humid).StartDelay, 44);

    // The repair goes through the element's repair command, with its trace.
    d = OpenURZ();
    ASSERT_NE(d, nullptr);
    d->chkRepair()->setChecked(true);
    QTest::mouseClick(d->cmdYes(), Qt::LeftButton);
    // A saved repair shows in the plan file as a negative mark, in the device state as InRepair
    // and in the log as the command.
    EXPECT_LT(Stored(Regulator).RepairMark, 0);
    EXPECT_EQ(station->tables.EquipState[Regulator].InRepair, 1);
    EXPECT_TRUE(DailyLog().contains(QStringLiteral("КОМАНДА:РЕМОНТ")));
}

// Either of the flags 0x100 and 0x200 is enough to keep the delays and the mask, while the repair
// mark is still saved. Each device is run with each bit alone.
TEST_F(DevicePropertyDialogsTest, EitherLockBitKeepsDelaysAndMaskButTheRecordIsWritten)
{
    for (int index : { Regulator, Humid }) {
        for (qint16 bit : { qint16(0x100), qint16(0x200) }) {
            EquipRecord& eq = Eq(index);
            // Replaces all the flags, so the bit of the round before cannot do the locking in this
            // one.
            eq.Flags = bit;
            eq.StopDelay = 12;
            eq.StartDelay = 13;
            eq.ChanMask = 255;
            DevicePropertiesDialog* d
                = index == Regulator ? static_cast<DevicePropertiesDialog*>(OpenURZ()) : OpenHumidifier();
            ASSERT_NE(d, nullptr);
            d->txtTimeOut()->setText(QStringLiteral("1"));
            d->txtTimeStart()->setText(QStringLiteral("2"));
            // Turned round and not just ticked: the second round of a device starts from what the
            // first one saved, so both setting and clearing the repair are tried under a lock.
            d->chkRepair()->setChecked(!d->chkRepair()->isChecked());
            const bool repair = d->chkRepair()->isChecked();
            QTest::mouseClick(d->cmdYes(), Qt::LeftButton);
            const EquipRecord stored = Stored(index);
            // The boxes held 1 and 2 at the save, so 12 and 13 here come from the record and not
            // from the dialog.
            EXPECT_EQ(stored.StopDelay, 12) << index << " " << bit;
            EXPECT_EQ(stored.StartDelay, 13) << index << " " << bit;
            EXPECT_EQ(stored.ChanMask, 255) << index << " " << bit;
            EXPECT_EQ(stored.Flags, bit);
            // The one field that changes under the lock, and so the proof that the record was
            // written at all.
            EXPECT_EQ(stored.RepairMark < 0, repair) << index << " " << bit;
        }
    }
}

// Writes pictures of both dialogs beside the test program for viewing. Only the saving is checked;
// how they look is not compared with anything.
TEST_F(DevicePropertyDialogsTest, DialogPictures)
{
    frmURZ* urz = OpenURZ();
    ASSERT_NE(urz, nullptr);
    EXPECT_TRUE(urz->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmURZ.png")));
    urz->close();
    prop_Humidifier* hum = OpenHumidifier();
    ASSERT_NE(hum, nullptr);
    EXPECT_TRUE(hum->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/prop_Humidifier.png")));
}

// A device that runs as soon as it is told to, as a real one answers.
struct FollowingDevice : ProcessDevice, StreamRegulatorControl, HumidifierControl
{
    // Carries the interfaces of both device kinds, so one class serves the regulator's and the
    // humidifier's dialog. Each command takes effect at once, and IsActiveMode reports it without
    // a delay.
    bool IsActiveMode() const override { return active; }
    void OpenStream() override { ++commands, active = true; }
    void CloseStream() override { ++commands, active = false; }
    void StartHumidifiyng() override { ++commands, active = true; }
    void StopHumidifiyng() override { ++commands, active = false; }
    bool active = false;
    // Counts repeated commands too, so a command that leaves active as it was does not go
    // unnoticed.
    int commands = 0;
};

// A click on the status label commands the device, and the timer then brings the label into line
// with what the device reports. Mode 130 is run with the regulator's dialog and 131 with the
// humidifier's.
TEST(DevicePropertiesStatus, InTheDemonstrationTheLabelSwitchesTheDeviceAndFollowsIt)
{
    TestApp();
    for (const auto& [mode, humidifier] : { std::pair { 130, false }, std::pair { 131, true } }) {
        PlanFilePlant p;
        p.AddItem(7, qint16(mode), quint8(mode));
        p.settings.LogPath = p.station.FilePath(QStringLiteral("log"));
        auto owned = std::make_unique<FollowingDevice>();
        // Taken before the ownership moves into the collection. The move leaves the object where
        // it is, so the reference holds until Items is cleared below.
        FollowingDevice& device = *owned;
        p.devices.Items[7] = std::move(owned);
        PlantContext plant = p.Context();
        std::unique_ptr<DevicePropertiesDialog> d;
        if (humidifier)
            d = std::make_unique<prop_Humidifier>(plant, 7);
        else
            d = std::make_unique<frmURZ>(plant, 7);
        // The unique_ptr owns the dialog; if closing deleted it as well, it would be destroyed
        // twice.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->show();
        EXPECT_EQ(d->timStat().interval(), 250);
        // The label is refreshed by this 250 ms timer, so it has to run for the waits below to see
        // the text change.
        d->timStat().start();

        // The controller network: the click is no command.
        p.settings.WorkMode = true;
        QTest::mouseClick(d->labStat(), Qt::LeftButton);
        EXPECT_EQ(device.commands, 0);

        // The same dialog stays open, so the mode has to be read at the click and not when the
        // dialog is built.
        p.settings.WorkMode = false;
        QTest::mouseClick(d->labStat(), Qt::LeftButton);
        EXPECT_TRUE(device.active) << mode;
        // The device has changed by the time the click returns, but the label follows only with a
        // timer tick, hence the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d->labStat()->text() == QStringLiteral("ВКЛ"); }, EventWaitMs)) << mode;
        EXPECT_EQ(d->labStat()->palette().color(QPalette::Window), QColor(0, 255, 0));
        QTest::mouseClick(d->labStat(), Qt::LeftButton);
        EXPECT_FALSE(device.active);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d->labStat()->text() == QStringLiteral("ВЫКЛ"); }, EventWaitMs));
        // Three clicks, two commands: the one made in work mode added none.
        EXPECT_EQ(device.commands, 2);

        // A device that is gone shows off.
        device.active = true;
        // Called directly, so there is no wait. It refreshes the label while the device runs, so
        // that the "off" expected at the end comes from the missing device and is not left over
        // from the last click.
        d->timStat_Timer();
        // Destroys the device; the reference device must not be used after this.
        p.devices.Items.clear();
        d->timStat_Timer();
        EXPECT_EQ(d->labStat()->text(), QStringLiteral("ВЫКЛ"));
        // The dialog goes before the context and the plant it works on.
        d.reset();
    }
}

}  // namespace
}  // namespace granary::test
