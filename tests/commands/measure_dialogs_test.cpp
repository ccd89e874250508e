// What the property windows of measuring elements show and store: the bunker
// with a measuring system, the weigher channel, the M2000 display and the
// text field with its bell; the shaker window's count and save.
#include "command_plant.h"
#include "commands/measure_dialogs.h"
#include "commands/shakers.h"
#include "model/plan_file.h"
#include "plant/level_meter_view.h"
#include "plant/text_field_view.h"
#include "support/temp_station.h"
#include "util/vb.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Runs the load, store and save functions of several property windows against a tank and a display
// held both in memory and in a plan file on disk. The loads turn a record into a form, and the
// stores write a form into the record and then into the plan. Many checks therefore compare two
// places: Eq gives the record in memory, Stored reads the same record back from the file. The
// shaker tests need no record; they look at the text file written and the frames queued after it.
constexpr int Tank = 5;
constexpr int Display = 6;

// Deriving from CommandPlant lets the tests use its ctx, tables, settings and queue helpers
// directly, and each test starts with a plant and plan file of its own.
class MeasureDialogs : public ::testing::Test, public CommandPlant
{
protected:
    MeasureDialogs()
    {
        // PlanPath is built from this base, so it has to be set before the plan is written below.
        settings.ProjectBase = station.FilePath(QStringLiteral("proj"));
        EquipRecord& tank = AddItem(Tank, 17, 17);
        tank.Name = QStringLiteral("Бункер 1").leftJustified(32);
        tank.TechNum = QStringLiteral("Б1").leftJustified(16);
        // Controller 3 and channel 1 are the starting address that the store test measures its
        // changes against.
        tank.Chan[0] = { 0, 3, 0, 1 };
        AddItem(Display, 11, 35).Name = QStringLiteral("Сообщения").leftJustified(32);
        PlanHeaderRecord header;
        header.PlanPresent = 1;
        header.CapacityCode = 511;
        // Written after both items were added, since the file takes its records from the table. It
        // holds measuring system 0 and bell 0, which lets later checks tell a saved value from one
        // changed only in memory.
        WritePlanFile(PlanPath(), header, tables.Equip);
        // The shaker file goes into DATA below the program folder, so this directory must exist
        // for the save to succeed.
        station.MakeDir(QStringLiteral("DATA"));
        ctx.programFolder = station.Path();
    }
    QString PlanPath() const { return settings.ProjectBase + QStringLiteral(".pln11"); }
    EquipRecord Stored(int index) const { return *ReadEquipRecord(PlanPath(), index); }
    EquipRecord& Eq(int index) { return tables.Equip[size_t(index)]; }

    TempStation station;
};

TEST_F(MeasureDialogs, BunkerShowsItsMeasuringSystemAndTheAddressPairOnlyForTheInputModules)
{
    struct Case
    {
        qint16 code;
        int entry;
        bool address;
    };
    // 0 is none chosen; 7 has no entry and still opens.
    for (const Case& c : { Case { 0, -1, false }, Case { 1, 0, false }, Case { 3, 2, false }, Case { 4, 3, true },
             Case { 5, 4, true }, Case { 7, -1, false }, Case { -2, -1, false } }) {
        // The record counts systems from 1 and the list from 0, so code 4 selects entry 3; codes
        // 0, 7 and -2 select nothing, which is entry -1.
        GrainTankView(Eq(Tank)).MeasuringSystem() = c.code;
        const GrainTankForm form = LoadGrainTank(ctx, Tank);
        EXPECT_EQ(form.Protocol, c.entry) << c.code;
        EXPECT_EQ(GrainTankHasAddress(form.Protocol), c.address) << c.code;
        // The stored address is never shown.
        EXPECT_TRUE(form.ChannNetAddr.isEmpty() && form.ChannNum.isEmpty());
    }
    EXPECT_EQ(LoadGrainTank(ctx, Tank).Name, QStringLiteral("Бункер 1"));
    EXPECT_EQ(GrainTankProtocols().size(), 5);
}

TEST_F(MeasureDialogs, BunkerStoreStopsAtTheFirstBadStepAndWritesThePlanOnlyWhenAllHeld)
{
    GrainTankForm form = LoadGrainTank(ctx, Tank);
    form.Protocol = 3;
    form.ChannNetAddr = QString();  // empty: not a number
    form.Name = QStringLiteral("Бункер 2");
    // The steps run in the order code, address, name. An empty address stops the store after the
    // first one, so memory already holds code 4 while the name and the plan are unchanged.
    EXPECT_FALSE(StoreGrainTank(ctx, Tank, form));
    EXPECT_EQ(GrainTankView(Eq(Tank)).MeasuringSystem(), 4) << "the code is changed before the address fails";
    EXPECT_EQ(Eq(Tank).Name.trimmed(), QStringLiteral("Бункер 1"));
    EquipRecord stored = Stored(Tank);
    EXPECT_EQ(GrainTankView(stored).MeasuringSystem(), 0) << "nothing reached the plan";

    form.ChannNetAddr = QStringLiteral("40000");  // beyond 16 bits
    // The controller number is a signed 16-bit value, whose largest number is 32767.
    EXPECT_FALSE(StoreGrainTank(ctx, Tank, form));
    form.ChannNetAddr = QStringLiteral("7,5");  // halves to even
    form.ChannNum = QStringLiteral("x");
    // The controller text is accepted and stored as 8 before the channel text fails, so the record
    // keeps the new controller beside its old channel 1.
    EXPECT_FALSE(StoreGrainTank(ctx, Tank, form));
    EXPECT_EQ(Eq(Tank).Chan[0].Controller, 8);
    EXPECT_EQ(Eq(Tank).Chan[0].Channel, 1);

    form.ChannNum = QStringLiteral("2");
    // The field holds 16 characters, so the rest of this text is cut off and the space after the
    // second word is the last one kept.
    form.TechName = QStringLiteral("надпись длиннее шестнадцати");
    ASSERT_TRUE(StoreGrainTank(ctx, Tank, form));
    stored = Stored(Tank);
    EXPECT_EQ(GrainTankView(stored).MeasuringSystem(), 4);
    EXPECT_EQ(stored.Chan[0].Controller, 8);
    EXPECT_EQ(stored.Chan[0].Channel, 2);
    EXPECT_EQ(stored.Name, QStringLiteral("Бункер 2").leftJustified(32));
    EXPECT_EQ(stored.TechNum, QStringLiteral("надпись длиннее "));

    // A system without an input module leaves the address row alone.
    form.Protocol = 0;
    // This text would fail if it were read. The store succeeds because entry 0 has no address, so
    // controller 8 stays and the system is saved as code 1.
    form.ChannNetAddr = QStringLiteral("x");
    ASSERT_TRUE(StoreGrainTank(ctx, Tank, form));
    stored = Stored(Tank);
    EXPECT_EQ(stored.Chan[0].Controller, 8);
    EXPECT_EQ(GrainTankView(stored).MeasuringSystem(), 1);
}

TEST_F(MeasureDialogs, WeightDisplaysShowTheirRecord)
{
    EquipRecord& eq = Eq(Display);
    // A name made of blanks is replaced by a default caption in the form.
    eq.Name = QString(32, QLatin1Char(' '));
    eq.Chan[0] = { 1, 4, 0, 3 };
    const ScaleChannelForm channel = LoadScaleChannel(ctx, Display);
    EXPECT_EQ(channel.Name, QStringLiteral("ВЕСЫ"));
    EXPECT_EQ(channel.Controller, QStringLiteral("4"));
    EXPECT_TRUE(channel.Terminal.isEmpty()) << "card 0 leaves the terminal box empty";
    EXPECT_EQ(channel.Channel, QStringLiteral("3"));

    // The M2000 display's font 0 selects 11 and the record then holds it; 13 is no entry.
    ValueTextView(eq).FontPoints() = 0;
    TextFieldView(eq).M2000Step() = 5;
    TextFieldView(eq).M2000Lowest() = 100;
    TextFieldView(eq).M2000MaximumMass() = 25000;
    // Loading has a side effect here: font 0 becomes 11 in the record as well as in the form.
    M2000Form m2000 = LoadM2000Display(ctx, Display);
    EXPECT_EQ(m2000.FontEntry, 0);
    EXPECT_EQ(m2000.Font, QStringLiteral("11"));
    EXPECT_EQ(ValueTextView(eq).FontPoints(), 11);
    EXPECT_EQ(m2000.CommPort, QStringLiteral("4"));
    EXPECT_EQ(m2000.MaxMass, QStringLiteral("25000"));
    EXPECT_EQ(m2000.Discreteness, QStringLiteral("5"));
    EXPECT_EQ(m2000.MinMass, QStringLiteral("100"));
    EXPECT_TRUE(m2000.MassTasks);
    // Unlike 0, an unknown size is not replaced: the form shows no font and the record keeps 13.
    ValueTextView(eq).FontPoints() = 13;
    m2000 = LoadM2000Display(ctx, Display);
    EXPECT_EQ(m2000.FontEntry, -1);
    EXPECT_TRUE(m2000.Font.isEmpty());
    EXPECT_EQ(ValueTextView(eq).FontPoints(), 13);
    // Choosing an entry returns its size as text and puts the same size into the record at once.
    EXPECT_EQ(ChooseM2000Font(ctx, Display, 12), QStringLiteral("72"));
    EXPECT_EQ(ValueTextView(eq).FontPoints(), 72);
}

TEST_F(MeasureDialogs, TextFieldBellActsAtOnceAndTheSaveKeepsOnlyBellAndMinutes)
{
    EquipRecord& eq = Eq(Display);
    // The spinner shows 1 for a stored 0 and 90 for a stored 200, while 45 passes unchanged.
    for (const auto& [stored, shown] : { std::pair { 0, 1 }, std::pair { 200, 90 }, std::pair { 45, 45 } }) {
        eq.TimeParam = qint16(stored);
        EXPECT_EQ(LoadTextBox(ctx, Display).Minutes, shown) << stored;
        EXPECT_EQ(eq.TimeParam, stored) << "the record keeps its minutes until the spinner moves";
    }
    eq.BellNum = 1;
    // The bell lives in two places, the number in the record and the armed mark in the run-time
    // state; switching it off must clear both.
    State(Display).BellArmed = VbTrue;
    EXPECT_EQ(LoadTextBox(ctx, Display).BellCaption, QStringLiteral("звонок подключен"));
    SetTextBoxBell(ctx, Display, false);
    EXPECT_EQ(State(Display).BellArmed, VbFalse);
    EXPECT_EQ(eq.BellNum, 0);
    EXPECT_EQ(Stored(Display).BellNum, 0) << "the plan had 0 from the start";

    SetTextBoxBell(ctx, Display, true);
    SetTextBoxMinutes(ctx, Display, 30);
    eq.Name = QStringLiteral("другое имя").leftJustified(32);
    // Before this save the plan still has bell 0, so the 1 and the 30 read back below come from
    // it.
    ASSERT_TRUE(SaveTextBox(ctx, Display));
    EXPECT_EQ(Stored(Display).BellNum, 1);
    EXPECT_EQ(Stored(Display).TimeParam, 30);
}

TEST_F(MeasureDialogs, ShakerCountIsRefusedAboveTwoHundredFiftyFiveAndBelowZero)
{
    EXPECT_EQ(ShakerCountOf(QStringLiteral("5")), 5);
    EXPECT_EQ(ShakerCountOf(QStringLiteral("255")), 255);
    // The fraction is dropped to 2 here, not raised to 3.
    EXPECT_EQ(ShakerCountOf(QStringLiteral("2.5")), 2);
    EXPECT_EQ(ShakerCountOf(QStringLiteral("x")), 0);
    // Text that is no number counts as 0, but a number outside 0 to 255 is refused.
    EXPECT_FALSE(ShakerCountOf(QStringLiteral("300")));
    EXPECT_FALSE(ShakerCountOf(QStringLiteral("-1")));
}

TEST_F(MeasureDialogs, ShakerSaveWritesTheFileThenSendsOffTwiceAndTheConfigurationThreeTimes)
{
    ShakerDialogValues dialog;
    dialog.Controller = QStringLiteral("5");
    // Typed with a point, this time appears in the file with a comma, as 0,5.
    dialog.ImpulseTime = QStringLiteral("0.5");
    dialog.PauseTime = QStringLiteral("10");
    dialog.Count = 12;
    for (int i = 1; i <= 12; ++i)
        dialog.Rows.push_back({ QString::number(i), QStringLiteral("2"), QString::number(i) });
    ASSERT_TRUE(SaveShakeFile(ctx, dialog));
    const QString text = station.ReadText(QStringLiteral("DATA/Shake.txt"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("0*12- количество стряхивателей\r\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("\r\n3*5;2;3;0,5;10;-контроллер, плата, канал, время импульса, время паузы\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n")));

    const QList<QByteArray> sent = Sent();
    ASSERT_EQ(sent.size(), 5);
    // Byte 4 of a frame is its command: the first two frames switch the shakers off and the next
    // three carry the configuration.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(quint8(sent[k][4]), k < 2 ? AuxCommand::ShakersOff : AuxCommand::ShakersOn) << k;

    // A file that cannot be written sends nothing.
    ClearSent();
    // Nothing creates this folder, so opening the file fails and the save must return before it
    // queues a frame.
    ctx.programFolder = station.FilePath(QStringLiteral("missing"));
    EXPECT_FALSE(SaveShakeFile(ctx, dialog));
    EXPECT_TRUE(Sent().isEmpty());
}

}  // namespace
}  // namespace granary::test
