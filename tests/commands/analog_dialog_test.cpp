// The analog channel dialog's logic on a plant with a real plan file: what
// the load corrects in memory at once, what the save normalises, what it
// refuses, and the weigher and data-type layouts.
#include "commands/analog_dialog.h"
#include "menu_plant.h"
#include "plant/analog_view.h"
#include "util/text_trim.h"

#include <QDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Index of the record in Equip, not the channel number of its address.
constexpr int Channel = 5;

// Three states matter in these tests: the text in the dialog, the record in memory and the record
// in the plan file. Open() fills the dialog from memory, cmdYES_Click() carries it to memory and
// plan, and Stored() reads the plan back.
class AnalogDialogTest : public ::testing::Test
{
protected:
    AnalogDialogTest()
    {
        EquipRecord& eq = plant.AddItem(Channel, 9, 0);
        eq.Name = QStringLiteral("Ток нории").leftJustified(32);
        eq.TechNum = QStringLiteral("А").leftJustified(16);
        eq.Chan[0] = { 0, 2, 3, 4 };
        eq.Flags = 0x01;  // pre-alarm on, alarm off
        // The view hands out references into eq, so these assignments change the record itself and
        // must come before WritePlan.
        AnalogView<EquipRecord> a(eq);
        a.PreAlarmLimit() = 45;
        a.AlarmLimit() = 60;
        a.MeasurePeriodMs() = 1000;
        a.Averaging() = 10;
        a.DisplayScale() = 2.0f;
        a.Decimals() = 1;
        plant.WritePlan();
    }

    EquipRecord& Eq() { return plant.tables.Equip[Channel]; }
    AnalogView<EquipRecord> View() { return AnalogView<EquipRecord>(Eq()); }
    EquipRecord Stored() const
    {
        return ReadEquipRecord(plant.settings.ProjectBase + QStringLiteral(".pln11"), Channel).value_or(EquipRecord {});
    }
    // Every call builds a new dialog from the record in memory. Form_Load may correct that record,
    // so opening alone can already change it.
    AnalogDialogLogic Open()
    {
        AnalogDialogLogic d(plant.ctx, Channel);
        d.Form_Load();
        return d;
    }

    MenuPlant plant;
};

TEST_F(AnalogDialogTest, LoadCorrectsTheRecordInMemoryAtOnce)
{
    // Each of these four values is one the load replaces: a blank name, a period of 0, an
    // averaging below 3 and a scale of 0.
    Eq().Name = QString(32, QLatin1Char(' '));
    View().MeasurePeriodMs() = 0;
    View().Averaging() = 2;
    View().DisplayScale() = 0.0f;
    AnalogDialogLogic d = Open();
    EXPECT_EQ(d.View().Name, QStringLiteral("Нагрузка"));
    EXPECT_EQ(d.View().Scale, QStringLiteral("1"));
    EXPECT_EQ(d.View().NumAverage, QStringLiteral("3"));
    EXPECT_EQ(View().MeasurePeriodMs(), 1000);
    EXPECT_EQ(View().Averaging(), 3);
    EXPECT_EQ(View().DisplayScale(), 1.0f);
    // Closing without a save keeps the corrections in memory, not in the plan.
    EXPECT_EQ(Stored().TimeParam, 1000);
    // 10 is the averaging from the fixture, while memory already holds 3, so this line shows that
    // the load did not write the plan.
    EXPECT_EQ(Stored().CropIdx, 10);

    // Only the save carries the corrected values over to the plan file.
    ASSERT_TRUE(d.cmdYES_Click());
    EXPECT_EQ(Stored().Name, QStringLiteral("Нагрузка").leftJustified(32));
    EXPECT_EQ(Stored().ChanMask, 1);
}

TEST_F(AnalogDialogTest, SaveNormalisesWhatItStoresAgain)
{
    // Averaging is capped at 32, so 40 becomes 32. Digits are held between 0 and 4: -1 gives 0, 7
    // gives 4, and 2,5 rounds to the even 2. A scale that is no number becomes 1.
    const struct
    {
        const char* name;
        qint16 period;  // stored before opening
        qint16 averaging;
        const char* scale;  // typed
        const char* digits;
        qint16 wantPeriod;
        qint16 wantAveraging;
        float wantScale;
        quint8 wantDigits;
    } cases[] = {
        // A period the load accepted stays, though no control shows it.
        { "kept period", 15000, 40, "1.5", "-1", 15000, 32, 1.5f, 0 },
        { "comma scale", 500, 3, "1,5", "7", 500, 3, 1.5f, 4 },
        { "rounded digits", 30000, 32, "abc", "2,5", 30000, 32, 1.0f, 2 },
    };
    for (const auto& c : cases) {
        // Set in memory only; the dialog loads from there, and the save then brings the plan up to
        // date.
        View().MeasurePeriodMs() = c.period;
        View().Averaging() = c.averaging;
        AnalogDialogLogic d = Open();
        // Typed after Open, since the load fills these boxes and would overwrite earlier text.
        d.Edit().Scale = QString::fromUtf8(c.scale);
        d.Edit().NumDig = QString::fromUtf8(c.digits);
        ASSERT_TRUE(d.cmdYES_Click()) << c.name;
        const EquipRecord s = Stored();
        EXPECT_EQ(s.TimeParam, c.wantPeriod) << c.name;
        EXPECT_EQ(s.CropIdx, c.wantAveraging) << c.name;
        EXPECT_EQ(s.AnalogFormat, c.wantDigits) << c.name;
        EXPECT_EQ(AnalogView<const EquipRecord>(s).DisplayScale(), c.wantScale) << c.name;
    }
}

TEST_F(AnalogDialogTest, ThresholdsFollowTheirTicks)
{
    AnalogDialogLogic d = Open();
    EXPECT_TRUE(d.View().ThresholdChecksEnabled);
    EXPECT_TRUE(d.View().PreAlarmEnabled);
    EXPECT_EQ(d.View().PreAlarm, QStringLiteral("45"));
    // An unticked threshold is not shown.
    EXPECT_FALSE(d.View().AlarmEnabled);
    EXPECT_EQ(d.View().Alarm, QString());

    // Unticking changes memory at once, the plan only with a save.
    d.chkPreAlarm_Click(false);
    // Bit 0x01 belongs to the pre-alarm and bit 0x02 to the alarm. The click flips its bit in
    // memory, while the plan keeps the old one until the save.
    EXPECT_EQ(Eq().Flags & 0x01, 0);
    EXPECT_EQ(Stored().Flags & 0x01, 0x01);
    // The box is still empty, because the alarm was unticked at load and its stored 60 was not
    // shown. Saving without typing a limit therefore replaces 60 with 0.
    d.chkAlarm_Click(true);
    EXPECT_EQ(Eq().Flags & 0x02, 0x02);
    d.Edit().PreAlarm = QStringLiteral("99");  // the unticked one is not read
    ASSERT_TRUE(d.cmdYES_Click());
    const EquipRecord stored = Stored();
    const AnalogView<const EquipRecord> s(stored);
    // With its tick off the typed 99 is skipped and the old limit of 45 survives, ready for when
    // the tick is set again.
    EXPECT_EQ(s.PreAlarmLimit(), 45);
    EXPECT_EQ(s.AlarmLimit(), 0) << "a ticked empty threshold stores 0";
    EXPECT_EQ(Stored().Flags & 0x03, 0x02);
}

TEST_F(AnalogDialogTest, ValuesThatCannotBeStoredAreRefusedBeforeAnythingChanges)
{
    // The first two thresholds lie just outside or well beyond the qint16 range of -32768 to
    // 32767, and 1e39 is above the largest float, about 3.4e38.
    const char* refused[][2] = { { "40000", "1" }, { "-32769", "1" }, { "10", "1e39" } };
    for (const auto& [threshold, scale] : refused) {
        AnalogDialogLogic d = Open();
        // A valid new name goes with each bad number. It must not reach the record either, which
        // shows that the checks run before the first field is changed.
        d.Edit().Name = QStringLiteral("Другое имя");
        d.Edit().PreAlarm = QString::fromLatin1(threshold);
        d.Edit().Scale = QString::fromLatin1(scale);
        // Cleared just before the save, so the count of 1 is the message of this save alone.
        plant.dialogs.Clear();
        EXPECT_FALSE(d.cmdYES_Click()) << threshold << " " << scale;
        EXPECT_EQ(plant.dialogs.Count(), 1);
        EXPECT_EQ(View().PreAlarmLimit(), 45);
        EXPECT_EQ(TrimPlanText(Eq().Name), QStringLiteral("Ток нории"));
    }
    // A plan that cannot be written is shown; memory already holds the save.
    AnalogDialogLogic d = Open();
    d.Edit().PreAlarm = QStringLiteral("32767");
    // The folder does not exist, so the write must fail. The path is changed after Open, so the
    // load is not affected.
    plant.settings.ProjectBase = plant.folder.path() + QStringLiteral("/missing/proj");
    plant.dialogs.Clear();
    EXPECT_FALSE(d.cmdYES_Click());
    EXPECT_EQ(plant.dialogs.Count(), 1);
    EXPECT_EQ(View().PreAlarmLimit(), 32767);
}

TEST_F(AnalogDialogTest, WeigherShowsItsNumberAndKeepsWhatItHides)
{
    // 0x04 makes the channel a weigher, and 0x03 ticks both thresholds. The controller number then
    // serves as the weigher number, 3 here.
    Eq().Flags = 0x04 | 0x03;
    Eq().Chan[0].Controller = 3;
    View().MeasurePeriodMs() = 15000;
    View().Averaging() = 40;
    plant.WritePlan();
    AnalogDialogLogic d = Open();
    EXPECT_EQ(d.View().Name, QStringLiteral("ВЕСЫ №3"));
    EXPECT_TRUE(d.View().WeigherVisible);
    EXPECT_FALSE(d.View().ChannelControlsVisible);
    EXPECT_EQ(d.View().TechName, QString());
    // Changing the number is enough: the save stores it as the controller and builds the name from
    // it, so the typed name plays no part.
    d.Edit().NumWg = 4;
    ASSERT_TRUE(d.cmdYES_Click());
    const EquipRecord s = Stored();
    EXPECT_EQ(s.Name, QStringLiteral("ВЕСЫ №4").leftJustified(32));
    EXPECT_EQ(s.Chan[0].Controller, 4);
    EXPECT_EQ(s.TechNum, QStringLiteral("А").leftJustified(16)) << "the unit stays";
    EXPECT_EQ(s.TimeParam, 15000);
    // An ordinary channel would come out with 32. For a weigher the control is hidden, so the save
    // leaves period, averaging and limits as they were.
    EXPECT_EQ(s.CropIdx, 40);
    EXPECT_EQ(AnalogView<const EquipRecord>(s).PreAlarmLimit(), 45);
    EXPECT_EQ(AnalogView<const EquipRecord>(s).AlarmLimit(), 60);
}

TEST_F(AnalogDialogTest, DataTypeSelectsItsEntryAndLayout)
{
    // Type 40 has no entry of its own and falls back to entry 0, but gets its own caption and the
    // Temp flag. Type 65 alone hides the card, and types 66 and 40 disable the threshold ticks.
    const struct
    {
        quint8 type;
        int entry;
        bool checks;
        const char* label2;
        bool cardVisible;
    } cases[] = {
        { 0, 0, true, "плата/регистр(hex)", true },
        { 63, 1, true, "плата/регистр(hex)", true },
        { 65, 2, true, "плата/регистр(hex)", false },
        { 66, 3, false, "плата/регистр(hex)", true },
        { 40, 0, false, "прибор", true },
    };
    // A value whose decimal and hex forms differ: 300 would read 12C in hex.
    Eq().Chan[0].Card = 300;
    for (const auto& c : cases) {
        // The type is changed in memory and a new dialog opened each time, because the layout is
        // worked out during the load.
        Eq().PictureType = c.type;
        AnalogDialogLogic d = Open();
        EXPECT_EQ(d.View().DataTypeEntry, c.entry) << int(c.type);
        EXPECT_EQ(d.View().ThresholdChecksEnabled, c.checks) << int(c.type);
        EXPECT_EQ(d.View().Label2, QString::fromUtf8(c.label2)) << int(c.type);
        EXPECT_EQ(d.View().CardVisible, c.cardVisible) << int(c.type);
        EXPECT_EQ(d.View().Temp, c.type == 40) << int(c.type);
        EXPECT_TRUE(d.View().SaveEnabled);
        // A Modbus register shows in decimal although the caption says hex.
        EXPECT_EQ(d.View().Card, QStringLiteral("300")) << int(c.type);
    }
}

}  // namespace
}  // namespace granary::test
