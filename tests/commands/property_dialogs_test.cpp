// The property dialogs of three-position flaps, gate-built and Modbus pipe
// positions and samplers, on a real plan file and controllers.ini in a
// temporary station: what they show, what a save stores in memory and in the
// element's plan record, and what a refusal leaves alone.
#include "commands/address_row_dialogs.h"
#include "commands/sampler_dialog.h"
#include "commands/tube_modb_dialog.h"
#include "model/plan_file.h"
#include "startup/controllers_ini.h"
#include "support/plan_file_plant.h"
#include "support/temp_station.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Runs the logic behind four kinds of dialog without a window: a test builds a plant, loads a
// dialog over one element, reads its view and, except for the sampler, saves. The record in memory
// and the record in the plan file are checked separately, because a load can change the first
// without touching the second. Snapshots therefore have an order: the file's bytes are taken
// before the save, the record's copy after the load, or a default set by the load would pass for a
// change by the save. The constants index both the equipment table and the file's records.
constexpr int Flap = 10;
constexpr int GatePipe = 12;
constexpr int ModbusPipe = 14;
constexpr int Sampler = 16;

// The channel masks of the flap and the gate-built pipe differ from the 255 that a save stores, so
// a refused save and a completed one leave different records. Loops build a new plant for each
// case, because a save changes both the tables and the file.
struct DialogPlant : PlanFilePlant
{
    DialogPlant()
    {
        // Eight cards per controller, as the stations have; channels
        // up to 32 so that a channel beyond the card count is accepted.
        EXPECT_TRUE(station.WriteLines(QStringLiteral("DATA/controllers.ini"),
            { "[COMMON]", "NumControllers=1", "MaxNumSlots=8", "MaxNumChannInSlot=32", "LitlEndian=True",
                "OPC_Enable=False", "Time_Read_Moto=0", "Time_Connect_PLC=3000", "[Controller_1]", "Exist=True",
                "Communication=1", "Protocol=0", "IP_addr=", "Port=0", "ConnecToPlc=False", "NumSlots=4", "St_1=DO_32",
                "St_2=DI_32", "St_3=DI_32", "St_4=DO_16" }));
        // An empty answer means the ini was read without complaint. The two limits checked next
        // decide the address tests below: card 9 is beyond 8 cards, while channel 20 is within 32.
        EXPECT_EQ(ReadControllersIni(station.Path(), tables.Controllers), QString());
        EXPECT_EQ(tables.Controllers.MaxNumSlots, 8);
        EXPECT_EQ(tables.Controllers.MaxNumChannInSlot, 32);

        // A flap as the demonstration station has one: rows 0..2 drive it,
        // rows 4..7 are its position switches, row 3 unused.
        EquipRecord& flap = AddItem(Flap, 8, 31);
        flap.Name = QStringLiteral("Клапан трёхпозиционный").leftJustified(32);
        flap.TechNum = QStringLiteral("КЛ3").leftJustified(16);
        // A row's fields are flags, controller, card and channel, in that order, so row 1 gets
        // controller 1, card 1, channel 15.
        for (int i : { 0, 1, 2 })
            flap.Chan[size_t(i)] = { 0, 1, 1, qint16(14 + i) };
        // Row 7 ends at card 2, channel 17, which the first flap test reads back from the boxes.
        for (int i : { 4, 5, 6, 7 })
            flap.Chan[size_t(i)] = { 0, 1, 2, qint16(10 + i) };
        // Row 8 lies past the rows described above. It is filled so that comparing the whole
        // record after a save also shows that this row was left alone.
        flap.Chan[8] = { 0x4000, 3, 3, 3 };
        // 119 is binary 1110111: bits 3 and 7 are clear, although row 7 has an address. A save
        // turns it into 255, which makes the mask a sign of whether a save reached the record.
        flap.ChanMask = 119;
        flap.TimeParam = 30;
        // A filled neighbour record, so that a write running past the flap's own record would
        // change something in the file.
        AddItem(Flap + 1, 6, 10).Name = QStringLiteral("Поворотная труба").leftJustified(32);

        EquipRecord& pipe = AddItem(GatePipe, 10, 10);
        pipe.Name = QStringLiteral("Труба 2 позиция 1").leftJustified(32);
        pipe.TechNum = QStringLiteral("2.1").leftJustified(16);
        // Rows 0 to 2 get card 4 with channels 10 to 12, rows 3 and 4 card 3 with channels 13 and
        // 14. Only row 3 carries a flag, which the save has to keep.
        for (int i = 0; i < 5; ++i)
            pipe.Chan[size_t(i)] = { qint16(i == 3 ? 0x4000 : 0), 1, qint16(i < 3 ? 4 : 3), qint16(10 + i) };
        pipe.Flags = 2;
        // 31 sets bits 0 to 4, one for each of the five rows.
        pipe.ChanMask = 31;
        pipe.TimeParam = 20;
        AddItem(GatePipe + 1, 10, 10).Name = QStringLiteral("Труба 2 позиция 2").leftJustified(32);

        EquipRecord& modbus = AddItem(ModbusPipe, 6, 64);
        modbus.Name = QStringLiteral("Труба 3 позиция 3").leftJustified(32);
        modbus.TechNum = QStringLiteral("3.3").leftJustified(16);
        // A Modbus position uses the same four fields differently: the dialog shows 3 as the
        // position number, 5 as the controller, 100 as the command register and 101 as the status
        // register.
        modbus.Chan[0] = { 3, 5, 100, 101 };
        modbus.DataSource = 1;
        modbus.TimeParam = 40;

        EquipRecord& sampler = AddItem(Sampler, 12, 36);
        sampler.Name = QStringLiteral("Отборник проб").leftJustified(32);
        sampler.Chan[0] = { 0, 1, 4, 13 };
        sampler.Chan[1] = { 0, 1, 3, 19 };
        sampler.ChanMask = 3;
        // Comes last, so that the file starts out equal to the tables. A test that changes a
        // record afterwards must write the plan again if it needs the file to hold that change
        // before the save.
        WritePlan();
    }


    // Initialised before the constructor's body runs, thus before the ini is read and the elements
    // are added. It has to reach the live tables, since the dialogs built on it see all later
    // changes.
    PlantContext ctx = Context();
};

// Three-position flap

TEST(Flap3Dialog, ShowsEachAddressBoxEmptyExactlyWhenItsFieldIsZeroAndSavesOnlyItsRecord)
{
    DialogPlant plant;
    EquipRecord& flap = plant.Eq(Flap);
    flap.Name = QString(32, QChar(0));  // never written: blank
    flap.Chan[1].Card = 0;  // a field behind an empty box
    plant.WritePlan();
    // Taken after the second write, so it already holds the blank name and the zero card; only the
    // save can make the file differ from it.
    const QByteArray before = plant.PlanBytes();

    Flap3DialogLogic dialog(plant.ctx, Flap);
    dialog.Form_Load();
    const Flap3DialogView& v = dialog.View();
    // The default name is spelled with "е", the plant's own name with "ё", so this text can only
    // come from the default for a blank name.
    EXPECT_EQ(v.txtName, QStringLiteral("Клапан трехпозиционный"));
    EXPECT_EQ(v.txtTechName, QStringLiteral("КЛ3"));
    EXPECT_EQ(v.Rows[0], (AddressRowTexts { "1", "1", "14" }));
    EXPECT_EQ(v.Rows[1], (AddressRowTexts { "1", "", "15" }));
    // Row 3 is all zeros, and zero is shown as an empty box in each of its three fields.
    EXPECT_EQ(v.Rows[3], (AddressRowTexts {}));
    EXPECT_EQ(v.Rows[7], (AddressRowTexts { "1", "2", "17" }));
    EXPECT_EQ(Flap3RowCaptions()[0], QStringLiteral("УПРАВЛЕНИЕ A1-->A2"));
    EXPECT_EQ(Flap3RowCaptions()[7], QStringLiteral("КОНТРОЛЬ ПОЗИЦИИ B2"));
    EXPECT_EQ(Flap3RowCaptions()[0].at(11), QLatin1Char('A')) << "Latin A";

    // Copied between load and save; the lines below then set just the fields that the save may
    // change, and the comparison covers the rest of the record.
    EquipRecord expected = flap;
    ASSERT_TRUE(dialog.cmdYES_Click());
    EXPECT_TRUE(plant.dialogs.Texts().isEmpty()) << plant.dialogs.Texts().join('|').toStdString();
    expected.Name = QStringLiteral("Клапан трехпозиционный").leftJustified(32);
    expected.TechNum = QStringLiteral("КЛ3").leftJustified(16);
    expected.ChanMask = 255;
    EXPECT_EQ(flap, expected) << "the rows as they were, card 0 of row 1 and row 3 left alone";
    // The whole file is compared, not just the flap's record, so a write in the wrong place would
    // fail here.
    EXPECT_EQ(plant.PlanBytes(), plant.PlanWithOnly(before, Flap));
    const std::optional<EquipRecord> stored = ReadEquipRecord(plant.PlanPath(), Flap);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, flap);
}

TEST(Flap3Dialog, ATimeOutOutsideItsRangeShowsAndSaves30)
{
    // Two values below the range and two above it; 256 is the first one too large.
    for (qint16 stored : { 0, -3, 256, 32767 }) {
        DialogPlant plant;
        plant.Eq(Flap).TimeParam = stored;
        // Without this write the file would still hold the plant's 30, and the check that the load
        // writes no file would prove nothing.
        plant.WritePlan();
        Flap3DialogLogic dialog(plant.ctx, Flap);
        dialog.Form_Load();
        EXPECT_EQ(dialog.View().txtTimeOut, QStringLiteral("30")) << stored;
        EXPECT_EQ(plant.Eq(Flap).TimeParam, 30) << stored << ": the load's default is kept in memory";
        EXPECT_EQ(ReadEquipRecord(plant.PlanPath(), Flap)->TimeParam, stored) << "the load writes no file";
        ASSERT_TRUE(dialog.cmdYES_Click()) << stored;
        EXPECT_EQ(ReadEquipRecord(plant.PlanPath(), Flap)->TimeParam, 30) << stored;
    }
}

TEST(Flap3Dialog, ACardAboveTheCardCountIsRefusedAndChangesNothing)
{
    DialogPlant plant;
    // One more than the 8 cards the ini allows. Unlike card 0, which passes as an empty box, this
    // value stops the save.
    plant.Eq(Flap).Chan[5].Card = 9;
    plant.Eq(Flap).Name = QString(32, QLatin1Char(' '));
    plant.WritePlan();
    const QByteArray before = plant.PlanBytes();
    Flap3DialogLogic dialog(plant.ctx, Flap);
    dialog.Form_Load();
    // Copied after the load, so that anything the load itself sets in memory does not count as a
    // change made by the refused save.
    const EquipRecord loaded = plant.Eq(Flap);
    // The boxes are read-only: every press repeats the same refusal.
    for (int press = 0; press < 2; ++press) {
        EXPECT_FALSE(dialog.cmdYES_Click());
        // The list grows by one message with each press: one text after the first, two after the
        // second.
        EXPECT_EQ(plant.dialogs.Texts(), QStringList(press + 1, QStringLiteral("НЕПРАВИЛЬНЫЙ ВВОД АДРЕСА КАНАЛА!")));
        EXPECT_EQ(plant.Eq(Flap), loaded) << "card 9 stays, not 0; name and mask untouched";
        EXPECT_EQ(plant.PlanBytes(), before);
    }
}

TEST(Flap3Dialog, APlanThatCannotBeWrittenIsShownAndTheElementStaysAsItWas)
{
    DialogPlant plant;
    Flap3DialogLogic dialog(plant.ctx, Flap);
    dialog.Form_Load();
    const EquipRecord loaded = plant.Eq(Flap);
    // With the file gone the write fails, which shows that a save does not create a new plan file.
    ASSERT_TRUE(QFile::remove(plant.PlanPath()));
    EXPECT_FALSE(dialog.cmdYES_Click());
    // Asserted, not just expected, because the next line indexes the first text.
    ASSERT_EQ(plant.dialogs.Count(), 1);
    EXPECT_TRUE(plant.dialogs.Texts()[0].contains(QStringLiteral("ФАЙЛ ПЛАНА")))
        << plant.dialogs.Texts()[0].toStdString();
    // The plant's mask is 119 and a completed save stores 255, so equality here means that a
    // failed write leaves no half-saved record in memory.
    EXPECT_EQ(plant.Eq(Flap), loaded);
}

// Gate-built pipe position

TubeGateDialogView Loaded(DialogPlant&, TubeGateDialogLogic& dialog)
{
    // The view is returned by value. Tests edit that copy as a user would fill the boxes, and the
    // dialog sees the edits only when the copy is passed to cmdYES_Click.
    dialog.Form_Load();
    return dialog.View();
}

TEST(TubeGateDialog, AStoredAddressOutsideItsRangeShowsEmptyAndSurvivesTheSave)
{
    DialogPlant plant;
    // Changed in memory only. The save writes the record from memory, so the 9 read back from the
    // file at the end was put there by the save.
    plant.Eq(GatePipe).Chan[1].Card = 9;
    plant.Eq(GatePipe).Chan[2].Controller = 32;
    TubeGateDialogLogic dialog(plant.ctx, GatePipe);
    TubeGateDialogView typed = Loaded(plant, dialog);
    EXPECT_EQ(typed.labIndex, QStringLiteral("12"));
    EXPECT_EQ(typed.txtName, QStringLiteral("Труба 2 позиция 1"));
    EXPECT_EQ(typed.Rows[0], (AddressRowTexts { "1", "4", "10" }));
    EXPECT_EQ(typed.Rows[1], (AddressRowTexts { "1", "", "11" }));
    EXPECT_EQ(typed.Rows[2], (AddressRowTexts { "", "4", "12" }));
    EXPECT_EQ(typed.txtTimeOut, QStringLiteral("20"));
    EXPECT_EQ(TubeGateRowCaptions()[4], QStringLiteral("КОНТРОЛЬ - ЗАКРЫТО"));
    // The two empty boxes are handed back unchanged. An empty box is no refusal: the save goes
    // through and the field behind it keeps its out-of-range value.
    ASSERT_TRUE(dialog.cmdYES_Click(typed).Closed);
    const std::optional<EquipRecord> stored = ReadEquipRecord(plant.PlanPath(), GatePipe);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Chan[1].Card, 9);
    EXPECT_EQ(stored->Chan[2].Controller, 32);
    EXPECT_EQ(stored->Chan[3].Flags, 0x4000) << "the rows' flags are not the dialog's";
    EXPECT_EQ(*stored, plant.Eq(GatePipe));
}

TEST(TubeGateDialog, ARefusedAddressFocusesTheLastBadRowsCardBoxAndChangesNothing)
{
    struct Case
    {
        int row;
        const char* controller;
    };
    // 40 is beyond the network; 70000 beyond 16 bits; 0 below 1.
    for (const Case c : { Case { 3, "40" }, Case { 1, "70000" }, Case { 4, "0" } }) {
        DialogPlant plant;
        const QByteArray before = plant.PlanBytes();
        TubeGateDialogLogic dialog(plant.ctx, GatePipe);
        std::vector<int> focused;
        // The hook has to be set before the save. It records each row that gets the focus and,
        // through the message count, checks the order of focus and message.
        dialog.focusCardBox = [&](int row) {
            focused.push_back(row);
            EXPECT_EQ(plant.dialogs.Count(), 0) << "the focus moves before the message shows";
        };
        TubeGateDialogView typed = Loaded(plant, dialog);
        const EquipRecord loaded = plant.Eq(GatePipe);
        // The name, the time-out and the channel typed here are all acceptable; they are there to
        // show that one bad controller keeps the good entries out of the record too.
        typed.txtName = QStringLiteral("Другое имя");
        typed.txtTimeOut = QStringLiteral("99");
        typed.Rows[0].Channel = QStringLiteral("20");
        typed.Rows[size_t(c.row)].Controller = QString::fromLatin1(c.controller);
        const TubeGateSaveResult result = dialog.cmdYES_Click(typed);
        EXPECT_FALSE(result.Closed) << c.controller;
        EXPECT_EQ(result.BadRow, c.row) << c.controller;
        // Exactly one focus call is expected, for the same row that the result reports.
        EXPECT_EQ(focused, std::vector<int> { c.row }) << c.controller;
        EXPECT_EQ(plant.dialogs.Texts(), QStringList { QStringLiteral("НЕПРАВИЛЬНЫЙ ВВОД АДРЕСА КАНАЛА!") });
        EXPECT_EQ(plant.Eq(GatePipe), loaded) << c.controller << ": no zero, no name, no time-out in memory";
        EXPECT_EQ(plant.PlanBytes(), before) << c.controller;
    }
}

TEST(TubeGateDialog, TheTimeOutBoxIsReadByTheNumberRule)
{
    struct Case
    {
        const char* text;
        qint16 stored;
    };
    // Fractions are rounded after a point, 12.6 giving 13, but a comma ends the number, so 12,6
    // gives 12. Spaces around the digits do not matter. Whatever falls outside 1..255, even beyond
    // 16 bits, becomes 30 without a message.
    const Case cases[] = { { "0", 30 }, { "-5", 30 }, { "300", 30 }, { "70000", 30 }, { "12.6", 13 }, { "12,6", 12 },
        { " 45 ", 45 }, { "255", 255 } };
    for (const Case& c : cases) {
        DialogPlant plant;
        TubeGateDialogLogic dialog(plant.ctx, GatePipe);
        TubeGateDialogView typed = Loaded(plant, dialog);
        typed.txtTimeOut = QString::fromLatin1(c.text);
        ASSERT_TRUE(dialog.cmdYES_Click(typed).Closed) << c.text;
        EXPECT_EQ(plant.Eq(GatePipe).TimeParam, c.stored) << c.text;
        EXPECT_EQ(ReadEquipRecord(plant.PlanPath(), GatePipe)->TimeParam, c.stored) << c.text;
    }
}

TEST(TubeGateDialog, SpinnersOpenAt1ForZeroAndTheSaveMarksAGateBuiltPositionOnly)
{
    DialogPlant plant;
    EquipRecord& pipe = plant.Eq(GatePipe);
    // 0x43 in all; after the save only 0x2 is left, so the other two bits are cleared and not
    // carried over.
    pipe.Flags = 0x2 | 0x1 | 0x40;
    pipe.ChanMask = 7;
    const QByteArray before = plant.PlanBytes();
    TubeGateDialogLogic dialog(plant.ctx, GatePipe);
    TubeGateDialogView typed = Loaded(plant, dialog);
    // The plant leaves both stored numbers at zero. The spinners show 1, and saving without moving
    // them stores that 1.
    EXPECT_EQ(typed.UpDown1, 1);
    EXPECT_EQ(typed.UpDown2, 1);
    ASSERT_TRUE(dialog.cmdYES_Click(typed).Closed);
    EXPECT_EQ(pipe.Flags, 2);
    EXPECT_EQ(pipe.ChanMask, 255);
    const QByteArray after = plant.PlanBytes();
    EXPECT_EQ(after, plant.PlanWithOnly(before, GatePipe));
    // Records lie in index order from the start of the file, so element 12 begins at 12 times the
    // record size. Offsets 516 and 518 are then counted within the record.
    const qsizetype record = qsizetype(GatePipe) * PlanRecordSize;
    EXPECT_EQ(after.at(record + 516), 1) << "pipe number";
    EXPECT_EQ(after.at(record + 518), 1) << "position number";

    // A stored pipe and position come back in the spinners; a value beyond a
    // spinner's range shows as its end.
    pipe.TubeGateFlag = 40;
    pipe.PosInputCode = 7;
    // A second logic object stands for reopening the dialog. The stored 40 is shown as 16, the top
    // of the first spinner, while 7 fits the second.
    TubeGateDialogLogic again(plant.ctx, GatePipe);
    typed = Loaded(plant, again);
    EXPECT_EQ(typed.UpDown1, 16);
    EXPECT_EQ(typed.UpDown2, 7);
    typed.UpDown1 = 3;
    ASSERT_TRUE(again.cmdYES_Click(typed).Closed);
    EXPECT_EQ(plant.PlanBytes().at(record + 516), 3);
    EXPECT_EQ(plant.PlanBytes().at(record + 518), 7);
}

// Modbus pipe position

TEST(TubeModbDialog, ShowsTheAddressingAndTheDeviceTypeAndStoresOnlyTheTimeOut)
{
    DialogPlant plant;
    EquipRecord& pipe = plant.Eq(ModbusPipe);
    // Blank, so that the box shows a default name. Unlike the flap's dialog, this one must not
    // store that default.
    pipe.Name = QString(32, QLatin1Char(' '));
    plant.WritePlan();
    const QByteArray before = plant.PlanBytes();
    TubeModbDialogLogic dialog(plant.ctx, ModbusPipe);
    dialog.Form_Load();
    const TubeModbDialogView& v = dialog.View();
    EXPECT_EQ(v.txtContr, QStringLiteral("5"));
    EXPECT_EQ(v.txtHoldCommand, QStringLiteral("100"));
    EXPECT_EQ(v.txtHoldStatus, QStringLiteral("101"));
    EXPECT_EQ(v.txtPosNum, QStringLiteral("3"));
    EXPECT_EQ(v.txtName, QStringLiteral("позиция пов. трубы"));
    EXPECT_EQ(v.txtTechNum, QStringLiteral("3.3"));
    EXPECT_EQ(v.txtTimeOut, QStringLiteral("40"));
    // Asserted because the value indexes the type list next, and it can be -1 when no entry fits.
    ASSERT_EQ(v.cmbType, 1);
    EXPECT_EQ(TubeModbDeviceTypes()[v.cmbType], QStringLiteral("STRONGCO"));
    EXPECT_EQ(TubeModbDeviceTypes()[0].at(0), QLatin1Char('C')) << "Latin C";

    EquipRecord expected = pipe;
    expected.TimeParam = 12;
    ASSERT_TRUE(dialog.comSave_Click(QStringLiteral("12")));
    EXPECT_EQ(pipe, expected) << "the blank name stays blank, the type stays 1";
    EXPECT_EQ(plant.PlanBytes(), plant.PlanWithOnly(before, ModbusPipe));

    // A type the list does not hold shows no entry.
    pipe.DataSource = 3;
    // The same object is loaded again and must refresh its view from the record, not keep the
    // entry it showed before.
    dialog.Form_Load();
    EXPECT_EQ(dialog.View().cmbType, -1);
}

TEST(TubeModbDialog, TheTimeOutIsANumberInTheSystemFormatWithoutARangeTest)
{
    struct Case
    {
        const char* text;
        std::optional<qint16> stored;  // nullopt: "Ошибка ввода!"
    };
    // Here a comma is a decimal separator, and halves go to the even neighbour: 2,5 gives 2 and
    // 3,5 gives 4. Zero and -3 are stored as typed, where the other dialogs would put 30. Text
    // that is no number, and 40000, which does not fit 16 bits, are refused.
    const Case cases[] = { { "0", 0 }, { "-3", -3 }, { "2,5", 2 }, { "3,5", 4 }, { "2.5", 2 }, { "", std::nullopt },
        { "abc", std::nullopt }, { "40000", std::nullopt } };
    for (const Case& c : cases) {
        DialogPlant plant;
        TubeModbDialogLogic dialog(plant.ctx, ModbusPipe);
        dialog.Form_Load();
        const QByteArray before = plant.PlanBytes();
        const bool closed = dialog.comSave_Click(QString::fromLatin1(c.text));
        EXPECT_EQ(closed, c.stored.has_value()) << c.text;
        // 40 is the plant's own time-out, expected to remain after a refusal.
        EXPECT_EQ(plant.Eq(ModbusPipe).TimeParam, c.stored.value_or(40)) << c.text;
        if (c.stored) {
            EXPECT_EQ(ReadEquipRecord(plant.PlanPath(), ModbusPipe)->TimeParam, *c.stored) << c.text;
        } else {
            EXPECT_EQ(plant.dialogs.Texts(), QStringList { QStringLiteral("Ошибка ввода!") }) << c.text;
            EXPECT_EQ(plant.PlanBytes(), before) << c.text;
        }
    }
}

TEST(TubeModbDialog, APlanThatCannotBeWrittenSaysSoAndKeepsTheOldTimeOut)
{
    DialogPlant plant;
    TubeModbDialogLogic dialog(plant.ctx, ModbusPipe);
    dialog.Form_Load();
    ASSERT_TRUE(QFile::remove(plant.PlanPath()));
    EXPECT_FALSE(dialog.comSave_Click(QStringLiteral("12")));
    ASSERT_EQ(plant.dialogs.Count(), 1);
    // Tells a failed write apart from a refused entry: 12 is a proper number, so the message has
    // to be about the plan file.
    EXPECT_NE(plant.dialogs.Texts()[0], QStringLiteral("Ошибка ввода!"));
    EXPECT_TRUE(plant.dialogs.Texts()[0].contains(QStringLiteral("ФАЙЛ ПЛАНА")));
    EXPECT_EQ(plant.Eq(ModbusPipe).TimeParam, 40);
}

// Sampler

TEST(GrainTrierDialog, ShowsTheNameTheRowsTheLimitSwitchAndTheTimesInSeconds)
{
    DialogPlant plant;
    EquipRecord& sampler = plant.Eq(Sampler);
    sampler.Name = QString(32, QChar(0));
    sampler.TechNum = QStringLiteral("ОП1").leftJustified(16);
    sampler.Chan[1].Card = 0;
    // The sampler's view comes from a plain function, with no dialog object to keep. Each change
    // to the record therefore needs a new call before it is seen.
    GrainTrierDialogView v = LoadGrainTrierDialog(plant.ctx, Sampler);
    EXPECT_EQ(v.txtName, QStringLiteral("Импульсный выход"));
    EXPECT_EQ(v.txtTechName, QStringLiteral("ОП1"));
    EXPECT_EQ(v.Rows[0], (AddressRowTexts { "1", "4", "13" }));
    EXPECT_EQ(v.Rows[1], (AddressRowTexts { "1", "", "19" }));

    struct Times
    {
        qint16 tenths;
        const char* shown;
    };
    // Tenths become seconds with a comma, and a zero fraction is dropped: 25 shows as 2,5 but 30
    // as 3.
    for (const Times t :
        { Times { 25, "2,5" }, Times { 30000, "3000" }, Times { 0, "0" }, Times { 30, "3" }, Times { 1, "0,1" } }) {
        sampler.Param600 = t.tenths;
        sampler.Param602 = t.tenths;
        v = LoadGrainTrierDialog(plant.ctx, Sampler);
        EXPECT_EQ(v.txtPeriod, QString::fromLatin1(t.shown)) << t.tenths;
        EXPECT_EQ(v.txtTimeOnState, QString::fromLatin1(t.shown)) << t.tenths;
    }
    // Only bit 1, the bit of the second row, ticks the box: masks 3 and 2 do, 1 and 0 do not.
    for (const qint32 mask : { 3, 2, 1, 0 }) {
        sampler.ChanMask = mask;
        EXPECT_EQ(LoadGrainTrierDialog(plant.ctx, Sampler).chkControl, (mask & 2) != 0) << mask;
    }
}

}  // namespace
}  // namespace granary::test
