// The main window's keys and command buttons on the demonstration station,
// with a pulse frame, a control-button frame and a value box added to it.
#include "ui/main/general_window.h"

#include "commands/key_commands.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "alarms/alarm_bells.h"
#include "commands/command_layer.h"
#include "model/plan_file.h"
#include "plant/plant_context.h"
#include "plant/text_field_view.h"
#include "routes/building/route_spinners.h"
#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/main/element_menus.h"
#include "ui/main/frame_controls.h"
#include "ui/main/main_commands.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/main/status_commands.h"
#include "ui/operator/window_registry.h"
#include "ui/operator/route_property_ui.h"
#include "ui/operator/rule_viewers_ui.h"
#include "util/file_lookup.h"
#include "support/test_app.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace granary {
namespace {

// Drives the main window through simulated key and mouse events and checks what reaches the
// station behind it. The fixture opens the window on an extended description before a test and
// closes whatever windows the test opened after it. A typical test picks an element with a click,
// sends a key or presses a button, then reads the effect from the selection, the display records,
// the tables or the opened windows. The pick comes first because keys such as F1 act on the
// current selection. The constants are the item numbers of the added elements and must match those
// in the description text.
constexpr int Pulse = 60;
constexpr int OnOff = 61;
constexpr int PutValue = 62;
constexpr int CounterReset = 64;
constexpr int Counter = 65;

// Appends the extra items to the shared description. The leading line break puts item 60 on a line
// of its own, and linked=65 ties the reset frame 64 to the counter.
QString DemoDescription()
{
    const QString text = test::DemoDescription();
    // An empty base text is passed on as it is, so the caller still sees an empty description
    // rather than five items without their station.
    if (text.isEmpty())
        return text;
    return text
        + QStringLiteral("\nitem 60 mode=12 kind=36 at=1500,2700 name=\"Пробоотборник\" chan0=1.1.20 param602=300\n"
                         "item 61 mode=15 kind=0 at=1500,3600 name=\"Кнопки\"\n"
                         "item 62 mode=14 kind=0 at=1500,4500 name=\"Задание\"\n"
                         "item 64 mode=18 kind=0 at=3000,4500 size=600x300 name=\"Сброс\" linked=65\n"
                         "item 65 mode=11 kind=35 at=3000,5100 size=1500x255 name=\"Счётчик\" tech=\"т\" "
                         "local=1 chan0=5.0.2\n");
}

// The counter field counts from its reset base (a text field's sub-kind,
// which the description does not set).
void MakeCounter(StationProject& project)
{
    project.Equip[Counter].SubKind = 3;
}

class MainCommandsTest : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        // The demonstration project with a pulse element, a group switch and a
        // value output of its own.
        OpenDemoMainWindow(DemoDescription(), MakeCounter);
        // A failed ASSERT inside the helper only leaves the helper, so the failure has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The other windows close while the main window still exists. One left visible would be
        // counted by Windows() in the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get())
                w->close();
        window.reset();
    }

    // Picks an element as an operator would, with a left click at the centre of its pixel
    // rectangle. The index must belong to an element on the mimic, as the lookup is dereferenced
    // unchecked.
    void Pick(int index)
    {
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {},
            station->runtime.elements.Element(index)->Pixels().center());
        QCoreApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window->picClient(), key, modifiers); }

    // Collects the visible top-level windows of type T. The cast also accepts subclasses, so
    // asking for RuleViewerBase finds both kinds of viewer; hidden windows do not count.
    template <typename T> std::vector<T*> Windows() const
    {
        std::vector<T*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                found.push_back(t);
        return found;
    }
};

TEST_F(MainCommandsTest, F1OpensOneMoreRuleViewerOnTheProjectsRuleFiles)
{
    Key(Qt::Key_F1);
    EXPECT_TRUE(Windows<RuleViewerBase>().empty()) << "nothing picked";
    Pick(2);
    Key(Qt::Key_F1);
    Key(Qt::Key_F1, Qt::ShiftModifier);
    const auto viewers = Windows<RuleViewerBase>();
    // Two in all, and one of each kind below: each key press opened its own viewer.
    ASSERT_EQ(viewers.size(), 2u);
    const QString base = station->settings.ProjectBase;
    for (RuleViewerBase* v : viewers) {
        EXPECT_EQ(v->SwOnFile, base + QStringLiteral("_SwitchOn.lgc"));
        EXPECT_EQ(v->SwOfFile, base + QStringLiteral("_SwitchOff.lgc"));
        EXPECT_EQ(v->iDependEquip, 2);
    }
    // The setting is off: plain F1 the source text, Shift+F1 the rendering one.
    EXPECT_EQ(Windows<frmShowExpression>().size(), 1u);
    EXPECT_EQ(Windows<frmShowRichExpression>().size(), 1u);
}

TEST_F(MainCommandsTest, ScrollButtonsToggleAndEscClosesTheDialogs)
{
    QToolButton* right = window->comRightScr();
    // The starting state is read, not assumed, so the test holds whether the buttons begin shown
    // or hidden; two toggles must lead back to it.
    const bool shown = right->isVisible();
    Key(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NE(right->isVisible(), shown);
    EXPECT_EQ(window->comLeftScr()->isVisible(), right->isVisible());
    Key(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(right->isVisible(), shown);

    Pick(2);
    Key(Qt::Key_F4);
    ASSERT_NE(window->Commands(), nullptr);
    Key(Qt::Key_Escape);
    // Only this name is required, so Esc may have closed other dialogs as well.
    EXPECT_TRUE(window->Commands()->LastClosed().contains(QStringLiteral("frmArchStatus")));
}

TEST_F(MainCommandsTest, AWindowRegisteredOnceOpensFromItsKeyAndFromItsMenuItem)
{
    std::vector<int> opened;
    window->Windows().Register(MenuWindow::prop_Sensor, [&opened](const MenuRequest& request) {
        opened.push_back(request.Element);
        return true;
    });
    Pick(2);
    Key(Qt::Key_F2);
    QAction* item = window->Menus()->Item(QStringLiteral("mnuEquip1"), 9);
    ASSERT_NE(item, nullptr);
    item->trigger();
    // One entry from F2 and one from the menu item, both carrying the picked element 2.
    EXPECT_EQ(opened, (std::vector<int> { 2, 2 }));
}

TEST_F(MainCommandsTest, EnterWithUnconnectedPointsListsTheNamesAndNo)
{
    // The silo (33) is no source of the intake pit's routes' reverse.
    Pick(2);
    station->mimicSelection.RouteStartPoint = 33;
    station->mimicSelection.RouteEndPoint = 1;
    Key(Qt::Key_Return);
    const RouteCheckLists& lists = window->Commands()->RouteEmergency();
    // The names stand in the order start point, end point.
    EXPECT_EQ(lists.lstEmerg,
        (QStringList { station->tables.Equip[33].Name, station->tables.Equip[1].Name }));
    EXPECT_EQ(lists.lstEmMsg, QStringList { QStringLiteral("нет") });
    EXPECT_FALSE(lists.Found);
    // Both points are cleared even though no route was found, so the next Enter does not start
    // from the old pair.
    EXPECT_EQ(station->mimicSelection.RouteStartPoint, 0);
    EXPECT_EQ(station->mimicSelection.RouteEndPoint, 0);
    // The answer is shown in the route toolbar's fault list.
    frmRouteEmergency* list = window->RouteToolbar1()->RouteEmergencyWindow();
    ASSERT_NE(list, nullptr);
    // Stops here on a wrong count, because item(0) of an empty list would be null.
    ASSERT_EQ(list->lstEmMsg()->count(), 1);
    EXPECT_EQ(list->lstEmMsg()->item(0)->text(), QStringLiteral("нет"));
    EXPECT_EQ(list->lstEmerg()->count(), 2);
}

TEST_F(MainCommandsTest, FrameInputsAreWidgetsThatOpenWithTheSelection)
{
    FrameControls& frames = window->Commands()->Frames();
    frames.Update();
    QPushButton* button = frames.cmdOnPulse(Pulse);
    QSpinBox* spinner = frames.UpDownPer(Pulse);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(frames.comOn(OnOff), nullptr);
    ASSERT_NE(frames.comOff(OnOff), nullptr);
    ASSERT_NE(frames.txtPutValue(PutValue), nullptr);
    EXPECT_FALSE(button->isEnabled()) << "closed until the element is picked";

    // A press on the frame picks it; its inputs open.
    station->mimicSelection.CurEquipIndex = 0;
    // The selection was set to 0 just before, so finding Pulse in it afterwards proves that the
    // click did the picking.
    Pick(Pulse);
    frames.Update();
    EXPECT_EQ(station->mimicSelection.CurEquipIndex, Pulse);
    ASSERT_TRUE(button->isEnabled());

    // A left press and click on the button: the pulse command with the
    // spinner's count (2 × 600 = 1200: bytes 176, 4) and the switch-on mark
    // of an element that is off.
    std::vector<std::vector<int>> sent;
    // Replaces the sender with a recorder. The numbers are copied out because a span does not own
    // them and may not outlive the call.
    station->runtime.engine.Context().sendFrame = [&sent](std::span<const int> f) {
        sent.emplace_back(f.begin(), f.end());
    };
    // The range is set before the value, since a spin box clamps a value to the range it has at
    // that moment.
    spinner->setRange(0, 100);
    spinner->setValue(2);
    // The widget and the painted arrows keep one value; a change greys the box.
    const ElementDisplayRecord* d = station->runtime.engine.Context().mimic.Element(Pulse);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SpinnerValue, 2);
    EXPECT_EQ(d->TextBackColor, UnsentValueColor());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    // Two-byte numbers go low byte first: 176 + 4 × 256 = 1200, and 300 is sent as 44, 1 because
    // 44 + 1 × 256 = 300.
    EXPECT_EQ(sent[0], (std::vector<int> { 1, 7, 0, 2, 136, 1, 20, 1, 176, 4, 300 & 0xFF, 300 >> 8 }));
    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGeneral1_fraPulse.png");
    window->grab().save(png);
}

// The reset button of a control frame stores the reset time in the counter's
// plan record, so the counter's tool tip shows it again after a restart.
TEST_F(MainCommandsTest, ACounterResetKeepsItsTimeAcrossARestart)
{
    FrameControls& frames = window->Commands()->Frames();
    frames.Update();
    QPushButton* reset = frames.cmdControl(CounterReset);
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(reset->isVisible() && reset->isEnabled());
    // The clock is set before the click because the stamp is taken from it. Day 13 cannot pass for
    // a month, and 9, 5 and 7 show the zero padding.
    clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    QTest::mouseClick(reset, Qt::LeftButton);
    // The button belongs to frame 64, but the reset shows on its linked element 65.
    const ElementDisplayRecord* shown = station->runtime.mimic.Find(Counter);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Caption, QStringLiteral("0"));
    EXPECT_EQ(shown->ToolTip, QStringLiteral("Сброшено  13.12.2026 09:05:07"));

    // Reads the record back from the plan file on disk, so the check does not depend on what the
    // running station holds in memory.
    const std::optional<EquipRecord> saved = ReadEquipRecord(
        FindFileCaseInsensitive(station->settings.ProjectBase + QStringLiteral(".pln11")), Counter);
    ASSERT_TRUE(saved);
    // The order is day, month, year, hour, minute, second.
    const std::array<qint16, 6> stamp { 13, 12, 2026, 9, 5, 7 };
    EXPECT_TRUE(std::equal(stamp.begin(), stamp.end(), TextFieldView(*saved).ResetStamp().begin()));
    EXPECT_EQ(saved->PictureFile.trimmed(), QStringLiteral("0"));

    // Moves the clock to the next day, so the old time in the tool tip can only come from the
    // stored record, not from a fresh stamp.
    clock.SetNow(QDateTime(QDate(2026, 12, 14), QTime(7, 0, 0)));
    Restart();
    ASSERT_FALSE(HasFatalFailure());
    // The first scan of the restarted station shows the stored time.
    const auto toolTip = [this] {
        // The record is looked up anew on every call because the restart may have replaced it;
        // until it exists the text is empty and the wait goes on.
        const ElementDisplayRecord* d = station->runtime.mimic.Find(Counter);
        return d ? d->ToolTip : QString();
    };
    // After a restart the text has four spaces between date and time, against one right after the
    // reset.
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(), QStringLiteral("Сброшено  13.12.2026    09:05:07"), test::EventWaitMs);
}

TEST_F(MainCommandsTest, RouteKeysMarkPointsAndOfferPlus)
{
    RouteComposition& route = window->Picking()->route;
    Pick(2);
    Key(Qt::Key_1);
    Key(Qt::Key_Insert);
    // With the select button up, neither key has an effect: no mark is set and no plus button
    // appears.
    EXPECT_EQ(route.RouteViaMark1, 0) << "the select button is up";
    EXPECT_FALSE(window->Commands()->cmdPlus()->isVisible());

    route.tbr1Select = true;
    Key(Qt::Key_1);
    EXPECT_EQ(route.RouteViaMark1, 2);
    EXPECT_TRUE(station->runtime.mimic.Marks.Single[2].Visible);
    route.tbr1AddBranch = true;
    Key(Qt::Key_Insert);
    EXPECT_EQ(station->tables.RouteMarks, std::vector<qint16> { 2 });
    EXPECT_TRUE(window->Commands()->cmdPlus()->isVisible());
    // The mark hides the selection; the machine is picked again for the next key.
    Pick(7);
    Key(Qt::Key_Insert);
    Pick(2);
    Key(Qt::Key_Insert);
    // Insert on element 2 a second time neither adds a duplicate nor removes the mark: 2, 7, 2
    // leaves 2, 7.
    EXPECT_EQ(station->tables.RouteMarks, (std::vector<qint16> { 2, 7 }));
    EXPECT_EQ(station->runtime.mimic.Marks.Keyboard.size(), 2u);
}

TEST_F(MainCommandsTest, StatusAreaButtonsReachTheirCommands)
{
    auto* area = new StatusArea(window.get());
    // The buttons do nothing to the station until they are connected here, so this has to precede
    // the clicks.
    ConnectStatusCommands(*area, *window, *station);
    PlantContext& plant = station->runtime.engine.Context();
    area->chkOldLine()->click();
    EXPECT_TRUE(plant.commands.OldLineRunning);
    area->comStartBell()->click();
    EXPECT_TRUE(plant.bellSignals.IndicatorRed);
    // The shape carries a style only while the indicator is red; stopping the bell empties it
    // again.
    EXPECT_FALSE(area->Shape1()->styleSheet().isEmpty());
    area->comStopBell()->click();
    EXPECT_FALSE(plant.bellSignals.IndicatorRed);
    EXPECT_TRUE(area->Shape1()->styleSheet().isEmpty());
}

}  // namespace
}  // namespace granary
