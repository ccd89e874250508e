// The silo panel's windows offscreen: the gate, sensor, tripper and silo
// windows with their hand-over, the panel's modal hand-over of the silo
// window, its boxes' masks, colours and what a box draws over what, and
// when it closes itself.
#include "silos/silo_selection_state.h"
#include "silos/silo_selections.h"
#include "support/plant_fixture.h"
#include "support/recording_paint_device.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "ui/operator/silo_panel_ui.h"
#include "ui/operator/silo_windows_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace granary {
namespace {

// These tests drive the property windows and the silo panel offscreen through their own widgets,
// with real clicks on their buttons. A test fills the shared hand-over record, builds a window on
// it, edits and presses a button, then reads from the same record what was written and whether a
// change was reported. Message boxes land in the scripted dialog service, where the texts are
// checked. The panel tests add a plant with one bin block on disk, so an edit can be followed from
// a child window through the panel into the plant's records and its file. Pictures are saved
// beside the test executable for looking at, and a failed save fails the test.
void SavePng(QWidget& w, const QString& name)
{
    EXPECT_TRUE(
        w.grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A gate with all four channels filled, compared as a whole after a window has written it back.
// The first value of a channel carries flags: 0 in channel 0 appears as a ticked chkNorm, 0x4000
// in channel 1 as an unticked one. The last value is what txtCanal shows, 18 for channel 3.
SiloGateRecord DemoGate()
{
    SiloGateRecord g;
    g.Channels[0] = { 0, 1, 1, 33 };
    g.Channels[1] = { 0x4000, 1, 1, 34 };
    g.Channels[2] = { 0, 1, 3, 17 };
    g.Channels[3] = { 0, 1, 3, 18 };
    g.TravelTime = 15;
    return g;
}

// The constructor calls TestApp() before a test body makes its first widget, as Qt needs the
// application object to exist by then. The windows write into h after they are built, so h has to
// outlive them.
struct SiloWindows : ::testing::Test
{
    SiloWindows() { test::TestApp(); }
    test::ScriptedDialogService dialogs;
    SiloHandOver h;
};

TEST_F(SiloWindows, GateWindowShowsTheRecordAndRefusesBadTimeouts)
{
    h.SilGatePropRec = DemoGate();
    // The padded name " 11 " must reach the title trimmed, as '11'.
    h.SilGatePropSiloName = QStringLiteral(" 11 ");
    auto* w = new frmSilGateProp(h, dialogs, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cилос '11' - Свойства задвижки"));
    EXPECT_TRUE(w->chkNorm(0)->isChecked());
    EXPECT_FALSE(w->chkNorm(1)->isChecked());
    EXPECT_EQ(w->txtCanal(3)->text(), QStringLiteral("18"));
    EXPECT_EQ(w->labCard()->text(), QStringLiteral("плата"));
    EXPECT_EQ(w->txtTimeout()->text(), QStringLiteral("15"));
    SavePng(*w, QStringLiteral("frmSilGateProp"));

    // The three refusals differ in kind: a negative number, no number at all, and a positive whole
    // number that is too large. 40000 lies above 32767, the most a signed 16-bit value holds, and
    // gets the same message as the others.
    for (const char* bad : { "-5", "x", "40000" }) {
        w->txtTimeout()->setText(QString::fromUtf8(bad));
        QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
        ASSERT_EQ(dialogs.Count(), 1) << bad;
        EXPECT_EQ(
            dialogs.Messages()[0].text, QStringLiteral("Таймаут может быть задан только положительным целым числом!"));
        EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("Проверка корректности ввода"));
        EXPECT_EQ(w->focusWidget(), w->txtTimeout()) << bad;
        EXPECT_EQ(w->result(), 0) << bad;  // still open
        // Each round expects exactly one message and reads the first, so the list has to be empty
        // again before the next value is tried.
        dialogs.Clear();
    }
    // Accepted unchanged: the buffer is rewritten, no change reported.
    h.SilGatePropRec = {};
    w->txtTimeout()->setText(QStringLiteral("15"));
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    // The buffer was emptied after the window had loaded it, so equality here shows that OK writes
    // the whole record and not only edited fields. The empty buffer also differs from DemoGate(),
    // yet no change is reported: the window compares with what it loaded, not with what the buffer
    // holds now.
    EXPECT_EQ(h.SilGatePropRec, DemoGate());
    EXPECT_FALSE(h.SilGatePropAccepted);
}

// CP06 = -1 swaps the card label's text, and with no silo name the title loses its quoted part
// too. Zero addresses and a zero timeout show as empty boxes. An empty timeout is accepted by OK,
// unlike "x" in the test above, and a ticked box is stored as -1.
TEST_F(SiloWindows, GateWindowOfACp06BoardWithEmptyAddresses)
{
    h.SilGatePropRec.CP06 = -1;
    auto* w = new frmSilGateProp(h, dialogs, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cилос - Свойства задвижки"));
    EXPECT_EQ(w->labCard()->text(), QStringLiteral("CP06"));
    EXPECT_TRUE(w->txtContr(2)->text().isEmpty());
    EXPECT_TRUE(w->txtTimeout()->text().isEmpty());
    w->chkRepair()->setChecked(true);
    w->txtTimeout()->clear();
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(h.SilGatePropAccepted);
    EXPECT_EQ(h.SilGatePropRec.InRepair, -1);
}

// Three windows in turn share one hand-over record, so each starts from what the one before left:
// the second shows the 250 stored by the first. Text that is no number is refused with the focus
// put back on the box, while an empty box is taken as 0. With no caption set, the first title
// keeps two spaces where the caption would stand.
TEST_F(SiloWindows, SensorWindowStoresTheChatterTimeAndRefusesText)
{
    h.SensorPropRec.Controller = 2;
    auto* w = new frmSensorProp(h, dialogs, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Датчик силоса  - Свойства"));
    EXPECT_EQ(w->txtChatter()->maxLength(), 4);
    w->txtChatter()->setText(QStringLiteral("abc"));
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("Проверка корректности ввода"));
    EXPECT_EQ(w->focusWidget(), w->txtChatter());
    w->txtChatter()->setText(QStringLiteral("250"));
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(h.SensorPropAccepted);
    EXPECT_EQ(h.SensorPropRec.AntiChatterMs, 250);

    h.SensorPropCaption = SiloWindowText::TopSensor;
    w = new frmSensorProp(h, dialogs, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Датчик верхнего уровня - Свойства"));
    EXPECT_EQ(w->txtChatter()->text(), QStringLiteral("250"));
    w->txtChatter()->clear();
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(h.SensorPropAccepted);
    EXPECT_EQ(h.SensorPropRec.AntiChatterMs, 0);

    // "Отмена" after an accepted change reports none.
    w = new frmSensorProp(h, dialogs, nullptr);
    w->chkRepair()->setChecked(true);
    QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
    EXPECT_FALSE(h.SensorPropAccepted);
    // The tick made in the cancelled window stays out of the record, which still holds the 0 from
    // before.
    EXPECT_EQ(h.SensorPropRec.InRepair, 0);
}

TEST_F(SiloWindows, TripperWindowRowsAddressAndTimeout)
{
    // The address boxes run three to a row, so row 2 begins at box 6 and box 7 shows its second
    // address value, 4. Row 0 has no signal, which leaves box 0 disabled.
    h.TrolleyPropRec.Signals[2] = { 2, 1, 4, 7 };
    // One number holds two addresses, split by byte: 0x0305 gives 3 in box 24 and 5 in box 25.
    h.TrolleyPropRec.PosCheckAddr = 0x0305;
    h.TrolleyPropSelName = QStringLiteral("Верх СК1   ");
    auto* w = new frmTrolley(h, dialogs, nullptr);
    EXPECT_EQ(w->lblSilSelName()->text(), QStringLiteral("Верх СК1"));
    EXPECT_EQ(w->cmdOk()->text(), QStringLiteral("Записать"));
    EXPECT_TRUE(w->chkExist(2)->isChecked());
    EXPECT_TRUE(w->chkPhase(2)->isChecked());
    // The window is never shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() asks whether the child would appear if the window did.
    EXPECT_TRUE(w->chkPhase(2)->isVisibleTo(w));
    EXPECT_FALSE(w->chkPhase(0)->isVisibleTo(w));
    EXPECT_EQ(w->txtAdr1(7)->text(), QStringLiteral("4"));
    EXPECT_FALSE(w->txtAdr1(0)->isEnabled());
    EXPECT_EQ(w->txtAdr1(24)->text(), QStringLiteral("3"));
    EXPECT_EQ(w->txtAdr1(25)->text(), QStringLiteral("5"));
    SavePng(*w, QStringLiteral("frmTrolley"));

    for (const char* bad : { "-1", "30001" }) {
        w->txtTimeOut()->setText(QString::fromUtf8(bad));
        QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
        EXPECT_EQ(dialogs.Texts(), QStringList { "ОШИБОЧНЫЙ ВВОД ТАЙМ-АУТА!" }) << bad;
        EXPECT_EQ(w->focusWidget(), w->txtTimeOut());
        dialogs.Clear();
    }
    EXPECT_FALSE(h.TrolleyPropAccepted);
    // Only the leading digits count here: "12abc" is accepted as 12. The sensor window refuses
    // "abc", which has no leading digits.
    w->txtTimeOut()->setText(QStringLiteral("12abc"));
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(h.TrolleyPropAccepted);
    EXPECT_EQ(h.TrolleyPropRec.PosTimeout, 12);
    // The signal came in with flags 2 and goes out with 3: writing a ticked chkExist adds bit 0
    // and keeps the phase bit, 2 | 1 = 3.
    EXPECT_EQ(h.TrolleyPropRec.Signals[2].Flags, 3);
}

// One row of the table: the first three switches describe the silo and the side it is worked from,
// the last three what the window must tick or enable for it.
struct SiloWindowCase
{
    const char* name;
    bool topMode;
    bool trolley;
    bool gate;
    bool gateTicked;
    bool gateButton;
    bool posEnabled;
};

TEST_F(SiloWindows, SiloWindowEnablesThePartItWorks)
{
    const SiloWindowCase cases[] = {
        { "bottom, no gate", false, false, false, false, false, false },
        { "bottom, gate", false, true, true, true, true, false },
        { "top, gate", true, true, true, true, false, true },
        { "top, no tripper", true, false, false, false, false, false },
    };
    for (const SiloWindowCase& c : cases) {
        h.EditedSilage = {};
        if (c.gate)
            h.EditedSilage.Gates = { true, 0, { DemoGate() } };
        h.EditedSilageTopMode = c.topMode;
        // The hand-over gets a tripper only in top mode, so the "bottom, gate" row passes false
        // although its trolley column is true.
        h.EditedSilageTrolley = c.topMode && c.trolley;
        frmSilageProp w(h, dialogs, Tables {}, nullptr);
        // The window lives on the stack. Closing it on OK with this attribute left on would make
        // Qt delete an object that was not made with new.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Силос - Свойства")) << c.name;
        EXPECT_EQ(w.chkGateContr()->isChecked(), c.gateTicked) << c.name;
        EXPECT_FALSE(w.chkGateContr()->isEnabled()) << c.name;
        EXPECT_EQ(w.cmdGateProp()->isEnabled(), c.gateButton) << c.name;
        EXPECT_EQ(w.chkPosRepair()->isEnabled(), c.posEnabled) << c.name;
        EXPECT_EQ(w.txtPosCode()->isEnabled(), c.posEnabled) << c.name;
        EXPECT_FALSE(w.chkOnlyTop()->isChecked()) << c.name;
        EXPECT_FALSE(w.chkOnlyBottom()->isChecked()) << c.name;
        QTest::mouseClick(w.cmdOk(), Qt::LeftButton);
        EXPECT_FALSE(h.EditedSilageChanged) << c.name;
    }
}

// Two windows are nested here. OK in the gate window reports its change to the silo window alone;
// the silo's own record takes it over only when the silo window is confirmed too. Cancelling the
// outer window therefore leaves InRepair at 0 even though SilGatePropAccepted is true.
TEST_F(SiloWindows, AGateChangeCountsOnlyWhenTheSiloWindowIsWritten)
{
    for (bool write : { false, true }) {
        h.EditedSilage = {};
        h.EditedSilage.Name = QStringLiteral("11");
        h.EditedSilage.Gates = { true, 0, { DemoGate() } };
        h.EditedSilageTopMode = false;
        auto* w = new frmSilageProp(h, dialogs, Tables {}, nullptr);
        if (!write)
            SavePng(*w, QStringLiteral("frmSilageProp"));
        QTest::mouseClick(w->cmdGateProp(), Qt::LeftButton);
        auto* gate = dynamic_cast<frmSilGateProp*>(w->SubWindow());
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->windowTitle(), QStringLiteral("Cилос '11' - Свойства задвижки"));
        gate->chkRepair()->setChecked(true);
        QTest::mouseClick(gate->cmdOk(), Qt::LeftButton);
        EXPECT_EQ(w->SubWindow(), nullptr);
        EXPECT_TRUE(h.SilGatePropAccepted);
        QTest::mouseClick(write ? w->cmdOk() : w->cmdCancel(), Qt::LeftButton);
        EXPECT_EQ(h.EditedSilageChanged, write);
        EXPECT_EQ(h.EditedSilage.Gates.At(0)->InRepair, write ? -1 : 0);
    }
}

// A control panel over a bin block of three silos worked from the bottom,
// the last with its gate.
struct PanelFixture : SiloWindows
{
    // The same index names the equipment item, the user of the bin block and the selection the
    // panel is opened for. If they differed, the panel would not find its silos.
    static constexpr int Sel = 9;
    PanelFixture()
    {
        plant.settings.ProjectBase = dir.FilePath(QStringLiteral("DATA/elev"));
        // The folder has to exist before the panel saves the block file, DATA/elev_BinBlocks.bin,
        // into it.
        dir.MakeDir(QStringLiteral("DATA"));
        BinBlockLinks& links = plant.siloSelections.Blocks;
        InitBinBlocksPath(dir.FilePath(QStringLiteral("DATA")), plant.settings.ProjectBase, links);
        EquipRecord& eq = plant.AddItem(Sel, 71, 71);
        eq.PointRole = 1;
        eq.Name = QStringLiteral("Низ СК1").leftJustified(32);
        BinBlockRecord b;
        b.Name = QStringLiteral("СК1");
        b.Users = { true, 0, { Sel } };
        // The silos are named "9", "10" and "11" and take shapes 1 to 3, so box 0 is the ellipse
        // and box 2, the one with the gate, the star.
        for (int i = 0; i < 3; ++i) {
            SilageRecord s;
            s.Name = QString::number(9 + i);
            s.PosX = float(945 * i);
            s.Shape = qint16(i + 1);
            b.Silages.Items.push_back(s);
        }
        // The items were pushed straight into the list, so the flag that marks the array as set up
        // has to be raised by hand.
        b.Silages.Dimensioned = true;
        b.Silages.Items[2].Gates = { true, 0, { DemoGate() } };
        links.BinBlocks = { b };
        links.BinBlockMax = 0;
        plant.images.OutputImage.Set(1, 0, 2, 17);  // open feedback
    }
    test::TempStation dir;
    test::PlantFixture plant;
    // Members are initialised in the order they are declared, so ctx must stay below plant.
    PlantContext ctx = plant.Context();
};

TEST_F(PanelFixture, BoxesAreShapedAndColouredAndTheSiloWindowHandsItsRecordBack)
{
    auto* panel = new frmSilagesSelProp(ctx, Sel, true);
    panel->show();
    SilageBox* ellipse = panel->picSilage(0);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_FALSE(ellipse->mask().contains(QPoint(1, 1)));  // outside the ellipse: clicks fall through
    EXPECT_TRUE(ellipse->mask().contains(QPoint(27, 27)));
    SilageBox* gated = panel->picSilage(2);
    EXPECT_EQ(gated->View().Outline, SiloColours::Green);
    EXPECT_EQ(gated->View().PenWidth, 6);
    EXPECT_EQ(ellipse->View().Outline, SiloColours::Grey);
    // A pixel at the top of the star checks that the green reaches the screen and is not just held
    // in View().
    EXPECT_EQ(gated->grab().toImage().pixelColor(27, 2), SiloColours::Green);
    SavePng(*panel, QStringLiteral("frmSilagesSelProp_bottom"));

    // The feedback changes; the next timer tick repaints it.
    plant.images.OutputImage.Set(1, 0, 2, 16);
    // The timer's handler is called directly, so the test need not wait for a real tick.
    panel->SilGatesTimer_Timer();
    EXPECT_EQ(gated->View().Outline, SiloColours::Red);

    // The silo window opens modally without blocking this call. While it is open, isNotAllowUnload
    // keeps the panel from closing itself; the window is then looked up among the panel's
    // children.
    panel->ShowSilageProp(0);
    EXPECT_TRUE(panel->isNotAllowUnload);
    frmSilageProp* silo = nullptr;
    for (QObject* o : panel->children())
        if (auto* w = dynamic_cast<frmSilageProp*>(o))
            silo = w;
    ASSERT_NE(silo, nullptr);
    EXPECT_TRUE(silo->isModal());
    silo->chkRepair()->setChecked(true);
    QTest::mouseClick(silo->cmdOk(), Qt::LeftButton);
    EXPECT_FALSE(panel->isNotAllowUnload);
    // OK in the silo window sends the record through the panel into the plant's table and on to
    // the block file, and the box is repainted in the repair colour.
    EXPECT_EQ(plant.siloSelections.Blocks.BinBlocks[0].Silages.Items[0].InRepair, -1);
    EXPECT_TRUE(QFile::exists(dir.FilePath(QStringLiteral("DATA/elev_BinBlocks.bin"))));
    EXPECT_EQ(ellipse->View().Back, SiloColours::Blue);
    delete panel;
}

TEST_F(PanelFixture, TheNumberOfASiloWhoseGateIsInRepairIsWrittenOverItsOutline)
{
    CreateEquipObject(plant.siloSelections, plant.tables, plant.settings, 71, Sel);
    frmSilagesSelProp panel(ctx, Sel, true);
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
    panel.show();
    SilageBox* gated = panel.picSilage(2);
    ASSERT_NE(gated, nullptr);
    QTest::mousePress(gated, Qt::RightButton, {}, QPoint(27, 27));
    ASSERT_TRUE(panel.mnuSilGateRepair()->isVisible());
    panel.mnuSilGateRepair()->trigger();
    // Triggering the action from code does not close the popup as a click on it would, so the menu
    // is closed by hand.
    panel.mnuSilage()->close();
    ASSERT_EQ(plant.siloSelections.Blocks.BinBlocks[0].Silages.Items[2].Gates.At(0)->InRepair, -1);

    // The star's thick outline runs through the middle where the number
    // stands: the number must come after it or it is cut.
    const std::vector<test::PaintedItem> items = test::RecordPainting(*gated);
    // The recorded items stand in the order they were painted, so a lower position in the list
    // means painted earlier and possibly covered by what follows.
    const auto outline = std::find_if(items.begin(), items.end(), [](const test::PaintedItem& i) {
        return i.kind == test::PaintedItem::Shape && i.pen == SiloColours::Blue && i.penWidth == 6;
    });
    const auto number = std::find_if(items.begin(), items.end(),
        [](const test::PaintedItem& i) { return i.kind == test::PaintedItem::Text && i.text == QStringLiteral("11"); });
    ASSERT_NE(outline, items.end());
    ASSERT_NE(number, items.end());
    EXPECT_LT(outline - items.begin(), number - items.begin());
    EXPECT_TRUE(outline->bounds.intersects(number->bounds));
    EXPECT_EQ(number->pen, QColor(Qt::black));
    // What the operator sees: the number's ink where the outline lies.
    QImage band(gated->size(), QImage::Format_RGB32);
    band.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&band);
        DrawSilageShape(p, gated->Shape(), 6, Qt::black);
    }
    const QImage shot = gated->grab().toImage();
    int inkOnOutline = 0;
    // A pixel counts when the plain outline covers it and the real box is nearly black there. This
    // relies on the outline's blue having a lightness of 64 or more; a darker blue would be
    // counted as ink itself.
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            inkOnOutline += band.pixelColor(x, y) == Qt::black && shot.pixelColor(x, y).lightness() < 64 ? 1 : 0;
    EXPECT_GT(inkOnOutline, 0);
}

TEST_F(PanelFixture, EnlargingWidensTheLayoutAndShrinkingKeepsItsLeastHeight)
{
    frmSilagesSelProp panel(ctx, Sel, true);
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
    panel.show();
    panel.resize(700, 500);
    EXPECT_EQ(panel.picLayout()->width(), 700);
    EXPECT_EQ(panel.cmdCancel()->geometry().center().x(), 350);
    // bottom() of a Qt rectangle is its last row inside, hence the + 1; the other 8 are the gap
    // between layout and button.
    EXPECT_EQ(panel.cmdCancel()->y(), panel.picLayout()->geometry().bottom() + 1 + 8);
    // 100 pixels are too few for the layout and the button together, so the layout stops at its
    // least height instead of vanishing. The button stays centred: 150 is the middle of 300 and 40
    // half the button's width.
    panel.resize(300, 100);
    EXPECT_EQ(panel.picLayout()->height(), 8);  // 120 twips
    EXPECT_EQ(panel.cmdCancel()->x(), 150 - 40);
}

TEST_F(PanelFixture, ClosesWhenAnotherStationWindowIsActivatedButNotMeanwhile)
{
    auto* panel = new frmSilagesSelProp(ctx, Sel, true);
    // A closed panel may be deleted later by Qt itself. The pointer turns null in that case, and
    // the delete at the end then does nothing.
    QPointer<frmSilagesSelProp> alive = panel;
    QWidget other;
    panel->show();
    other.show();
    QApplication::setActiveWindow(panel);
    QApplication::setActiveWindow(nullptr);  // another program
    EXPECT_TRUE(panel->isVisible());

    QApplication::setActiveWindow(panel);
    panel->isNotAllowUnload = true;
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(panel->isVisible());

    panel->isNotAllowUnload = false;
    // The panel must be active again first, because only losing the activation to another window
    // makes it close.
    QApplication::setActiveWindow(panel);
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(panel->isVisible());
    delete alive.data();
}

TEST_F(PanelFixture, TheTripperWindowFillsTheWorkingCopy)
{
    // The record is set up before the panel is built, because the panel takes its working copy
    // from it. Role 2 together with the false argument opens the panel for silos filled from the
    // top, where the tripper button is enabled.
    EquipRecord& eq = plant.tables.Equip[Sel];
    eq.PointRole = 2;
    SiloSelectionView(eq).TripperCar() = 1;
    eq.TimeParam = 40;
    frmSilagesSelProp panel(ctx, Sel, false);
    panel.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(panel.cmdTrolley()->isEnabled());
    EXPECT_TRUE(panel.chkTrolley()->isChecked());
    panel.ShowTrolleyProp();
    frmTrolley* t = nullptr;
    for (QObject* o : panel.children())
        if (auto* w = dynamic_cast<frmTrolley*>(o))
            t = w;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->txtTimeOut()->text(), QStringLiteral("40"));
    t->txtTimeOut()->setText(QStringLiteral("50"));
    QTest::mouseClick(t->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(panel.WorkTrolleyChanged());
    EXPECT_EQ(panel.WorkTrolley().PosTimeout, 50);
    EXPECT_EQ(eq.TimeParam, 40);  // the plan record is written by the panel's commit
}

}  // namespace
}  // namespace granary
