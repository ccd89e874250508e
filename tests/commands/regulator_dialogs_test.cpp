// The regulator windows' logic on a plant with a real plan file: the
// frequency-current settings behind the settings password, the regulator's
// properties, the converter settings, and the inverter's operation and test
// windows.
#include "commands/regulator_dialogs.h"
#include "menu_plant.h"
#include "mimic/display_record.h"
#include "mimic/element_creators.h"
#include "plant/pulse_view.h"
#include "util/vb_color.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives the logic of the regulator windows directly: a window object is built over an element's
// index, loaded, then given the clicks and texts a user would give. Edits go to the record in
// memory, and each window has its own moment for writing the plan file, so the tests compare Eq,
// the live record, with Stored, the record read back from disk. The inverter is tied to the
// elevator through its linked element, and the operation and test windows depend on that link. The
// count of wrong passwords lives outside the windows and outlasts them.
constexpr int Elevator = 3;  // the machine whose current the inverter holds
constexpr int Inverter = 7;  // frequency converter setter (picture type 41)
constexpr int Regulator = 8;  // regulator with a frequency converter (43)
constexpr int Pulse = 9;  // a pulse generator (44): not a regulator kind

// Google Test builds this fixture anew for each test, so the records, the plan file and the count
// of wrong passwords start fresh. Within one test they are shared by all windows opened in it.
class RegulatorDialogsTest : public ::testing::Test
{
protected:
    RegulatorDialogsTest()
    {
        EquipRecord& elevator = plant.AddMachine(Elevator);
        elevator.Name = QStringLiteral("Нория 1").leftJustified(32);
        // The test window takes the register row from the controller number less one: the
        // elevator's 4 leads to row 3, and the inverter's 2 to row 1.
        elevator.Chan[0].Controller = 4;
        EquipRecord& inverter = plant.AddItem(Inverter, 12, 41);
        inverter.Name = QStringLiteral("Питатель").leftJustified(32);
        inverter.TechNum = QStringLiteral("ЧП2").leftJustified(16);
        inverter.Chan[0] = { 0, 2, 0, 0 };
        inverter.LinkedEquip = Elevator;
        EquipRecord& regulator = plant.AddItem(Regulator, 12, 43);
        regulator.Name = QStringLiteral("Регулятор подачи").leftJustified(32);
        regulator.Chan[0] = { 0, 1, 6, 1 };
        // Controller 0 on the second row, which the properties window shows as "0" for a regulator
        // and not as an empty box.
        regulator.Chan[1] = { 0, 0, 6, 2 };
        // PulseView gives access to the record's own fields, so assigning through a temporary view
        // changes the record itself.
        PulseView(regulator).SpinnerMax() = 100;
        PulseView(regulator).SpinnerMin() = -5;
        plant.AddItem(Pulse, 12, 44).Name = QString(32, QLatin1Char(' '));
        // Written after all elements are set up; from here on a difference between Eq and Stored
        // comes from the test or from a window.
        plant.WritePlan();
    }

    EquipRecord& Eq(int index) { return plant.tables.Equip[size_t(index)]; }
    QString PlanPath() const { return plant.settings.ProjectBase + QStringLiteral(".pln11"); }
    // The record as the plan file holds it now (kept until the next call).
    const EquipRecord& Stored(int index)
    {
        // An unreadable record becomes an empty one, so a test fails on its comparison. The
        // returned reference is to the fixture's single buffer, which is why tests that need
        // several fields take a copy.
        stored = ReadEquipRecord(PlanPath(), index).value_or(EquipRecord {});
        return stored;
    }
    // Packs the record back into its file layout, which allows checks by byte offset.
    QByteArray StoredBytes(int index) { return PackEquipRecord(Stored(index)); }

    RegulCurrentLogic Current(int index = Inverter)
    {
        // The check is handed in as a function and compares exactly, without trimming or ignoring
        // case. All windows made here share the one access object and therefore one count.
        return RegulCurrentLogic(plant.ctx, index, access, [](const QString& typed) { return typed == QStringLiteral("VAKR"); });
    }

    MenuPlant plant;
    RegulCurrentAccess access;
    EquipRecord stored;
};

// --- frequency-current settings ---------------------------------------------

TEST_F(RegulatorDialogsTest, CurrentSettingsTakeTheirDefaultsAndSaveThemOnlyWhenOneWasMissing)
{
    RegulCurrentLogic settings = Current();
    settings.Form_Load();
    // The plant leaves these fields at zero, which counts as missing, so the load fills in the
    // defaults and saves them.
    EXPECT_EQ(settings.Spinner(RegulCurrentLogic::MaxFreq).Value, 15);
    EXPECT_EQ(settings.Spinner(RegulCurrentLogic::MinFreq).Value, 7);
    EXPECT_EQ(settings.Spinner(RegulCurrentLogic::Period).Value, 8);
    // The dead zone is stored in units of 100 mA: 5 is shown as 0,5 ampere.
    EXPECT_EQ(settings.DeadZoneText(), QStringLiteral("0,5"));
    const EquipRecord saved = Stored(Inverter);
    EXPECT_EQ(PulseView(saved).MaxFrequencyHz(), 15);
    EXPECT_EQ(PulseView(saved).MinFrequencyHz(), 7);
    EXPECT_EQ(PulseView(saved).CorrectionPeriodSeconds(), 8);
    EXPECT_EQ(PulseView(saved).CurrentDeadZone100mA(), 5);
    EXPECT_FALSE(settings.Unlocked());

    // All set: the file is not touched.
    PulseView(Eq(Inverter)).MaxFrequencyHz() = 40;
    // The 40 exists only in memory. If this load had written the record, the file would now hold
    // 40 and not 15.
    Current().Form_Load();
    EXPECT_EQ(PulseView(Stored(Inverter)).MaxFrequencyHz(), 15);

    // Only the period missing: it alone takes its default, the minimum stays.
    PulseView(Eq(Regulator)).MinFrequencyHz() = 12;
    PulseView(Eq(Regulator)).MaxFrequencyHz() = 30;
    PulseView(Eq(Regulator)).CurrentDeadZone100mA() = 3;
    RegulCurrentLogic other = Current(Regulator);
    // The period is the only zero among the four. Filling it in writes the record, which is how
    // the 12 set in memory above also gets into the file.
    other.Form_Load();
    EXPECT_EQ(other.Spinner(RegulCurrentLogic::Period).Value, 8);
    EXPECT_EQ(other.Spinner(RegulCurrentLogic::MinFreq).Value, 12);
    EXPECT_EQ(PulseView(Stored(Regulator)).CorrectionPeriodSeconds(), 8);
    EXPECT_EQ(PulseView(Stored(Regulator)).MinFrequencyHz(), 12);
}

TEST_F(RegulatorDialogsTest, TheFourthAndEveryLaterWrongPasswordCloseWhileTheRightOneStillUnlocks)
{
    using Code = RegulCurrentLogic::Code;
    RegulCurrentLogic first = Current();
    first.Form_Load();
    // Wrong by letter case, by a leading space and by a trailing space; each one counts, which
    // brings the count to three.
    for (const char* wrong : { "vakr", " VAKR", "VAKR " }) {
        EXPECT_EQ(first.comPassw_Click(QString::fromLatin1(wrong)), Code::Wrong) << wrong;
        EXPECT_TRUE(first.WrongShown());
        EXPECT_FALSE(first.Unlocked());
    }
    EXPECT_EQ(first.comPassw_Click(QStringLiteral("VAKR")), Code::Accepted);
    EXPECT_TRUE(first.Unlocked());
    EXPECT_FALSE(first.WrongShown());
    EXPECT_EQ(access.WrongCodeCount, 3) << "the right password does not reset the count";

    // Reopened: the count of the run goes on.
    RegulCurrentLogic second = Current();
    second.Form_Load();
    EXPECT_FALSE(second.Unlocked()) << "every opening starts locked";
    // An empty entry counts as wrong as well. It is the first in this window but the fourth of the
    // run, so the answer is Close and no longer Wrong.
    EXPECT_EQ(second.comPassw_Click(QString()), Code::Close);
    RegulCurrentLogic third = Current();
    third.Form_Load();
    EXPECT_EQ(third.comPassw_Click(QStringLiteral("1234")), Code::Close);
    // The count is at five by now, yet the right password is still accepted: the count affects
    // only the answer to a wrong one.
    EXPECT_EQ(third.comPassw_Click(QStringLiteral("VAKR")), Code::Accepted);
}

TEST_F(RegulatorDialogsTest, UnlockedSpinnersStoreAllFourFieldsAtTheirOffsets)
{
    RegulCurrentLogic settings = Current();
    settings.Form_Load();
    // Tried before unlocking, so that the same call after the password shows that the lock alone
    // held it back.
    settings.SetSpinner(RegulCurrentLogic::DeadZone, 6);
    EXPECT_EQ(settings.DeadZoneText(), QStringLiteral("0,5")) << "locked spinners do not move";
    ASSERT_EQ(settings.comPassw_Click(QStringLiteral("VAKR")), RegulCurrentLogic::Code::Accepted);
    settings.SetSpinner(RegulCurrentLogic::DeadZone, 6);
    settings.SetSpinner(RegulCurrentLogic::MaxFreq, 99);
    settings.SetSpinner(RegulCurrentLogic::MinFreq, 9);
    EXPECT_EQ(settings.DeadZoneText(), QStringLiteral("0,6"));
    EXPECT_EQ(settings.Spinner(RegulCurrentLogic::MaxFreq).Value, 50) << "kept within its range";
    ASSERT_TRUE(settings.comSave_Click());
    const QByteArray bytes = StoredBytes(Inverter);
    // Little-endian 16-bit words: 9 is the minimum, 0x32 the maximum of 50, and 6 the dead zone.
    // The third word is none of the four settings and stays zero.
    EXPECT_EQ(bytes.mid(210, 8), QByteArray::fromHex("0900" "3200" "0000" "0600"));
    // The period was not moved; its 8 is the default from the load and lies apart from the other
    // three.
    EXPECT_EQ(bytes.mid(492, 2), QByteArray::fromHex("0800"));
}

// --- regulator properties -----------------------------------------------------

TEST_F(RegulatorDialogsTest, RegulatorShowsTheAddressRowsOfItsKind)
{
    struct Case
    {
        const char* name;
        quint8 kind;
        int entry;
        QString con0, card0, chann0, con1;
        bool measuringRow;
    };
    // The list entry is the kind less 40: 41 gives 1, 43 gives 3. Kind 44 has no entry, which
    // disables the list and empties the address boxes but leaves the measuring row visible. The
    // inverter shows controller 0 as an empty box and has no channel.
    const Case cases[] = {
        { "inverter, controller 0", 41, 1, QString(), QStringLiteral("6"), QString(), QString(), false },
        { "regulator with value", 42, 2, QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("1"),
            QStringLiteral("0"), true },
        { "regulator without value", 43, 3, QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("1"),
            QStringLiteral("0"), true },
        { "pulse generator", 44, -1, QString(), QString(), QString(), QString(), true },
    };
    // One record takes on each kind in turn, so card 6 and channel 1 are the same throughout and
    // differences in the boxes come from the kind.
    for (const Case& c : cases) {
        EquipRecord& eq = Eq(Regulator);
        eq.PictureType = c.kind;
        eq.Chan[0].Controller = 0;
        RegulLogic logic(plant.ctx, Regulator);
        logic.Form_Load();
        const RegulView& v = logic.View();
        EXPECT_EQ(v.TypeIndex, c.entry) << c.name;
        EXPECT_EQ(v.TypeEnabled, c.entry >= 0) << c.name;
        EXPECT_EQ(v.Con[0], c.con0) << c.name;
        EXPECT_EQ(v.Card[0], c.card0) << c.name;
        EXPECT_EQ(v.Chann[0], c.chann0) << c.name;
        EXPECT_EQ(v.Con[1], c.con1) << c.name;
        EXPECT_EQ(v.labMeasVisible, c.measuringRow) << c.name;
        EXPECT_EQ(v.ConVisible[1], c.measuringRow) << c.name;
        EXPECT_EQ(v.AddressCaption,
            c.kind == 41 ? QStringLiteral("АДРЕС ИНВЕРТОРА") : QStringLiteral("АДРЕС РЕГУЛЯТОРА"))
            << c.name;
        EXPECT_EQ(eq.PictureType, c.kind) << c.name << ": loading keeps the kind";
        // The limits come from the spinner range set in the fixture and are shown for every kind
        // here.
        EXPECT_EQ(v.MaxVal, QStringLiteral("100")) << c.name;
        EXPECT_EQ(v.MinVal, QStringLiteral("-5")) << c.name;
    }
}

TEST_F(RegulatorDialogsTest, StepInverterShowsItsAutomaticSwitchAndTickingItSavesTheWholeRecord)
{
    EquipRecord& eq = Eq(Inverter);
    // Set in memory but not written. The file still holds the old flags, so any save during the
    // load would change the bytes compared below.
    eq.Flags = 5;
    PulseView(eq).RegulatorAuto() = 1;
    const QByteArray before = StoredBytes(Inverter);
    RegulLogic logic(plant.ctx, Inverter);
    logic.Form_Load();
    EXPECT_TRUE(logic.View().HandVisible);
    EXPECT_TRUE(logic.View().Hand);
    EXPECT_FALSE(logic.View().TypeVisible);
    EXPECT_EQ(StoredBytes(Inverter), before) << "opening saves nothing";

    // A type chosen and the current bit set stay in memory until the switch saves them.
    logic.cmbType_Click(0);
    // Sets bit 0 in the flags of the first address row; the kind above and this bit are both still
    // unsaved.
    logic.chkCurr_Click(true);
    EXPECT_EQ(eq.PictureType, 0);
    EXPECT_EQ(eq.Chan[0].Flags, 1);
    EXPECT_EQ(logic.View().ConVisible[0], false);
    // The file keeps kind 41 while memory already holds 0, which proves that neither click wrote
    // anything.
    EXPECT_EQ(Stored(Inverter).PictureType, 41);
    // Switching to manual writes the whole record, so the two pending changes reach the file
    // together with the switch.
    ASSERT_TRUE(logic.chkHand_Click(false));
    const EquipRecord saved = Stored(Inverter);
    EXPECT_EQ(saved.RegulAuto, 0);
    EXPECT_EQ(saved.PictureType, 0);
    EXPECT_EQ(saved.Chan[0].Flags, 1);
}

TEST_F(RegulatorDialogsTest, BlankNameShowsTheSetterWithoutChangingTheRecord)
{
    RegulLogic logic(plant.ctx, Pulse);
    logic.Form_Load();
    EXPECT_EQ(logic.View().Name, QStringLiteral("ЗАДАТЧИК"));
    // The word in the view is for display only; the record keeps its 32 spaces.
    EXPECT_EQ(Eq(Pulse).Name, QString(32, QLatin1Char(' ')));
}

// --- converter settings ------------------------------------------------------

TEST_F(RegulatorDialogsTest, ConverterSettingsStoreRoundedWholeNumbersOrNothing)
{
    PidParam1Logic logic(plant.ctx, Regulator);
    // The five boxes are filled from the first five PrevLinks, which are zero in a new element.
    EXPECT_EQ(logic.Form_Load(), (std::array<QString, 5> { "0", "0", "0", "0", "0" }));

    struct Case
    {
        const char* name;
        std::array<QString, 5> texts;
        int badBox;  // -1: stored
    };
    // The refused cases must come before the stored one, because after each refusal the first
    // field is expected to be still zero. In the fourth case 32767,5 rounds to 32768, one more
    // than 16 bits hold.
    const Case cases[] = {
        { "empty box", { "1", "2", "3", "", "5" }, 3 },
        { "not a number", { "a", "2", "3", "4", "5" }, 0 },
        { "beyond 16 bits", { "1", "2", "40000", "4", "5" }, 2 },
        { "a half above the last value", { "1", "2", "32767,5", "4", "5" }, 2 },
        { "halves to even, either separator, minimum above maximum", { "7,6", "60", "6,5", "-2.5", "32767" }, -1 },
    };
    for (const Case& c : cases) {
        // Messages are cleared for each case, or the caption of an earlier bad box could satisfy
        // the check for a later one.
        plant.dialogs.Clear();
        int bad = -1;
        // On a refusal the second argument receives the index of the bad box; with a completed
        // save it is not looked at here.
        const bool stored = logic.cmdSet_Click(c.texts, &bad);
        EXPECT_EQ(stored, c.badBox < 0) << c.name;
        if (c.badBox >= 0) {
            EXPECT_EQ(bad, c.badBox) << c.name;
            EXPECT_TRUE(plant.dialogs.Contains(PidParam1Logic::Captions()[size_t(c.badBox)])) << c.name;
            EXPECT_EQ(Eq(Regulator).PrevLinks[0], 0) << c.name << ": nothing stored";
        }
    }
    // The results of the last case: 7,6 rounds to 8, 6,5 goes to the even 6 and -2.5 to the even
    // -2.
    const EquipRecord saved = Stored(Regulator);
    EXPECT_EQ(saved.PrevLinks[0], 8);
    EXPECT_EQ(saved.PrevLinks[1], 60);
    EXPECT_EQ(saved.PrevLinks[2], 6);
    EXPECT_EQ(saved.PrevLinks[3], -2);
    EXPECT_EQ(saved.PrevLinks[4], 32767);
}

TEST_F(RegulatorDialogsTest, AFailedPlanWriteIsShownAndKeepsTheWindowOpen)
{
    ASSERT_TRUE(QFile::remove(PlanPath()));
    PidParam1Logic logic(plant.ctx, Regulator);
    // The texts are all valid, so the refusal comes from the write. The fields are set before it,
    // and unlike the flap's dialog, this window does not take them back.
    EXPECT_FALSE(logic.cmdSet_Click({ "1", "2", "3", "4", "5" }));
    EXPECT_TRUE(plant.dialogs.Contains(QStringLiteral("не записаны в файл плана")));
    EXPECT_EQ(Eq(Regulator).PrevLinks[4], 5) << "the record stays changed in memory";
}

// --- inverter operation --------------------------------------------------------

TEST_F(RegulatorDialogsTest, InverterOperationDefaultsTheSetpointAndShowsItInAmperes)
{
    InvertorOperLogic logic(plant.ctx, Inverter);
    logic.Form_Load();
    // The setpoint counts half amperes: a stored zero becomes 20, shown as 10 amperes, and the
    // load writes this default to the file at once.
    EXPECT_EQ(logic.View().Setpoint, 20);
    EXPECT_EQ(logic.View().Current, QStringLiteral("10"));
    EXPECT_EQ(PulseView(Stored(Inverter)).CurrentSetpointHalfAmps(), 20);
    // The linked element's name goes in with its padding to 32 characters, so spaces stand before
    // the closing bracket.
    EXPECT_EQ(logic.View().LinkCaption,
        QStringLiteral("регулировать ток  (") + QStringLiteral("Нория 1").leftJustified(32) + QStringLiteral(")"));
    EXPECT_TRUE(logic.Form_Activate());

    logic.UpDnCurr_Change(37);
    // 37 half amperes are 18,5. A change of the spinner reaches the record immediately, but the
    // file waits for the button.
    EXPECT_EQ(logic.View().Current, QStringLiteral("18,5"));
    EXPECT_EQ(PulseView(Eq(Inverter)).CurrentSetpointHalfAmps(), 37);
    EXPECT_EQ(PulseView(Stored(Inverter)).CurrentSetpointHalfAmps(), 20) << "saved only by УСТАНОВИТЬ";
    ASSERT_TRUE(logic.cmdSetR_Click());
    EXPECT_EQ(PulseView(Stored(Inverter)).CurrentSetpointHalfAmps(), 37);
}

TEST_F(RegulatorDialogsTest, InverterModeIsSavedAtOnceAndColoursTheMark)
{
    MimicElements layout;
    layout.Size(plant.tables.EquipCount);
    // The mimic is pointed at a local object, so the layout can be used only within this test's
    // body.
    plant.mimic.Layout = &layout;
    EquipRecord& eq = Eq(Inverter);
    // Creates the drawn parts of the inverter, among them the indicator whose colour follows the
    // mode.
    CreatePulseAutoWidget(layout, eq, Inverter, 0, 0);
    // Looks the indicator up at each call, so it returns the current colour. If there is none it
    // gives -2, which equals neither of the expected colours.
    auto mark = [&] {
        for (const MimicPart& part : layout.Element(Inverter)->Parts)
            if (part.Role == MimicPartRole::Indicator)
                return part.BackColor;
        return -2;
    };
    ASSERT_EQ(mark(), VbRgb(255, 0, 0));

    // -1 stands for automatic and 0 for manual, as the saved AutoMode values below confirm.
    PulseView(eq).CurrentRegulationAuto() = -1;
    InvertorOperLogic logic(plant.ctx, Inverter);
    logic.Form_Load();
    EXPECT_TRUE(logic.View().Auto);
    EXPECT_TRUE(logic.View().ControlsVisible);
    EXPECT_EQ(mark(), VbRgb(0, 255, 0)) << "opening selects the stored mode, as a click does";

    // Empties the list of changed elements that the load has filled, so that the check after the
    // click sees only what the click itself marked.
    plant.mimic.TakeChanged();
    logic.optHand_Click();
    EXPECT_FALSE(logic.View().ControlsVisible);
    EXPECT_EQ(mark(), VbRgb(255, 0, 0));
    EXPECT_EQ(Stored(Inverter).AutoMode, 0);
    EXPECT_EQ(plant.mimic.TakeChanged(), std::vector<int> { Inverter }) << "the mimic repaints the frame";
    logic.optAuto_Click();
    EXPECT_EQ(mark(), VbRgb(0, 255, 0));
    EXPECT_EQ(Stored(Inverter).AutoMode, -1);
}

TEST_F(RegulatorDialogsTest, InverterOperationWithoutAUsableLinkClosesOnActivation)
{
    // No element, a negative index and an index beyond the element count. Loading copes with each;
    // it is the activation that answers false, which tells the window to close.
    for (qint16 linked : { qint16(0), qint16(-1), qint16(plant.tables.EquipCount + 1) }) {
        PulseView(Eq(Inverter)).LinkedElement() = linked;
        InvertorOperLogic logic(plant.ctx, Inverter);
        logic.Form_Load();
        EXPECT_FALSE(logic.View().HasLink) << linked;
        EXPECT_FALSE(logic.Form_Activate()) << linked;
    }
}

// --- inverter test -----------------------------------------------------------

TEST_F(RegulatorDialogsTest, InverterTestWritesTenthsRoundedDown)
{
    auto& registers = plant.tables.Images.ModbusRegB;
    // Registers are addressed by device row and number: 102 holds the inverter's frequency and 103
    // the elevator's current, both in tenths.
    registers.Set(qint16(123), 1, 102);
    registers.Set(qint16(-7), 3, 103);
    InvertorDebugLogic logic(plant.ctx, Inverter);
    logic.Form_Load();
    EXPECT_EQ(logic.txtF(), QStringLiteral("12,3"));
    EXPECT_EQ(logic.txtI(), QStringLiteral("-0,7"));

    // Tenths go down, not towards zero: 123.4 becomes 123, but -12.5 becomes -13. Point and comma
    // both count as decimal separators.
    const struct
    {
        const char* text;
        qint16 tenths;
    } cases[] = { { "12.34", 123 }, { "12,34", 123 }, { "-1.25", -13 }, { "0", 0 } };
    for (const auto& c : cases) {
        ASSERT_TRUE(logic.comSave_Click(QString::fromLatin1(c.text), QString::fromLatin1(c.text))) << c.text;
        EXPECT_EQ(registers.At(1, 102), c.tenths) << c.text;
        EXPECT_EQ(registers.At(3, 103), c.tenths) << c.text;
    }
    EXPECT_EQ(plant.dialogs.Count(), 0);

    // A refused current leaves the frequency written before it.
    EXPECT_FALSE(logic.comSave_Click(QStringLiteral("5"), QStringLiteral("4000")));
    // 4000 would be 40000 tenths, beyond 16 bits. The frequency is stored first, so its 50
    // remains, while the current keeps the 0 from the last case above.
    EXPECT_EQ(registers.At(1, 102), 50);
    EXPECT_EQ(registers.At(3, 103), 0);
    EXPECT_EQ(plant.dialogs.Texts(), QStringList { QStringLiteral("ОШИБКА ВВОДА!") });
}

TEST_F(RegulatorDialogsTest, InverterTestRefusesDevicesOutsideTheImageBeforeWritingAnything)
{
    auto& registers = plant.tables.Images.ModbusRegB;
    // 0 and 53 lie on either side of the accepted device numbers.
    for (qint16 device : { qint16(0), qint16(53) }) {
        // Each of the two elements gets the bad device in turn while the other has its proper one,
        // so the test covers both ends of the link.
        for (int element : { Inverter, Elevator }) {
            Eq(Inverter).Chan[0].Controller = 2;
            Eq(Elevator).Chan[0].Controller = 4;
            Eq(element).Chan[0].Controller = device;
            plant.dialogs.Clear();
            InvertorDebugLogic logic(plant.ctx, Inverter);
            logic.Form_Load();
            EXPECT_EQ(element == Inverter ? logic.txtF() : logic.txtI(), QString()) << device;
            EXPECT_FALSE(logic.comSave_Click(QStringLiteral("1"), QStringLiteral("1"))) << device;
            EXPECT_EQ(plant.dialogs.Texts(), QStringList { QStringLiteral("ОШИБКА ВВОДА!") }) << device;
            // Also holds when only the elevator's device is bad: both devices are checked before
            // the first write, whereas a bad number in the current's box is found only after the
            // frequency is stored.
            EXPECT_EQ(registers.At(1, 102), 0) << device;
            EXPECT_EQ(registers.At(3, 103), 0) << device;
        }
    }
    // No linked element: the current's box stays empty, nothing is written.
    Eq(Elevator).Chan[0].Controller = 4;
    Eq(Inverter).Chan[0].Controller = 2;
    // Both devices are valid again here, so the missing link is the only reason left for the
    // refusal.
    PulseView(Eq(Inverter)).LinkedElement() = 0;
    InvertorDebugLogic logic(plant.ctx, Inverter);
    logic.Form_Load();
    EXPECT_EQ(logic.txtI(), QString());
    EXPECT_FALSE(logic.comSave_Click(QStringLiteral("1"), QStringLiteral("1")));
    EXPECT_EQ(registers.At(1, 102), 0);
}

}  // namespace
}  // namespace granary::test
