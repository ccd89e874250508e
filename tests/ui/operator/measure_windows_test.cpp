// The measuring elements' property windows and the shaker window as the
// element menus and keys open them through the window registry.
#include "commands/command_layer.h"
#include "commands/shakers.h"
#include "model/plan_file.h"
#include "plant/level_meter_view.h"
#include "plant/text_field_view.h"
#include "support/demo_main_window.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "ui/main/element_menus.h"
#include "ui/operator/measure_dialogs_ui.h"
#include "ui/operator/shaker_window_ui.h"
#include "ui/operator/window_registry.h"
#include "util/process_start.h"
#include "util/vb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// These numbers index plant.tables.Equip, go into the window requests as the element, and address
// the same records in the plan file. The constructor has to add an element under the number a test
// asks for.
constexpr int Tank = 5;
constexpr int Display = 6;
constexpr int Shaker = 7;

// The tail of each shaker line. The save test looks for it behind the rewritten values, so saving
// has to keep the text after the five fields.
const QString Comment = QStringLiteral(";-контроллер, плата, канал, время импульса, время паузы");

// Finds an open window by its type, because the registry only answers whether a request was
// handled. Hidden windows are skipped, so a window that is closed but not yet deleted counts as
// gone. Returns null when none is visible.
template <typename W> W* OpenWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

// Builds a small plant in memory, writes it to a plan file in a temporary folder and registers the
// measuring windows on it. Tests open windows through the registry, work their controls, and then
// read the plant tables, the recorded dialogs and frames, or the files. The members depend on
// their order of declaration: the application first, then the plant, then the context taken from
// it.
struct MeasureWindows : ::testing::Test
{
    MeasureWindows()
    {
        // A path without extension. The plan file is this base plus ".pln11", both when written
        // here and when a test reads a record back.
        plant.settings.ProjectBase = station.FilePath(QStringLiteral("proj"));
        EquipRecord& tank = plant.AddItem(Tank, 17, 17);
        // Names are padded with blanks to 32 characters. The bunker window is expected to show
        // this one without the blanks, while the weigher's window shows its name with them.
        tank.Name = QStringLiteral("Бункер 1").leftJustified(32);
        // The systems count from 1 and the rows of the combo box from 0, so the 5 stored here is
        // expected as row 4.
        GrainTankView(tank).MeasuringSystem() = 5;
        tank.Chan[0] = { 0, 3, 0, 1 };
        EquipRecord& display = plant.AddItem(Display, 11, 35);
        display.Name = QStringLiteral("Сообщения").leftJustified(32);
        // The second number, 2, is what the text field's window shows in txtCon.
        display.Chan[0] = { 0, 2, 1, 3 };
        display.BellNum = 1;
        plant.AddItem(Shaker, 1, 3);
        PlanHeaderRecord header;
        header.PlanPresent = 1;
        header.CapacityCode = 511;
        // Written only after the records are filled, since the file holds them as they are at this
        // moment. Later changes to the tables reach it only when a window stores them.
        WritePlanFile(plant.settings.ProjectBase + QStringLiteral(".pln11"), header, plant.tables.Equip);
        // Points the windows at the temporary folder, where WriteShakers puts DATA/Shake.txt. The
        // help test sets another folder after the registration and expects it to be used, so the
        // windows must go on reading this ctx and not an early copy.
        ctx.programFolder = station.Path();
        // The registration hands back the function that stands for the main window's resize; the
        // bunker test calls it to close the dialog.
        closeOnResize = RegisterMeasureWindows(windows, ctx);
    }
    // Runs before the members are destroyed, so windows are closed and deleted while the plant,
    // the context and the registry they may use still exist.
    ~MeasureWindows() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // No event loop runs here to carry out deferred deletions, so they are delivered by hand.
        // Without this, closed windows could live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Writes a count line and then one line for each shaker. With count 3 the second shaker reads
    // "2*5;1;2;0,5;10" and the comment: controller 5, card 1, channel 2, pulse 0,5 and pause 10.
    // The channel equals the shaker's number, which lets tests tell the rows apart. Times use a
    // decimal comma. The function returns void because ASSERT_TRUE needs that.
    void WriteShakers(int count)
    {
        QStringList lines { QStringLiteral("0*%1- количество стряхивателей").arg(count) };
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("%1*5;1;%1;0,5;10").arg(i) + Comment;
        ASSERT_TRUE(station.WriteLines(QStringLiteral("DATA/Shake.txt"), lines));
    }
    // Uses EXPECT_TRUE because an ASSERT cannot stand in a function that returns a value. The
    // result may be null, so callers check it before use.
    prop_Shaker* OpenShaker()
    {
        EXPECT_TRUE(windows.Show({ MenuWindow::prop_Shaker, Shaker }));
        return OpenWindow<prop_Shaker>();
    }

    // Starts the test application from a member's constructor. Members are built in the order they
    // are declared, so this one has to stay first.
    struct App
    {
        App() { TestApp(); }
    } app;
    TempStation station;
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    WindowRegistry windows;
    std::function<void()> closeOnResize;
};

TEST_F(MeasureWindows, BunkerDialogIsAViewClosedByItsCloseBoxOrTheMainWindowsResize)
{
    ASSERT_TRUE(windows.Show({ MenuWindow::prop_GrainTank, Tank }));
    prop_GrainTank* tank = OpenWindow<prop_GrainTank>();
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->windowTitle(), QStringLiteral("СВОЙСТВА СИЛОСА(БУНКЕРА) С ИЗМЕРИТ.СИСТЕМ"));
    EXPECT_EQ(tank->combProtocol()->currentIndex(), 4);
    // isVisibleTo asks about the box relative to its window, so the answer does not depend on
    // whether the window itself is on screen.
    EXPECT_TRUE(tank->txtChannNetAddr()->isVisibleTo(tank));
    EXPECT_TRUE(tank->txtChannNetAddr()->text().isEmpty());
    EXPECT_EQ(tank->txtName()->text(), QStringLiteral("Бункер 1"));
    // findChildren goes down through all levels, so the parts inside compound controls have to be
    // disabled too.
    for (QWidget* control : tank->findChildren<QWidget*>())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    // Only code reaches the store: an empty address box refuses it.
    tank->comSetData_Click();
    // The button is disabled and a mouse click would not reach it, which is why the handler is
    // called directly. The refusal leaves a message and keeps the window open.
    EXPECT_TRUE(plant.dialogs.Contains(QStringLiteral("Ошибочный ввод!")));
    EXPECT_TRUE(tank->isVisible());

    closeOnResize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(OpenWindow<prop_GrainTank>());
}

TEST_F(MeasureWindows, TextFieldOpensItsChannelWindowOrTheM2000View)
{
    ASSERT_TRUE(windows.Show({ MenuWindow::prop_TextBox_BLM64, Display }));
    prop_TextBox_BLM64* box = OpenWindow<prop_TextBox_BLM64>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->txtCon()->text(), QStringLiteral("2"));
    EXPECT_EQ(box->UpDown1()->value(), 1);
    // The spinner shows 1 while the record still holds 0. Opening the window must not change the
    // record; only the button at the end stores the value.
    EXPECT_EQ(plant.tables.Equip[Display].TimeParam, 0) << "the load does not store the spinner";
    EXPECT_EQ(box->Check1()->text(), QStringLiteral("звонок подключен"));
    // Armed before the click, so that the check below shows the click itself silencing the bell,
    // ahead of any saving.
    plant.tables.EquipState[Display].BellArmed = VbTrue;
    box->Check1()->click();
    EXPECT_EQ(plant.tables.EquipState[Display].BellArmed, VbFalse) << "the bell is silent at once";
    EXPECT_EQ(box->Check1()->text(), QStringLiteral("звонок отключен"));
    box->UpDown1()->setValue(20);
    QTest::mouseClick(box->Command1(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(OpenWindow<prop_TextBox_BLM64>());
    // Read from the plan file and not from the tables, to show that the button wrote both the bell
    // and the time to disk.
    const EquipRecord stored = *ReadEquipRecord(plant.settings.ProjectBase + QStringLiteral(".pln11"), Display);
    EXPECT_EQ(stored.BellNum, 0);
    EXPECT_EQ(stored.TimeParam, 20);

    ASSERT_TRUE(windows.Show({ MenuWindow::prop_ScalesM2000, Display }));
    prop_ScalesM2000* m2000 = OpenWindow<prop_ScalesM2000>();
    ASSERT_TRUE(m2000);
    EXPECT_EQ(m2000->listFont()->count(), 13);
    EXPECT_EQ(m2000->listFont()->currentRow(), 0);
    EXPECT_EQ(m2000->txtFont()->text(), QStringLiteral("11"));
    // Like the bunker dialog, this window is only a view: none of its controls may be enabled.
    for (QWidget* control : m2000->findChildren<QWidget*>())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    ASSERT_TRUE(windows.Show({ MenuWindow::prop_ScalesBLM64_CP02, Display }));
    prop_ScalesBLM64_CP02* scale = OpenWindow<prop_ScalesBLM64_CP02>();
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->txtVIT()->text(), QStringLiteral("1"));
    EXPECT_EQ(scale->txtName()->text(), plant.tables.Equip[Display].Name);
}

TEST_F(MeasureWindows, ShakerCountBoxRefusesTooManyAndRereadsTheFile)
{
    WriteShakers(3);
    prop_Shaker* shaker = OpenShaker();
    ASSERT_TRUE(shaker);
    EXPECT_EQ(shaker->Text1()->text(), QStringLiteral("3"));
    // One heading row and three shakers give 4 rows; with five shakers the grid has 6.
    EXPECT_EQ(shaker->MSFlexGrid1()->rowCount(), 4);
    EXPECT_EQ(shaker->MSFlexGrid1()->columnCount(), 6);
    EXPECT_EQ(shaker->MSFlexGrid1()->item(0, 1)->text(), QStringLiteral("Продолжит. импульса Тi "));
    EXPECT_EQ(shaker->MSFlexGrid1()->item(2, 5)->text(), QStringLiteral("2"));
    EXPECT_EQ(shaker->txTi()->text(), QStringLiteral("0.5")) << "times are shown with a point";
    // Opening already sends frames. Tests that count the frames of a later action clear this list
    // first.
    EXPECT_EQ(plant.frames.size(), 3u) << "three state requests at the opening";

    // Both ends are refused with the same untitled message, even the negative number. Neither the
    // count in memory nor the grid may change.
    for (const char* refused : { "300", "-1" }) {
        // Emptied in each round, so that the count of 1 belongs to this value alone.
        plant.dialogs.Clear();
        shaker->Text1()->setText(QString::fromLatin1(refused));
        ASSERT_EQ(plant.dialogs.Count(), 1) << refused;
        EXPECT_EQ(plant.dialogs.Messages()[0].text, QStringLiteral("Слишком большое число"));
        EXPECT_TRUE(plant.dialogs.Messages()[0].title.isEmpty());
        EXPECT_EQ(plant.shakers.ShakerCount, 3);
        EXPECT_EQ(shaker->MSFlexGrid1()->rowCount(), 4);
    }
    // The file grows before the box changes. A fifth row with channel 5 can then only come from
    // reading the file again, not from stretching the old table.
    WriteShakers(5);
    shaker->Text1()->setText(QStringLiteral("5"));
    EXPECT_EQ(shaker->MSFlexGrid1()->rowCount(), 6);
    EXPECT_EQ(shaker->MSFlexGrid1()->item(5, 5)->text(), QStringLiteral("5")) << "the file was read again";

    shaker->txTi()->setText(QStringLiteral("0,5"));
    EXPECT_EQ(shaker->txTi()->text(), QStringLiteral("0.5"));
}

// The grid has no cell editor here: keys change the cell's text directly, and a timer adds and
// removes a "|" at its end. The test calls the timer's handler itself, so the phase of the mark
// does not depend on real time.
TEST_F(MeasureWindows, ShakerGridIsEditedByTypingWithABlinkingMark)
{
    WriteShakers(3);
    prop_Shaker* shaker = OpenShaker();
    ASSERT_TRUE(shaker);
    QTableWidget* grid = shaker->MSFlexGrid1();
    grid->setCurrentCell(1, 4);
    grid->item(1, 4)->setText(QStringLiteral("12"));
    shaker->Timer1_Timer();  // the mark off: nothing to remove
    shaker->Timer1_Timer();  // the mark on
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("12|"));
    // Backspace has to take off the mark as well as the last character: "12|" becomes "1". The
    // phase is not reset, so the next tick is an off tick and the one after it shows the mark
    // again.
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("1"));
    QTest::keyClick(grid, Qt::Key_3);
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("13"));
    shaker->Timer1_Timer();
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("13"));
    shaker->Timer1_Timer();
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("13|"));
    // Moving to another cell must clean the one left behind, or the "|" would stay in its text as
    // if it had been typed.
    grid->setCurrentCell(2, 4);
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("13")) << "leaving a cell drops its mark";
    EXPECT_EQ(shaker->Timer1()->interval(), 500);
}

TEST_F(MeasureWindows, ShakerSaveSendsTheBoxesTimesAndTheButtonsSendTheTable)
{
    WriteShakers(3);
    prop_Shaker* shaker = OpenShaker();
    ASSERT_TRUE(shaker);
    plant.frames.clear();
    shaker->Command1_Click();
    shaker->Command3_Click();
    ASSERT_EQ(plant.frames.size(), 2u);
    // The times go out in tenths, low byte first: the pause of 10 is 100, sent as 0x64, 0, and the
    // pulse of 0.5 is 5, sent as 5, 0. The second number counts the values after the fifth: 4
    // here, 0 in the next frame.
    EXPECT_EQ(plant.frames[0], (std::vector<int> { 5, 4, 0, 7, 0x21, 0x64, 0, 5, 0 }));
    EXPECT_EQ(plant.frames[1], (std::vector<int> { 5, 0, 0, 7, 0x25 }));

    shaker->txTi()->setText(QStringLiteral("1.5"));
    // A cell that disagrees with the box. Saving takes the time from the box, so this 9 must
    // appear neither in the file nor in the reloaded grid.
    shaker->MSFlexGrid1()->item(2, 1)->setText(QStringLiteral("9"));
    plant.frames.clear();
    shaker->Meny_save_file_Click();
    EXPECT_EQ(plant.frames.size(), 5u) << "off twice, on three times";
    const QString text = station.ReadText(QStringLiteral("DATA/Shake.txt"));
    // The box holds 1.5 with a point, the file gets 1,5 with a comma.
    EXPECT_TRUE(text.contains(QStringLiteral("2*5;1;2;1,5;10") + Comment));
    EXPECT_EQ(shaker->MSFlexGrid1()->item(2, 1)->text(), QStringLiteral("1,5")) << "the reload shows the common time";

    // More shakers than the frames hold: the whole configuration is refused.
    plant.shakers.ShakerCount = 70;
    // Drops the five frames left by the save, so that an empty list proves this click sent
    // nothing.
    plant.frames.clear();
    shaker->Command4_Click();
    EXPECT_TRUE(plant.frames.empty());
}

// Blanks in both the folder and the editor's name show that neither is split: the name arrives
// whole as the program and the path as a single argument.
TEST_F(MeasureWindows, ShakerHelpStartsTheConfiguredEditorWithOneArgument)
{
    TempStation spaced;
    ASSERT_TRUE(spaced.MakeDir(QStringLiteral("a folder/DATA")));
    ASSERT_TRUE(spaced.WriteLines(QStringLiteral("a folder/programs.ini"),
        { QStringLiteral("[PROGRAMS]"), QStringLiteral("TextEditor=my editor") }));
    ctx.programFolder = spaced.FilePath(QStringLiteral("a folder"));
    prop_Shaker* shaker = OpenShaker();
    ASSERT_TRUE(shaker);
    std::vector<std::pair<QString, QStringList>> started;
    // Takes the place of the real start, so no editor is launched. It records the call and reports
    // success.
    shaker->startProgram = [&](const QString& program, const QStringList& arguments) {
        started.emplace_back(program, arguments);
        return true;
    };
    shaker->Menu_help()->trigger();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, QStringLiteral("my editor"));
    EXPECT_EQ(started[0].second, QStringList { spaced.FilePath(QStringLiteral("a folder/DATA/HELP_Shaker.txt")) });
    // The fixture's own folder has no programs.ini, which makes the fallback editor the expected
    // answer.
    EXPECT_EQ(TextEditorProgram(station.Path()), QStringLiteral("xdg-open"));
}

TEST_F(MeasureWindows, ShakerWindowClosesWhenAnotherStationWindowIsActivated)
{
    WriteShakers(3);
    QWidget main;
    main.show();
    prop_Shaker* shaker = OpenShaker();
    ASSERT_TRUE(shaker);
    // The shaker window has to be active first, because it closes on losing the activation to
    // another window.
    QApplication::setActiveWindow(shaker);
    // An edit that is never saved. It has to be lost with the window, so the reopened grid shows
    // the 1 from the file.
    shaker->MSFlexGrid1()->item(1, 4)->setText(QStringLiteral("9"));
    QApplication::setActiveWindow(&main);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(OpenWindow<prop_Shaker>());
    // The next opening starts from the file.
    shaker = OpenShaker();
    ASSERT_TRUE(shaker);
    EXPECT_EQ(shaker->MSFlexGrid1()->item(1, 4)->text(), QStringLiteral("1"));
}

// The weigher's channel window as its element menu opens it on the
// demonstration elevator.
class MeasureWindowsDemo : public DemoRouteWindowTest
{
protected:
    // Closes the dialogs before the base class takes down its main window. That window is left out
    // of the loop because the base class looks after it.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoRouteWindowTest::TearDown();
    }
};

TEST_F(MeasureWindowsDemo, WeigherNameShowsFromItsFirstCharacter)
{
    const int scale = FindItem(QStringLiteral("Весы 1"));
    // FindItem answers 0 when the name is not found, so element 0 cannot stand for a real one
    // here.
    ASSERT_NE(scale, 0);
    Pick(scale);
    QAction* properties = window->Menus()->Item(QStringLiteral("mnuScaleAddr"));
    ASSERT_NE(properties, nullptr);
    properties->trigger();
    prop_ScalesBLM64_CP02* d = OpenWindow<prop_ScalesBLM64_CP02>();
    ASSERT_NE(d, nullptr);
    QLineEdit* name = d->txtName();
    // The whole 32 characters, blanks and all, scrolled to their start.
    EXPECT_EQ(name->text(), QStringLiteral("Весы 1").leftJustified(32));
    // Painting is what makes a line edit work out its horizontal scroll, so the cursor rectangle
    // below means something only after this grab. Setting text leaves the cursor at the end, so
    // the window itself has to bring it back to 0.
    d->grab();
    EXPECT_EQ(name->cursorPosition(), 0);
    EXPECT_LT(name->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), name->width() / 4);
}

}  // namespace
}  // namespace granary::test
