// The silo-selection element on the demonstration station: its picture and
// caption, the mouse and menu paths to its panel, and the top silo it keeps
// across a restart.
#include "commands/menu_windows.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_record.h"
#include "silos/silo_selections.h"
#include "startup/input_password.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "ui/main/device_menus.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/operator_dialogs.h"
#include "ui/operator/silo_panel_ui.h"
#include "ui/operator/window_registry.h"
#include "util/text_trim.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

// Drives the silo-selection element with mouse events and menu actions on the demonstration
// window, then checks the station's tables, the display records and grabbed pixels. SetUp finds
// the element in the equipment table, and the helpers take their place on the canvas from the
// index in `selection`, so a test can turn them to another element by changing it. Menus are only
// recorded by name, while panels open as real windows that ShownPanel looks up. After a restart
// Watch has to run again, and element pointers are fetched anew.
class SiloSelectionElement : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        // Equipment is counted from 1, which leaves 0 free to mean "not found"; the scan stops at
        // the first element of mode 71.
        for (int i = 1; i <= station->tables.EquipCount && selection == 0; ++i) {
            if (station->tables.Equip[size_t(i)].Mode == 71)
                selection = i;
        }
        // Leaves SetUp before Watch when no element was found; the test body is then not run, so
        // the helpers never look up element 0.
        ASSERT_NE(selection, 0);
        Watch();
    }
    // Records the device menus and the panels the element asks for instead
    // of popping them up.
    void Watch()
    {
        // As the program does: the mimic paints the station's display records.
        window->Canvas()->AttachDisplay(station->runtime.mimic);
        frmForMenu& menus = window->Dialogs()->DeviceMenus();
        // Only the object name is kept, in the order of the requests. The tests trigger the menu's
        // actions directly through Item(), so no menu has to be open.
        menus.popup = [this](QMenu* menu, QPoint) { popups.push_back(menu->objectName()); };
    }
    // The element's pixel rectangle is used as it stands for canvas coordinates, and it is looked
    // up on each call, so it follows a change of `selection`.
    QPoint Centre() const { return station->runtime.elements.Element(selection)->Pixels().center(); }
    QImage Shot() const
    {
        return window->picClient()->grab(station->runtime.elements.Element(selection)->Pixels()).toImage();
    }
    static frmSilagesSelProp* ShownPanel()
    {
        // A closed panel can still be among the top-level widgets, hence the test for visibility.
        // The first visible panel wins, so the result is definite only while one is shown.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* panel = dynamic_cast<frmSilagesSelProp*>(w); panel && panel->isVisible())
                return panel;
        return nullptr;
    }

    int selection = 0;
    std::vector<QString> popups;
};

TEST_F(SiloSelectionElement, ShowsItsPictureAndItsBlocksAreLinked)
{
    const MimicElementRecord* e = station->runtime.elements.Element(selection);
    EXPECT_EQ(e->Kind, MimicElementKind::SiloSelection);
    EXPECT_EQ(e->ToolTip, QStringLiteral("Силкорпус 1"));
    EXPECT_EQ(e->Pixels().size(), QSize(58, 21));
    const CSilagesSelection* s = station->runtime.siloSelections.Find(selection);
    ASSERT_NE(s, nullptr);
    // The link is by block index: this element uses block 0 alone, and that block holds the three
    // silos the panel later draws as boxes 0 to 2.
    EXPECT_EQ(s->BinBlocksIdx(), std::vector<qint32> { 0 });
    EXPECT_EQ(station->runtime.siloSelections.Blocks.BinBlocks[0].Silages.Items.size(), 3u);

    const QImage plain = Shot();
    EXPECT_TRUE(plain.save(QCoreApplication::applicationDirPath() + QStringLiteral("/pictSilage.png")));
    // In a picture of 58 by 21 the rows run from 0 to 20, so (2, 19) lies at the left, one row
    // above the bottom edge.
    EXPECT_EQ(plain.pixelColor(2, 19), QColor(228, 224, 212));  // the panel behind the silos
    // A caption of blanks leaves the plain picture.
    station->runtime.siloSelections.Find(selection)->DrawForeText(QStringLiteral("   "));
    window->picClient()->repaint();
    EXPECT_EQ(Shot(), plain);
}

TEST_F(SiloSelectionElement, TheMenuAndADoubleClickAskForThePanel)
{
    QWidget* canvas = window->picClient();
    // Not picked before: a right press shows no menu.
    QTest::mouseClick(canvas, Qt::RightButton, {}, Centre());
    EXPECT_TRUE(popups.empty());

    // The double click opens the control panel.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre());
    // The left click makes the element the current one, which is what lets the later right click
    // bring up its menu.
    EXPECT_EQ(station->mimicSelection.CurEquipIndex, selection);
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, Centre());
    frmSilagesSelProp* panel = ShownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsControlPanel());
    // Removes the real panel before the opener is replaced, so the next double click starts with
    // none open.
    delete panel;

    std::vector<MenuRequest> panels;
    // From here on a request for the panel ends in this function: it stores the request, reports
    // success and opens nothing.
    window->Windows().Register(MenuWindow::frmSilagesSelProp, [&panels](const MenuRequest& r) {
        panels.push_back(r);
        return true;
    });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, Centre());
    QTest::mouseClick(canvas, Qt::RightButton, {}, Centre());
    // Exactly one entry also proves that the right press before the pick added none.
    EXPECT_EQ(popups, std::vector<QString> { "mnuSilSel" });
    frmForMenu& menus = window->Dialogs()->DeviceMenus();
    menus.Item(QStringLiteral("mnuSilSelControl"))->trigger();
    menus.Item(QStringLiteral("mnuSilSelProp"))->trigger();
    // One request each from the double click, the control item and the properties item, in that
    // order. The assertion guards the indexing below.
    ASSERT_EQ(panels.size(), 3u);
    for (const MenuRequest& r : panels)
        EXPECT_EQ(r.Element, selection);
    EXPECT_EQ(panels[0].Value, 1);  // control panel
    EXPECT_EQ(panels[1].Value, 1);
    EXPECT_EQ(panels[2].Value, 0);  // editing
    EXPECT_EQ(dialogs.Count(), 0);
}

// The same window class serves as control panel and as properties window; this test opens both
// from the menu and compares what each one shows.
TEST_F(SiloSelectionElement, ThePanelShowsTheBlockAndTheMenuOpensTheProperties)
{
    QWidget* canvas = window->picClient();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre());
    QTest::mouseClick(canvas, Qt::RightButton, {}, Centre());
    frmForMenu& menus = window->Dialogs()->DeviceMenus();
    menus.Item(QStringLiteral("mnuSilSelControl"))->trigger();
    frmSilagesSelProp* panel = ShownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Выбор силосов 'Силкорпус 1' - Свойства"));
    ASSERT_EQ(panel->cboBinBlocks()->count(), 1);
    EXPECT_EQ(panel->cboBinBlocks()->currentText(), QStringLiteral("Силкорпус 1"));
    // The twin at the routes' start uses the same block.
    ASSERT_EQ(panel->cboAdjacentSilSel()->count(), 1);
    EXPECT_EQ(panel->cboAdjacentSilSel()->currentText().trimmed(), QStringLiteral("Силкорпус 1 низ"));
    EXPECT_EQ(panel->SilGatesTimer().interval(), 5000);
    EXPECT_TRUE(panel->SilGatesTimer().isActive());
    // Each silo where its position puts it (plus the margin), 825 twips square.
    const QPoint at[] = { { 16, 16 }, { 79, 16 }, { 142, 16 } };
    // At 15 twips a pixel, 825 twips make 55 pixels. The boxes start 63 pixels apart (16, 79,
    // 142), which leaves a gap of 8 between neighbours.
    for (int i = 0; i < 3; ++i) {
        SilageBox* box = panel->picSilage(i);
        ASSERT_NE(box, nullptr) << i;
        EXPECT_EQ(box->geometry(), QRect(at[i], QSize(55, 55))) << i;
    }
    EXPECT_EQ(panel->picSilage(0)->toolTip(), QStringLiteral("Силос '9': Пшеница 2 класс, 12 т"));
    EXPECT_EQ(panel->picSilage(2)->toolTip(), QStringLiteral("Силос '11': Пшеница 2 класс, 4500 кг"));
    // The boxes fit; "Ok" stands centred below the layout.
    EXPECT_GE(panel->picLayout()->width(), 142 + 55);
    EXPECT_EQ(panel->cmdCancel()->geometry().center().x(), panel->width() / 2);
    EXPECT_TRUE(panel->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmSilagesSelProp_control.png")));

    menus.Item(QStringLiteral("mnuSilSelProp"))->trigger();
    // The control panel was not closed by the test, so this lookup must now find the properties
    // window in its place. `panel` is not used after this point.
    frmSilagesSelProp* props = ShownPanel();
    ASSERT_NE(props, nullptr);
    EXPECT_FALSE(props->IsControlPanel());
    EXPECT_EQ(props->lblEqIndex()->text(), QStringLiteral("Equip(%1)").arg(selection));
    EXPECT_TRUE(props->chkSaveSelectedTopSilageInd()->isChecked());
    // The properties window has no silo boxes, and picSilage answers null for them.
    EXPECT_EQ(props->picSilage(0), nullptr);
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(props->minimumSize(), props->maximumSize());
    EXPECT_TRUE(props->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmSilagesSelProp_props.png")));
    delete props;
}

TEST_F(SiloSelectionElement, AKeptTopSiloComesBackWithItsCaptionAfterARestart)
{
    // Taken before the choice, as an image of its own, so it can still be compared once the first
    // window is gone.
    const QImage plain = Shot();
    // As the panel chooses it: block 0, silo "11".
    ASSERT_TRUE(station->runtime.siloSelections.Find(selection)->SelectTopSilage(0, 2));
    Restart();
    // A fatal assertion inside Restart returns only from Restart, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    Watch();
    const CSilagesSelection* s = station->runtime.siloSelections.Find(selection);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SelectedTopSilage(), 2);
    // The station keeps the choice as the silo's number in the PictureFile text, not as its place
    // in the block: place 2 is stored as "11" and found again as 2.
    EXPECT_EQ(TrimPlanText(station->tables.Equip[size_t(selection)].PictureFile), QStringLiteral("11"));
    const ElementDisplayRecord* d = station->runtime.mimic.Find(selection);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption, QStringLiteral("11"));
    window->picClient()->repaint();
    const QImage captioned = Shot();
    // With the sizes known to be equal, the difference checked next can only come from the picture
    // itself.
    ASSERT_EQ(captioned.size(), plain.size());
    EXPECT_NE(captioned, plain);
    EXPECT_TRUE(captioned.save(QCoreApplication::applicationDirPath() + QStringLiteral("/pictSilage_11.png")));
}

TEST_F(SiloSelectionElement, TheTwinAtTheRouteStartLendsAChosenSilosGateToItsSlot)
{
    constexpr int twin = 74;
    constexpr int slotGate = 75;
    // The twin's first channel names the gate element it controls, here 75. Both facts are checked
    // first because the rest of the test builds on these fixed indexes.
    ASSERT_EQ(station->tables.Equip[twin].PointRole, 1);
    ASSERT_EQ(station->tables.Equip[twin].Chan[0].Channel, slotGate);
    // Turns Centre() to the twin, so the clicks below land on it.
    selection = twin;
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre());
    QTest::mouseDClick(window->picClient(), Qt::LeftButton, {}, Centre());
    frmSilagesSelProp* panel = ShownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Model().TopMode());
    SilageBox* gated = panel->picSilage(2);
    ASSERT_NE(gated, nullptr);
    // A reference into the table, so the checks after each double click read the gate's current
    // values.
    const EquipRecord& gate = station->tables.Equip[slotGate];

    // (27, 27) is the middle of a box of 55 by 55. The double click chooses place 2: the twin's
    // channel is flagged -1 with 2 as its card, and the slot's gate takes over channels and a time
    // and becomes visible.
    QTest::mouseDClick(gated, Qt::LeftButton, {}, QPoint(27, 27));
    EXPECT_EQ(station->tables.Equip[twin].Chan[0].Flags, -1);
    EXPECT_EQ(station->tables.Equip[twin].Chan[0].Card, 2);
    EXPECT_EQ(gate.Chan[0], (ChanRecord { 0, 1, 1, 33 }));
    EXPECT_EQ(gate.Chan[3], (ChanRecord { 0, 1, 3, 18 }));
    EXPECT_EQ(gate.TimeParam, 15);
    EXPECT_TRUE(station->runtime.elements.Element(slotGate)->Visible);
    EXPECT_EQ(station->runtime.siloSelections.Find(twin)->BottomSilages(), std::vector<qint32> { 2 });

    // A single click only marks the box with the rectangle; the choice made before stays.
    QTest::mouseClick(gated, Qt::LeftButton, {}, QPoint(27, 27));
    EXPECT_TRUE(panel->shpRect()->isVisible());
    EXPECT_TRUE(panel->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmSilagesSelProp_chosen.png")));

    // A second double click on the same silo takes the choice back: the flag returns to 0, the
    // gate's first channel is emptied and its element is hidden again.
    QTest::mouseDClick(gated, Qt::LeftButton, {}, QPoint(27, 27));
    EXPECT_EQ(station->tables.Equip[twin].Chan[0].Flags, 0);
    EXPECT_EQ(gate.Chan[0], ChanRecord {});
    EXPECT_FALSE(station->runtime.elements.Element(slotGate)->Visible);
    panel->close();
}

}  // namespace
}  // namespace granary
