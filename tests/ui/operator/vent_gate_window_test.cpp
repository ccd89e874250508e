// The gate, fan and pipe dialog as the operator meets it on the demonstration
// elevator: "СВОЙСТВА" and F3 of a flap, a gate, a fan and a pipe position,
// the live inputs of a fan the demonstration switches on, a time-out saved
// into the element's plan record alone, the buttons to the sensor dialog and
// the mimic-panel view, Esc, the Modbus twin with its register and mask of 0,
// and the gate panel's button.
#include "commands/machine_menu.h"
#include "commands/menu_plant.h"
#include "commands/vent_gate_dialog.h"
#include "controls/lv_buttons.h"
#include "model/equip_record.h"
#include "plant/plant_context.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "support/shown_windows.h"
#include "support/test_app.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/operator/gate_form_ui.h"
#include "ui/operator/gate_op_windows_ui.h"
#include "ui/operator/sensor_dialog_ui.h"
#include "ui/operator/vent_gate_dialog_ui.h"
#include "ui/operator/window_registry.h"
#include "util/text_trim.h"
#include "util/vb_color.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

using test::Settle;
// demo/elevator.txt
constexpr int Flap1 = 4;
constexpr int FanAC = 6;
constexpr int Pipe1Position1 = 12;
constexpr int SiloGate1 = 26;

QString Png(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The class is matched by its full name with the namespace, so the window's header is not needed
// here. A derived class does not match, and null is returned when no such window is visible.
QWidget* ShownOfClass(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QByteArray(w->metaObject()->className()) == className)
            return w;
    return nullptr;
}

// Unlike the search by class name, the cast also accepts derived classes. The object name tells
// apart windows of one class, such as the plain dialog and its Modbus twin; an empty name takes
// the first visible one.
template <typename W> W* Shown(const QString& name = {})
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<W*>(w); d && d->isVisible() && (name.isEmpty() || d->objectName() == name))
            return d;
    return nullptr;
}

class VentGateDemo : public DemoRouteWindowTest
{
protected:
    // The dialogs are closed while the station and the main window still exist, and Settle() lets
    // them finish before the base class takes those down. The main window is skipped, as the base
    // class looks after it.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();
        Settle();
        DemoRouteWindowTest::TearDown();
    }
    // The action works on the element picked last, so Pick() comes first. An index of -1 stands
    // for a menu item that is not one of an array. A failed assertion here leaves only this method
    // and not the test, so callers check for the window afterwards.
    void Trigger(const char* menu, int index = -1)
    {
        QAction* action = window->Menus()->Item(QString::fromLatin1(menu), index);
        ASSERT_NE(action, nullptr) << menu;
        action->trigger();
    }
    // The whole plan file as bytes, so a test can prove that nothing outside one record changed.
    // It is empty when the file cannot be opened.
    QByteArray Plan() const
    {
        QFile file(station->settings.ProjectBase + QStringLiteral(".pln11"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // This returns the live record, so a test that assigns to it changes what the next dialog
    // opens with.
    EquipRecord& Eq(int index) { return station->tables.Equip[size_t(index)]; }
};

// Each element is opened twice, by its menu item and by F3, and both must lead to the same dialog.
// After each case a different element is picked, which has to close the dialog.
TEST_F(VentGateDemo, PropertiesAndF3OpenTheDialogLaidOutForEachKind)
{
    struct Case
    {
        int item;
        const char* menu;
        int menuIndex;
        int kindControl;  // shown for this kind only
        const char* png;
    };
    const Case cases[] = {
        { Flap1, "mnuFlap1", 3, Vg::txtLogCan, "prop_VentGate_flap" },
        { SiloGate1, "mnuGateAddr", -1, Vg::chkBegGate, "prop_VentGate_gate" },
        { FanAC, "mnuEquip1", MachineMenuItem::Properties, Vg::chkOffRoute, "prop_VentGate_fan" },
        { Pipe1Position1, "mnuTubeAddr", -1, Vg::chkRev, "prop_VentGate_pipe" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const QString name = TrimPlanText(Eq(c.item).Name);
        Pick(c.item);
        Trigger(c.menu, c.menuIndex);
        prop_VentGate* d = Shown<prop_VentGate>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("ВВОД ПАРАМЕТРОВ ОБОРУДОВАНИЯ"));
        EXPECT_EQ(d->As<QLineEdit>(Vg::txtNameEquip)->text(), name);
        EXPECT_EQ(d->As<QLabel>(Vg::labIndx)->text(), QString::number(c.item));
        // The control that marks one kind must be visible for that kind and hidden for the other
        // three, so every case checks all four.
        for (const Case& other : cases)
            EXPECT_EQ(d->Control(other.kindControl)->isVisible(), other.item == c.item) << other.item;
        EXPECT_TRUE(d->Control(Vg::txtTimeOut)->isEnabled());
        EXPECT_FALSE(d->Control(Vg::txtNameEquip)->isEnabled());
        EXPECT_TRUE(d->grab().save(Png(QString::fromLatin1(c.png))));
        d->close();
        Settle();

        Pick(c.item);
        QTest::keyClick(window->picClient(), Qt::Key_F3);
        d = Shown<prop_VentGate>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Logic().Index(), c.item);
        // Picking another element closes it.
        Pick(c.item == Flap1 ? FanAC : Flap1);
        Settle();
        EXPECT_EQ(Shown<prop_VentGate>(), nullptr);
    }
}

// The centres of the runs of ink across a band of the image: the words of a
// line of text, when the gaps between words are wider than `gap`.
std::vector<int> InkRuns(const QImage& image, const QRect& band, int gap = 5)
{
    // The corner pixel of the band is taken as the background, so no text may reach into that
    // corner.
    const int paper = qGray(image.pixel(band.topLeft()));
    std::vector<std::pair<int, int>> runs;
    for (int x = band.left(); x <= band.right(); ++x) {
        bool ink = false;
        // A column counts as ink as soon as one of its pixels differs from the background by more
        // than 40 grey levels; fainter smoothing at the edges of letters is passed over.
        for (int y = band.top(); y <= band.bottom() && !ink; ++y)
            ink = std::abs(qGray(image.pixel(x, y)) - paper) > 40;
        if (!ink)
            continue;
        // With a gap of 5, a run ending at column 14 still takes in column 19, since 19 - 14 is
        // not more than 5, while column 20 starts a new run. This is how the spaces between
        // letters stay inside a word.
        if (runs.empty() || x - runs.back().second > gap)
            runs.push_back({ x, x });
        else
            runs.back().second = x;
    }
    std::vector<int> centres;
    for (const auto& [from, to] : runs)
        centres.push_back((from + to) / 2);
    return centres;
}

// Each address header word over the boxes of its column and, for a flap,
// the influencing channel's boxes under those of the rows, framed whole.
void ExpectColumnsLinedUp(prop_VentGate* d)
{
    const int columns[] = { Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 };
    const QImage image = d->grab().toImage();
    // One label holds all three header words, so their places can only be found in the picture.
    // Using the label's geometry as a band of the picture holds while the controls are direct
    // children of the dialog and one logical pixel is one image pixel.
    const std::vector<int> words = InkRuns(image, d->Control(Vg::Label1)->geometry());
    // The loop below indexes the words by column, so fewer than three must stop here.
    ASSERT_EQ(words.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const QRect box = d->Control(Vg::Row(columns[k], 0))->geometry();
        EXPECT_TRUE(words[size_t(k)] >= box.left() && words[size_t(k)] <= box.right())
            << "word " << k << " at " << words[size_t(k)] << ", its boxes at " << box.left() << ".." << box.right();
    }
    // A gate has no influencing channel, so the check ends with the header for it.
    if (!d->Control(Vg::txtLogCan)->isVisible())
        return;
    const QRect frame = d->Control(Vg::Shape1)->geometry();
    // The second argument asks for strictly inside: a box that touches the frame's edge fails.
    EXPECT_TRUE(frame.contains(d->Control(Vg::txtLogCan)->geometry(), true));
    const int influence[] = { Vg::txtLogContr, Vg::txtLogCard, Vg::txtLogChann };
    for (int k = 0; k < 3; ++k) {
        const QRect box = d->Control(influence[k])->geometry();
        const QRect above = d->Control(Vg::Row(columns[k], 0))->geometry();
        EXPECT_EQ(box.left(), above.left()) << k;
        EXPECT_EQ(box.width(), above.width()) << k;
        EXPECT_TRUE(frame.contains(box, true)) << k;
    }
}

TEST_F(VentGateDemo, FlapAndGateOpenOverTheMainWindowWithEachHeaderOverItsColumn)
{
    struct Case
    {
        int item;
        const char* menu;
        int menuIndex;
    };
    for (const Case& c : { Case { Flap1, "mnuFlap1", 3 }, Case { SiloGate1, "mnuGateAddr", -1 } }) {
        SCOPED_TRACE(c.item);
        Pick(c.item);
        Trigger(c.menu, c.menuIndex);
        prop_VentGate* d = Shown<prop_VentGate>();
        ASSERT_NE(d, nullptr);
        Settle();

        // Centred over the main window as far as the screen allows, not in
        // the screen's corner over the toolbars.
        const QRect area = d->screen()->availableGeometry();
        const QRect at = d->frameGeometry();
        const QPoint centred = window->frameGeometry().center() - QPoint(at.width() / 2, at.height() / 2);
        // The dialog is centred and then pushed back onto the screen. On a screen 800 wide, a
        // dialog 600 wide centred at x = 300 would stick out, so min() gives 800 - 600 = 200. For
        // a dialog wider than the screen max() wins and its left edge stays in view. right() is
        // the last pixel inside, hence the + 1.
        const QPoint expected(std::max(area.left(), std::min(centred.x(), area.right() + 1 - at.width())),
            std::max(area.top(), std::min(centred.y(), area.bottom() + 1 - at.height())));
        // Two pixels in all are allowed for rounding when the halves are taken.
        EXPECT_LE((at.topLeft() - expected).manhattanLength(), 2) << at.x() << "," << at.y();

        ExpectColumnsLinedUp(d);
        // A wider window, as a larger screen or a smaller font gives it,
        // leaves the table as it is.
        d->resize(d->width() + 300, d->height());
        Settle();
        ExpectColumnsLinedUp(d);
        d->close();
        Settle();
    }
}

TEST_F(VentGateDemo, LiveLabelsFollowTheFanTheDemonstrationSwitches)
{
    Pick(FanAC);
    Trigger("mnuEquip1", MachineMenuItem::Properties);
    QPointer<prop_VentGate> d = Shown<prop_VentGate>();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->timStat().isActive());
    EXPECT_EQ(d->timStat().interval(), 1000);
    // The handler is called directly so that the labels hold the present inputs before the fan is
    // started.
    d->Logic().timStat_Timer();
    EXPECT_EQ(d->As<QLabel>(Vg::labStat0 + 1)->text(), QStringLiteral("ВЫКЛ"));

    Trigger("mnuEquip1", MachineMenuItem::On);
    // The demonstration needs some ticks before the fan reports that it runs. The loop stops at
    // the first tick with the feedback set and gives up after 100.
    for (int i = 0; i < 100 && station->tables.EquipState[FanAC].InBits[1] != 1; ++i)
        Tick();
    ASSERT_EQ(station->tables.EquipState[FanAC].InBits[1], 1) << "the fan did not start";
    // The label follows at the dialog's next second.
    QMetaObject::invokeMethod(&d->timStat(), "timeout");
    EXPECT_EQ(d->As<QLabel>(Vg::labStat0 + 1)->text(), QStringLiteral("ВКЛ"));
    EXPECT_TRUE(d->grab().save(Png(QStringLiteral("prop_VentGate_fan_running"))));
}

TEST_F(VentGateDemo, TypedTimeOutIsSavedIntoTheElementsPlanRecordOnly)
{
    const QByteArray before = Plan();
    Pick(SiloGate1);
    Trigger("mnuGateAddr");
    // The dialog is deleted after it has saved; this pointer then turns null, which the test uses
    // as proof that it closed.
    QPointer<prop_VentGate> d = Shown<prop_VentGate>();
    ASSERT_TRUE(d);
    auto* timeOut = d->As<QLineEdit>(Vg::txtTimeOut);
    EXPECT_EQ(timeOut->text(), QStringLiteral("15"));
    // With the text selected, typing replaces the 15 instead of adding to it.
    timeOut->selectAll();
    QTest::keyClicks(timeOut, QStringLiteral("25"));
    QTest::mouseClick(d->As<QPushButton>(Vg::cmdSave), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(Eq(SiloGate1).TimeParam, 25);
    QByteArray expected = before;
    // The expected file is the old one with a single record exchanged: it starts at 26 times the
    // record size and has the same length as before. Comparing whole files therefore catches a
    // wrong offset, a change to a neighbour and a file that grew.
    expected.replace(qsizetype(SiloGate1) * PlanRecordSize, PlanRecordSize, PackEquipRecord(Eq(SiloGate1)));
    EXPECT_EQ(Plan(), expected);
}

TEST_F(VentGateDemo, ButtonsOpenTheSensorDialogAndTheMimicPanelViewAndEscClosesWithoutSaving)
{
    const QByteArray before = Plan();
    Pick(SiloGate1);
    Trigger("mnuGateAddr");
    QPointer<prop_VentGate> d = Shown<prop_VentGate>();
    ASSERT_TRUE(d);
    QTest::mouseClick(d->As<QPushButton>(Vg::cmdSensor), Qt::LeftButton);
    prop_Sensor* sensors = Shown<prop_Sensor>();
    ASSERT_NE(sensors, nullptr);
    QTest::mouseClick(d->As<QPushButton>(Vg::cmdMnemo), Qt::LeftButton);
    QPointer<QWidget> mnemo = ShownOfClass("granary::prop_Mnemo");
    ASSERT_TRUE(mnemo);

    // An unsaved 9 is typed first, so that Esc has something to throw away. The time-out must stay
    // at 15 both in memory and in the file.
    d->As<QLineEdit>(Vg::txtTimeOut)->setFocus();
    QTest::keyClicks(d->As<QLineEdit>(Vg::txtTimeOut), QStringLiteral("9"));
    QTest::keyClick(d->As<QLineEdit>(Vg::txtTimeOut), Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(d.isNull());
    // The view may be deleted or only hidden; either counts as gone.
    EXPECT_TRUE(mnemo.isNull() || !mnemo->isVisible()) << "the mimic-panel view goes with the dialog";
    EXPECT_NE(Shown<prop_Sensor>(), nullptr) << "the sensor dialog stays";
    EXPECT_EQ(Eq(SiloGate1).TimeParam, 15);
    EXPECT_EQ(Plan(), before);
}

TEST_F(VentGateDemo, ModbusGateOpensTheModbusTwin)
{
    // The source is read when the dialog opens, so it has to be set before the menu item is
    // triggered.
    Eq(SiloGate1).DataSource = 3;
    Pick(SiloGate1);
    Trigger("mnuGateAddr");
    prop_VentGate* d = Shown<prop_VentGate>(QStringLiteral("prop_VentGateModb"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Logic().Variant(), VentGateVariant::Modbus);
    EXPECT_EQ(d->Control(Vg::cmbSource)->isVisible(), true);
    EXPECT_FALSE(d->Control(Vg::labStat0)->isVisible());
    // The mask is written in hexadecimal: 17 is 0x11.
    EXPECT_EQ(d->As<QLineEdit>(Vg::txtCan0)->text(), QStringLiteral("11"));  // channel 17 as a mask
    EXPECT_TRUE(d->grab().save(Png(QStringLiteral("prop_VentGateModb_gate"))));
}

// Register 0 is a real register: the Modbus twin shows a register or mask of
// 0 as "0", in the address rows and in the flap's influencing channel, and
// colours the box as filled; only a controller of 0 leaves its box empty. The
// plain twin leaves a card or channel of 0 empty.
TEST_F(VentGateDemo, ModbusTwinShowsRegisterAndMaskZeroAndLeavesOnlyAnAbsentControllerEmpty)
{
    // What each twin is expected to show for the same stored numbers. The Modbus twin writes
    // registers in hexadecimal and the plain one in decimal, so 0x1A appears as "1A" or "26"; the
    // Modbus twin also pads the controller to " 5".
    struct Case
    {
        quint8 source;
        const char* window;
        QString controller;
        QString zero;
        QString register1A;
        qint32 zeroColour;
    };
    const Case cases[] = {
        { 3, "prop_VentGateModb", QStringLiteral(" 5"), QStringLiteral("0"), QStringLiteral("1A"), AddressFilledColor },
        { 0, "prop_VentGate", QStringLiteral("5"), QString(), QStringLiteral("26"), AddressEmptyColor },
    };
    const auto text = [](prop_VentGate* d, int c) { return d->As<QLineEdit>(c)->text(); };
    const auto base = [](prop_VentGate* d, int c) { return d->As<QLineEdit>(c)->palette().color(QPalette::Base); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EquipRecord& gate = Eq(SiloGate1);
        gate.DataSource = c.source;
        gate.Chan[0] = { 0, 5, 0, 0 };  // flags, controller, register or card, mask or channel
        // The second row turns the first one round: the controller is absent and the register is
        // set, so an empty controller must not blank the register beside it.
        gate.Chan[1] = { 0, 0, 0x1A, 0 };
        Pick(SiloGate1);
        Trigger("mnuGateAddr");
        prop_VentGate* d = Shown<prop_VentGate>(QString::fromLatin1(c.window));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(text(d, Vg::txtContr0), c.controller);
        EXPECT_EQ(text(d, Vg::txtCard0), c.zero);
        EXPECT_EQ(text(d, Vg::txtCan0), c.zero);
        EXPECT_EQ(base(d, Vg::txtCard0), ToQColor(c.zeroColour));
        EXPECT_EQ(text(d, Vg::Row(Vg::txtContr0, 1)), QString());
        EXPECT_EQ(text(d, Vg::Row(Vg::txtCard0, 1)), c.register1A);
        EXPECT_EQ(text(d, Vg::Row(Vg::txtCan0, 1)), c.zero);
        // The gate's dialog must be gone before the flap's is opened, as the search by name takes
        // the first visible one.
        d->close();
        Settle();

        EquipRecord& flap = Eq(Flap1);
        flap.DataSource = c.source;
        // The influencing channel of a flap is the fifth channel, after the four of the address
        // rows.
        flap.Chan[4] = { 0, 5, 0, 0 };
        Pick(Flap1);
        Trigger("mnuFlap1", 3);
        d = Shown<prop_VentGate>(QString::fromLatin1(c.window));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Logic().Index(), Flap1);
        EXPECT_EQ(text(d, Vg::txtLogContr), c.controller);
        EXPECT_EQ(text(d, Vg::txtLogCard), c.zero);
        EXPECT_EQ(text(d, Vg::txtLogChann), c.zero);
        d->close();
        Settle();
    }
}

TEST_F(VentGateDemo, GatePanelPropertiesButtonOpensTheGatesPropertyWindow)
{
    auto* owner = window->findChild<VentGateWindows*>();
    ASSERT_NE(owner, nullptr);
    GateOpWindows gateWindows(*plant);
    frmGateForm panel(*plant, gateWindows, 0);
    // This ties the panel's properties button to the windows that the main window owns.
    owner->InstallGateProperties(panel);
    panel.ShowFor(SiloGate1);
    QTest::mouseClick(panel.lvGateButtonProperty(), Qt::LeftButton);
    prop_VentGate* d = Shown<prop_VentGate>(QStringLiteral("prop_VentGate"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Logic().Index(), SiloGate1);
    panel.close();
}

// The pipe layouts the demonstration station has no element of, opened the
// way the main window opens them.
class VentGatePipes : public ::testing::Test
{
protected:
    // One element is stored for each pipe layout. The helper fills in common values and returns
    // the record, so what a layout needs beyond them is set after it: a time of 1500, for example,
    // replaces the 20. The reference is used at once, before the next element is added.
    VentGatePipes()
    {
        const auto add = [this](int index, quint8 picture, qint16 flags, const char* tech) -> EquipRecord& {
            EquipRecord& e = plant.AddItem(index, 6, picture);
            e.Name = QStringLiteral("Труба 3 позиция %1").arg(index).leftJustified(32);
            e.TechNum = QString::fromLatin1(tech).leftJustified(16);
            e.Flags = flags;
            for (int i = 0; i < 7; ++i)
                e.Chan[size_t(i)] = { 0, 2, qint16(1 + i / 4), qint16(1 + i) };
            e.TimeParam = 20;
            return e;
        };
        add(Reversible, 10, 0x0001 | 0x0004, "3.1");
        add(Coded, 7, 0, "3.2").PosCode = 3;
        add(CP06, 10, 0x0008, "3.3").Chan[3].Flags = 2;
        add(Shlagel, 10, 0x0040, "3.4").TimeParam = 1500;
        add(Check, 69, 0, "3.5");
        // The plan is written once all elements are in, because saving and reading back a record
        // works on this file.
        plant.WritePlan();
        windows.Register();
    }
    // This body runs before the members are destroyed, so the dialogs are closed while the plant
    // and the registry they use still exist.
    ~VentGatePipes() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        Settle();
    }
    // The request goes through the registry, which also tests that Register() has entered the
    // dialog there. The result can be null, so each test checks it.
    prop_VentGate* Open(int index)
    {
        EXPECT_TRUE(registry.Show({ MenuWindow::prop_VentGate, index }));
        return windows.Open(VentGateVariant::Channels);
    }

    static constexpr int Reversible = 3;
    static constexpr int Coded = 4;
    static constexpr int CP06 = 5;
    static constexpr int Shlagel = 6;
    static constexpr int Check = 7;
    MenuPlant plant;
    WindowRegistry registry;
    // This is built from the plant's context and the registry and so must be declared after both.
    VentGateWindows windows { plant.ctx, registry };
};

// Each case names one control that must be visible and one that must not. The dialog is not closed
// between the cases, so a control left over from the layout before would also be noticed.
TEST_F(VentGatePipes, EachPipeLayoutShowsItsOwnControls)
{
    struct Case
    {
        int index;
        int shown;
        int hidden;
        const char* png;
    };
    const Case cases[] = {
        { Reversible, Vg::optEnd, Vg::chkCP06, "prop_VentGate_reversible_pipe" },
        { Coded, Vg::UpDownNumDigit, Vg::chkRev, "prop_VentGate_coded_pipe" },
        { CP06, Vg::txtViaPos, Vg::chkRev, "prop_VentGate_cp06_pipe" },
        { Shlagel, Vg::txtAddrCP06, Vg::Label1, "prop_VentGate_shlagel_pipe" },
        { Check, Vg::Row(Vg::txtContr0, 2), Vg::Row(Vg::txtContr0, 1), "prop_VentGate_check_pipe" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        prop_VentGate* d = Open(c.index);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->Control(c.shown)->isVisible());
        EXPECT_FALSE(d->Control(c.hidden)->isVisible());
        EXPECT_TRUE(d->grab().save(Png(QString::fromLatin1(c.png))));
    }
}

TEST_F(VentGatePipes, CodedPositionIsEditedAndSaved)
{
    prop_VentGate* d = Open(Coded);
    ASSERT_NE(d, nullptr);
    auto* digits = d->As<QSpinBox>(Vg::UpDownNumDigit);
    ASSERT_TRUE(digits->isEnabled());
    // The digits of the code take the rows from 2 on: three digits reach row 4, two end at row 3.
    // The highest position follows from the same number, with two binary digits giving 2 * 2 - 1 =
    // 3.
    EXPECT_TRUE(d->Control(Vg::Row(Vg::txtContr0, 4))->isVisible());
    digits->setValue(2);
    EXPECT_FALSE(d->Control(Vg::Row(Vg::txtContr0, 4))->isVisible());
    EXPECT_EQ(d->As<QSpinBox>(Vg::UpDownNumPos)->maximum(), 3);
    auto* card = d->As<QLineEdit>(Vg::Row(Vg::txtCard0, 2));
    card->clear();
    // A typed 0 colours the box as filled, because the box is no longer empty; removing it brings
    // the empty colour back at once.
    QTest::keyClicks(card, QStringLiteral("0"));
    EXPECT_EQ(card->palette().color(QPalette::Base), ToQColor(AddressFilledColor));
    QTest::keyClick(card, Qt::Key_Backspace);
    EXPECT_EQ(card->palette().color(QPalette::Base), ToQColor(AddressEmptyColor));
    QTest::keyClicks(card, QStringLiteral("6"));
    d->As<QSpinBox>(Vg::UpDownNumPos)->setValue(3);
    QPointer<prop_VentGate> open = d;
    QTest::mouseClick(d->As<QPushButton>(Vg::cmdSave), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(open.isNull());
    // The record is read back from the file and not from memory, so the test covers the save
    // itself. The number of digits lands in PosCode and the chosen position in PosInputCode.
    const std::optional<EquipRecord> stored
        = ReadEquipRecord(plant.settings.ProjectBase + QStringLiteral(".pln11"), Coded);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->PosCode, 2);
    EXPECT_EQ(stored->PosInputCode, 3);
}

}  // namespace
}  // namespace granary::test
