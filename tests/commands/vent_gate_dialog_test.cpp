// The gate, fan and pipe-position dialog in both twins, on a real plan file in
// a temporary station: the layout and the defaults each kind's load writes,
// the handlers the load and the operator raise, the live inputs, and what a
// save stores in memory and in the element's plan record, or refuses.
#include "commands/vent_gate_dialog.h"
#include "model/plan_file.h"
#include "support/plan_file_plant.h"
#include "support/temp_station.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Items as demo/elevator.txt has them, each kind once more as the cases need.
constexpr int Flap = 4;
constexpr int Fan = 6;
// A one-way position uses three address rows, a reversible one five.
constexpr int Pipe = 12;  // one-way position
constexpr int RevPipe = 13;  // reversible position
// Here PosCode holds the number of binary digits, whereas for the other two pipe items it holds
// the position number.
constexpr int CodedPipe = 14;  // position of a pipe with coded positions
constexpr int Gate = 26;

// The flags come last here and may be left out, although they are the first field of ChanRecord.
// The casts are needed because braces do not allow an int to narrow to qint16.
ChanRecord Row(int controller, int card, int channel, int flags = 0)
{
    return { qint16(flags), qint16(controller), qint16(card), qint16(channel) };
}

// Each case builds a plant of its own, because loading a dialog already writes defaults into the
// records and would colour the next case.
struct VentPlant : PlanFilePlant
{
    VentPlant()
    {
        QDir().mkpath(station.FilePath(QStringLiteral("DATA")));
        EquipRecord& flap = AddItem(Flap, 3, 21);
        flap.Name = QStringLiteral("Клапан 1").leftJustified(32);
        flap.TechNum = QStringLiteral("КЛ1").leftJustified(16);
        flap.Chan = { Row(1, 1, 10), Row(1, 1, 11), Row(1, 2, 10), Row(1, 2, 11) };
        // One bit for each address row in use: four rows give 15, the fan's two give 3, the
        // one-way pipe's three give 7 and the reversible pipe's five give 31.
        flap.ChanMask = 15;
        flap.TimeParam = 10;

        EquipRecord& fan = AddItem(Fan, 5, 20);
        fan.Name = QStringLiteral("Вентилятор АС").leftJustified(32);
        fan.TechNum = QStringLiteral("В1").leftJustified(16);
        fan.Chan = { Row(1, 1, 9), Row(1, 2, 9) };
        fan.ChanMask = 3;
        fan.StartDelay = 5;

        EquipRecord& pipe = AddItem(Pipe, 6, 10);
        pipe.Name = QStringLiteral("Труба 1 позиция 1").leftJustified(32);
        pipe.TechNum = QStringLiteral("1.1").leftJustified(16);
        pipe.Chan = { Row(1, 3, 4), Row(1, 3, 5), Row(1, 2, 18) };
        // GateSystem and PosCode repeat the two parts of the technical number "1.1", pipe and
        // position; a save derives them from that text again.
        pipe.GateSystem = 1;
        pipe.PosCode = 1;
        pipe.ChanMask = 7;

        EquipRecord& rev = AddItem(RevPipe, 6, 10);
        rev.Name = QStringLiteral("Труба 1 позиция 2").leftJustified(32);
        rev.TechNum = QStringLiteral("1.2").leftJustified(16);
        rev.Flags = 0x0001;
        rev.Chan = { Row(1, 3, 6), Row(1, 3, 7), Row(1, 2, 19), Row(1, 3, 8), Row(1, 3, 9) };
        rev.ChanMask = 31;

        EquipRecord& coded = AddItem(CodedPipe, 6, 7);
        coded.Name = QStringLiteral("Труба 2 позиция 5").leftJustified(32);
        coded.TechNum = QStringLiteral("2.5").leftJustified(16);
        // The first two rows are followed by one row per digit, so two digits take rows 2 and 3.
        coded.Chan = { Row(1, 4, 1), Row(1, 4, 2), Row(1, 4, 3), Row(1, 4, 4) };
        coded.PosCode = 2;
        coded.PosInputCode = 2;

        EquipRecord& gate = AddItem(Gate, 4, 22);
        gate.Name = QStringLiteral("Задвижка силоса 1").leftJustified(32);
        gate.TechNum = QStringLiteral("З1").leftJustified(16);
        gate.Chan = { Row(1, 1, 17), Row(1, 1, 18), Row(1, 3, 1), Row(1, 3, 2) };
        gate.ChanMask = 15;
        gate.TimeParam = 15;
        // The file now matches the records in memory. Cases that change a record afterwards change
        // memory alone unless they write the plan again.
        WritePlan();
    }


    // Initialised before the constructor body runs, thus before any item is added. The dialogs
    // work on the items and on settings changed later, so the context has to refer to the plant's
    // data and not hold a copy.
    PlantContext ctx = Context();
};

// Opens the dialog on one element and gives short access to its controls. The load is part of the
// construction, so a record must be prepared before a Dialog is made.
struct Dialog
{
    Dialog(VentPlant& plant, int index, VentGateVariant variant = VentGateVariant::Channels)
        : logic(plant.ctx, variant)
    {
        // An ASSERT macro cannot be used in a constructor, as it returns from the function; a
        // failed load is reported and the case runs on.
        EXPECT_TRUE(logic.Form_Load(index));
    }
    // Read-only on purpose of the tests' path: changes go through Type and Click, which raise the
    // handlers as an operator would.
    const VentGateControl& operator[](int c) const { return logic[c]; }
    QString Text(int c) const { return logic[c].Text; }
    // Types controller, card and channel of one row, counted from 0; Vg::Row turns the first row's
    // control and a row number into the control of that row.
    void SetRow(int row, const QString& c, const QString& k, const QString& n)
    {
        logic.Type(Vg::Row(Vg::txtContr0, row), c);
        logic.Type(Vg::Row(Vg::txtCard0, row), k);
        logic.Type(Vg::Row(Vg::txtCan0, row), n);
    }
    VentGateDialogLogic logic;
};

// --- load --------------------------------------------------------------------

TEST(VentGateLoad, NoElementShowsNothing)
{
    VentPlant plant;
    VentGateDialogLogic logic(plant.ctx, VentGateVariant::Channels);
    EXPECT_FALSE(logic.Form_Load(0));
    // 0 is the index of no element, and 5000 lies far beyond the planted items.
    EXPECT_FALSE(logic.Form_Load(5000));
}

TEST(VentGateLoad, EachKindWritesItsDefaultsIntoMemory)
{
    struct Case
    {
        int index;
        QString name;
        qint16 timeOut;
        QString timeBox;
        quint8 picture;
    };
    // The fan is the exception in this table: its time-out stays 0 where the other kinds get 30.
    const Case cases[] = {
        { Flap, QStringLiteral("Перекидной клапан"), 30, QStringLiteral("30"), 21 },
        { Gate, QStringLiteral("Задвижка"), 30, QStringLiteral("30"), 22 },
        { Fan, QStringLiteral("Вентилятор АС"), 0, QStringLiteral("0"), 20 },
        { Pipe, QStringLiteral("Пол.поворотн.трубы"), 30, QStringLiteral("30"), 10 },
        { RevPipe, QStringLiteral("Полож.рев.пов.трубы"), 30, QStringLiteral("30"), 10 },
        { CodedPipe, QStringLiteral("Пол.пов.тр"), 30, QStringLiteral("30"), 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        VentPlant plant;
        EquipRecord& e = plant.Eq(c.index);
        // A field full of spaces counts as an empty name, which is what makes the load put in the
        // default.
        e.Name = QString(32, QLatin1Char(' '));
        // The gate gets a negative time to show that the default replaces it as it does a zero.
        e.TimeParam = c.index == Gate ? -4 : 0;
        // 33 is not the picture of either position, so the expected 10 can only come from the
        // load.
        if (c.index == Pipe || c.index == RevPipe)
            e.PictureType = 33;
        // The changes above were made in memory only, so these bytes still show the plan as the
        // plant wrote it.
        const QByteArray before = plant.PlanBytes();
        Dialog d(plant, c.index);
        EXPECT_EQ(d.Text(Vg::txtNameEquip), c.name);
        // The box shows the bare name, while the record keeps it padded with spaces to 32
        // characters.
        EXPECT_EQ(e.Name, c.name.leftJustified(32));
        EXPECT_EQ(d.Text(Vg::txtTimeOut), c.timeBox);
        EXPECT_EQ(e.TimeParam, c.timeOut);
        EXPECT_EQ(e.PictureType, c.picture);
        // Closing without a save ("ОТМЕНА") keeps them in memory only.
        EXPECT_EQ(plant.PlanBytes(), before);
    }
}

TEST(VentGateLoad, FlapShowsItsDirectionNormalStateAndAddressRows)
{
    for (int direction : { 0, 1 }) {
        VentPlant plant;
        EquipRecord& flap = plant.Eq(Flap);
        // The fifth row of a flap is the influencing channel, and its flags word holds the
        // direction shown by the two option buttons.
        flap.Chan[4] = Row(2, 5, 7, direction);
        // The controller is 0 and the flags are 1, so this one row shows both an empty box and an
        // unticked normal state.
        flap.Chan[1] = Row(0, 1, 11, 1);
        Dialog d(plant, Flap);
        EXPECT_EQ(d[Vg::optRight].Value, direction);
        EXPECT_EQ(d[Vg::optLeft].Value, 1 - direction);
        EXPECT_EQ(d[Vg::optRight].Caption, QStringLiteral("переключать вправо/"));
        EXPECT_EQ(d[Vg::optLeft].Caption, QStringLiteral("переключ.влево/вв"));
        EXPECT_EQ(flap.Chan[4].Flags, direction);  // the load's own click stores nothing
        EXPECT_EQ(d.Text(Vg::txtLogCan), QStringLiteral("влияющ.кан."));
        // The three boxes joined: controller 2, card 5 and channel 7.
        EXPECT_EQ(d.Text(Vg::txtLogContr) + d.Text(Vg::txtLogCard) + d.Text(Vg::txtLogChann), QStringLiteral("257"));
        // The box is the reverse of the flags word: ticked for row 0, whose flags are 0, and clear
        // for row 1, whose flags are 1.
        EXPECT_EQ(d[Vg::chkNorm0].Value, 1);
        EXPECT_EQ(d[Vg::Row(Vg::chkNorm0, 1)].Value, 0);
        // A zero address is an empty white box, a filled one is highlighted.
        EXPECT_EQ(d.Text(Vg::Row(Vg::txtContr0, 1)), QString());
        EXPECT_EQ(d[Vg::Row(Vg::txtContr0, 1)].BackColor, AddressEmptyColor);
        EXPECT_EQ(d.Text(Vg::Row(Vg::txtCan0, 1)), QStringLiteral("11"));
        EXPECT_EQ(d[Vg::Row(Vg::txtCan0, 1)].BackColor, AddressFilledColor);
        EXPECT_EQ(d.Text(Vg::txtName0), QStringLiteral("УПР.лево/верх"));
        EXPECT_TRUE(d[Vg::cmdSensor].Visible);
    }
    // The same flap without changes; in the Modbus twin the sensor button is hidden.
    VentPlant plant;
    Dialog modbus(plant, Flap, VentGateVariant::Modbus);
    EXPECT_FALSE(modbus[Vg::cmdSensor].Visible);
}

TEST(VentGateLoad, GateShowsItsOptionsAndOffersOnlyTheTimeOutAndButtons)
{
    VentPlant plant;
    EquipRecord& gate = plant.Eq(Gate);
    gate.Chan[1].Flags = 2;
    // A non-zero system number ticks chkSys and shows the number box; the second plant below, with
    // 0, leaves the box clear and the number hidden.
    gate.GateSystem = 3;
    // 0x0001 ticks chkBegGate and so brings up chkArmGate, which stays clear because 0x0002 is not
    // set. 0x0080 ticks chkHiLev.
    gate.Flags = 0x0001 | 0x0080;
    Dialog d(plant, Gate);
    EXPECT_EQ(d[Vg::chkNorm0].Value, 1);
    EXPECT_EQ(d[Vg::Row(Vg::chkNorm0, 1)].Value, 0);  // any non-zero word, not only 1
    EXPECT_EQ(d[Vg::chkSys].Value, 1);
    EXPECT_EQ(d.Text(Vg::txtSys), QStringLiteral("3"));
    EXPECT_TRUE(d[Vg::labSys].Visible);
    EXPECT_EQ(d[Vg::labSys].Caption, QStringLiteral("№системы"));
    EXPECT_EQ(d[Vg::chkBegGate].Value, 1);
    EXPECT_TRUE(d[Vg::chkArmGate].Visible);
    EXPECT_EQ(d[Vg::chkArmGate].Value, 0);
    EXPECT_EQ(d[Vg::chkHiLev].Value, 1);
    // The load runs under a guard that holds back the handlers' own effects; it has to be down
    // again before the operator's first click.
    EXPECT_FALSE(d.logic.IsLoading());
    for (int c : { Vg::txtTimeOut, Vg::cmdSave, Vg::cmdSensor, Vg::cmdMnemo, Vg::cmdCancel })
        EXPECT_TRUE(d[c].Enabled) << c;
    // Disabled controls still answer Click and Type in these tests, as both go straight to the
    // handlers; other cases click chkBegGate on this very gate.
    for (int c : { Vg::chkHiLev, Vg::chkSys, Vg::chkBegGate, Vg::txtNameEquip, Vg::txtContr0, Vg::chkNorm0 })
        EXPECT_FALSE(d[c].Enabled) << c;
    EXPECT_FALSE(d[Vg::chkRepair].Visible);
    EXPECT_TRUE(d[Vg::timStat].Enabled);

    VentPlant none;
    Dialog plain(none, Gate);
    EXPECT_EQ(plain[Vg::chkSys].Value, 0);
    EXPECT_TRUE(plain[Vg::chkSys].Visible);
    EXPECT_FALSE(plain[Vg::txtSys].Visible);
}

TEST(VentGateLoad, FanTicksPhaseOffFromItsBitAndShowsPlainControllers)
{
    VentPlant plant;
    // For a fan the first box stands for one bit, 0x2000, and is ticked when the bit is set, the
    // opposite sense to the normal state box of a gate or flap.
    plant.Eq(Fan).Chan[0].Flags = 0x2000;
    plant.Eq(Fan).Chan[1] = Row(5, 0x1A, 4);
    Dialog d(plant, Fan);
    EXPECT_EQ(d[Vg::chkNorm0].Value, 1);
    EXPECT_EQ(d[Vg::Label4].Caption, QStringLiteral("снять фазу при авар?"));
    EXPECT_EQ(d[Vg::chkArmContr].Caption, QStringLiteral("не выкл.при авт.стопе?"));
    EXPECT_FALSE(d[Vg::Row(Vg::chkNorm0, 1)].Visible);
    // The fan's controller comes without a place for the sign, "5" where the gate shows " 5", and
    // its register is in hexadecimal.
    Dialog modbus(plant, Fan, VentGateVariant::Modbus);
    EXPECT_EQ(modbus.Text(Vg::Row(Vg::txtContr0, 1)), QStringLiteral("5"));
    EXPECT_EQ(modbus.Text(Vg::Row(Vg::txtCard0, 1)), QStringLiteral("1A"));
    EXPECT_FALSE(modbus[Vg::timStat].Enabled);
}

TEST(VentGateLoad, ModbusTwinShowsControllerWithSignPlaceAndRegisterAndMaskInHex)
{
    VentPlant plant;
    // Register 0x1A must come out as "1A"; in decimal it would read 26. The controller keeps a
    // leading space where a minus would stand.
    plant.Eq(Gate).Chan[0] = Row(5, 0x1A, 0x0004);
    plant.Eq(Gate).DataSource = 3;
    Dialog d(plant, Gate, VentGateVariant::Modbus);
    EXPECT_EQ(d.Text(Vg::txtContr0), QStringLiteral(" 5"));
    EXPECT_EQ(d.Text(Vg::txtCard0), QStringLiteral("1A"));
    EXPECT_EQ(d.Text(Vg::txtCan0), QStringLiteral("4"));
    EXPECT_EQ(d[Vg::cmbSource].Value, 3);
    EXPECT_EQ(d[Vg::Label1].Caption, QStringLiteral("контр.   регистр   маска"));
}

TEST(VentGateLoad, ReversiblePositionShowsFiveRowsAndOneRole)
{
    VentPlant plant;
    // 0x0001 makes the position reversible. 0x0002 and 0x0004 are set together, which leaves the
    // role ambiguous, and the load settles on optBegin alone.
    plant.Eq(RevPipe).Flags = 0x0001 | 0x0002 | 0x0004;
    Dialog d(plant, RevPipe);
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(d[Vg::Row(Vg::txtContr0, row)].Visible) << row;
    EXPECT_FALSE(d[Vg::Row(Vg::txtContr0, 5)].Visible);
    EXPECT_EQ(d.Text(Vg::Row(Vg::txtName0, 4)), QStringLiteral("КОНТР.ПУСК 1<--2"));
    // The sum proves that exactly one of the three options is chosen, whichever it is; the next
    // line names it.
    EXPECT_EQ(d[Vg::optBegin].Value + d[Vg::optEnd].Value + d[Vg::optInter].Value, 1);
    EXPECT_EQ(d[Vg::optBegin].Value, 1);
    EXPECT_EQ(d[Vg::chkRev].Value, 1);
    EXPECT_FALSE(d[Vg::chkCP06].Visible);
    for (int row = 0; row < VentGateRows; ++row)
        EXPECT_FALSE(d[Vg::Row(Vg::chkNorm0, row)].Visible);
}

TEST(VentGateLoad, PositionCheckPipeKeepsItsPictureTypeInBothTwins)
{
    for (VentGateVariant variant : { VentGateVariant::Channels, VentGateVariant::Modbus }) {
        VentPlant plant;
        // Unlike 33 in the defaults case, 69 is a picture type the load accepts for a position and
        // leaves alone.
        plant.Eq(Pipe).PictureType = 69;
        Dialog d(plant, Pipe, variant);
        EXPECT_EQ(plant.Eq(Pipe).PictureType, 69);
        // Only the Channels twin is checked for the reduced layout, in which row 1 is hidden and
        // the state timer is off.
        if (variant == VentGateVariant::Channels) {
            EXPECT_FALSE(d[Vg::Row(Vg::txtContr0, 1)].Visible);
            EXPECT_EQ(d.Text(Vg::Row(Vg::txtName0, 2)), QStringLiteral("КОНТР.ПОЗИЦ"));
            EXPECT_FALSE(d[Vg::timStat].Enabled);
        }
    }
}

TEST(VentGateLoad, CodedPositionShowsOneRowPerDigit)
{
    struct Case
    {
        qint16 stored;
        qint16 used;
        int lastRow;
    };
    // No digits stored becomes 2, and 5 is kept. The digits start at row 2, so the last row shown
    // is the digit count plus one: 3 and 6.
    for (const Case c : { Case { 0, 2, 3 }, Case { 5, 5, 6 } }) {
        VentPlant plant;
        plant.Eq(CodedPipe).PosCode = c.stored;
        Dialog d(plant, CodedPipe);
        EXPECT_EQ(plant.Eq(CodedPipe).PosCode, c.used);
        // Starts at 2 because the first two rows do not depend on the number of digits.
        for (int row = 2; row < VentGateRows; ++row)
            EXPECT_EQ(d[Vg::Row(Vg::txtContr0, row)].Visible, row <= c.lastRow) << row;
        EXPECT_EQ(d.Text(Vg::Row(Vg::txtName0, 2)), QStringLiteral("1-й разряд"));
        // Loaded while the guard stood, the position spinner keeps its full range.
        EXPECT_EQ(d[Vg::UpDownNumPos].Max, 31);
        EXPECT_TRUE(d[Vg::chkHiLev].Enabled);  // no control is disabled for this kind
        EXPECT_FALSE(d.logic.IsLoading());
        // The rows come as plain numbers, a zero as "0", highlighted.
        EXPECT_EQ(d.Text(Vg::Row(Vg::txtCan0, 2)), QStringLiteral("3"));
    }
}

TEST(VentGateLoad, CodedPositionWithTooManyDigitsOpensAsAViewThatCannotBeSaved)
{
    VentPlant plant;
    // One digit more than the 5 that the case above still lays out.
    plant.Eq(CodedPipe).PosCode = 6;
    const QByteArray before = plant.PlanBytes();
    Dialog d(plant, CodedPipe);
    // The guard must come down on this path too, although the layout cannot be completed.
    EXPECT_FALSE(d.logic.IsLoading());
    EXPECT_EQ(d.Text(Vg::txtBinDigit), QStringLiteral("6"));
    EXPECT_FALSE(d[Vg::UpDownNumPos].Enabled);
    // The button stays enabled, so it is the save itself that has to refuse, with a message and
    // without touching the plan.
    EXPECT_TRUE(d[Vg::cmdSave].Enabled);
    EXPECT_FALSE(d.logic.cmdSave_Click());
    EXPECT_EQ(plant.dialogs.Texts(), QStringList { PositionDigitsText });
    EXPECT_EQ(plant.PlanBytes(), before);
}

// --- handlers ----------------------------------------------------------------

TEST(VentGateHandlers, InitialGateTakesTheHandOpeningWithIt)
{
    VentPlant plant;
    EquipRecord& gate = plant.Eq(Gate);
    // Both bits are set at the start: 0x0001 for the initial gate and 0x0002 for the hand opening
    // that depends on it.
    gate.Flags = 0x0001 | 0x0002;
    Dialog d(plant, Gate);
    d.logic.Click(Vg::chkBegGate, 0);
    // Clearing the box drops both bits together, so that no hand opening is left on a gate that is
    // no longer initial.
    EXPECT_EQ(gate.Flags & 0x0003, 0);
    EXPECT_FALSE(d[Vg::chkArmGate].Visible);
    EXPECT_EQ(d[Vg::chkArmGate].Value, 0);
    d.logic.Click(Vg::chkBegGate, 1);
    EXPECT_EQ(gate.Flags & 0x0003, 0x0001);
    EXPECT_EQ(d[Vg::chkArmGate].Value, 0);  // 0x0002 went with the clearing
    d.logic.Click(Vg::chkBegGate, 0);
    gate.Flags |= 0x0002;  // with the bit standing, ticking shows the box ticked
    d.logic.Click(Vg::chkBegGate, 1);
    EXPECT_EQ(d[Vg::chkArmGate].Value, 1);
    EXPECT_TRUE(d[Vg::chkArmGate].Visible);
}

TEST(VentGateHandlers, ReversibleBoxRenamesThePosition)
{
    VentPlant plant;
    EquipRecord& rev = plant.Eq(RevPipe);
    Dialog d(plant, RevPipe);
    // Clearing the box replaces even the planted name, whereas ticking it fills in a name only
    // where there is none.
    d.logic.Click(Vg::chkRev, 0);
    EXPECT_EQ(rev.Name, QStringLiteral("Пол.поворотн.трубы").leftJustified(32));
    EXPECT_EQ(rev.Flags & 0x0001, 0);
    EXPECT_FALSE(d[Vg::Row(Vg::txtContr0, 3)].Visible);
    EXPECT_EQ(d.Text(Vg::Row(Vg::txtName0, 2)), QStringLiteral("КОНТР.ПОЗИЦ"));
    d.logic.Click(Vg::chkRev, 1);
    EXPECT_EQ(rev.Name, QStringLiteral("Пол.поворотн.трубы").leftJustified(32));  // a name stays
    // The box has to be cleared before it can be ticked anew, and clearing writes a name of its
    // own, so the name is blanked a second time after it.
    rev.Name = QString(32, QLatin1Char(' '));
    d.logic.Click(Vg::chkRev, 0);
    rev.Name = QString(32, QLatin1Char(' '));
    d.logic.Click(Vg::chkRev, 1);
    EXPECT_EQ(rev.Name, QStringLiteral("Полож.рев.пов.трубы").leftJustified(32));
    EXPECT_TRUE(d[Vg::optInter].Visible);
}

TEST(VentGateHandlers, ClearingCP06UndoesItsBitsAndThePositionToReachFrom)
{
    VentPlant plant;
    EquipRecord& pipe = plant.Eq(Pipe);
    // 0x0008 selects the CP06 layout; 0x0010 is a further bit that belongs to it and goes when the
    // box is cleared.
    pipe.Flags = 0x0008 | 0x0010;
    // The position to reach from is kept in the flags word of the fourth row and shown in
    // txtViaPos.
    pipe.Chan[3].Flags = 7;
    pipe.Chan[0] = Row(7, 0, -2);
    Dialog d(plant, Pipe);
    // The CP06 layout shows signed texts and leaves zeros empty.
    EXPECT_EQ(d.Text(Vg::txtContr0), QStringLiteral(" 7"));
    EXPECT_EQ(d.Text(Vg::txtCard0), QString());
    EXPECT_EQ(d.Text(Vg::txtCan0), QStringLiteral("-2"));
    EXPECT_EQ(d.Text(Vg::txtViaPos), QStringLiteral("7"));
    EXPECT_EQ(d[Vg::chkCP06].Value, 1);
    d.logic.Click(Vg::chkCP06, 0);
    EXPECT_EQ(pipe.Flags & 0x0018, 0);
    EXPECT_EQ(pipe.Chan[3].Flags, 0);
    EXPECT_FALSE(d[Vg::txtViaPos].Visible);
    EXPECT_EQ(d.Text(Vg::txtViaPos), QString());
}

TEST(VentGateHandlers, NormalStateAndRepresentativeBoxesWriteTheirItems)
{
    VentPlant plant;
    EquipRecord& gate = plant.Eq(Gate);
    // Any non-zero word counts as not normal. Ticking stores 0 and clearing stores 1 over the
    // whole word, so 0x4000 does not survive.
    gate.Chan[2].Flags = 0x4000;
    // A bit outside the address rows, to show that ticking the representative box adds to the
    // mask: 0x100 with 0x003 gives 0x103.
    gate.ChanMask = 0x100;
    Dialog d(plant, Gate);
    d.logic.Click(Vg::chkNorm0 + 2, 1);
    EXPECT_EQ(gate.Chan[2].Flags, 0);
    d.logic.Click(Vg::chkNorm0 + 2, 0);
    EXPECT_EQ(gate.Chan[2].Flags, 1);
    d.logic.Click(Vg::chkRepresentative, 1);
    EXPECT_EQ(gate.ChanMask, 0x103);
    EXPECT_EQ(gate.Flags & 0x0020, 0x0020);
    d.logic.Click(Vg::chkRepresentative, 0);
    // Clearing the box takes back only the flag 0x0020; the mask bits added by the tick remain.
    EXPECT_EQ(gate.ChanMask, 0x103);
    EXPECT_EQ(gate.Flags & 0x0020, 0);

    EquipRecord& fan = plant.Eq(Fan);
    // Other bits are planted around the fan's 0x2000. Ticking gives 0x6001 and clearing returns to
    // 0x4001, so here only the one bit is changed.
    fan.Chan[0].Flags = 0x4001;
    Dialog f(plant, Fan);
    f.logic.Click(Vg::chkNorm0, 1);
    EXPECT_EQ(fan.Chan[0].Flags, 0x6001);
    f.logic.Click(Vg::chkNorm0, 0);
    EXPECT_EQ(fan.Chan[0].Flags, 0x4001);
}

TEST(VentGateHandlers, FewerDigitsLimitThePositionNumber)
{
    VentPlant plant;
    // Five binary digits allow positions up to 31, so 20 is accepted first. Two digits allow no
    // more than 3, and the spinner's limit and its value both fall to 3.
    plant.Eq(CodedPipe).PosCode = 5;
    Dialog d(plant, CodedPipe);
    d.logic.Click(Vg::UpDownNumPos, 20);
    EXPECT_EQ(d.Text(Vg::txtNumPos), QStringLiteral("20"));
    d.logic.Click(Vg::UpDownNumDigit, 2);
    EXPECT_EQ(plant.Eq(CodedPipe).PosCode, 2);
    EXPECT_EQ(d[Vg::UpDownNumPos].Value, 3);
    EXPECT_EQ(d[Vg::UpDownNumPos].Max, 3);
    for (int row = 2; row < VentGateRows; ++row)
        EXPECT_EQ(d[Vg::Row(Vg::txtContr0, row)].Visible, row <= 3) << row;
}

TEST(VentGateHandlers, LiveStateAndAddressHighlight)
{
    VentPlant plant;
    Dialog d(plant, Gate);
    auto& bits = plant.tables.EquipState[size_t(Gate)].InBits;
    // Only the value 1 reads as on; 2 and 255 are there to show that other non-zero values read as
    // off.
    bits = { 1, 0, 2, 255 };
    // The timer handler is called by hand, so the case does not wait for a real tick.
    d.logic.timStat_Timer();
    EXPECT_EQ(d[Vg::labStat0].Caption, QStringLiteral("ВКЛ"));
    EXPECT_EQ(d[Vg::labStat0].BackColor, StateOnColor);
    for (int k : { 1, 2, 3 }) {
        EXPECT_EQ(d[Vg::labStat0 + k].Caption, QStringLiteral("ВЫКЛ")) << k;
        EXPECT_EQ(d[Vg::labStat0 + k].BackColor, StateOffColor) << k;
    }
    struct Case
    {
        const char* text;
        qint32 color;
    };
    // The colour follows the text and not the number: "0" counts as filled, while " 0", the form
    // of a zero with a place for the sign, counts as empty.
    for (const Case c : { Case { "0", AddressFilledColor }, Case { " 0", AddressEmptyColor },
             Case { "", AddressEmptyColor }, Case { "12", AddressFilledColor } }) {
        // A different text goes in first, so that each case is a real change of the box.
        d.logic.Type(Vg::txtCard0, QStringLiteral("x"));
        d.logic.Type(Vg::txtCard0, QString::fromLatin1(c.text));
        EXPECT_EQ(d[Vg::txtCard0].BackColor, c.color) << c.text;
    }
    // 27 is Escape, which the dialog takes; 13 is Enter, which it does not.
    EXPECT_TRUE(d.logic.KeyPress(27));
    EXPECT_FALSE(d.logic.KeyPress(13));
}

TEST(VentGateHandlers, ChangingTheDataSourceAsksAndKeepsTheChoice)
{
    VentPlant plant;
    EquipRecord& gate = plant.Eq(Gate);
    gate.DataSource = 3;
    gate.Chan[0] = Row(5, 0x1A, 4);
    // Written again because source and address were changed after the plant's own write; otherwise
    // the comparison at the end would start from an older record.
    plant.WritePlan();
    const QByteArray before = plant.PlanBytes();
    Dialog d(plant, Gate, VentGateVariant::Modbus);

    // The answer is set before the click, since the question is asked and answered inside the
    // handler.
    plant.dialogs.Answer(DialogResult::No);
    d.logic.Click(Vg::cmbSource, 1);
    EXPECT_EQ(plant.dialogs.Count(), 1);
    EXPECT_EQ(plant.dialogs.Texts().front(), SourceQuestionText);
    // After a refusal the list goes back to the stored source, so the screen and the record agree.
    EXPECT_EQ(d[Vg::cmbSource].Value, 3);
    EXPECT_EQ(gate.DataSource, 3);
    EXPECT_EQ(plant.PlanBytes(), before);

    plant.dialogs.Answer(DialogResult::Yes);
    d.logic.Click(Vg::cmbSource, 2);
    // The count runs on from the first question, hence 2.
    EXPECT_EQ(plant.dialogs.Count(), 2);
    EXPECT_EQ(gate.DataSource, 2);
    // The address written for the old source is cleared when the source changes.
    EXPECT_EQ(gate.Chan[0], Row(0, 0, 0));
    EXPECT_EQ(d.Text(Vg::txtCard0), QStringLiteral("0"));
    // No save was clicked: the change of source goes to the plan at once, and no record but the
    // gate's differs.
    EXPECT_EQ(plant.PlanBytes(), plant.PlanWithOnly(before, Gate));
}

// --- save --------------------------------------------------------------------

TEST(VentGateSave, FanRowsAreCheckedBeforeAnythingIsWritten)
{
    VentPlant plant;
    const QByteArray before = plant.PlanBytes();
    Dialog d(plant, Fan);
    // Copied after the load, so that whatever the load itself writes is not taken for a trace of
    // the refused save.
    const EquipRecord loaded = plant.Eq(Fan);
    d.SetRow(1, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0"));
    EXPECT_FALSE(d.logic.cmdSave_Click());
    EXPECT_EQ(plant.dialogs.Texts(), QStringList { BadAddressText });
    // The whole record is compared: a bad second row must not leave the first one or the name half
    // stored.
    EXPECT_EQ(plant.Eq(Fan), loaded);
    EXPECT_EQ(plant.PlanBytes(), before);

    d.SetRow(0, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"));
    d.SetRow(1, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"));
    // The mask is wiped so that the expected 3 has to come from the save and not from the plant.
    plant.Eq(Fan).ChanMask = 0;
    EXPECT_TRUE(d.logic.cmdSave_Click());
    EXPECT_EQ(plant.Eq(Fan).ChanMask, 3);
    EXPECT_EQ(plant.Eq(Fan).Chan[1], Row(2, 3, 5));
    EXPECT_EQ(plant.PlanBytes(), plant.PlanWithOnly(before, Fan));
}

TEST(VentGateSave, AddressTextsReadAsTheirLeadingNumber)
{
    struct Case
    {
        const char* card;
        bool saved;
        qint16 stored;
    };
    // "ab" has no leading number and is refused, "1a" reads as 1, and "40000" exceeds the 32767
    // that a qint16 can hold. "0.3" passes the test for a non-zero card and only then becomes 0 in
    // the record.
    for (const Case c :
        { Case { "ab", false, 0 }, Case { "1a", true, 1 }, Case { "0.3", true, 0 }, Case { "40000", false, 0 } }) {
        SCOPED_TRACE(c.card);
        VentPlant plant;
        Dialog d(plant, Gate);
        d.logic.Type(Vg::Row(Vg::txtCard0, 2), QString::fromLatin1(c.card));
        EXPECT_EQ(d.logic.cmdSave_Click(), c.saved);
        if (c.saved)
            EXPECT_EQ(plant.Eq(Gate).Chan[2].Card, c.stored);
        else
            EXPECT_EQ(plant.dialogs.Count(), 1);  // every refusal now says why
    }
}

TEST(VentGateSave, PipeTechnicalNumberGivesPipeAndPosition)
{
    struct Case
    {
        const char* tech;
        int pipe;  // -1: refused
        int position;
    };
    // Pipe and position are the first two parts between dots, so a third part is ignored. "12" has
    // no position, "12.a" none that is a number, and "300.1" is refused for its pipe number, as
    // position 1 is a valid one.
    for (const Case c : { Case { "12.3", 12, 3 }, Case { "12.3.4", 12, 3 }, Case { "12", -1, 0 },
             Case { "12.a", -1, 0 }, Case { "300.1", -1, 0 } }) {
        SCOPED_TRACE(c.tech);
        VentPlant plant;
        const QByteArray before = plant.PlanBytes();
        Dialog d(plant, Pipe);
        d.logic.Type(Vg::txtTechName, QString::fromLatin1(c.tech));
        const bool saved = d.logic.cmdSave_Click();
        EXPECT_EQ(saved, c.pipe >= 0);
        if (saved) {
            EXPECT_EQ(plant.Eq(Pipe).GateSystem, c.pipe);
            EXPECT_EQ(plant.Eq(Pipe).PosCode, c.position);
        } else {
            EXPECT_EQ(plant.dialogs.Texts(), QStringList { PipeNumberText });
            // The message keeps its line break in the order \n\r, and the test holds it to that.
            EXPECT_TRUE(PipeNumberText.contains(QStringLiteral("\"техн.номер\"\n\rв форме")));
            EXPECT_EQ(plant.PlanBytes(), before);
        }
    }
}

TEST(VentGateSave, EachPipeKindWritesItsRowsAndMask)
{
    // One plant serves all three blocks, so the final comparison covers their saves together.
    VentPlant plant;
    const QByteArray before = plant.PlanBytes();
    {
        // With the mask emptied, 31 can only come from the save, one bit for each of the five
        // rows.
        plant.Eq(RevPipe).ChanMask = 0;
        Dialog d(plant, RevPipe);
        d.SetRow(4, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"));
        EXPECT_TRUE(d.logic.cmdSave_Click());
        EXPECT_EQ(plant.Eq(RevPipe).ChanMask, 31);
        EXPECT_EQ(plant.Eq(RevPipe).Chan[4], Row(2, 2, 2));
    }
    {
        // Another bit beside the one-way flags word: still the three rows only.
        plant.Eq(Pipe).Flags = 0x0100;
        plant.Eq(Pipe).ChanMask = 0;
        Dialog d(plant, Pipe);
        EXPECT_TRUE(d.logic.cmdSave_Click());
        EXPECT_EQ(plant.Eq(Pipe).ChanMask, 7);
        EXPECT_EQ(plant.Eq(Pipe).Chan[3], ChanRecord {});
    }
    {
        EquipRecord& shlagel = plant.Eq(Pipe);
        // With 0x0040 the pipe takes its address from two boxes of its own and not from the rows.
        shlagel.Flags = 0x0040;
        shlagel.ChanMask = 0x55;
        Dialog d(plant, Pipe);
        EXPECT_EQ(d[Vg::Label2].Caption, QStringLiteral("мсек"));
        d.logic.Type(Vg::txtAddrCP06, QStringLiteral("9"));
        d.logic.Type(Vg::txtNumPosCP06, QStringLiteral("4"));
        EXPECT_TRUE(d.logic.cmdSave_Click());
        // The 9 becomes the controller and the card goes from 3 to 4; channel 4 is also what the
        // row held before.
        EXPECT_EQ(shlagel.Chan[0], Row(9, 4, 4));
        // This kind leaves the mask as it was, where the other two rebuild it.
        EXPECT_EQ(shlagel.ChanMask, 0x55);
    }
    // Applied twice in turn: the first call admits the new record of RevPipe, the second adds that
    // of Pipe. A change in another record would still show.
    QByteArray expected = plant.PlanWithOnly(before, RevPipe);
    EXPECT_EQ(plant.PlanBytes(), plant.PlanWithOnly(expected, Pipe));
}

TEST(VentGateSave, ModbusPipeReadsRegistersBackInTheBaseItShowsThem)
{
    VentPlant plant;
    EquipRecord& rev = plant.Eq(RevPipe);
    rev.DataSource = 3;
    // A mask of 0x10 is shown as "10" and has to come back as 16; read as decimal it would be
    // stored as 10, and each save would alter the address.
    rev.Chan[1] = Row(2, 0x1A, 0x10);
    rev.Chan[3] = Row(2, 0, 0x4);  // register 0: only the twin's card test lets it pass
    Dialog d(plant, RevPipe, VentGateVariant::Modbus);
    EXPECT_EQ(d.Text(Vg::Row(Vg::txtCan0, 1)), QStringLiteral("10"));
    EXPECT_TRUE(d.logic.cmdSave_Click());
    EXPECT_EQ(rev.Chan[1], Row(2, 0x1A, 0x10));
    EXPECT_EQ(rev.Chan[3], Row(2, 0, 0x4));
    EXPECT_EQ(rev.ChanMask, 31);
}

TEST(VentGateSave, LocalControlAndFamilyGatesKeepTheirRows)
{
    for (int index : { Flap, Gate }) {
        SCOPED_TRACE(index);
        VentPlant plant;
        EquipRecord& e = plant.Eq(index);
        // Two different marks lead to the same protection: LocalControl for the flap, and the flag
        // 0x0020 for the gate.
        if (index == Flap)
            e.LocalControl = 1;
        else
            e.Flags = 0x0020;
        Dialog d(plant, index);
        const EquipRecord loaded = e;
        // A row of zeros would be refused on an ordinary gate or flap. The save succeeds here
        // because it neither checks nor stores the rows.
        d.SetRow(0, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        d.logic.Type(Vg::txtTimeOut, QStringLiteral("99"));
        d.logic.Type(Vg::txtNameEquip, QStringLiteral("Новое имя"));
        EXPECT_TRUE(d.logic.cmdSave_Click());
        EXPECT_EQ(e.Chan, loaded.Chan);
        // The typed 99 is dropped without a message, while the name typed in the same dialog is
        // stored.
        EXPECT_EQ(e.TimeParam, loaded.TimeParam);
        EXPECT_EQ(e.Name, QStringLiteral("Новое имя").leftJustified(32));
    }
}

TEST(VentGateSave, FlapInfluencingRowNeedsAllThreeBoxes)
{
    VentPlant plant;
    plant.Eq(Flap).Chan[4] = Row(2, 5, 7);
    Dialog d(plant, Flap);
    d.logic.Type(Vg::txtLogContr, QStringLiteral("3"));
    // With one of the three boxes empty the whole influencing row is left alone, even the
    // controller typed just before, and the save still succeeds.
    d.logic.Type(Vg::txtLogCard, QString());
    EXPECT_TRUE(d.logic.cmdSave_Click());
    EXPECT_EQ(plant.Eq(Flap).Chan[4], Row(2, 5, 7));
    // A new dialog fills all three boxes from the record again, so changing the controller alone
    // is now enough.
    Dialog again(plant, Flap);
    again.logic.Type(Vg::txtLogContr, QStringLiteral("3"));
    EXPECT_TRUE(again.logic.cmdSave_Click());
    EXPECT_EQ(plant.Eq(Flap).Chan[4], Row(3, 5, 7));
}

TEST(VentGateSave, FanTimeOutTextThatIsNoNumber)
{
    for (VentGateVariant variant : { VentGateVariant::Channels, VentGateVariant::Modbus }) {
        VentPlant plant;
        plant.Eq(Fan).TimeParam = 12;
        Dialog d(plant, Fan, variant);
        d.logic.Type(Vg::txtTimeOut, QStringLiteral("abc"));
        EXPECT_TRUE(d.logic.cmdSave_Click());
        // The Channels twin keeps the stored time and start delay, 12 and 5, when the text is no
        // number; the Modbus twin stores 0 in both.
        const qint16 expected = variant == VentGateVariant::Channels ? 12 : 0;
        EXPECT_EQ(plant.Eq(Fan).TimeParam, expected);
        EXPECT_EQ(plant.Eq(Fan).StartDelay, variant == VentGateVariant::Channels ? 5 : 0);
    }
}

TEST(VentGateSave, NameIsCutToItsField)
{
    VentPlant plant;
    Dialog d(plant, Gate);
    // A letter outside Latin-1 is used, so a limit counted in UTF-8 bytes would cut the name after
    // 16 letters and not after 32.
    const QString forty = QString(40, QChar(0x0416));
    d.logic.Type(Vg::txtNameEquip, forty);
    EXPECT_TRUE(d.logic.cmdSave_Click());
    EXPECT_EQ(plant.Eq(Gate).Name, forty.left(32));
}

TEST(VentGateSave, RefusalsSayWhyAndLeaveThePlan)
{
    struct Case
    {
        int index;
        int box;
        const char* text;
        QString message;
    };
    // The time-outs of 40000 and -40000 fall outside the qint16 range, -32768 to 32767, and their
    // message ends with the number typed. The coded position refuses a time-out that is no number,
    // which the fan accepts.
    const Case cases[] = {
        { Gate, Vg::txtContr0 + 3, "0", BadAddressText },
        { Flap, Vg::txtCan0, "", BadAddressText },
        { Gate, Vg::txtTimeOut, "40000", NumberRangeText + QStringLiteral("40000") },
        { Fan, Vg::txtTimeOut, "-40000", NumberRangeText + QStringLiteral("-40000") },
        { CodedPipe, Vg::txtTimeOut, "x", TimeOutText },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VentPlant plant;
        const QByteArray before = plant.PlanBytes();
        Dialog d(plant, c.index);
        d.logic.Type(c.box, QString::fromLatin1(c.text));
        EXPECT_FALSE(d.logic.cmdSave_Click());
        // Exactly one message is expected, so a save must stop at its first refusal.
        EXPECT_EQ(plant.dialogs.Texts(), QStringList { c.message });
        EXPECT_EQ(plant.PlanBytes(), before);
    }
    // A CP06 pipe with a zero row now says so as well.
    VentPlant plant;
    // 0x0008 puts the pipe in the CP06 layout, where an empty card box reads as zero.
    plant.Eq(Pipe).Flags = 0x0008;
    Dialog d(plant, Pipe);
    d.logic.Type(Vg::txtCard0 + 1, QString());
    EXPECT_FALSE(d.logic.cmdSave_Click());
    EXPECT_EQ(plant.dialogs.Texts(), QStringList { BadAddressText });
}

TEST(VentGateSave, GateSystemThatIsNoNumberIsRefusedWithTheRowsKeptInMemory)
{
    VentPlant plant;
    plant.Eq(Gate).GateSystem = 2;
    const QByteArray before = plant.PlanBytes();
    Dialog d(plant, Gate);
    d.logic.Type(Vg::txtSys, QStringLiteral("z"));
    // A valid channel is typed beside the bad system number to show how far the save gets before
    // it stops.
    d.logic.Type(Vg::txtCan0, QStringLiteral("9"));
    plant.Eq(Gate).ChanMask = 0;
    EXPECT_FALSE(d.logic.cmdSave_Click());
    EXPECT_EQ(plant.dialogs.Texts(), QStringList { GateSystemText });
    // The rows and the mask are stored before the system number is checked, so after this refusal
    // memory is ahead of the plan: channel 9 and mask 15 stand in the record only.
    EXPECT_EQ(plant.Eq(Gate).Chan[0].Channel, 9);
    EXPECT_EQ(plant.Eq(Gate).ChanMask, 15);
    EXPECT_EQ(plant.Eq(Gate).GateSystem, 2);
    EXPECT_EQ(plant.PlanBytes(), before);
}

TEST(VentGateSave, FailedPlanWriteKeepsTheDialogAndTheElement)
{
    VentPlant plant;
    Dialog d(plant, Gate);
    const EquipRecord loaded = plant.Eq(Gate);
    // Changed after the load, so that only the write meets the missing directory.
    plant.settings.ProjectBase = plant.station.FilePath(QStringLiteral("MISSING/demo"));
    d.logic.Type(Vg::txtTimeOut, QStringLiteral("44"));
    EXPECT_FALSE(d.logic.cmdSave_Click());
    EXPECT_EQ(plant.dialogs.Count(), 1);
    // The typed 44 must not remain in memory either, or the running element would differ from its
    // plan record.
    EXPECT_EQ(plant.Eq(Gate), loaded);
}

}  // namespace
}  // namespace granary::test
