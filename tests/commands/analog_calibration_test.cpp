// The calibration points of an analog channel: the measuring wizard, the
// typed-in points, the one-point correction and its restore, the simulated
// code; and that the scan converts with what they store.
#include "commands/analog_calibration.h"
#include "engine/processors/analog.h"
#include "menu_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Index of the channel under test in both Equip and EquipState.
constexpr int Analog = 9;

// One analog channel on a plant with a real plan file. Eq() is the record in memory and Stored()
// the one read back from disk, so a test can tell a change in memory from a saved one.
class AnalogCalibrationTest : public ::testing::Test
{
protected:
    AnalogCalibrationTest()
    {
        EquipRecord& eq = plant.AddItem(Analog, 9, 0);
        eq.Name = QStringLiteral("Ток нории").leftJustified(32);
        // Flags, controller, card, channel. The address counts from 1 while the images count from
        // 0, so 2, 3, 4 here is 1, 2, 3 in SetCode and Converted.
        eq.Chan[0] = { 0, 2, 3, 4 };
        eq.CropIdx = 3;
        eq.Scale = 1.0f;
        eq.PrevLinks[5] = 7;  // a zero value the wizard must not touch before it completes
        // Written last, so that the plan file starts out equal to the record in memory.
        plant.WritePlan();
    }

    EquipRecord& Eq() { return plant.tables.Equip[Analog]; }
    // A record that cannot be read becomes a default one, so a failed write shows up as wrong
    // values in the comparisons.
    EquipRecord Stored() const
    {
        return ReadEquipRecord(plant.settings.ProjectBase + QStringLiteral(".pln11"), Analog).value_or(EquipRecord {});
    }
    void SetCode(qint16 code) { plant.tables.Images.AnalogInputs.Set(code, 1, 2, 3); }
    // One measurement of the wizard: a new raw code before every sample.
    void Measure(AnalogCalibrationWizard& wizard, std::array<qint16, 5> samples)
    {
        int taken = 0;
        for (int tick = 1; tick <= CalibrationMeasurement::Ticks; ++tick) {
            // Ticks 1 to 3 present the first sample, 4 to 6 the second, and so on. The clamp keeps
            // the index inside the array once five samples are taken.
            SetCode(samples[size_t(std::min(taken, 4))]);
            const bool done = wizard.Tick(1000);
            // Tick must report completion on the last tick and on no earlier one.
            EXPECT_EQ(done, tick == CalibrationMeasurement::Ticks) << "tick " << tick;
            if (tick % 3 == 0)
                ++taken;
        }
    }
    // The value the scan converts a steady raw code to.
    double Converted(qint16 code)
    {
        SetCode(code);
        // Three passes match the averaging of 3 set through CropIdx, so codes from an earlier call
        // do not weigh on the result.
        for (int k = 0; k < 3; ++k)
            ProcessAnalogChannel(plant.ctx, Analog);
        return plant.tables.Images.AnalogValues.At(1, 2, 3);
    }

    MenuPlant plant;
};

TEST_F(AnalogCalibrationTest, WizardStoresTheTrimmedMeansAndChangesNothingBeforeItCompletes)
{
    plant.settings.WorkMode = true;
    AnalogCalibrationWizard wizard(plant.ctx, Analog);
    ASSERT_TRUE(wizard.Load());
    // A refused entry does not block the next one, and two different codes are accepted.
    EXPECT_FALSE(wizard.AcceptCode(QStringLiteral("123")));
    EXPECT_TRUE(wizard.AcceptCode(QStringLiteral("946")));
    EXPECT_TRUE(wizard.AcceptCode(QStringLiteral("862720")));

    // The lowest and highest samples are dropped: 90 and 300 go, (100 + 104 + 101) / 3 is 101.67,
    // and the fraction is cut to 101. A plain mean would give 139.
    Measure(wizard, { 100, 104, 90, 101, 300 });
    EXPECT_EQ(wizard.ZeroCode(), 0);  // taken with the value only
    EXPECT_EQ(wizard.TakeZeroValue(QStringLiteral("12,7")), AnalogCalibrationWizard::Entry::Taken);
    EXPECT_EQ(wizard.ZeroCode(), 101);
    // Abandoned here, the channel would be as it was.
    EXPECT_EQ(Eq().PrevLinks[5], 7);
    // The two marks show that a channel is calibrated. They may appear only with the complete set
    // of points, so they are still absent here.
    EXPECT_NE(Eq().PrevLinks[3], CalibratedMark1);

    // Without 0 and 1500 the mean is (900 + 910 + 905) / 3 = 905.
    Measure(wizard, { 900, 910, 905, 1500, 0 });
    // Finish writes both points and the marks to memory and plan together. The wizard cuts the
    // typed fraction, so 40,9 is stored as 40 and the earlier 12,7 as 12; the view below rounds
    // instead.
    EXPECT_EQ(wizard.Finish(QStringLiteral("40,9")), AnalogCalibrationWizard::Entry::Taken);
    const EquipRecord stored = Stored();
    EXPECT_EQ(stored.PrevLinks, Eq().PrevLinks);
    EXPECT_EQ(stored.PrevLinks[0], 101);
    EXPECT_EQ(stored.PrevLinks[1], 905);
    EXPECT_EQ(stored.PrevLinks[2], 40);
    EXPECT_EQ(stored.PrevLinks[5], 12);
    EXPECT_EQ(stored.PrevLinks[3], CalibratedMark1);
    EXPECT_EQ(stored.PrevLinks[4], CalibratedMark2);
    EXPECT_EQ(stored.Chan[1].Flags, 0);  // no real copies before the view stored any
}

TEST_F(AnalogCalibrationTest, WizardRefusesBadAddressesAndEntries)
{
    AnalogCalibrationWizard wizard(plant.ctx, Analog);
    ASSERT_TRUE(wizard.Load());
    Measure(wizard, { 1, 1, 1, 1, 1 });
    // A number that does not fit the record ends the click quietly.
    EXPECT_EQ(wizard.TakeZeroValue(QStringLiteral("40000")), AnalogCalibrationWizard::Entry::Ignored);
    // 40000 is above the 32767 a qint16 holds and is dropped without a message. The wizard still
    // waits for the value, so the next entry is judged afresh and a text that is no number does
    // raise one.
    EXPECT_TRUE(plant.mainWindow.FailureMsg.isEmpty());
    EXPECT_EQ(wizard.TakeZeroValue(QStringLiteral("ток")), AnalogCalibrationWizard::Entry::Refused);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(CalibCurrentRefusedText));

    // Addresses count from 1, so card 0 means the channel has no address. Load makes this check,
    // which is why a second wizard is built.
    Eq().Chan[0].Card = 0;
    AnalogCalibrationWizard unaddressed(plant.ctx, Analog);
    EXPECT_FALSE(unaddressed.Load());
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(CalibAddressRefusedText));
}

TEST_F(AnalogCalibrationTest, ViewStoresBothFormsRoundingHalvesToEven)
{
    // The order is zero code, second code, second value, zero value. Both point and comma are
    // accepted as the decimal sign.
    const std::array<QString, 4> entries { QStringLiteral("10"), QStringLiteral("1010"), QStringLiteral("4.5"),
        QStringLiteral("5,5") };
    ASSERT_EQ(StoreViewedCalibration(plant.ctx, Analog, entries), ViewStore::Stored);
    const EquipRecord stored = Stored();
    EXPECT_EQ(stored.PrevLinks[0], 10);
    EXPECT_EQ(stored.PrevLinks[1], 1010);
    // 4.5 goes down to 4 and 5.5 up to 6, the even neighbour each time. Rounding halves up would
    // give 5 here.
    EXPECT_EQ(stored.PrevLinks[2], 4);
    EXPECT_EQ(stored.PrevLinks[5], 6);
    // The view keeps the second point twice as whole numbers, in PrevLinks and in these two
    // fields. A later correction can thus replace the first copy and still be undone.
    EXPECT_EQ(stored.Param326, 1010);
    EXPECT_EQ(stored.Param324, 4);
    // The real copies keep the fractions that the whole-number fields lose.
    const CalibrationPoints p = ReadCalibrationPoints(stored);
    EXPECT_FLOAT_EQ(p.Value1, 4.5f);
    EXPECT_FLOAT_EQ(p.Value0, 5.5f);

    // One bad entry stores nothing.
    const EquipRecord before = Eq();
    EXPECT_EQ(StoreViewedCalibration(plant.ctx, Analog, { entries[0], QStringLiteral("x"), entries[2], entries[3] }),
        ViewStore::Refused);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(CalibViewRefusedText));
    EXPECT_EQ(StoreViewedCalibration(plant.ctx, Analog, { entries[0], QStringLiteral("40000"), entries[2], entries[3] }),
        ViewStore::Ignored);
    // Checked after both attempts: neither the refused text nor the ignored number may leave a
    // part of the entries behind.
    EXPECT_EQ(Eq(), before);
}

TEST_F(AnalogCalibrationTest, CorrectionNeedsFiftyCodesAboveZeroAndAPositiveValue)
{
    // The limit is measured from this zero code: 149 - 100 = 49 is too small, 150 - 100 = 50 is
    // just enough.
    Eq().PrevLinks[0] = 100;
    struct Case
    {
        qint16 avg;
        const char* actual;
        CorrectionResult result;
    } cases[] = {
        { 149, "20", CorrectionResult::CodeTooSmall },
        { 150, "abc", CorrectionResult::NotANumber },
        { 150, "0", CorrectionResult::InvalidValue },
        { 150, "0,5", CorrectionResult::InvalidValue },  // rounds to 0
        { 150, "20.5", CorrectionResult::Done },  // rounds to 20
    };
    // The one successful case stands last, so the values checked after the loop can come from it
    // alone.
    for (const Case& c : cases) {
        // The correction takes its code from this average in the state record, not from the raw
        // input.
        plant.tables.EquipState[Analog].Aux[20] = c.avg;
        EXPECT_EQ(CorrectCalibration(plant.ctx, Analog, QString::fromUtf8(c.actual)), c.result) << c.actual;
    }
    // The average becomes the code of the second point and the typed value, rounded half to even,
    // its value.
    EXPECT_EQ(Stored().PrevLinks[1], 150);
    EXPECT_EQ(Stored().PrevLinks[2], 20);
}

TEST_F(AnalogCalibrationTest, CorrectionAndRestoreReachTheScanOnceTheViewStoredRealPoints)
{
    plant.settings.WorkMode = true;
    ASSERT_EQ(StoreViewedCalibration(plant.ctx, Analog,
                  { QStringLiteral("0"), QStringLiteral("1000"), QStringLiteral("10,5"), QStringLiteral("0") }),
        ViewStore::Stored);
    // The line runs from code 0, value 0 to code 1000, value 10.5, so 500 gives 5.25. The
    // whole-number copy of 10 would give 5.0, so this proves the scan uses the real points.
    EXPECT_NEAR(Converted(500), 5.25, 1e-4);

    plant.tables.EquipState[Analog].Aux[20] = 500;
    // Moves the second point to code 500 with value 20 and keeps the zero point, so the same raw
    // code now converts to 20.
    ASSERT_EQ(CorrectCalibration(plant.ctx, Analog, QStringLiteral("20")), CorrectionResult::Done);
    EXPECT_NEAR(Converted(500), 20.0, 1e-4);
    EXPECT_FLOAT_EQ(ReadCalibrationPoints(Stored()).Value1, 20.0f);

    // The restore brings back the view's point, not the correction's.
    ASSERT_TRUE(RestoreCalibration(plant.ctx, Analog));
    EXPECT_EQ(Eq().PrevLinks[1], 1000);
    EXPECT_EQ(Eq().PrevLinks[2], 10);
    // The point comes back from the whole-number copy, as 1000 and 10, so 500 gives 5.0 and not
    // the 5.25 from before the correction.
    EXPECT_NEAR(Converted(500), 5.0, 1e-4);

    // The wizard keeps the real copies too.
    AnalogCalibrationWizard wizard(plant.ctx, Analog);
    ASSERT_TRUE(wizard.Load());
    Measure(wizard, { 100, 100, 100, 100, 100 });
    ASSERT_EQ(wizard.TakeZeroValue(QStringLiteral("2")), AnalogCalibrationWizard::Entry::Taken);
    Measure(wizard, { 600, 600, 600, 600, 600 });
    ASSERT_EQ(wizard.Finish(QStringLiteral("12")), AnalogCalibrationWizard::Entry::Taken);
    // The points are now 100 with 2 and 600 with 12: 2 + (350 - 100) * 10 / 500 = 7.
    EXPECT_NEAR(Converted(350), 7.0, 1e-4);
}

TEST_F(AnalogCalibrationTest, ImitationSwitchesOnWithTheCodeOnlyAndZeroSimulatesAs250)
{
    plant.settings.WorkMode = false;
    // Marks the channel as calibrated by hand, with second code and second value both 1000, so
    // that no wizard or view run is needed first.
    Eq().PrevLinks[3] = CalibratedMark1;
    Eq().PrevLinks[4] = CalibratedMark2;
    Eq().PrevLinks[1] = 1000;
    Eq().PrevLinks[2] = 1000;
    EquipStateRecord& st = plant.tables.EquipState[Analog];
    // The delta is accepted, but on its own it does not start the simulation; ManualSet stays 0
    // until a valid code arrives.
    EXPECT_TRUE(SetImitationDelta(plant.ctx, Analog, QStringLiteral("0")));
    EXPECT_EQ(st.ManualSet, 0);
    EXPECT_FALSE(SetImitationCode(plant.ctx, Analog, QStringLiteral("код")));
    EXPECT_EQ(st.ManualSet, 0);
    EXPECT_TRUE(SetImitationCode(plant.ctx, Analog, QStringLiteral("0")));
    EXPECT_EQ(st.ManualSet, -1);
    // The scan itself puts the simulated code into the raw input image, and a code of 0 arrives
    // there as 250.
    ProcessAnalogChannel(plant.ctx, Analog);
    EXPECT_EQ(plant.tables.Images.AnalogInputs.At(1, 2, 3), 250);
    StopImitation(plant.ctx, Analog);
    EXPECT_EQ(st.ManualSet, 0);
}

}  // namespace
}  // namespace granary::test
