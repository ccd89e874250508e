// The analog channel and PID parameter windows on the demonstration station:
// opened from the elements' menus and F3 as the operator opens them, closed
// by Esc, and the PID frames queued for the controller line; the calibration
// windows of the temperature channel.
#include "commands/analog_calibration.h"
#include "model/plan_file.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/shown_windows.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "ui/operator/calibration_dialogs_ui.h"
#include "ui/operator/channel_dialogs_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <gtest/gtest.h>

#include <array>

namespace granary {
namespace {

using test::Settle;
using test::TopLevel;

class DemoCalibrationWindows : public test::DemoMainWindowTest
{
protected:
    // "Просмотр/Ввод калибр.точек" as the operator uses it in demonstration
    // mode: opened from the menu, the points shown at the first click.
    frmAnalogCalibView* ShowCalibrationPoints(int channel)
    {
        ChooseMenuItem(channel, "mnuViewCalib");
        auto* view = TopLevel<frmAnalogCalibView>();
        if (view != nullptr)
            QTest::mouseClick(view->comExec(), Qt::LeftButton);
        return view;
    }
};

class DemoChannelDialogs : public DemoCalibrationWindows
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        if (HasFatalFailure())
            return;
        temperature = Find(QStringLiteral("Температура силоса 1"));
        pid = Find(QStringLiteral("ПИД-регулятор 1"));
        ASSERT_NE(temperature, 0);
        ASSERT_NE(pid, 0);
    }
    void TearDown() override { Settle(); }

    int Find(const QString& name) const { return FindItem(name); }
    QPoint Centre(int index) const { return ItemCentre(index); }
    void Choose(int index, const char* item) { ChooseMenuItem(index, item); }

    int temperature = 0;
    int pid = 0;
};

TEST_F(DemoChannelDialogs, TemperatureChannelOpensFromItsMenuAndF3AndEscClosesIt)
{
    Choose(temperature, "mnuAnalogProp");
    prop_Analog* d = TopLevel<prop_Analog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Logic().Index(), temperature);
    EXPECT_EQ(d->txtName()->text(), QStringLiteral("Температура силоса 1"));
    // A temperature channel: the device caption, and no threshold to tick.
    EXPECT_EQ(d->Label2()->text(), QStringLiteral("прибор"));
    EXPECT_FALSE(d->chkAlarm()->isEnabled());
    d->close();
    Settle();

    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(temperature));
    QTest::keyClick(window->picClient(), Qt::Key_F3);
    d = TopLevel<prop_Analog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Logic().Index(), temperature);
    QTest::keyClick(window->picClient(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(TopLevel<prop_Analog>(), nullptr);
}

TEST_F(DemoChannelDialogs, PidRegulatorParametersAreAskedOnTheControllerLine)
{
    station->link.TxQueue.Clear();
    Choose(pid, "mnuPIDParam");
    prop_PID_Param* d = TopLevel<prop_PID_Param>();
    ASSERT_NE(d, nullptr);
    d->optPar(8)->click();
    QTest::mouseClick(d->cmdRecieve(), Qt::LeftButton);
    d->txtParam(1)->setText(QString());
    d->optPar(1)->click();
    QTest::keyClicks(d->txtParam(1), QStringLiteral("2,5"));
    QTest::mouseClick(d->cmdSend(), Qt::LeftButton);
    ASSERT_EQ(station->link.TxQueue.Count(), 2);
    // Controller 5, card 2, channel 3 of the regulator's first row.
    EXPECT_EQ(station->link.TxQueue.Item(1).left(12).toHex(' '), QByteArray("05 07 00 0c 11 09 00 02 04 02 03 00"));
    EXPECT_EQ(station->link.TxQueue.Item(2).mid(7, 10).toHex(' '), QByteArray("02 01 07 03 02 01 00 00 20 40"));
}

// The calibration text is a fixed field of the plan record; the demonstration
// leaves it as the plan writer leaves an empty text, all NULs, and another
// tool pads a short text with NULs: the view and the correction show the
// text alone.
TEST_F(DemoChannelDialogs, TheCalibrationTextShowsWithoutThePaddingOfItsField)
{
    const struct
    {
        QString field;
        QString shown;
        QString corrected;  // the correction shows the field's blanks too
    } cases[] = {
        { station->tables.Equip[size_t(temperature)].PictureFile, QString(), QString() },
        { QStringLiteral(" датчик Т1 ").leftJustified(64, QChar(0)), QStringLiteral("датчик Т1"),
            QStringLiteral(" датчик Т1 ") },
    };
    ASSERT_EQ(cases[0].field, QString(64, QChar(0)));
    for (const auto& c : cases) {
        station->tables.Equip[size_t(temperature)].PictureFile = c.field;
        frmAnalogCalibView* view = ShowCalibrationPoints(temperature);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->Step(), 4);
        EXPECT_EQ(view->labCalibText()->text(), c.shown);
        view->close();
        Settle();
        // The one-point correction (Ctrl+Alt+K on a channel whose flags
        // allow it) names its channel by the same text.
        station->tables.Equip[size_t(temperature)].Flags |= 8;
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, Centre(temperature));
        QTest::keyClick(window->picClient(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        auto* correction = TopLevel<frmAnalogActual>();
        ASSERT_NE(correction, nullptr);
        EXPECT_EQ(correction->labCorrText()->text(), c.corrected);
        correction->close();
        Settle();
    }
}

// The room a line edit gives its text as it paints it: the style's contents
// rectangle less the text margins and the two pixels kept either side.
int TextRoom(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    return contents.marginsRemoved(box->textMargins()).width() - 2 * 2;
}

// Whole, with the cursor after its last digit.
bool ShowsWhole(const QLineEdit* box)
{
    return box->fontMetrics().horizontalAdvance(box->text()) + 1 <= TextRoom(box);
}

// Every point shows whole in its box: the demonstration's own (code 4095 at
// point 1), the widest codes a point holds and values of many digits, typed
// in and confirmed, then viewed again.
TEST_F(DemoChannelDialogs, TheCalibrationViewShowsEveryPointWhole)
{
    const struct
    {
        std::array<QString, 4> typed;  // none: the points as they are
        std::array<QString, 4> shown;
    } cases[] = {
        { {}, { "0", "4095", "100", "0" } },
        { { "-32768", "32767", "-1234,567", "0.0001234567" }, { "-32768", "32767", "-1234,567", "0,0001234567" } },
        { { "4095", "4095", "-32767,89", "9999,999" }, { "4095", "4095", "-32767,89", "9999,999" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.shown.front() + QLatin1Char('/') + c.shown.back()));
        if (!c.typed.front().isEmpty()) {
            frmAnalogCalibView* entry = ShowCalibrationPoints(temperature);
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(entry->Step(), 4);
            for (int i = 0; i < 4; ++i) {
                entry->Text1(i)->selectAll();
                QTest::keyClicks(entry->Text1(i), c.typed[size_t(i)]);
            }
            QPointer<frmAnalogCalibView> stored = entry;
            QTest::mouseClick(entry->comExec(), Qt::LeftButton);
            Settle();
            ASSERT_TRUE(stored.isNull()) << "the points were not stored";
        }
        frmAnalogCalibView* view = ShowCalibrationPoints(temperature);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->Step(), 4);
        for (int i = 0; i < 4; ++i) {
            const QLineEdit* box = view->Text1(i);
            EXPECT_EQ(box->text(), c.shown[size_t(i)]) << i;
            EXPECT_TRUE(QTest::qWaitFor([box] { return ShowsWhole(box); }, test::EventWaitMs))
                << i << ": " << qPrintable(box->text()) << " needs "
                << box->fontMetrics().horizontalAdvance(box->text()) + 1 << " pixels, the box gives "
                << TextRoom(box);
        }
        view->close();
        Settle();
    }
}

// "Калибровка" takes neither of the demonstration's passwords, only the
// service code the README names.
TEST_F(DemoChannelDialogs, TheCalibrationTakesTheServiceCodeTheReadmeNames)
{
    const QString code = test::ReadmeServiceCode();
    ASSERT_FALSE(code.isEmpty()) << "README.md names no service code";
    Choose(temperature, "mnuAnalogCalib");
    auto* wizard = TopLevel<frmAnalCalibr>();
    ASSERT_NE(wizard, nullptr);
    for (const char* which : { "settings", "chief" }) {
        const QString password = test::ReadmeDemoPassword(QString::fromLatin1(which));
        ASSERT_FALSE(password.isEmpty()) << which;
        QTest::keyClicks(wizard->txtPasw(), password);
        QTest::mouseClick(wizard->cmdYes(), Qt::LeftButton);
        EXPECT_EQ(wizard->Step(), 0) << which;
        EXPECT_EQ(wizard->Label2()->text(), QStringLiteral("ПАРОЛЬ ВВЕДЕН НЕВЕРНО!ПОВТОРИТЕ ВВОД!!"));
    }
    QTest::keyClicks(wizard->txtPasw(), code);
    QTest::mouseClick(wizard->cmdYes(), Qt::LeftButton);
    EXPECT_EQ(wizard->Step(), 1);
    EXPECT_EQ(wizard->Label2()->text(), QStringLiteral("ВЫКЛЮЧИТЕ ДВИГАТЕЛЬ!"));
    wizard->close();
    Settle();
}

// A channel whose points the project gave as whole numbers and that never
// went through the wizard: no mark, no real copies.
class DemoUncalibratedChannel : public DemoCalibrationWindows
{
protected:
    void SetUp() override
    {
        QString description = test::DemoDescription();
        const QString calibrated = QStringLiteral("prev=0,4095,100,314,159,0");
        ASSERT_EQ(description.count(calibrated), 1);
        description.replace(calibrated, QStringLiteral("prev=120,620,30,0,0,12"));
        OpenDemoMainWindow(description);
        if (HasFatalFailure())
            return;
        channel = FindItem(QStringLiteral("Температура силоса 1"));
        ASSERT_NE(channel, 0);
    }
    void TearDown() override { Settle(); }

    int channel = 0;
};

TEST_F(DemoUncalibratedChannel, ShowsItsWholeNumbersAndAConfirmationKeepsThem)
{
    const QString plan = station->settings.ProjectBase + QStringLiteral(".pln11");
    frmAnalogCalibView* view = ShowCalibrationPoints(channel);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Step(), 4);
    EXPECT_EQ(view->Text1(0)->text(), QStringLiteral("120"));
    EXPECT_EQ(view->Text1(1)->text(), QStringLiteral("620"));
    EXPECT_EQ(view->Text1(2)->text(), QStringLiteral("30"));
    EXPECT_EQ(view->Text1(3)->text(), QStringLiteral("12"));

    // Confirmed unchanged: the plan keeps the points, now with their real copies.
    QPointer<frmAnalogCalibView> confirmed = view;
    QTest::mouseClick(view->comExec(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(confirmed.isNull());
    const std::optional<EquipRecord> stored = ReadEquipRecord(plan, channel);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->PrevLinks[0], 120);
    EXPECT_EQ(stored->PrevLinks[1], 620);
    EXPECT_EQ(stored->PrevLinks[2], 30);
    EXPECT_EQ(stored->PrevLinks[5], 12);
    const CalibrationPoints points = ReadCalibrationPoints(*stored);
    EXPECT_EQ(points.Value1, 30.0f);
    EXPECT_EQ(points.Value0, 12.0f);
}

// The demonstration's marker gate: "СВОЙСТВА" and F3 show its view.
using DemoMarkerGate = test::DemoMainWindowTest;

TEST_F(DemoMarkerGate, OpensItsViewFromItsMenuAndF3)
{
    OpenDemoMainWindow();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int Gate = 73;  // "Задвижка-маркер"
    ASSERT_EQ(station->tables.Equip[Gate].Name.trimmed(), QStringLiteral("Задвижка-маркер"));
    ASSERT_EQ(station->tables.Equip[Gate].AutoMode, -1);
    const QPoint centre = station->runtime.elements.Element(Gate)->Pixels().center();
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(station->mimicSelection.CurEquipIndex, Gate);
    QTest::mousePress(window->picClient(), Qt::RightButton, {}, centre);
    if (QMenu* menu = window->Picking()->LastPopup())
        menu->hide();
    QAction* properties = window->Menus()->Item(QStringLiteral("mnuGateAddr"));
    ASSERT_NE(properties, nullptr);
    properties->trigger();
    frmProperty_GateMarker* view = TopLevel<frmProperty_GateMarker>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Find<QLineEdit>(QStringLiteral("txtBit_4"))->text(), QStringLiteral("14"));
    EXPECT_TRUE(view->Find<QCheckBox>(QStringLiteral("chkNorm_0"))->isChecked());
    view->close();
    Settle();

    QTest::keyClick(window->picClient(), Qt::Key_F3);
    view = TopLevel<frmProperty_GateMarker>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Find<QLabel>(QStringLiteral("labIndex"))->text(), QStringLiteral("index=73"));
    view->close();
    Settle();
}

}  // namespace
}  // namespace granary
