// The analog channel, PID parameter and marker gate windows on screen, opened
// the way the main window opens them (ChannelDialogWindows through the window
// registry): what the operator can reach in each, what they write, and when
// they close.
#include "commands/menu_plant.h"
#include "plant/analog_view.h"
#include "plant/gate_view.h"
#include "support/event_wait.h"
#include "support/shown_windows.h"
#include "ui/operator/channel_dialogs_ui.h"
#include "ui/operator/window_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Opens the analog channel, PID and marker gate windows over a menu plant and works them with
// simulated clicks and keys. ChannelDialogWindows registers itself with the registry, a request to
// the registry opens a window, and TopLevel then finds it. The three differ in where their effect
// is looked for: the analog window in memory and in the plan file, the PID window in the frames on
// the link, and the gate window in nothing having changed. Settle comes before each check that a
// window has gone or has stayed.
constexpr int Channel = 4;
constexpr int Regulator = 6;
constexpr int Gate = 8;

// Places the pictures beside the test program, whatever the working directory is.
QString Png(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// The order of the members matters: windows needs the context of plant, and registry, declared
// last, is destroyed before the windows registered in it. The plan is written once all three items
// are filled in, so file and memory start out equal.
class ChannelDialogsWindowTest : public ::testing::Test
{
protected:
    ChannelDialogsWindowTest()
    {
        EquipRecord& channel = plant.AddItem(Channel, 9, 0);
        channel.Name = QStringLiteral("Ток нории 1").leftJustified(32);
        channel.TechNum = QStringLiteral("А").leftJustified(16);
        channel.Chan[0] = { 0, 1, 5, 2 };
        // Bit 0x01 turns the pre-alarm on and bit 0x02, the alarm, is left clear. The window
        // therefore opens with the pre-alarm box enabled and the alarm box locked.
        channel.Flags = 0x01;
        AnalogView<EquipRecord>(channel).PreAlarmLimit() = 40;
        AnalogView<EquipRecord>(channel).DisplayScale() = 1.0f;
        EquipRecord& regulator = plant.AddItem(Regulator, 12, 42);
        regulator.Name = QStringLiteral("ПИД 1").leftJustified(32);
        regulator.Chan[0] = { 0, 5, 2, 3 };
        EquipRecord& gate = plant.AddItem(Gate, 4, 70);
        gate.Name = QStringLiteral("Задвижка М1").leftJustified(32);
        gate.Chan[0] = { 0, 2, 10, 0x0001 };
        // These channel words are masks, and the window shows the bit number: 0x0001 as 0, 0x0004
        // as 2, and -32768, which is 0x8000 in 16 bits, as 15. The boxes are not numbered like the
        // channels, since the 15 of Chan[6] appears in txtBit_4.
        gate.Chan[1] = { 0, 2, 10, 0x0004 };
        gate.Chan[6] = { 0, 2, 10, qint16(-32768) };
        gate.Flags = 0x0003;
        gate.GateSystem = 2;
        MarkerGateView<EquipRecord>(gate).SettingsApplied() = -1;
        plant.WritePlan();
        windows.Register(registry);
    }
    // Runs before the members are destroyed, so windows still closing can finish while the plant
    // exists.
    ~ChannelDialogsWindowTest() override { Settle(); }

    EquipRecord& Eq(int index) { return plant.tables.Equip[size_t(index)]; }
    // Reads the plan file afresh, so it shows what was saved and not what is in memory. A record
    // that cannot be read comes back blank, and the comparison fails without a crash.
    EquipRecord Stored(int index) const
    {
        return ReadEquipRecord(plant.settings.ProjectBase + QStringLiteral(".pln11"), index).value_or(EquipRecord {});
    }

    MenuPlant plant;
    ChannelDialogWindows windows { plant.ctx };
    WindowRegistry registry;
};

TEST_F(ChannelDialogsWindowTest, AnalogChannelLetsOnlyTheThresholdsChange)
{
    ASSERT_TRUE(registry.Show({ MenuWindow::prop_Analog, Channel }));
    // QPointer turns null when the window is deleted, which is how these tests tell closed from
    // open.
    QPointer<prop_Analog> d = TopLevel<prop_Analog>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("АНАЛОГОВЫЙ КАНАЛ"));
    EXPECT_EQ(d->txtPreAlarm()->text(), QStringLiteral("40"));
    for (QWidget* locked : std::initializer_list<QWidget*> {
             d->txtName(), d->txtScale(), d->combDataType(), d->txtCon(), d->CheckWGT(), d->Command1(), d->txtAlarm() })
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    for (QWidget* open :
        std::initializer_list<QWidget*> { d->chkPreAlarm(), d->chkAlarm(), d->txtPreAlarm(), d->cmdYES() })
        EXPECT_TRUE(open->isEnabled()) << open->objectName().toStdString();

    QTest::mouseClick(d->chkAlarm(), Qt::LeftButton);
    ASSERT_TRUE(d->txtAlarm()->isEnabled());
    EXPECT_EQ(Eq(Channel).Flags & 0x02, 0x02) << "in memory at once";
    QTest::keyClicks(d->txtAlarm(), QStringLiteral("75"));
    EXPECT_TRUE(d->grab().save(Png("prop_Analog.png")));
    // Beyond 16 bits the save is refused and the window stays.
    d->txtPreAlarm()->selectAll();
    // 40000 is above 32767, the largest signed 16-bit value, although it would fit an unsigned
    // one.
    QTest::keyClicks(d->txtPreAlarm(), QStringLiteral("40000"));
    QTest::mouseClick(d->cmdYES(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(d);
    EXPECT_EQ(plant.dialogs.Count(), 1);
    d->txtPreAlarm()->selectAll();
    QTest::keyClicks(d->txtPreAlarm(), QStringLiteral("41"));
    QTest::mouseClick(d->cmdYES(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(d.isNull());
    const EquipRecord stored = Stored(Channel);
    EXPECT_EQ(AnalogView<const EquipRecord>(stored).AlarmLimit(), 75);
    EXPECT_EQ(AnalogView<const EquipRecord>(stored).PreAlarmLimit(), 41);
    // The bit set by the click on chkAlarm reaches the file together with the two limits.
    EXPECT_EQ(stored.Flags & 0x03, 0x03);
    EXPECT_EQ(AnalogView<EquipRecord>(Eq(Channel)).AlarmLimit(), 75);
}

TEST_F(ChannelDialogsWindowTest, AnalogChannelClosesWhenAnotherStationWindowBecomesActive)
{
    prop_Analog* opened = windows.ShowAnalog(Channel);
    QPointer<prop_Analog> d = opened;
    // The dialog must first be active, or there would be no loss of activation for it to react to.
    QApplication::setActiveWindow(d);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    Settle();
    EXPECT_TRUE(d.isNull());

    // A resize of the main window closes it too.
    d = windows.ShowAnalog(Channel);
    windows.CloseOnResize();
    Settle();
    EXPECT_TRUE(d.isNull());
}

TEST_F(ChannelDialogsWindowTest, PidParametersReadThroughTheLinkAndOutliveTheWindow)
{
    ASSERT_TRUE(registry.Show({ MenuWindow::prop_PID_Param, Regulator }));
    QPointer<prop_PID_Param> d = TopLevel<prop_PID_Param>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("ПАРАМЕТРЫ PID-регулятора"));
    QTest::mouseClick(d->cmdRecieve(), Qt::LeftButton);
    EXPECT_TRUE(plant.Sent().isEmpty()) << "no row selected";

    d->optPar(3)->click();
    EXPECT_NE(d->txtParam(3)->styleSheet().indexOf(QStringLiteral("rgb(200, 255, 200)")), -1);
    QTest::mouseClick(d->cmdRecieve(), Qt::LeftButton);
    ASSERT_EQ(plant.Sent().size(), 1);
    // The answer has to carry this byte back at the same place, index 6. The cast keeps values
    // above 127 from turning negative.
    const int seq = quint8(plant.Sent().front().at(6));
    EXPECT_FALSE(d->cmdRecieve()->isEnabled());

    // The regulator's value answer fills the row's box.
    QByteArray answer;
    // The value stands in the last two bytes, low byte first: 0x2C, 0x01 is 0x012C, or 300.
    for (int v : { 0, 7, 5, 12, 18, 9, seq, 2, 1, 3, 0x2C, 0x01 })
        answer.append(char(v));
    plant.link.Dispatch(answer);
    EXPECT_EQ(d->txtParam(3)->text(), QStringLiteral("300"));
    // The button was locked by the request; its release is waited for with the event loop running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->cmdRecieve()->isEnabled(); }, EventWaitMs));

    // Typed text goes out as the row's value.
    d->txtParam(3)->selectAll();
    QTest::keyClicks(d->txtParam(3), QStringLiteral("250"));
    // Drops the read request, so the count below covers the write alone.
    plant.ClearSent();
    QTest::mouseClick(d->cmdSend(), Qt::LeftButton);
    ASSERT_EQ(plant.Sent().size(), 1);
    // 250 is 0x00FA and goes out low byte first, as fa 00.
    EXPECT_EQ(plant.Sent().front().mid(11, 4), QByteArray::fromHex("0401fa00"));
    EXPECT_TRUE(d->grab().save(Png("prop_PID_Param.png")));

    // Closed, the dialog still takes the answers; the next opening shows them.
    d->close();
    Settle();
    // With the window gone, the number to echo is taken from the link's own dialog state. Changing
    // byte 10 to 0x10 makes the value 0x0110, or 272, which cannot be confused with the earlier
    // 300.
    answer[6] = char(quint8(plant.link.PidDialog.PidReadRegulator));
    answer[10] = char(0x10);
    plant.link.Dispatch(answer);
    ASSERT_TRUE(registry.Show({ MenuWindow::prop_PID_Param, Regulator }));
    d = TopLevel<prop_PID_Param>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->txtParam(3)->text(), QStringLiteral("272"));
    EXPECT_TRUE(d->optPar(3)->isChecked());
}

TEST_F(ChannelDialogsWindowTest, MarkerGateIsAViewOnly)
{
    ASSERT_TRUE(registry.Show({ MenuWindow::frmProperty_GateMarker, Gate }));
    QPointer<frmProperty_GateMarker> d = TopLevel<frmProperty_GateMarker>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("ЗАДВИЖКА-МАРКЕРЫ"));
    EXPECT_EQ(d->Find<QLabel>(QStringLiteral("labIndex"))->text(), QStringLiteral("index=8"));
    EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("txtBit_1"))->text(), QStringLiteral("2"));
    EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("txtBit_4"))->text(), QStringLiteral("15"));
    EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("txtSys"))->text(), QStringLiteral("2"));
    EXPECT_TRUE(d->Find<QCheckBox>(QStringLiteral("chkArmGate"))->isChecked());
    EXPECT_TRUE(d->grab().save(Png("frmProperty_GateMarker.png")));

    // Nothing but the close box reacts.
    QLineEdit* bit = d->Find<QLineEdit>(QStringLiteral("txtBit_0"));
    QTest::keyClicks(bit, QStringLiteral("7"));
    EXPECT_EQ(bit->text(), QStringLiteral("0"));
    QCheckBox* system = d->Find<QCheckBox>(QStringLiteral("chkSys"));
    QTest::mouseClick(system, Qt::LeftButton);
    EXPECT_TRUE(system->isChecked());
    // QAbstractButton takes in push buttons and check boxes alike, so every box and button of the
    // window is checked.
    for (QWidget* w : d->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w)) {
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
    // A click on the locked save button must neither close the window nor alter the stored mask.
    QTest::mouseClick(d->cmdSave(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(d);
    EXPECT_EQ(Stored(Gate).Chan[1].Channel, 0x0004);
}

}  // namespace
}  // namespace granary::test
