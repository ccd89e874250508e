// The archive, history, list and rule viewer windows on sample day files:
// what they list, the history's filters and extended access, the alarm
// list's Delete key and the width a long message gives it, the repair lists'
// lines, and a screenshot of each in the build folder.
#include "alarms/equip_event_archive.h"
#include "alarms/failure_messages.h"
#include "alarms/process_records.h"
#include "alarms/route_archive.h"
#include "controls/input_widgets.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/plant_fixture.h"
#include "support/shown_windows.h"
#include "ui/main/route_status_labels.h"
#include "ui/operator/arch_status_ui.h"
#include "ui/operator/archive_view_ui.h"
#include "ui/operator/list_windows_ui.h"
#include "ui/operator/rule_viewers_ui.h"
#include "ui/operator/viewer_windows_ui.h"
#include "util/cp1251.h"
#include "util/ole_date.h"
#include "util/twips.h"
#include "support/test_app.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Item numbers that serve both as table indexes and as the Equip value of the event records; the
// rule file further down names the same two items as eqp(3) and eqp(4).
constexpr int Machine = 3;
constexpr int Gate = 4;

// Stands in for the password dialog: a test puts the answer into entry before the click that asks
// for it, and titles keeps the caption of each request in order.
class ScriptedPrompt : public PasswordPrompt
{
public:
    bool Request(const QString& validPassword, const QString& title) override
    {
        titles.append(title);
        // The verdict comes from PasswordEntryAccepted, not from a comparison written here, so the
        // tests cover its handling of letter case and blanks.
        return PasswordEntryAccepted(entry, validPassword);
    }
    QString entry;
    QStringList titles;
};

// Each test gets its own temporary folder, clock and tables with one day of archives already
// written. The windows are built on ctx, and tests go on changing plant afterwards and expect the
// windows to follow.
struct ViewerWindowsFixture : ::testing::Test
{
    ViewerWindowsFixture()
    {
        TestApp();
        // The closing slash is needed because archive file names are appended directly to this
        // path.
        plant.settings.ArchivePath = dir.path() + QStringLiteral("/ARCH/");
        // A prefix for file names rather than a folder: adding "_switchOn.lgc" gives
        // proj_switchOn.lgc inside the temporary folder.
        plant.settings.ProjectBase = dir.path() + QStringLiteral("/proj");
        plant.settings.devicesCommon.ChiefPassword = QStringLiteral("chief");
        // Fixes "today" to the day of the sample files, so a window opened on the current date
        // finds them; 09:00 is also the end the time filter is expected to take.
        plant.clock.SetNow(QDateTime(day, QTime(9, 0, 0)));
        plant.tables.Sensors.Resize(plant.tables.EquipCount);
        // One entry more than EquipCount, so an item number can be used directly as the index up
        // to and including EquipCount.
        plant.tables.RunHours.resize(size_t(plant.tables.EquipCount) + 1);
        // Names are padded with blanks to a fixed 32 characters, as the sensor's is to 16; the
        // windows are expected to show them without the trailing blanks.
        plant.AddItem(Machine, 1, 1).Name = QStringLiteral("Нория 3").leftJustified(32);
        plant.AddItem(Gate, 4, 21).Name = QStringLiteral("Задвижка 4").leftJustified(32);
        // Sensors has to be resized before this, as the reference points into the table.
        SensorRecord& sensor = *plant.tables.Sensors.At(Machine, 0);
        sensor.Kind = 1;
        sensor.Name = QStringLiteral("ПОДПОР").leftJustified(16);
        WriteSampleDay();
    }

    // Writes three separate archives through the program's own append functions, so the windows
    // read the format that is really written. The records go in by time, and the tests rely on
    // finding the rows in that order.
    void WriteSampleDay()
    {
        const QString route = plant.settings.ArchivePath;
        AppendRouteArchiveRecord(route, day, QStringLiteral("ВХОД В ПРОГРАММУ:/07:58:10//"));
        // Fields are split at the slashes and empty ones count. The list joins the second and
        // third with a blank, so "08:00:05" and the empty field after it become "08:00:05 " in
        // column 1, and the grain lands in column 3.
        AppendRouteArchiveRecord(route, day, QStringLiteral("ЗАПУЩЕН МАРШРУТ1:/08:00:05//Нория 3 - Задвижка 4/ПШЕНИЦА/Иванов"));
        AppendRouteArchiveRecord(route, day, QStringLiteral("АВАРИЯ( М1):/08:15:00//Нория 3/**************/Иванов"));
        // Sensor repairs go to a file of their own, which is why the route window lists three rows
        // and not five. Here the second and third fields are both filled and join to "09.12.2026
        // 08:20:00".
        AppendRouteArchiveRecordTo(route + SensorRepairArchiveName(day),
            QStringLiteral("ДАТЧИК В РЕМОНТ/09.12.2026/08:20:00/Нория 3/ПОДПОР/3"));
        AppendRouteArchiveRecordTo(route + SensorRepairArchiveName(day),
            QStringLiteral("ДАТЧИК ИЗ РЕМОНТА/09.12.2026/08:40:00/Нория 3/ПОДПОР/3"));
        // Four events belong to Gate and two to Machine; the counts expected after filtering
        // depend on this split. The first is listed as an open command, the fourth as an alarm
        // naming Machine's sensor.
        const struct
        {
            QTime time;
            int equip;
            unsigned event;
            int command;
        } events[] = {
            { QTime(8, 0, 0), Gate, 0x1000, 2 },
            { QTime(8, 0, 3), Gate, 0x4000 | 0x2000, 0 },
            { QTime(8, 0, 5), Machine, 0x4000 | 0x2000, 0 },
            { QTime(8, 15, 0), Machine, 0x8000 | 1, 0 },
            { QTime(8, 15, 1), Gate, 0, 1 },
            { QTime(8, 15, 9), Gate, 0, 0 },
        };
        for (const auto& e : events) {
            EquipEventRecord record;
            record.Equip = qint16(e.equip);
            // Goes through quint16 to keep the bit pattern: 0x8000 | 1 is 32769, too large for
            // qint16, and is stored as -32767.
            record.Event = qint16(quint16(e.event));
            record.Value1 = qint16(e.command);
            record.Time = ToOleDate(QDateTime(day, e.time));
            AppendEquipEvent(plant.settings.ArchivePath + EquipEventArchiveName(day), record);
        }
    }

    static QString Png(const char* name)
    {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
    }

    // Reads top-level rows only, top to bottom, so a whole column can be compared with one
    // expected list.
    static QStringList Column(QTreeWidget* list, int column)
    {
        QStringList texts;
        for (int k = 0; k < list->topLevelItemCount(); ++k)
            texts.append(list->topLevelItem(k)->text(column));
        return texts;
    }

    // The texts of the list wider than their column.
    static QStringList CutTexts(QTreeWidget* list)
    {
        // Measures with the list's own font and returns the offending texts instead of a flag, so
        // a failed comparison names them. Cell margins are not counted, and a text exactly as wide
        // as its column passes.
        const QFontMetrics metrics(list->font());
        QStringList cut;
        for (int k = 0; k < list->topLevelItemCount(); ++k)
            for (int column = 0; column < list->columnCount(); ++column)
                if (metrics.horizontalAdvance(list->topLevelItem(k)->text(column)) > list->columnWidth(column))
                    cut.append(list->topLevelItem(k)->text(column));
        return cut;
    }

    QTemporaryDir dir;
    QDate day { 2026, 12, 9 };
    PlantFixture plant;
    // Must stay below plant, since members are initialised in the order they are declared and this
    // one is made from plant.
    PlantContext ctx = plant.Context();
    // The picked item, with 0 for none. Tests change it while a window is open and the window acts
    // on the new value.
    qint16 curEquipIndex = 0;
    ScriptedPrompt prompt;
};

TEST_F(ViewerWindowsFixture, TextArchiveWindowsReadTheirOwnFileAndReturnToToday)
{
    frmArch routes(ctx);
    routes.Form_Activate();
    EXPECT_EQ(routes.windowTitle(), QStringLiteral("ПРОСМОТР ДАННЫХ ПО МАРШРУТАМ"));
    ASSERT_EQ(routes.ListView1()->topLevelItemCount(), 3);
    QTreeWidgetItem* start = routes.ListView1()->topLevelItem(1);
    EXPECT_EQ(start->text(0), QStringLiteral("ЗАПУЩЕН МАРШРУТ1:"));
    EXPECT_EQ(start->text(1), QStringLiteral("08:00:05 "));
    EXPECT_EQ(start->text(3), QStringLiteral("ПШЕНИЦА"));
    EXPECT_EQ(start->text(4), QStringLiteral("Иванов"));
    EXPECT_EQ(routes.Label1()->text(), QStringLiteral("ДАННЫЕ НАЙДЕНЫ!"));
    // No column cuts its longest text.
    EXPECT_EQ(CutTexts(routes.ListView1()), QStringList());
    routes.resize(760, 300);
    EXPECT_TRUE(routes.grab().save(Png("frmArch.png")));

    // Changing the date is enough to search again, with no button pressed. Nothing was written for
    // 8 December, so the list empties and the label changes.
    routes.DTPicker1()->setDate(day.addDays(-1));
    EXPECT_EQ(routes.ListView1()->topLevelItemCount(), 0);
    EXPECT_EQ(routes.Label1()->text(), QStringLiteral("ДАННЫЕ НЕ НАЙДЕНЫ!  "));
    // Activating the window puts the picker back to the clock's day and reads that day again.
    routes.Form_Activate();
    EXPECT_EQ(routes.DTPicker1()->date(), day);
    EXPECT_EQ(routes.ListView1()->topLevelItemCount(), 3);

    frmArchSensor sensors(ctx);
    sensors.Form_Activate();
    EXPECT_EQ(sensors.windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(sensors.ListView1()->headerItem()->text(4), QStringLiteral("индекс"));
    EXPECT_EQ(Column(sensors.ListView1(), 0),
        (QStringList { QStringLiteral("ДАТЧИК В РЕМОНТ"), QStringLiteral("ДАТЧИК ИЗ РЕМОНТА") }));
    EXPECT_EQ(sensors.ListView1()->topLevelItem(0)->text(1), QStringLiteral("09.12.2026 08:20:00"));
    sensors.resize(760, 260);
    EXPECT_TRUE(sensors.grab().save(Png("frmArchSensor.png")));
}

TEST_F(ViewerWindowsFixture, HistoryWindowListsFiltersAndKeepsItsFilters)
{
    // Created with new because this window is closed, not deleted, further down; the pointer must
    // not be used after that.
    auto* history = new frmArchStatus(ctx, curEquipIndex, prompt);
    history->Open(false);
    history->Form_Activate();
    EXPECT_EQ(history->ListView1()->topLevelItemCount(), 6);
    EXPECT_EQ(Column(history->ListView1(), 1).at(0), QStringLiteral("КОМАНДА ОТКРЫТЬ ДИСТАНЦИОННО"));
    EXPECT_EQ(Column(history->ListView1(), 1).at(3), QStringLiteral("АВАРИЯ  ПОДПОР"));
    EXPECT_EQ(history->Label1()->text(), QStringLiteral("ДАННЫЕ НАЙДЕНЫ!"));
    EXPECT_TRUE(history->labResource()->text().isEmpty());
    EXPECT_EQ(CutTexts(history->ListView1()), QStringList());
    history->resize(820, 420);
    EXPECT_TRUE(history->grab().save(Png("frmArchStatus.png")));

    // Switch-offs only takes effect at the next search.
    history->chkSwOffFilter()->setChecked(true);
    EXPECT_EQ(history->ListView1()->topLevelItemCount(), 6);
    // Of the six events only Machine's alarm at 08:15:00 passes the filter; Gate's commands and
    // state changes drop out.
    QTest::mouseClick(history->comSearch(), Qt::LeftButton);
    EXPECT_EQ(Column(history->ListView1(), 1),
        (QStringList { QStringLiteral("АВАРИЯ  ПОДПОР") }));

    // The time filter starts at midnight and ends now.
    history->chkTimeFilter()->setChecked(true);
    EXPECT_EQ(history->TimPickBeg()->time(), QTime(0, 0));
    EXPECT_EQ(history->TimPickEnd()->time(), QTime(9, 0, 0));
    // 10:00 lies after the end of 09:00, so the start is pulled back to 09:00, and the corrected
    // value is also what the shared view settings receive.
    history->TimPickBeg()->setTime(QTime(10, 0));  // not after the end
    EXPECT_EQ(history->TimPickBeg()->time(), QTime(9, 0, 0));
    EXPECT_EQ(plant.historyView.HistoryTimeFrom, QTime(9, 0, 0));
    history->close();
    // Deferred deletions normally wait for the event loop, which is not running here, so they are
    // carried out by hand before the next window is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next opening, from an item's menu, keeps the filters and shows the
    // item alone with its on-time line.
    plant.historyView.HistoryOffOnly = false;
    plant.historyView.HistoryTimeFilterOn = false;
    curEquipIndex = Gate;
    // A valid date with an empty QTime gives midnight, so the counter starts at the beginning of 5
    // March 2015.
    plant.tables.RunHours[Gate].SinceDate = ToOleDate(QDateTime(QDate(2015, 3, 5), QTime()));
    plant.tables.RunHours[Gate].CounterTotal = 1234;
    auto* one = new frmArchStatus(ctx, curEquipIndex, prompt);
    // With true the window is tied to the picked item: its device filter box is disabled and four
    // of the six events remain, the ones that belong to Gate.
    one->Open(true);
    one->Form_Activate();
    EXPECT_FALSE(one->chkFilterEquip()->isEnabled());
    EXPECT_EQ(Column(one->ListView1(), 3), QStringList(4, QStringLiteral("4")));
    EXPECT_EQ(one->labResource()->text(),
        QStringLiteral("Сумм.время во включ.состоянии ( начиная c 05.03.2015 г) - 1234 мин.  "));
    delete one;
}

TEST_F(ViewerWindowsFixture, DeviceListAddsTwiceAndRemovesTheTickedLineOnly)
{
    // Set before Open, which takes the state of the tick box from it.
    plant.historyView.HistoryFilterEquipOn = true;
    auto* history = new frmArchStatus(ctx, curEquipIndex, prompt);
    history->Open(false);
    EXPECT_TRUE(history->chkFilterEquip()->isChecked());
    QTest::mouseClick(history->comFiltre(), Qt::LeftButton);
    frmArchStatus_Filters* filters = history->FiltersWindow();
    ASSERT_NE(filters, nullptr);
    QTest::mouseClick(filters->comAddEquip(), Qt::LeftButton);  // nothing picked yet
    EXPECT_EQ(filters->lstEquipFiltr()->count(), 0);
    curEquipIndex = Gate;
    QTest::mouseClick(filters->comAddEquip(), Qt::LeftButton);
    QTest::mouseClick(filters->comAddEquip(), Qt::LeftButton);
    curEquipIndex = Machine;
    QTest::mouseClick(filters->comAddEquip(), Qt::LeftButton);
    // Adding does not look for duplicates, so Gate stands in the list twice.
    EXPECT_EQ(plant.historyView.HistoryFilterList, (std::vector<qint16> { Gate, Gate, Machine }));
    // Ticks the second of the two equal Gate lines. Removal goes by line and not by item number:
    // 4, 4, 3 becomes 4, 3, where removal by number would leave only 3.
    filters->lstEquipFiltr()->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(filters->comDelEquip(), Qt::LeftButton);
    EXPECT_EQ(plant.historyView.HistoryFilterList, (std::vector<qint16> { Gate, Machine }));
    EXPECT_EQ(filters->lstEquipFiltr()->count(), 2);
    EXPECT_EQ(filters->lstEquipFiltr()->item(1)->text(), QStringLiteral("Нория 3"));
    // Applying searches again with the chosen devices; Gate's four events and Machine's two make
    // up all six.
    QTest::mouseClick(filters->comApply(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(history->ListView1()->topLevelItemCount(), 6);  // both devices chosen
    delete history;
}

TEST_F(ViewerWindowsFixture, ExtendedAccessNeedsTheChiefPasswordAndGuardsTheLogSwitch)
{
    auto* history = new frmArchStatus(ctx, curEquipIndex, prompt);
    history->Open(false);
    EXPECT_FALSE(history->cmdLogDB()->isEnabled());
    EXPECT_EQ(history->cmdAccess()->text(), QStringLiteral("ОТКРыть расширенный доступ"));
    // The switch is refused while the access is closed, whatever the button shows.
    history->cmdLogDB()->click();
    EXPECT_FALSE(plant.processLog.LogDBActive);

    // The comparison minds letter case, so this is refused although the word is the same.
    prompt.entry = QStringLiteral("CHIEF");
    QTest::mouseClick(history->cmdAccess(), Qt::LeftButton);
    EXPECT_FALSE(plant.historyView.ExtendedAccess);
    EXPECT_EQ(prompt.titles, QStringList { QStringLiteral("Разрешить выполнение команды") });

    // Blanks around the entry do not count, so this one is accepted.
    prompt.entry = QStringLiteral(" chief ");
    QTest::mouseClick(history->cmdAccess(), Qt::LeftButton);
    EXPECT_TRUE(plant.historyView.ExtendedAccess);
    EXPECT_TRUE(history->cmdLogDB()->isEnabled());
    EXPECT_EQ(history->cmdAccess()->text(), QStringLiteral("ЗАКРыть расширенный доступ"));
    QTest::mouseClick(history->cmdLogDB(), Qt::LeftButton);
    EXPECT_TRUE(plant.processLog.LogDBActive);
    EXPECT_EQ(history->cmdLogDB()->text(), QStringLiteral("ВЫКЛючить запись в базу данных лога"));
    QTest::mouseClick(history->cmdAccess(), Qt::LeftButton);
    EXPECT_FALSE(plant.historyView.ExtendedAccess);
    EXPECT_FALSE(history->cmdLogDB()->isEnabled());
    delete history;

    // No chief password configured: nothing opens it.
    plant.settings.devicesCommon.ChiefPassword.clear();
    // The entry is now equal to the empty configured password, so a plain comparison would let it
    // through. The window has to refuse, and it shows one message that names the missing setting.
    prompt.entry.clear();
    auto* again = new frmArchStatus(ctx, curEquipIndex, prompt);
    again->Open(false);
    const size_t before = plant.dialogs.Messages().size();
    QTest::mouseClick(again->cmdAccess(), Qt::LeftButton);
    EXPECT_FALSE(plant.historyView.ExtendedAccess);
    ASSERT_EQ(plant.dialogs.Messages().size(), before + 1);
    EXPECT_TRUE(plant.dialogs.Messages().back().text.contains(QStringLiteral("ChiefPassword")));
    delete again;
}

TEST_F(ViewerWindowsFixture, AlarmListDeletesTheShownEntry)
{
    plant.journal.RecentAlarms = QStringList { "09.12.2026  08:15:03   АВАРИЯ Нория 3", "09.12.2026  08:15:02   B",
        "09.12.2026  08:15:01   C" };
    // A QPointer turns null if the window is destroyed earlier, which keeps the delete at the end
    // harmless.
    QPointer<frmAlarmArch> alarms = new frmAlarmArch(ctx);
    alarms->show();
    ASSERT_EQ(alarms->lstAlarm()->count(), 3);
    // The journal grows after the window was filled, so rows and journal positions no longer
    // agree: C is row 2 in the window but entry 3 in the journal. Deleting by row number would
    // remove B, so the entry has to be found by its text.
    plant.journal.RecentAlarms.prepend(QStringLiteral("09.12.2026  08:16:00   NEW"));
    alarms->lstAlarm()->setCurrentRow(2);
    QTest::keyClick(alarms->lstAlarm(), Qt::Key_Delete);
    EXPECT_EQ(plant.journal.RecentAlarms,
        (QStringList { "09.12.2026  08:16:00   NEW", "09.12.2026  08:15:03   АВАРИЯ Нория 3", "09.12.2026  08:15:02   B" }));
    // Three lines less the deleted one; the new alarm is not added to a window that is already
    // open.
    EXPECT_EQ(alarms->lstAlarm()->count(), 2);
    EXPECT_TRUE(alarms->grab().save(Png("frmAlarmArch.png")));
    // Clearing empties the whole journal, including the new entry that this window never listed.
    QTest::mouseClick(alarms->comClear(), Qt::LeftButton);
    EXPECT_TRUE(plant.journal.RecentAlarms.isEmpty());
    delete alarms.data();

    plant.settings.ShortLogFile_ResetDisable = true;
    frmAlarmArch hidden(ctx);
    // The window is never shown, so isVisible would be false in any case; isVisibleTo tells
    // whether the button would appear once its window did.
    EXPECT_FALSE(hidden.comClear()->isVisibleTo(&hidden));
}

TEST_F(ViewerWindowsFixture, RepairListSelectsTheClickedItem)
{
    plant.tables.EquipState[Gate].InRepair = 1;
    // The item's name keeps the blanks it starts with, the sensor's loses them.
    plant.tables.Equip[Machine].Name = QStringLiteral("  Нория 3").leftJustified(32);
    SensorRecord& sensor = *plant.tables.Sensors.At(Machine, 0);
    sensor.Name = QStringLiteral(" ПОДПОР").leftJustified(16);
    // Sets the top bit by way of quint16, as 0x8000 does not fit qint16 and becomes -32768. This
    // is the mark that puts the sensor on the repair list.
    sensor.Flags[0] = qint16(quint16(0x8000));
    frmListOfRepairs repairs(ctx);
    std::vector<int> selected;
    repairs.SelectEquipment = [&](int index) { selected.push_back(index); };
    repairs.show();
    // Gate is already marked as in repair, yet its list is still empty right after show; the
    // sensor's line is checked only after the button has been clicked.
    EXPECT_EQ(repairs.ListOfEquipm()->count(), 0);
    QTest::mouseClick(repairs.comDone(), Qt::LeftButton);
    ASSERT_EQ(repairs.ListOfSensors()->count(), 1);
    EXPECT_EQ(repairs.ListOfSensors()->item(0)->text(), QStringLiteral("  Нория 3 (ПОДПОР)"));
    const QRect line = repairs.ListOfSensors()->visualItemRect(repairs.ListOfSensors()->item(0));
    // Item rectangles are in viewport coordinates and item views take their mouse events there, so
    // the click goes to the viewport and not to the list itself.
    QTest::mouseClick(repairs.ListOfSensors()->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(selected, std::vector<int> { Machine });
}

// The alarm list as the operator opens it, by a double-click on the main
// window's clock.
class AlarmListWindow : public DemoRouteWindowTest
{
protected:
    void SetUp() override
    {
        DemoRouteWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the result is checked
        // before the status area is used. The label then stays null and the test stops at its own
        // check.
        if (!HasFatalFailure())
            clockLabel = InstallStatusArea()->lblTime();
    }
    // Waits because the window may appear only after events are processed. ASSERT cannot be used
    // in a function that returns a value, so on a timeout this records a failure and returns null,
    // and callers must check the result.
    frmAlarmArch* Open()
    {
        QTest::mouseDClick(clockLabel, Qt::LeftButton);
        frmAlarmArch* shown = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (shown = TopLevel<frmAlarmArch>()) != nullptr; }, EventWaitMs));
        return shown;
    }
    // The window is built afresh at the next opening.
    void Close(frmAlarmArch* alarms)
    {
        // Becomes null when the window is really destroyed, which is what the wait looks for; the
        // caller's pointer is dangling afterwards.
        QPointer<frmAlarmArch> gone = alarms;
        alarms->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, EventWaitMs));
    }
    QLabel* clockLabel = nullptr;
};

TEST_F(AlarmListWindow, LongMessageWidensTheWindowToItPlusAMargin)
{
    ASSERT_NE(clockLabel, nullptr);
    AddJournalMsg(*plant, QStringLiteral("АВАРИЯ Нория 1"));
    AddJournalMsg(*plant, QStringLiteral("АВАРИЯ Сепаратор"));
    frmAlarmArch* alarms = Open();
    ASSERT_NE(alarms, nullptr);
    // Taken with short messages only, this is the form's own outer width, the base for both later
    // comparisons.
    const int formWidth = alarms->frameGeometry().width();
    EXPECT_EQ(alarms->lstAlarm()->width(), alarms->width());
    Close(alarms);

    const QString longText = QStringLiteral("НЕТ ПОДПОРА: Нория 1, маршрут 1 остановлен, ");
    AddJournalMsg(*plant, longText.repeated(4));
    alarms = Open();
    ASSERT_NE(alarms, nullptr);
    QListWidget* list = alarms->lstAlarm();
    ASSERT_EQ(list->count(), 3);
    float widest = 0;
    for (int k = 0; k < list->count(); ++k)
        widest = std::max(widest, MeasureTextWidth(list->item(k)->text(), list->font()));
    // Makes sure the sample is long enough on this machine's font. If the text fitted the form,
    // the widening would not be tested. Both sides are in twips.
    ASSERT_GT(widest, float(PixelsToTwips(formWidth)));
    // The outer width: the frame, the widest text and 180 twips.
    const int frame = alarms->frameGeometry().width() - alarms->width();
    // The text width and margin are added in twips and the sum is cut to whole pixels once. At 15
    // twips to a pixel the margin is 12 pixels, and a text of 10000 twips gives 10180 / 15, that
    // is 678 pixels.
    EXPECT_EQ(alarms->frameGeometry().width(), frame + int((widest + 180) / TwipsPerPixel));
    EXPECT_EQ(list->width(), alarms->width()) << "the list is stretched over the window";
    // Empties the journal so that the long message cannot widen the next window.
    QTest::mouseClick(alarms->comClear(), Qt::LeftButton);
    Close(alarms);

    // Short messages only: the form's own width again.
    AddJournalMsg(*plant, QStringLiteral("АВАРИЯ Нория 2"));
    alarms = Open();
    ASSERT_NE(alarms, nullptr);
    EXPECT_EQ(alarms->lstAlarm()->count(), 1);
    // The width is worked out anew at each opening; the widened size is not carried over.
    EXPECT_EQ(alarms->frameGeometry().width(), formWidth);
    Close(alarms);
}

TEST_F(ViewerWindowsFixture, RuleViewersShowTheRuleFilesOfThePickedItem)
{
    QFile on(plant.settings.ProjectBase + QStringLiteral("_switchOn.lgc"));
    ASSERT_TRUE(on.open(QIODevice::WriteOnly));
    // A rule in CP1251 with CRLF line ends: n is the item, s the expression as written, c the same
    // in postfix order, t the time. In c, "!" negates eqp(3), the operand just before it, and "&"
    // then joins that with eqp(4).
    on.write(ToCp1251(QStringLiteral("n:3\r\ns:eqp(4)/З4/ & !eqp(3)\r\nc:eqp(4) eqp(3) ! &\r\nt:5\r\n")));
    on.close();
    curEquipIndex = Machine;
    ViewerWindows windows(ctx, curEquipIndex, &prompt);

    RuleViewerBase* plain = windows.ShowRuleViewer(false);
    // The cast gives null for any other viewer class, so it checks which of the two was opened as
    // well as giving access to its fields.
    auto* plainViewer = qobject_cast<frmShowExpression*>(plain);
    ASSERT_NE(plainViewer, nullptr);
    EXPECT_EQ(plainViewer->windowTitle(), QStringLiteral("Логические выражения для устройства \"Нория 3\" <Equip(3)>"));
    EXPECT_EQ(plainViewer->txtOnExpr()->toPlainText(), QStringLiteral("eqp(4)/З4/ & !eqp(3)"));
    // Only the switch-on file was written, so the switch-off side falls back to its notice; the
    // rich viewer puts the same notice in brackets.
    EXPECT_EQ(plainViewer->txtOffExpr()->toPlainText(), QStringLiteral("Логическое выражение отсутствует."));
    delete plain;

    auto* rich = qobject_cast<frmShowRichExpression*>(windows.ShowRuleViewer(true));
    ASSERT_NE(rich, nullptr);
    // Item numbers are replaced by names and operators by words, one to a line, and the /З4/
    // remark that the plain viewer keeps is left out.
    EXPECT_EQ(rich->richOnExpr()->toPlainText(),
        QStringLiteral("\"Задвижка 4\" в норме\nИ\n\"Нория 3\" НЕ в норме"));
    EXPECT_EQ(rich->txtTimeOn()->text(), QStringLiteral("5"));
    EXPECT_EQ(rich->richOffExpr()->toPlainText(), QStringLiteral("(Логическое выражение отсутствует.)"));
    EXPECT_TRUE(rich->txtTimeOff()->text().isEmpty());
    EXPECT_TRUE(rich->grab().save(Png("frmShowRichExpression.png")));
    delete rich;

    // The setting turns the choice round.
    plant.settings.devicesCommon.ShowRichExpressionsFlag = true;
    RuleViewerBase* flipped = windows.ShowRuleViewer(false);
    // With the flag set, false opens the rich viewer, where the same argument opened the plain one
    // before.
    EXPECT_NE(qobject_cast<frmShowRichExpression*>(flipped), nullptr);
    delete flipped;
}

}  // namespace
}  // namespace granary::test
