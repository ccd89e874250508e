// The calibration windows, the status window and the trolley windows as the
// operator drives them, and the main window's way of opening them.
#include "engine/processors/analog.h"
#include "sites/site_tables.h"
#include "model/plan_file.h"
#include "support/plant_fixture.h"
#include "ui/operator/calibration_dialogs_ui.h"
#include "ui/operator/service_dialogs_ui.h"
#include "ui/operator/status_window_ui.h"
#include "ui/operator/trolley_window_ui.h"
#include "ui/operator/viewer_windows_ui.h"
#include "support/test_app.h"

#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Runs the calibration, correction, imitation, status and trolley windows against one temporary
// plant with an analog channel and a machine. The tests mostly call the windows' handlers directly
// and tick their timers by hand, so nothing waits for real time. Raw codes go in through the input
// images or the equipment state, and results are read from the equipment record, the state and,
// for the wizard, the plan file. The last test opens the windows by menu request instead and
// counts how many exist.
constexpr int Analog = 9;
constexpr int Machine = 4;

// The members are initialised before the constructor body runs, in the order of their declaration:
// ctx needs a finished plant, and the body then fills the plant behind ctx. The temporary folder
// comes first and so is removed last, after the plant that keeps its path.
struct CalibrationWindowsTest : ::testing::Test
{
    CalibrationWindowsTest()
    {
        TestApp();
        plant.settings.ProjectBase = dir.path() + QStringLiteral("/proj");
        plant.tables.Sensors.Resize(plant.tables.EquipCount);
        EquipRecord& eq = plant.AddItem(Analog, 9, 0);
        eq.Name = QStringLiteral("Ток нории").leftJustified(32);
        eq.PictureFile = QStringLiteral("  ток двигателя  ").leftJustified(64);
        // The address in the record counts from one while the input image is indexed from zero, so
        // 2, 3, 4 here is the cell 1, 2, 3 that the tests fill.
        eq.Chan[0] = { 0, 2, 3, 4 };
        plant.AddItem(Machine, 1, 15).Name = QStringLiteral("Нория 4").leftJustified(32);
        PlanHeaderRecord header;
        header.PlanPresent = 1;
        header.CapacityCode = 511;
        // Written before any calibration takes place, so values found in the file later must have
        // been stored by a window.
        WritePlanFile(plant.settings.ProjectBase + QStringLiteral(".pln11"), header, plant.tables.Equip);
    }

    EquipRecord& Eq() { return plant.tables.Equip[Analog]; }
    // Feeds one constant code for a whole measurement, so the value to expect is the code itself.
    // The timer has to be running before each of the 15 ticks and stopped after the last. A failed
    // ASSERT_TRUE leaves this helper but not the calling test.
    void Measure(frmAnalCalibr& window, qint16 code)
    {
        plant.tables.Images.AnalogInputs.Set(code, 1, 2, 3);
        for (int tick = 0; tick < 15; ++tick) {
            ASSERT_TRUE(window.Timer1()->isActive()) << tick;
            window.Timer1_Timer();
        }
        EXPECT_FALSE(window.Timer1()->isActive());
    }

    QTemporaryDir dir;
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    // The status window follows this variable after it is built: its test changes the index and
    // calls StatusDet again on the same window.
    qint16 curEquipIndex = Analog;
};

// Walks from the password at step 0 through two measured points, each a code and a typed current.
// The first point is held back until the last confirmation, which is why PrevLinks[5] is still 0
// at step 3. QPointer shows at the end that the wizard has deleted itself.
TEST_F(CalibrationWindowsTest, WizardWalksItsStepsAndStoresOnlyAtTheEnd)
{
    QPointer<frmAnalCalibr> window = new frmAnalCalibr(ctx, Analog);
    ASSERT_TRUE(window->Form_Load());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("КАЛИБРОВКА:") + Eq().Name);
    // A wrong or empty entry keeps step 0 and clears the box for the next try.
    for (const char* wrong : { "1", "86272", "" }) {
        window->txtPasw()->setText(QString::fromLatin1(wrong));
        window->cmdYes_Click();
        EXPECT_EQ(window->Step(), 0);
        EXPECT_EQ(window->Label2()->text(), QStringLiteral("ПАРОЛЬ ВВЕДЕН НЕВЕРНО!ПОВТОРИТЕ ВВОД!!"));
        EXPECT_TRUE(window->txtPasw()->text().isEmpty());
    }
    window->txtPasw()->setText(QStringLiteral("946"));
    window->cmdYes_Click();
    EXPECT_EQ(window->Label2()->text(), QStringLiteral("ВЫКЛЮЧИТЕ ДВИГАТЕЛЬ!"));
    window->cmdYes_Click();
    EXPECT_EQ(window->Step(), 2);
    Measure(*window, 120);
    EXPECT_EQ(window->Label2()->text(), QStringLiteral("ВВЕДИТЕ НАЧАЛЬН ЗНАЧЕНИЕ/%НОМИНАЛА--->"));
    // Typed with a decimal comma, 12,7 ends in the record as 12, not 13.
    window->txtCurr()->setText(QStringLiteral("12,7"));
    window->cmdYes_Click();
    EXPECT_EQ(window->Step(), 3);
    EXPECT_EQ(Eq().PrevLinks[5], 0);
    window->cmdYes_Click();
    Measure(*window, 620);
    EXPECT_EQ(window->Step(), 4);
    EXPECT_EQ(window->cmdYes()->text(), QStringLiteral("ПОДТВЕРЖДЕНИЕ: ТОК ВВЕДЕН!"));
    window->txtCurr()->setText(QStringLiteral("30"));
    window->cmdYes_Click();
    EXPECT_EQ(Eq().PrevLinks[0], 120);
    EXPECT_EQ(Eq().PrevLinks[5], 12);
    EXPECT_EQ(Eq().PrevLinks[1], 620);
    EXPECT_EQ(Eq().PrevLinks[2], 30);
    EXPECT_EQ(ReadEquipRecord(plant.settings.ProjectBase + QStringLiteral(".pln11"), Analog)->PrevLinks, Eq().PrevLinks);
    // Deferred deletion needs an event loop or this explicit flush; without it the pointer would
    // not yet be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(CalibrationWindowsTest, ViewAsksTheCodeOnlyWhileTheNetworkRuns)
{
    Eq().PrevLinks = { 10, 1010, 4, CalibratedMark1, CalibratedMark2, 6 };
    plant.tables.Images.AnalogInputs.Set(qint16(517), 1, 2, 3);
    // The running network is tried first and takes a password before step 4; without it the first
    // ExecInput goes straight there. The loop leaves WorkMode false, so the windows opened after
    // it need no password.
    for (bool work : { true, false }) {
        plant.settings.WorkMode = work;
        auto* view = new frmAnalogCalibView(ctx, Analog);
        view->timSample_Timer();
        EXPECT_EQ(view->labCode()->text(), QStringLiteral("517"));
        view->ExecInput();
        EXPECT_EQ(view->Step(), work ? 0 : 4) << work;
        if (work) {
            view->txtPasw()->setText(QStringLiteral("946"));
            view->ExecInput();
        }
        ASSERT_EQ(view->Step(), 4);
        EXPECT_EQ(view->Text1(1)->text(), QStringLiteral("1010"));
        EXPECT_EQ(view->Text1(2)->text(), QStringLiteral("4"));
        EXPECT_EQ(view->labCalibText()->text(), QStringLiteral("ток двигателя"));
        delete view;
    }
    auto* view = new frmAnalogCalibView(ctx, Analog);
    view->ExecInput();
    // The whole-number field takes 5.5 as 6, and the flag on Chan[1] marks the calibration as
    // fractional. A second window still shows 5,5, so the exact value is kept beside the rounded
    // one.
    view->Text1(2)->setText(QStringLiteral("5.5"));
    view->ExecInput();
    EXPECT_EQ(Eq().PrevLinks[2], 6);
    EXPECT_EQ(Eq().Chan[1].Flags, FloatCalibration);
    auto* again = new frmAnalogCalibView(ctx, Analog);
    again->ExecInput();
    EXPECT_EQ(again->Text1(2)->text(), QStringLiteral("5,5"));
    delete again;
}

TEST_F(CalibrationWindowsTest, CorrectionShowsItsRefusalsAndImitationEndsWithItsWindow)
{
    Eq().PrevLinks[0] = 100;
    auto* actual = new frmAnalogActual(ctx, Analog);
    EXPECT_EQ(actual->labCorrText()->text(), Eq().PictureFile);
    // With the starting code at 100, an average of 149 is refused and 150 is accepted. An empty
    // text in the shown column means that the correction must succeed and the notice be hidden.
    struct Case
    {
        qint16 avg;
        const char* value;
        QString shown;
    } cases[] = { { 149, "20", QStringLiteral("КОД АЦП СЛИШКОМ МАЛ ДЛЯ ВЫПОЛНЕНИЯ КОРРЕКЦИИ!") },
        { 150, "0", QStringLiteral("НЕДОПУСТИМОЕ ЗНАЧЕНИЕ!") }, { 150, "25", QString() } };
    for (const Case& c : cases) {
        plant.tables.EquipState[Analog].Aux[20] = c.avg;
        actual->txtActual()->setText(QString::fromLatin1(c.value));
        actual->comCorr_Click();
        // The window is never shown, so isVisible would be false throughout; isVisibleTo tells
        // whether the label would appear along with its parent.
        EXPECT_EQ(actual->labInform()->isVisibleTo(actual), !c.shown.isEmpty()) << c.value;
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(actual->labInform()->text(), c.shown);
        }
    }
    EXPECT_EQ(Eq().PrevLinks[1], 150);
    EXPECT_EQ(Eq().PrevLinks[2], 25);
    delete actual;

    auto* imit = new frmAnalogImit(ctx, Analog);
    imit->txtCode()->setText(QStringLiteral("300"));
    imit->cmdSet_Click();
    EXPECT_EQ(plant.tables.EquipState[Analog].ManualSet, -1);
    EXPECT_EQ(plant.tables.EquipState[Analog].Value2, 300);
    // Destroying the window ends the imitation: ManualSet falls from -1 back to 0.
    delete imit;
    EXPECT_EQ(plant.tables.EquipState[Analog].ManualSet, 0);
}

TEST_F(CalibrationWindowsTest, StatusWindowCountsTheShownSensors)
{
    curEquipIndex = Machine;
    // Slots 0 and 2 are filled and slot 1 is left without a kind. The count is therefore 2, yet
    // the rows keep their slot numbers: row 1 stays hidden and row 2 shows.
    for (int slot : { 0, 2 }) {
        SensorRecord& r = *plant.tables.Sensors.At(Machine, slot);
        r.Kind = slot == 0 ? 1 : 2;
        r.Name = QStringLiteral("Подпор").leftJustified(16);
        r.Addr = { ChanRecord { 0, 1, 1, 1 }, ChanRecord { 0, 1, 1, 2 }, ChanRecord {} };
    }
    plant.tables.Sensors.At(Machine, 1)->Kind = 0;
    // Both the repair mark and a run state are set, and the label must show the repair.
    plant.tables.EquipState[Machine].InRepair = 1;
    plant.tables.EquipState[Machine].RunState = 3;
    frmStatusShow window(ctx, curEquipIndex);
    EXPECT_EQ(window.windowTitle(), plant.tables.Equip[Machine].Name);
    EXPECT_EQ(window.labNumSens()->text(), QStringLiteral("ДАТЧИКОВ 2"));
    EXPECT_EQ(window.labSwOnOff()->text(), QStringLiteral("РЕМОНТ"));
    EXPECT_TRUE(window.labName(0)->isVisibleTo(&window));
    EXPECT_FALSE(window.labName(1)->isVisibleTo(&window));
    EXPECT_TRUE(window.labStat(2)->isVisibleTo(&window));
    EXPECT_EQ(window.timerDet()->interval(), 2000);

    curEquipIndex = Analog;
    window.StatusDet();
    EXPECT_EQ(window.labNumSens()->text(), QStringLiteral("ДАТЧИКИ ОТСУТСТВУЮТ"));
    EXPECT_TRUE(window.labName(0)->isVisibleTo(&window));  // rows once shown stay
}

TEST_F(CalibrationWindowsTest, TrolleyTakesItsPositionInDemonstrationWithoutTheCode)
{
    // Puts a trolley at the index where the constructor placed a machine.
    EquipRecord& trolley = plant.AddItem(Machine, 1, 23);
    trolley.Flags = 1;
    trolley.TubeGateFlag = 2;
    trolley.Chan[0] = { 0, 1, 2, 1 };
    InitSiteTables(QStringLiteral("doridazuru"), plant.siteTables);
    curEquipIndex = Machine;
    plant.settings.WorkMode = false;
    QPointer<frmTextCorr> window = new frmTextCorr(ctx, curEquipIndex);
    window->Form_Activate();
    EXPECT_EQ(window->CorrStep(), 1);
    EXPECT_EQ(window->Label2()->text(), QStringLiteral("ВВЕДИТЕ ПОЗИЦИЮ ТЕЛЕЖКИ!"));
    EXPECT_FALSE(window->cmdImp()->isVisibleTo(window));
    // Guards the reads of entry 5 below.
    ASSERT_GT(window->cmbNumSyl()->count(), 5);
    window->cmbNumSyl_Click(5);
    window->Command1_Click();
    // The input word receives the index in the list, 5, while the state receives the number
    // written in that entry. The word's place 0, 1 is the address 1, 2 counted from zero.
    EXPECT_EQ(plant.tables.Images.InputWords.At(0, 1), 5);
    EXPECT_EQ(plant.tables.EquipState[Machine].Value, qint16(window->cmbNumSyl()->itemText(5).toInt()));
    delete window.data();

    // A trolley with no controller is asked nothing.
    trolley.Chan[0].Controller = 0;
    frmTrolMov state(ctx, Machine);
    state.timTroll_Timer();
    EXPECT_TRUE(plant.frames.empty());
    EXPECT_TRUE(state.txtReq()->text().isEmpty());
}

TEST_F(CalibrationWindowsTest, MenuRequestsOpenOneWindowOfAKind)
{
    ViewerWindows viewers(ctx, curEquipIndex);
    // This group does not serve prop_Analog and says so by returning false.
    EXPECT_FALSE(viewers.ShowMenuWindow({ MenuWindow::prop_Analog, Analog }));
    for (MenuWindow kind : { MenuWindow::frmAnalCalibr, MenuWindow::frmAnalogCalibView, MenuWindow::frmAnalogActual,
             MenuWindow::frmAnalogImit, MenuWindow::frmStatusShow, MenuWindow::frmTrolMov })
        EXPECT_TRUE(viewers.ShowMenuWindow({ kind, Analog })) << MenuWindowName(kind).toStdString();
    // Looks at two of the six kinds opened above, hidden windows included, and counts each widget
    // once.
    const auto count = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<frmAnalCalibr*>(w) || qobject_cast<frmStatusShow*>(w) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(), 2);
    // Counted without flushing deferred deletions, so a repeated request may not leave even a
    // dying second wizard.
    viewers.ShowMenuWindow({ MenuWindow::frmAnalCalibr, Analog });
    EXPECT_EQ(count(), 2);
    // Esc closes the wizard; a new pick closes the status window.
    viewers.CloseDialogs();
    viewers.EquipmentSelected();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(count(), 0);

    // A channel without a valid address opens no wizard.
    Eq().Chan[0].Card = 0;
    viewers.ShowMenuWindow({ MenuWindow::frmAnalCalibr, Analog });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(count(), 0);
}

}  // namespace
}  // namespace granary::test
