// The demonstration station as a new user meets it: the windows that need a
// password open with the passwords README.md gives, the routes start under
// the crop check with their aspiration fan, and the panels of the process
// devices leave every other element of the mimic free to be clicked.
#include "commands/timer_asp.h"
#include "mimic/display_record.h"
#include "model/tables.h"
#include "routes/sequencing/route_step.h"
#include "silos/silo_selections.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/shown_windows.h"
#include "ui/main/device_menus.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/operator_dialogs.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/operator/crop_entry_ui.h"
#include "ui/operator/silo_panel_ui.h"
#include "ui/operator/silo_value_windows_ui.h"
#include "ui/operator/start_stop_ui.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace granary {
namespace {

using test::Settle;

// Items of demo/elevator.txt.
constexpr int IntakePit = 1;
constexpr int AspirationFan = 6;
constexpr int Silo6 = 23;

// The first shown top-level window, or child of `parent`, of type W.
template <typename W> W* Shown(QObject* parent = nullptr)
{
    const QList<QObject*> candidates = parent ? parent->findChildren<QObject*>() : [] {
        QList<QObject*> all;
        for (QWidget* w : QApplication::topLevelWidgets())
            all.append(w);
        return all;
    }();
    for (QObject* o : candidates)
        if (auto* w = dynamic_cast<W*>(o); w && w->isVisible())
            return w;
    return nullptr;
}

QRectF Pixels(const QRect& twips)
{
    return QRectF(twips.x() / 15.0, twips.y() / 15.0, twips.width() / 15.0, twips.height() / 15.0);
}

class DemoProjectWindows : public test::DemoMainWindowTest
{
protected:
    void SetUp() override { OpenDemoMainWindow(); }
    void TearDown() override { Settle(); }
};

// Each panel of a regulator or humidifier covers no element (it lies in front
// and would take its clicks) and no other panel, and its caption fits its
// frame in the font the mimic paints it with.
TEST_F(DemoProjectWindows, TheDevicePanelsCoverNoElementAndShowTheirWholeCaptions)
{
    MimicCanvas* canvas = window->Canvas();
    ASSERT_TRUE(canvas->devicePanel);
    const MimicElements& elements = station->runtime.elements;
    std::map<int, DevicePanelPaint> panels;
    for (int i = 1; i <= station->tables.EquipCount; ++i) {
        const MimicElementRecord* e = elements.Element(i);
        if (!e || !e->Exists())
            continue;
        if (e->Kind == MimicElementKind::GrainRegulator || e->Kind == MimicElementKind::Humidifier) {
            const std::optional<DevicePanelPaint> panel = canvas->devicePanel(i);
            ASSERT_TRUE(panel) << i;
            panels.emplace(i, *panel);
        }
    }
    ASSERT_EQ(panels.size(), 6u);  // "УРЗ 1", "Увлажнитель 1" and the four of the milling batch

    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(11);
    captionFont.setBold(true);
    const QFontMetricsF metrics(captionFont);
    for (const auto& [i, panel] : panels) {
        const QString name = station->tables.Equip[size_t(i)].Name.trimmed();
        const QRectF frame = Pixels(panel.Frame);
        // A frame is captioned with the first 12 characters of its item's name.
        EXPECT_EQ(panel.Caption, name.left(12).trimmed());
        // The caption stands 4 pixels in from the left and 2 from the right.
        EXPECT_LE(metrics.horizontalAdvance(panel.Caption), frame.width() - 6) << qPrintable(name);
        for (int k = 1; k <= station->tables.EquipCount; ++k) {
            const MimicElementRecord* e = elements.Element(k);
            if (k == i || !e || !e->Exists() || !e->Visible)
                continue;
            const auto other = panels.find(k);
            const QRectF box = other != panels.end() ? Pixels(other->second.Frame) : QRectF(e->Pixels());
            EXPECT_FALSE(frame.intersects(box))
                << qPrintable(name) << " covers " << qPrintable(station->tables.Equip[size_t(k)].Name.trimmed());
        }
    }
}

// "Актуализировать вес" and "Ввод культуры" of a silo of the silo panel take
// the chief password of the README and store what the operator enters.
TEST_F(DemoProjectWindows, TheSiloPanelTakesTheReadmeChiefPassword)
{
    const QString chief = test::ReadmeDemoPassword(QStringLiteral("chief"));
    ASSERT_FALSE(chief.isEmpty()) << "README.md names no chief password";
    const int selection = FindItem(QStringLiteral("Силкорпус 1"));
    ASSERT_NE(selection, 0);
    window->Canvas()->AttachDisplay(station->runtime.mimic);
    frmForMenu& menus = window->Dialogs()->DeviceMenus();
    menus.popup = [](QMenu*, QPoint) {};
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(selection));
    QTest::mouseClick(window->picClient(), Qt::RightButton, {}, ItemCentre(selection));
    menus.Item(QStringLiteral("mnuSilSelControl"))->trigger();
    frmSilagesSelProp* panel = Shown<frmSilagesSelProp>();
    ASSERT_NE(panel, nullptr);

    // The silo's menu item, as the operator picks it from the silo's own menu.
    auto choose = [&](const QString& text) {
        QTest::mousePress(panel->picSilage(0), Qt::RightButton, {}, QPoint(27, 27));
        QAction* item = nullptr;
        for (QAction* a : panel->mnuSilage()->actions())
            if (a->text() == text)
                item = a;
        panel->mnuSilage()->close();
        EXPECT_TRUE(item && item->isVisible() && item->isEnabled()) << qPrintable(text);
        if (item)
            item->trigger();
    };
    auto confirm = [&](SiloValueWindow* w, const QString& typed) {
        QTest::keyClicks(w->txtPassw(), typed);
        QTest::mouseClick(w->cmdPassw(), Qt::LeftButton);
    };
    const SilageRecord* silo = station->runtime.siloSelections.Blocks.Silage(0, 0);
    ASSERT_NE(silo, nullptr);
    ASSERT_EQ(silo->Weight, 12000.0f);

    choose(QStringLiteral("Актуализировать вес"));
    auto* weight = Shown<frmActualizeWeight>(panel);
    ASSERT_NE(weight, nullptr);
    confirm(weight, chief + QStringLiteral("x"));
    EXPECT_FALSE(weight->txtWeight()->isVisible()) << "a wrong password opens nothing";
    confirm(weight, chief);
    ASSERT_TRUE(weight->txtWeight()->isVisible());
    weight->txtWeight()->setText(QStringLiteral("20"));
    QTest::mouseClick(weight->cmdYES(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(silo->Weight, 20000.0f);

    ASSERT_EQ(silo->CropIdx, 1);
    choose(QStringLiteral("Ввод культуры"));
    auto* crop = Shown<frmCerealCrop>(panel);
    ASSERT_NE(crop, nullptr);
    confirm(crop, chief);
    ASSERT_TRUE(crop->ComboCult()->isVisible());
    crop->ComboCult()->setCurrentIndex(2);
    QTest::mouseClick(crop->cmdYES(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(silo->CropIdx, 2);
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << qPrintable(dialogs.Texts().join('\n'));
    delete panel;
}

// The intake pit's "ВВОД КУЛЬТУРЫ" takes the settings password of the README.
TEST_F(DemoProjectWindows, ThePitCropEntryTakesTheReadmeSettingsPassword)
{
    const QString settings = test::ReadmeDemoPassword(QStringLiteral("settings"));
    ASSERT_FALSE(settings.isEmpty()) << "README.md names no settings password";
    ASSERT_TRUE(station->settings.CropControlEnabled);
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(IntakePit));
    QTest::mousePress(window->picClient(), Qt::RightButton, {}, ItemCentre(IntakePit));
    if (QMenu* menu = window->Picking()->LastPopup())
        menu->hide();
    QAction* item = window->Menus()->Item(QStringLiteral("mnuBunk1"), 4);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible() && item->isEnabled());
    item->trigger();
    auto* entry = Shown<frmInpCulture>();
    ASSERT_NE(entry, nullptr);
    entry->txtPassw()->setText(settings);
    QTest::mouseClick(entry->cmdPassw(), Qt::LeftButton);
    EXPECT_TRUE(entry->ComboCult()->isVisible());
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << qPrintable(dialogs.Texts().join('\n'));
    entry->close();
}

class DemoProjectRoutes : public test::DemoRouteWindowTest
{
protected:
    RouteRecord& Route(int n) { return station->tables.Routes[size_t(n - 1)]; }
    bool Runs(int item) const
    {
        const qint16 run = station->tables.EquipState[size_t(item)].RunState;
        return run == 1 || run == 3;
    }
};

// With the crop check on, routes 1 to 3 are composed on the mimic, prepared and
// started with the crop of their destination; each starts the aspiration fan
// of its machines before its transport and lets it go at the planned stop.
TEST_F(DemoProjectRoutes, RoutesOneToThreeStartUnderTheCropCheckWithTheirAspirationFan)
{
    ASSERT_TRUE(station->settings.CropControlEnabled);
    struct Case
    {
        int route;
        int start;
        int end;
        const char* begSilo;
        const char* endSilo;
    };
    const Case cases[] = {
        { 1, IntakePit, 18, "", "1" },
        { 2, IntakePit, 24, "", "7" },
        { 3, Silo6, 19, "6", "2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        RouteRecord& r = Route(c.route);
        OpenRoute(c.route);
        Press("tbr1Select");
        Pick(c.start);
        Pick(c.end);
        ASSERT_EQ(r.Selected, 1) << qPrintable(plant->mainWindow.FailureMsg);
        r.NumBegTerminal = QString::fromLatin1(c.begSilo).leftJustified(32);
        r.NumEndTerminal = QString::fromLatin1(c.endSilo).leftJustified(32);
        Press("tbr1Prepare");
        for (int k = 0; k < 600 && r.Status != 2; ++k)
            Tick();
        ASSERT_EQ(r.Status, 2) << qPrintable(r.Label) << qPrintable(plant->mainWindow.FailureMsg);

        Press("tbr1Start");
        frmStartStop* confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr);
        // The destination's crop is the route's; the operator cannot choose another.
        EXPECT_FALSE(confirm->Combo1()->isEnabled());
        EXPECT_EQ(confirm->Combo1()->currentText(), station->tables.Crops.CropNames[1]);
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(bar->StartStopWindow() == nullptr, test::EventWaitMs);
        const bool fanBeforeTransport = TickUntilWorking(c.route, AspirationFan, 3000);
        ASSERT_EQ(r.Status, 4) << qPrintable(r.Label) << qPrintable(plant->mainWindow.FailureMsg);
        EXPECT_TRUE(fanBeforeTransport);
        EXPECT_TRUE(Runs(AspirationFan));

        Press("tbr1Stop");
        confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr);
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        for (int k = 0; k < 6000 && !(r.Phase == RoutePhase::Idle && r.Timer == 0); ++k)
            Tick();
        EXPECT_EQ(r.Status, 0) << qPrintable(r.Label);
        // The fan draws the dust off until the main window's ten-second
        // switch-off timer comes round (quickened here).
        EXPECT_TRUE(Runs(AspirationFan));
        plant->timerAsp.TimerAsp.setInterval(20);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                Tick();
                return !Runs(AspirationFan);
            },
            test::EventWaitMs));
        plant->timerAsp.TimerAsp.setInterval(TimerAspState::IntervalMs);
    }
}

}  // namespace
}  // namespace granary
