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
#include "support/log_capture.h"
#include "ui/main/device_menus.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/operator_dialogs.h"
#include "ui/operator/window_registry.h"
#include "util/text_trim.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

class SiloSelectionElement : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        for (int i = 1; i <= station->tables.EquipCount && selection == 0; ++i) {
            if (station->tables.Equip[size_t(i)].Mode == 71)
                selection = i;
        }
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
        menus.popup = [this](QMenu* menu, QPoint) { popups.push_back(menu->objectName()); };
    }
    QPoint Centre() const { return station->runtime.elements.Element(selection)->Pixels().center(); }
    QImage Shot() const
    {
        return window->picClient()->grab(station->runtime.elements.Element(selection)->Pixels()).toImage();
    }
    // Closes the station and starts it again from the same folder.
    void Restart()
    {
        window.reset();
        station.reset();
        station = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
        StartupWindows windows;
        windows.loadMainWindow = [this] {
            window = std::make_unique<frmGeneral1>(station->runtime.elements, programEnd);
            window->AttachStation(*station);
        };
        windows.showMainWindow = [this] {
            window->ShowStation(station->settings.MainWindowCaption);
            window->show();
        };
        frmInputPassw login(*station, std::move(windows));
        ASSERT_TRUE(login.Form_Load());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Watch();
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
    EXPECT_EQ(s->BinBlocksIdx(), std::vector<qint32> { 0 });
    EXPECT_EQ(station->runtime.siloSelections.Blocks.BinBlocks[0].Silages.Items.size(), 3u);

    const QImage plain = Shot();
    EXPECT_TRUE(plain.save(QCoreApplication::applicationDirPath() + QStringLiteral("/pictSilage.png")));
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

    // Until the panel exists the request is logged.
    test::LogCapture log("granary.menus");
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre());
    EXPECT_EQ(station->mimicSelection.CurEquipIndex, selection);
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, Centre());
    EXPECT_EQ(log.Lines(), QStringList { "frmSilagesSelProp: no window to show it yet" });

    std::vector<MenuRequest> panels;
    window->Windows().Register(MenuWindow::frmSilagesSelProp, [&panels](const MenuRequest& r) {
        panels.push_back(r);
        return true;
    });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, Centre());
    QTest::mouseClick(canvas, Qt::RightButton, {}, Centre());
    EXPECT_EQ(popups, std::vector<QString> { "mnuSilSel" });
    frmForMenu& menus = window->Dialogs()->DeviceMenus();
    menus.Item(QStringLiteral("mnuSilSelControl"))->trigger();
    menus.Item(QStringLiteral("mnuSilSelProp"))->trigger();
    ASSERT_EQ(panels.size(), 3u);
    for (const MenuRequest& r : panels)
        EXPECT_EQ(r.Element, selection);
    EXPECT_EQ(panels[0].Value, 1);  // control panel
    EXPECT_EQ(panels[1].Value, 1);
    EXPECT_EQ(panels[2].Value, 0);  // editing
    EXPECT_EQ(dialogs.Count(), 0);
}

TEST_F(SiloSelectionElement, AKeptTopSiloComesBackWithItsCaptionAfterARestart)
{
    const QImage plain = Shot();
    // As the panel chooses it: block 0, silo "11".
    ASSERT_TRUE(station->runtime.siloSelections.Find(selection)->SelectTopSilage(0, 2));
    Restart();
    const CSilagesSelection* s = station->runtime.siloSelections.Find(selection);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SelectedTopSilage(), 2);
    EXPECT_EQ(TrimPlanText(station->tables.Equip[size_t(selection)].PictureFile), QStringLiteral("11"));
    const ElementDisplayRecord* d = station->runtime.mimic.Find(selection);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption, QStringLiteral("11"));
    window->picClient()->repaint();
    const QImage captioned = Shot();
    ASSERT_EQ(captioned.size(), plain.size());
    EXPECT_NE(captioned, plain);
    EXPECT_TRUE(captioned.save(QCoreApplication::applicationDirPath() + QStringLiteral("/pictSilage_11.png")));
}

}  // namespace
}  // namespace granary
