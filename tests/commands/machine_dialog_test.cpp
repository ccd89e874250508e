// The machine property dialog in both variants, on a real plan file and
// controllers.ini in a temporary station: the type list, what a load shows and
// changes in memory, what the option handlers write, what a save stores in the
// element's plan record and what a refusal leaves alone, and the live inputs.
#include "commands/machine_dialog.h"
#include "model/equip_state.h"
#include "model/plan_file.h"
#include "model/site_profile.h"
#include "startup/controllers_ini.h"
#include "support/plan_file_plant.h"
#include "support/temp_station.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// The three items are told apart by index. The same index picks the plan record through Eq, the
// stored copy through Stored and the live state in tables.EquipState.
constexpr int Conveyor = 3;
constexpr int Valve = 4;
constexpr int Other = 5;

// The member initializer of ctx runs after the base is built and before the constructor body, so
// the context already exists when controllers.ini is read and the items are added. Items must be
// in place before WritePlan, because the tests compare the plan's bytes with what was in memory at
// that moment.
struct MachinePlant : PlanFilePlant
{
    MachinePlant()
    {
        EXPECT_TRUE(station.WriteLines(QStringLiteral("DATA/controllers.ini"),
            { "[COMMON]", "NumControllers=1", "MaxNumSlots=4", "MaxNumChannInSlot=16", "LitlEndian=True",
                "OPC_Enable=False", "Time_Read_Moto=0", "Time_Connect_PLC=3000", "[Controller_1]", "Exist=True",
                "Communication=1", "Protocol=0", "IP_addr=", "Port=0", "ConnecToPlc=False", "NumSlots=2",
                "St_1=DO_16", "St_2=DI_16" }));
        // An empty string is the expected answer. EXPECT is used since a googletest ASSERT cannot
        // be used in a constructor, so a failed read is reported and the rest of the station is
        // still built.
        EXPECT_EQ(ReadControllersIni(station.Path(), tables.Controllers), QString());
        // A conveyor as the demonstration station has one: row 0 the command
        // (card 1), row 1 the running feedback (card 2).
        EquipRecord& conveyor = AddItem(Conveyor, 1, 15);
        // Names are padded with blanks to 32 characters and technical numbers to 16. The dialog
        // shows them without the padding, which is why the load test expects a plain "Конвейер 1".
        conveyor.Name = QStringLiteral("Конвейер 1").leftJustified(32);
        conveyor.TechNum = QStringLiteral("К1").leftJustified(16);
        // The order inside a row is flags, controller, card, channel. In the register variant the
        // last two places hold the register and the bit mask instead.
        conveyor.Chan[0] = { 0, 1, 1, 1 };
        conveyor.Chan[1] = { RowFlag::SwitchOff, 1, 2, 1 };
        // Bit r of the mask says that row r is in use: 3 is binary 0011, rows 0 and 1. The valve's
        // 7 is binary 0111, rows 0 to 2.
        conveyor.ChanMask = 3;
        // The two delays differ on purpose, 5 and 7, so a test that mixes up the stop and start
        // boxes fails. Later tests expect these numbers.
        conveyor.StopDelay = 5;
        conveyor.StartDelay = 7;
        EquipRecord& valve = AddItem(Valve, 1, 1);
        valve.Name = QStringLiteral("Кран 1").leftJustified(32);
        valve.Chan[0] = { 0, 1, 1, 2 };
        valve.Chan[1] = { 0, 1, 2, 2 };
        valve.Chan[2] = { 0, 1, 2, 3 };
        valve.ChanMask = 7;
        AddItem(Other, 1, 15).Name = QStringLiteral("Конвейер 2").leftJustified(32);
        // From here on a change to a record lives in memory alone until a test calls WritePlan
        // again or the dialog saves.
        WritePlan();
    }


    PlantContext ctx = Context();
};

// Opens a dialog the way the program does, load first and activate second. The view is held by
// reference, so a test reads the state after each handler without fetching it again. The dialog
// member must stay declared above the reference, since members are initialized in order of
// declaration.
struct Loaded
{
    Loaded(MachinePlant& plant, int index, MachineVariant variant = MachineVariant::Channels)
        : dialog(plant.ctx, variant, index)
    {
        dialog.Form_Load();
        dialog.Form_Activate();
    }
    MachineDialogLogic dialog;
    const MachineDialogView& v = dialog.View();
};

// The usable controls of a view, by name.
QStringList Usable(const MachineDialogView& v)
{
    QStringList names;
    // The order of this table is the order of the returned names, and two tests compare the whole
    // list. A control added or moved here changes what they must expect.
    const std::pair<const char*, const MachineControl*> controls[] = { { "Text4", &v.Text4 }, { "Combo1", &v.Combo1 },
        { "chkReverce", &v.chkReverce }, { "chkBegTransp", &v.chkBegTransp }, { "optElev", &v.optElev },
        { "optNoTerm", &v.optNoTerm }, { "cmbSource", &v.cmbSource }, { "chkWgt", &v.chkWgt },
        { "chkGeneral", &v.chkGeneral }, { "Check2(0)", &v.rows[0].Check2 }, { "Text1(0)", &v.rows[0].Text1 },
        { "Check1(1)", &v.rows[1].Check1 }, { "txtTimeOut", &v.txtTimeOut }, { "txtTimeStart", &v.txtTimeStart },
        { "cmdSave", &v.cmdSave }, { "cmdSensor", &v.cmdSensor }, { "cmdMnemo", &v.cmdMnemo },
        { "cmdCancel", &v.cmdCancel }, { "comSt", &v.comSt } };
    // Both properties must hold. ReadOnly is not looked at, so a delay box that still waits for
    // its password counts as usable.
    for (const auto& [name, c] : controls)
        if (c->Visible && c->Enabled)
            names << QString::fromLatin1(name);
    return names;
}

// An entry's position is its type code less one, so position 67 is code 68, which the register
// list lacks. The sizes are asserted before any indexing, because a shorter list would otherwise
// be read past its end.
TEST(MachineTypeList, BothVariantsNameTheirCodes)
{
    const QStringList channels = MachineTypeTexts(MachineVariant::Channels);
    const QStringList registers = MachineTypeTexts(MachineVariant::Registers);
    ASSERT_EQ(channels.size(), 68);
    ASSERT_EQ(registers.size(), 67);
    EXPECT_EQ(channels[67], QStringLiteral("Канал контроля"));
    EXPECT_EQ(channels[45], QStringLiteral("Охладитель(Тавелунка)"));
    EXPECT_EQ(registers[45], QStringLiteral("Охладитель(Тавелунка)"));
    EXPECT_EQ(channels[6], QStringLiteral("Поз.поворотн. трубы с кодиров.позицией"));
    EXPECT_EQ(registers[6], QStringLiteral("Поворотная труба,м7"));
    EXPECT_EQ(registers[10], QStringLiteral("Нория главная,г"));
    EXPECT_EQ(registers[11], QStringLiteral("Нория главная,н"));
    // The loop ends at 67, the length of the shorter list. Positions 6, 10 and 11 are left out
    // because the variants word them differently or are checked by hand above. A failure prints k
    // + 1, the type code.
    for (int k = 0; k < 67; ++k) {
        if (k == 6 || k == 10 || k == 11)
            continue;
        EXPECT_EQ(channels[k], registers[k]) << k + 1;
    }
}

// The inner block closes the first dialog, while code 68 stays in the record in memory. The
// register variant then finds no entry for it: the selection is -1 and the type text is empty, but
// the raw number is still shown, so the user can see what is stored.
TEST(MachineDialog, ChoosingEntry68StoresTheControlChannelAndTheRegisterVariantHasNoEntryForIt)
{
    MachinePlant plant;
    {
        Loaded open(plant, Valve);
        open.dialog.Combo1_Click(67);
        EXPECT_EQ(plant.Eq(Valve).PictureType, 68);
        EXPECT_EQ(open.v.Text7.Text, QStringLiteral("Канал контроля"));
    }
    Loaded mdb(plant, Valve, MachineVariant::Registers);
    EXPECT_EQ(mdb.v.TypeIndex, -1);
    EXPECT_EQ(mdb.v.Text7.Text, QString());
    EXPECT_EQ(mdb.v.Text6.Text, QStringLiteral("68"));
}

// Editability depends on the type in the record, so the test changes PictureType in memory and
// opens a new dialog each time. No WritePlan is needed, since the fill reads the record and not
// the file.
TEST(MachineDialog, AValveOpensEditableAndEveryOtherTypeAsAView)
{
    MachinePlant plant;
    Loaded valve(plant, Valve);
    EXPECT_TRUE(Usable(valve.v).contains(QStringLiteral("Combo1")));
    EXPECT_TRUE(Usable(valve.v).contains(QStringLiteral("chkBegTransp")));
    EXPECT_EQ(valve.v.labContr.Text, QStringLiteral("открыто"));
    EXPECT_EQ(valve.v.labRevUpr.Text, QStringLiteral("закрыто"));

    Loaded conveyor(plant, Conveyor);
    EXPECT_EQ(Usable(conveyor.v),
        (QStringList { "txtTimeOut", "txtTimeStart", "cmdSave", "cmdSensor", "cmdMnemo", "cmdCancel" }));
    EXPECT_TRUE(conveyor.v.TimerEnabled);
    EXPECT_EQ(conveyor.v.Text7.Text, QStringLiteral("Конвейер"));
    EXPECT_EQ(conveyor.v.Text4.Text, QStringLiteral("Конвейер 1"));
    EXPECT_EQ(conveyor.v.txtTimeOut.Text, QStringLiteral("5"));
    EXPECT_EQ(conveyor.v.labTimeStop.Text, StopDelayCaption);
    // Both variants keep their delays locked until the settings password.
    EXPECT_TRUE(conveyor.v.txtTimeOut.ReadOnly);
    EXPECT_TRUE(Loaded(plant, Conveyor, MachineVariant::Registers).v.txtTimeStart.ReadOnly);

    // Type 2 gets another caption over the same stop delay box. The dialog here is a temporary
    // that lives to the end of the statement, long enough for its view to be read.
    plant.Eq(Other).PictureType = 2;
    EXPECT_EQ(Loaded(plant, Other).v.labTimeStop.Text, StopDelayRouteCaption);

    // The control channel: no sensor button; the test button only in demonstration.
    plant.Eq(Other).PictureType = 68;
    EXPECT_EQ(Usable(Loaded(plant, Other).v),
        (QStringList { "txtTimeOut", "txtTimeStart", "cmdSave", "cmdMnemo", "cmdCancel", "comSt" }));
    plant.settings.WorkMode = true;
    EXPECT_FALSE(Usable(Loaded(plant, Other).v).contains(QStringLiteral("comSt")));
}

// Row 1 rings while the bell number is 0, so the load raises the number to 1. With point role 0
// the terminal kind 2 falls back to 0. Both corrections stay in memory, and the file keeps the old
// values until a save.
TEST(MachineDialog, LoadShowsRowsOutsideTheMaskDisabledAndChangesOnlyTheBellAndTerminalKindInMemory)
{
    MachinePlant plant;
    EquipRecord& eq = plant.Eq(Conveyor);
    eq.Chan[3] = { RowFlag::NormalOne, 1, 2, 9 };  // a row not in use
    eq.Chan[1].Flags = RowFlag::Bell;
    eq.BellNum = 0;
    eq.PointRole = 0;
    eq.TerminalKind = 2;
    plant.WritePlan();
    // Taken after WritePlan, so the bytes already hold the flags set above, and a difference later
    // could come only from the load.
    const QByteArray before = plant.PlanBytes();

    Loaded open(plant, Conveyor);
    const MachineRow& row3 = open.v.rows[3];
    EXPECT_FALSE(row3.Text3.Enabled);
    EXPECT_EQ(row3.Text3.Text, QStringLiteral("9"));
    EXPECT_TRUE(row3.Check1.Checked) << "row 3's norm box follows its flag even out of use";
    EXPECT_FALSE(row3.Check2.Checked);
    EXPECT_TRUE(open.v.rows[1].Check4.Checked);
    EXPECT_EQ(open.v.txtNumBell.Text, QStringLiteral("1"));
    EXPECT_EQ(eq.BellNum, 1);
    EXPECT_EQ(eq.TerminalKind, 0);
    EXPECT_EQ(open.dialog.WorkMask(), 3);
    EXPECT_EQ(plant.PlanBytes(), before) << "a load writes no file";
    // The fill's own settings of the row boxes changed no flag.
    EXPECT_EQ(eq.Chan[3].Flags, RowFlag::NormalOne);
    EXPECT_EQ(eq.Chan[1].Flags, RowFlag::Bell);
}

// Terminal kind 9 and source 7 have no entry in their lists and must give -1, not an index out of
// range. The start delay and the picture path are checked as well, to show that the rest of the
// form is still filled.
TEST(MachineDialog, StoredKindsBeyondTheListsSelectNothingAndTheFillGoesOn)
{
    MachinePlant plant;
    EquipRecord& eq = plant.Eq(Conveyor);
    eq.PointRole = 1;
    eq.TerminalKind = 9;
    eq.DataSource = 7;
    Loaded open(plant, Conveyor);
    EXPECT_EQ(open.v.TerminalIndex, -1);
    EXPECT_EQ(open.v.SourceIndex, -1);
    EXPECT_EQ(open.v.txtTimeStart.Text, QStringLiteral("7"));
    // The path is the folder and the stored file name joined as they are, with no separator put
    // between them.
    EXPECT_EQ(open.v.lblFile.Text, plant.ctx.programFolder + eq.PictureFile);
    EXPECT_EQ(plant.dialogs.Count(), 0);
}

// For a gate above a weigher the controller field of row 0 holds the number of the scales. The 4
// therefore appears in txtNumWg, and the row's own controller box stays empty so that it is not
// taken for a controller. Saving without an edit must give back 12 and 20 and leave the flags
// alone.
TEST(MachineDialog, AWeigherGateShowsItsSettingsAndItsStoredDelays)
{
    MachinePlant plant;
    EquipRecord& eq = plant.Eq(Other);
    eq.PictureType = 22;
    eq.Flags = MachineFlag::AboveWeigher;
    eq.Chan[0].Controller = 4;
    eq.TechNum = QStringLiteral("З1").leftJustified(16);
    eq.StopDelay = 12;
    eq.StartDelay = 20;
    plant.WritePlan();
    Loaded open(plant, Other);
    EXPECT_EQ(open.v.Text7.Text, WeigherGateTypeText);
    EXPECT_EQ(open.v.Text5.Text, QString());
    EXPECT_TRUE(open.v.chkWgt.Checked);
    EXPECT_TRUE(open.v.optH.Checked);
    EXPECT_TRUE(open.v.Frame2.Visible);
    EXPECT_EQ(open.v.Label16.Text, QStringLiteral("№ весов"));
    EXPECT_EQ(open.v.txtNumWg.Text, QStringLiteral("4"));
    EXPECT_EQ(open.v.rows[0].Text1.Text, QString());
    EXPECT_EQ(open.v.txtTimeOut.Text, QStringLiteral("12"));
    EXPECT_EQ(open.v.txtTimeStart.Text, QStringLiteral("20"));
    ASSERT_TRUE(open.dialog.SaveRec());
    EXPECT_EQ(plant.Stored(Other).StopDelay, 12);
    EXPECT_EQ(plant.Stored(Other).StartDelay, 20);
    EXPECT_EQ(eq.Flags, MachineFlag::AboveWeigher);
}

// Type 37 gives row 2 another meaning: its controller field is the reader number, here 5, and its
// card field the platform number, here 3. The up-down control has to write the platform into row
// 2. It shares its caption with the scales number, which lives in row 0, so the test also checks
// that row 0 stays 0.
TEST(MachineDialog, ABarcodeReaderShowsItsReaderAndPlatformNumbers)
{
    MachinePlant plant;
    EquipRecord& eq = plant.Eq(Other);
    eq.PictureType = 37;
    eq.Chan[2] = { 0, 5, 3, 0 };
    Loaded open(plant, Other);
    EXPECT_FALSE(open.v.chkReverce.Visible);
    EXPECT_EQ(open.v.labRevUpr.Text, QStringLiteral("считыватель"));
    EXPECT_EQ(open.v.rows[2].Text1.BackColor, MachineReaderBox);
    EXPECT_EQ(open.v.txtNumStrokeContr.Text, QStringLiteral("5"));
    EXPECT_EQ(open.v.Label16.Text, QStringLiteral("№ площадки"));
    EXPECT_EQ(open.v.UpDownMax, 4);
    EXPECT_EQ(open.v.UpDownValue, 3);
    EXPECT_EQ(open.v.rows[2].Text2.Text, QStringLiteral("3"));
    open.dialog.UpDown1_Change(2);
    EXPECT_EQ(eq.Chan[2].Card, 2);
    EXPECT_EQ(eq.Chan[0].Controller, 0);

    // Numbers outside the reader's and the platforms' ranges are not shown.
    eq.Chan[2] = { 0, 40, 7, 0 };
    // A second dialog is opened so that the fill meets the new numbers. Reader 40 gives an empty
    // box, and platform 7, above the maximum of 4, gives 0.
    Loaded other(plant, Other);
    EXPECT_EQ(other.v.txtNumStrokeContr.Text, QString());
    EXPECT_EQ(other.v.UpDownValue, 0);
}

// The texts show how a delay is read. A leading number counts and the rest is dropped, so "4s" is
// 4. Rounding is to the nearest whole number, with halves going to the even one: 12,6 gives 13,
// 2,5 gives 2 and -2,5 gives -2. Text without a number gives 0 for the stop and 3 for the start.
// That 3 is a default and no lower limit, since 2 is stored as it is.
TEST(MachineDialog, SaveStoresTheDelaysIntoItsOwnRecordOnly)
{
    struct Case
    {
        MachineVariant variant;
        const char* stop;
        const char* start;
        qint16 stopStored;
        qint16 startStored;
    } cases[] = {
        { MachineVariant::Channels, "", "", 0, 3 },
        { MachineVariant::Registers, "", "", 0, 3 },
        { MachineVariant::Channels, "12,6", "x", 13, 3 },
        { MachineVariant::Registers, "12.6", "4s", 13, 4 },
        { MachineVariant::Channels, "-2,5", "2,5", -2, 2 },
    };
    for (const Case& c : cases) {
        // A new station for each case, so that every save starts from the delays 5 and 7 and from
        // an untouched plan file.
        MachinePlant plant;
        const QByteArray before = plant.PlanBytes();
        Loaded open(plant, Conveyor, c.variant);
        open.dialog.SetText(MachineBox::TimeOut, QString::fromUtf8(c.stop));
        open.dialog.SetText(MachineBox::TimeStart, QString::fromUtf8(c.start));
        ASSERT_TRUE(open.dialog.cmdSave_Click()) << c.stop;
        EXPECT_EQ(plant.Eq(Conveyor).StopDelay, c.stopStored) << c.stop;
        EXPECT_EQ(plant.Eq(Conveyor).StartDelay, c.startStored) << c.start;
        // The expected file is the old one with the conveyor's record alone replaced. A save that
        // moved or rewrote a neighbour would show up here even if the conveyor's own fields were
        // right.
        EXPECT_EQ(plant.PlanBytes(), plant.PlanWithOnly(before, Conveyor)) << c.stop;
        EXPECT_EQ(plant.Stored(Conveyor).StopDelay, c.stopStored);
    }
}

// 40000 is above 32767, the largest value of the 16-bit field, so the save is refused with one
// message naming the allowed range. Nothing may be half done: neither the stop delay, which was
// valid, nor any other field of the record changes.
TEST(MachineDialog, ADelayBeyond16BitsOrAFailedWriteIsShownAndLeavesTheRecord)
{
    MachinePlant plant;
    const QByteArray before = plant.PlanBytes();
    const EquipRecord kept = plant.Eq(Conveyor);
    Loaded open(plant, Conveyor);
    open.dialog.SetText(MachineBox::TimeStart, QStringLiteral("40000"));
    EXPECT_FALSE(open.dialog.cmdSave_Click());
    ASSERT_EQ(plant.dialogs.Count(), 1);
    EXPECT_TRUE(plant.dialogs.Contains(QStringLiteral("-32768")));
    // Comparing the packed form covers the record as the plan stores it, so a field the test does
    // not name is checked too.
    EXPECT_EQ(PackEquipRecord(plant.Eq(Conveyor)), PackEquipRecord(kept));
    EXPECT_EQ(plant.PlanBytes(), before);

    // The value is made valid first, so that the missing file is the one reason left for a
    // refusal. The record must then still hold 7: memory may not run ahead of a plan that was not
    // written.
    open.dialog.SetText(MachineBox::TimeStart, QStringLiteral("8"));
    ASSERT_TRUE(QFile::remove(plant.PlanPath()));
    EXPECT_FALSE(open.dialog.SaveRec());
    EXPECT_EQ(plant.dialogs.Count(), 2);
    EXPECT_EQ(plant.Eq(Conveyor).StartDelay, 7);
}

TEST(MachineDialog, TheDialogKeepsToTheItemItLoaded)
{
    MachinePlant plant;
    const QByteArray before = plant.PlanBytes();
    // Built by hand with the load alone, without Form_Activate, which shows that the handlers and
    // the save do not depend on activation. The index given here is the one they work on.
    MachineDialogLogic dialog(plant.ctx, MachineVariant::Channels, Valve);
    dialog.Form_Load();
    // Whatever the mimic picks meanwhile, the handlers and the save reach the valve.
    dialog.SetChecked(MachineCheck::Debl, true);
    dialog.SetText(MachineBox::TimeOut, QStringLiteral("9"));
    ASSERT_TRUE(dialog.SaveRec());
    EXPECT_EQ(plant.Eq(Valve).Deblock, 1);
    EXPECT_EQ(plant.Eq(Other).Deblock, 0);
    EXPECT_EQ(plant.PlanBytes(), plant.PlanWithOnly(before, Valve));
}

// List position 16 is type 17. The flags go from 0x3C01 to 0x3001, so just 0x0800 and 0x0400 are
// cleared, and 0x3000 and 0x0001 survive the change of type. Row 2, which the valve had in use, is
// switched off and its address box emptied.
TEST(MachineDialog, TypeChangeOfAValveRelaysTheRowsAndClearsOnlyTheBunkerAndCropBits)
{
    MachinePlant plant;
    EquipRecord& eq = plant.Eq(Valve);
    eq.Flags = 0x3C01;
    Loaded open(plant, Valve);
    open.dialog.Combo1_Click(16);
    EXPECT_EQ(eq.PictureType, 17);
    EXPECT_EQ(eq.Flags, 0x3001);
    EXPECT_TRUE(open.v.chkCult.Visible && open.v.chkBunk.Visible && open.v.chkMassControl.Visible);
    EXPECT_FALSE(open.v.chkNameCult.Visible);
    EXPECT_FALSE(open.v.chkCult.Checked || open.v.chkBunk.Checked);
    EXPECT_EQ(open.v.labContr.Text, QStringLiteral("контроль"));
    EXPECT_EQ(open.v.labRevUpr.Text, QStringLiteral("реверс упр"));
    EXPECT_FALSE(open.v.rows[2].Check2.Checked);
    EXPECT_EQ(open.v.rows[2].Text1.Text, QString());

    // Going back to type 1 must bring back the valve's captions and its three rows: row 2 can be
    // edited again, row 3 cannot.
    open.dialog.Combo1_Click(0);
    EXPECT_EQ(eq.PictureType, 1);
    EXPECT_EQ(open.v.labContr.Text, QStringLiteral("открыто"));
    EXPECT_EQ(open.v.labRevUpr.Text, QStringLiteral("закрыто"));
    EXPECT_FALSE(open.v.labRevContr.Visible);
    EXPECT_TRUE(open.v.rows[2].Check2.Enabled);
    EXPECT_FALSE(open.v.rows[3].Check2.Enabled);
}

// The start values carry extra bits, 0x1234 in the repair mark and 0x7 in the sub-kind, so a
// handler that assigns a whole field where it should change one bit is caught.
TEST(MachineDialog, OptionHandlersChangeOnlyTheirOwnBits)
{
    MachinePlant plant;
    EquipRecord& eq = plant.Eq(Valve);
    eq.RepairMark = 0x1234;
    eq.SubKind = 0x7;
    Loaded open(plant, Valve);
    MachineDialogLogic& d = open.dialog;
    EXPECT_TRUE(open.v.optMill.Checked);

    d.SetChecked(MachineCheck::BegTransp, true);
    d.SetChecked(MachineCheck::ArmGate, true);
    EXPECT_EQ(eq.Flags, MachineFlag::InitialConveyor | MachineFlag::ManualStart);
    // Unticking hides the dependent box but leaves its ManualStart bit in the record, so ticking
    // again shows the box still checked.
    d.SetChecked(MachineCheck::BegTransp, false);
    EXPECT_FALSE(open.v.chkArmGate.Visible);
    EXPECT_EQ(eq.Flags, MachineFlag::ManualStart);
    d.SetChecked(MachineCheck::BegTransp, true);
    EXPECT_TRUE(open.v.chkArmGate.Visible && open.v.chkArmGate.Checked);

    // The two choices exclude each other: 0x0403 becomes 0x0603 and then 0x0503, so 0x0200 gives
    // way to 0x0100 while 0x0403 stays.
    eq.Flags = 0x0403;
    d.ChooseOption(MachineOption::H);
    EXPECT_EQ(eq.Flags, 0x0603);
    d.ChooseOption(MachineOption::L);
    EXPECT_EQ(eq.Flags, 0x0503);
    // Switching the weigher box on and off again clears 0x0100 and resets the number of the scales
    // from 3 to 0. Bits 0x0400 and 0x0001 belong to other options and stay.
    eq.Flags = 0x0501;
    eq.Chan[0].Controller = 3;
    d.SetChecked(MachineCheck::Wgt, true);
    d.SetChecked(MachineCheck::Wgt, false);
    EXPECT_EQ(eq.Flags, 0x0401);
    EXPECT_EQ(eq.Chan[0].Controller, 0);

    // The repair mark is the top bit of a signed 32-bit field, hence the cast. The low bits come
    // back unchanged when it is taken off.
    d.SetChecked(MachineCheck::Repair, true);
    EXPECT_EQ(eq.RepairMark, qint32(0x80001234));
    d.SetChecked(MachineCheck::Repair, false);
    EXPECT_EQ(eq.RepairMark, 0x1234);

    d.ChooseOption(MachineOption::Elev);
    EXPECT_EQ(eq.SubKind, 0x6);
    EXPECT_TRUE(open.v.chkGeneral.Visible);

    // Rows 2 and 3 follow the reverse box.
    d.SetTape(0);
    d.SetChecked(MachineCheck::Reverce, true);
    EXPECT_TRUE(open.v.rows[2].Check2.Checked && open.v.rows[3].Check2.Checked);
    // 0xC is 4 + 8, the mask bits of rows 2 and 3. Rows 0 and 1 are masked out because the reverse
    // box has no say over them.
    EXPECT_EQ(d.WorkMask() & 0xC, 0xC);
    d.SetChecked(MachineCheck::Reverce, false);
    EXPECT_EQ(d.WorkMask() & 0xC, 0);
    EXPECT_EQ(eq.Reverse, 0);
}

// A bell ticked by hand shows number 1 but leaves BellNum at 0, unlike a load, which corrects it
// in the record. The number box follows the rows together: it goes away when the last ringing row
// is unticked, not the first.
TEST(MachineDialog, RowBellsShowTheNumberWithoutWritingIt)
{
    MachinePlant plant;
    Loaded open(plant, Valve);
    MachineDialogLogic& d = open.dialog;
    d.SetRowChecked(RowCheck::Bell, 0, true);
    d.SetRowChecked(RowCheck::Bell, 1, true);
    EXPECT_EQ(open.v.txtNumBell.Text, QStringLiteral("1"));
    EXPECT_EQ(plant.Eq(Valve).BellNum, 0);
    d.SetRowChecked(RowCheck::Bell, 0, false);
    EXPECT_TRUE(open.v.txtNumBell.Visible) << "row 1 still rings";
    d.SetRowChecked(RowCheck::Bell, 1, false);
    EXPECT_FALSE(open.v.txtNumBell.Visible);
    EXPECT_EQ(plant.Eq(Valve).Chan[1].Flags & RowFlag::Bell, 0);
}

TEST(MachineDialog, TheDataSourceChangesOnlyAfterYesAndIsSavedAtOnce)
{
    MachinePlant plant;
    Loaded open(plant, Valve);
    // The answer has to be set before the click, because the question is asked and answered inside
    // the handler.
    plant.dialogs.Answer(DialogResult::No);
    open.dialog.cmbSource_Click(2);
    EXPECT_EQ(open.v.SourceIndex, 0);
    EXPECT_EQ(plant.dialogs.Count(), 1) << "putting the stored source back asks nothing";
    EXPECT_EQ(plant.dialogs.Messages()[0].text, SourceQuestion);
    EXPECT_EQ(plant.Eq(Valve).DataSource, 0);

    plant.dialogs.Answer(DialogResult::Yes);
    open.dialog.cmbSource_Click(3);
    EXPECT_EQ(plant.dialogs.Count(), 2);
    const EquipRecord stored = plant.Stored(Valve);
    EXPECT_EQ(stored.DataSource, 3);
    // A new source makes the old addresses meaningless, so card and channel are zeroed in all four
    // rows. The cards are read from the plan file, which shows that the handler saved without a
    // press of the save button.
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(stored.Chan[size_t(r)].Card, 0) << r;
        EXPECT_EQ(open.v.rows[size_t(r)].Text3.Text, QStringLiteral("0")) << r;
    }
    EXPECT_TRUE(open.dialog.Form_Activate()) << "prop_BMP hands a register item over";
}

// The scripted answers are no, yes, no. A refusal after the unlock takes away the caret but does
// not lock the box again, and the start box stays locked, since unlocking one box does not open
// the other.
TEST(MachineDialog, EveryClickInADelayBoxAsksThePassword)
{
    MachinePlant plant;
    for (MachineVariant variant : { MachineVariant::Channels, MachineVariant::Registers }) {
        Loaded open(plant, Conveyor, variant);
        std::vector<bool> answers { false, true, false };
        int asked = 0;
        // The counter picks the next answer. Three are prepared, so a handler that asked more than
        // once for a click would run past the end of the vector.
        open.dialog.askSettingsPassword = [&] { return answers[size_t(asked++)]; };
        open.dialog.txtTimeOut_Click();
        EXPECT_TRUE(open.v.txtTimeOut.ReadOnly);
        open.dialog.txtTimeOut_Click();
        EXPECT_FALSE(open.v.txtTimeOut.ReadOnly);
        EXPECT_TRUE(open.v.txtTimeOut.CaretShown);
        open.dialog.txtTimeOut_Click();
        EXPECT_FALSE(open.v.txtTimeOut.ReadOnly) << "once unlocked it stays editable";
        EXPECT_FALSE(open.v.txtTimeOut.CaretShown);
        EXPECT_TRUE(open.v.txtTimeStart.ReadOnly);
        EXPECT_EQ(asked, 3);
    }
}

TEST(MachineDialog, TheStatusTickShowsInputsAndTheCountdown)
{
    MachinePlant plant;
    Loaded open(plant, Conveyor);
    EquipStateRecord& st = plant.tables.EquipState[Conveyor];
    const MachineRow& row0 = open.v.rows[0];
    const MachineRow& row1 = open.v.rows[1];
    const MachineRow& row2 = open.v.rows[2];
    open.dialog.timStat_Timer();
    EXPECT_EQ(open.v.labTime.Text, QString()) << "no countdown has run";
    // An input counts as on when it is 1. Both 0 and 255 must read as off, so the same checks run
    // for each. Row 2 also gets a 1 and must still show nothing, as it is outside the mask 3.
    for (quint8 off : { quint8(0), quint8(255) }) {
        st.InBits = { 1, off, 1, 1 };
        st.Countdown = 1500;
        open.dialog.timStat_Timer();
        EXPECT_EQ(row0.labStat.Text, QStringLiteral("ВКЛ"));
        EXPECT_EQ(row0.labStat.BackColor, MachineInputOn);
        EXPECT_EQ(row1.labStat.Text, QStringLiteral("ВЫКЛ"));
        EXPECT_EQ(row1.labStat.BackColor, MachineInputOff);
        EXPECT_EQ(row2.labStat.Text, QString()) << "a row not in use keeps its caption";
        EXPECT_EQ(open.v.labTime.Text, QStringLiteral("t= 1500"));
    }
    // A running countdown is shown with a blank after the equals sign, a finished one as "t=0"
    // without it. Before any countdown the label is empty, so zero has to be told apart from never
    // started.
    st.Countdown = 0;
    open.dialog.timStat_Timer();
    EXPECT_EQ(open.v.labTime.Text, QStringLiteral("t=0"));
    open.dialog.timStat_Timer();
    EXPECT_EQ(open.v.labTime.Text, QStringLiteral("t=0"));
}

TEST(MachineDialog, TheTestButtonWritesTheInverseOfTheFeedbackInput)
{
    MachinePlant plant;
    plant.Eq(Conveyor).PictureType = 68;
    Loaded open(plant, Conveyor);
    ASSERT_TRUE(open.v.comSt.Visible && open.v.comSt.Enabled);
    EquipStateRecord& st = plant.tables.EquipState[Conveyor];
    // The feedback is row 1, at controller 1, card 2, channel 1. The image counts from zero, which
    // gives word (0, 1) and bit mask 0.
    const auto input = [&] { return (plant.images.InputWords(0, 1) & plant.settings.BitMasks[0]) != 0; };
    st.InBits[1] = 0;
    open.dialog.comSt_Click();
    EXPECT_TRUE(input());
    st.InBits[1] = 1;
    open.dialog.comSt_Click();
    EXPECT_FALSE(input());
}

// Register and mask are typed in hexadecimal, and the tip is register * 16 plus the position of
// the lowest set bit. "10" is 16, so mask 8, bit 3, gives 256 + 3 = 259, while mask 3 has bits 0
// and 1 and gives 256. Register 0 with mask 8000 gives 15.
TEST(MachineDialog, ARegisterRowCaptionShowsItsBitNumber)
{
    struct Case
    {
        const char* reg;
        const char* mask;
        const char* tip;
    } cases[] = { { "10", "8", "259" }, { "10", "1", "256" }, { "10", "3", "256" }, { "0", "8000", "15" } };
    MachinePlant plant;
    Loaded open(plant, Conveyor, MachineVariant::Registers);
    for (const Case& c : cases) {
        open.dialog.SetAddressText(1, AddressPart::Card, QString::fromLatin1(c.reg));
        open.dialog.SetAddressText(1, AddressPart::Channel, QString::fromLatin1(c.mask));
        open.dialog.labContr_Click();
        EXPECT_EQ(open.v.labContr.ToolTip, QString::fromLatin1(c.tip)) << c.reg << " " << c.mask;
    }
    // The register variant shows the stored register and mask in hexadecimal.
    plant.Eq(Other).Chan[0] = { 0, 7, 0x100, -1 };
    plant.Eq(Other).ChanMask = 1;
    Loaded other(plant, Other, MachineVariant::Registers);
    EXPECT_EQ(other.v.rows[0].Text2.Text, QStringLiteral("100"));
    EXPECT_EQ(other.v.rows[0].Text3.Text, QStringLiteral("FFFF"));
}

// The window depends on site, variant and source together: source 2 opens the Modbus window on the
// first site and the ordinary one on the second, where source 3 opens none. The site is set before
// the dialog is built, and each case sets every input again, so nothing carries over from the case
// before.
TEST(MachineDialog, TheSensorButtonChoosesTheSensorWindowBySiteAndSource)
{
    MachinePlant plant;
    struct Case
    {
        const char* project;
        MachineVariant variant;
        quint8 source;
        MenuWindow window;
    } cases[] = {
        { "demo", MachineVariant::Channels, 0, MenuWindow::prop_Sensor },
        { "demo", MachineVariant::Registers, 2, MenuWindow::prop_Sensor_Modb },
        { "demo", MachineVariant::Registers, 3, MenuWindow::prop_Sensor },
        { "GorvendaElev", MachineVariant::Registers, 2, MenuWindow::prop_Sensor },
        { "GorvendaElev", MachineVariant::Registers, 3, MenuWindow::None },
    };
    for (const Case& c : cases) {
        plant.settings.Site = MatchSiteProfile(QString::fromLatin1(c.project));
        plant.Eq(Conveyor).DataSource = c.source;
        MachineDialogLogic dialog(plant.ctx, c.variant, Conveyor);
        dialog.Form_Load();
        EXPECT_EQ(dialog.cmdSensor_Window(), c.window) << c.project << " " << int(c.source);
    }
}

}  // namespace
}  // namespace granary::test
