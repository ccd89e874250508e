// Level-meter and DCON value displays.
#include "engine/processors/level_displays.h"

#include "engine/processors/analog.h"
#include "engine/processors/value_plant.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

constexpr int El = 6;

// Height and distance are given in centimetres and the caption in metres with a decimal comma:
// 1500 - 430 = 1070 cm shows as "10,7 м". A distance beyond the height, 1600 against 1500, is held
// at "0 м" and does not go negative.
TEST(DistanceLevel, HeightMinusDistanceInMetres)
{
    struct Case
    {
        int heightCm;
        int distanceCm;
        const char* caption;
    } cases[] = { { 1500, 430, "10,7 м" }, { 1500, 1500, "0 м" }, { 1500, 1600, "0 м" }, { 1234, 0, "12,34 м" } };
    for (const Case& c : cases) {
        test::ValuePlant p;
        EquipRecord& eq = p.AddItem(El, ElementMode::Analog, PictureKind::ModbusRtuRegister);
        eq.Param600 = qint16(c.heightCm);
        eq.Chan[0].Controller = 3;
        // Controller 3 is read from index 2, so the image counts controllers from zero.
        p.busImages.ModbusRegD.Set(qint16(c.distanceCm), 2, 0);
        p.cycle.FirstCycle = true;  // the first scan always writes
        ProcessAnalogChannel(p.ctx, El);  // handed over by its picture type
        EXPECT_EQ(p.Caption(El), QString::fromUtf8(c.caption)) << c.distanceCm;
    }
}

TEST(DistanceLevel, SilentMeterShowsQuestionMarksUntilItAnswers)
{
    test::ValuePlant p;
    EquipRecord& eq = p.AddItem(El, ElementMode::Analog, PictureKind::ModbusRtuRegister);
    eq.Param600 = 1500;
    eq.Chan[0].Controller = 3;
    p.busImages.ModbusRegD.Set(qint16(430), 2, 0);
    p.cycle.FirstCycle = true;
    ShowDistanceLevel(p.ctx, El);
    p.cycle.FirstCycle = false;
    p.cycle.CycleTimeMs = 1000;
    // 44 scans of 1000 ms after the first one, still within the limit; the two calls after the
    // loop take the silence past it.
    for (int k = 1; k < 45; ++k)
        ShowDistanceLevel(p.ctx, El);
    EXPECT_EQ(p.Caption(El), QStringLiteral("10,7 м"));  // 45000 ms: not yet
    ShowDistanceLevel(p.ctx, El);
    ShowDistanceLevel(p.ctx, El);
    EXPECT_EQ(p.Caption(El), QStringLiteral("?????"));
    EXPECT_EQ(p.BackColor(El), VbRgb(255, 200, 200));

    // A nonzero entry at the controller's index marks a fresh answer. The register still holds
    // 430, so the caption returns because of this mark and not because of a new value. The call
    // clears the mark, so each answer has to set it again.
    p.busImages.LotLevels.Set(qint16(1), 2);
    ShowDistanceLevel(p.ctx, El);
    EXPECT_EQ(p.Caption(El), QStringLiteral("10,7 м"));
    EXPECT_EQ(p.BackColor(El), VbRgb(240, 240, 240));
    EXPECT_EQ(p.busImages.LotLevels.At(2), 0);
}

// Only the whole form gain*x+offset or gain*x-offset counts, with spaces ignored and either
// decimal sign accepted. Any other text falls back to gain 1 and offset 0 together: "2*x" does not
// keep its 2.
TEST(DconValue, ScalingText)
{
    struct Case
    {
        const char* text;
        float gain;
        float offset;
    } cases[] = { { "0.25*x+4", 0.25f, 4 }, { "2*x-10", 2, -10 }, { "2*x", 1, 0 }, { "x+4", 1, 0 },
        { " 1,5 * x + 0,5 ", 1.5f, 0.5f }, { "2*x+4+5", 1, 0 }, { "", 1, 0 } };
    for (const Case& c : cases) {
        const DconScaling s = ParseDconScaling(QString::fromUtf8(c.text));
        EXPECT_FLOAT_EQ(s.Gain, c.gain) << c.text;
        EXPECT_FLOAT_EQ(s.Offset, c.offset) << c.text;
    }
}

TEST(DconValue, ShowsScaledReadingOnChange)
{
    test::ValuePlant p;
    EquipRecord& eq = p.AddItem(El, ElementMode::Analog, PictureKind::DconDevice);
    eq.Chan[0] = { 0, 2, 0, 5 };  // module 2, channel 5
    // The scaling text is padded with blanks to 64 characters, which the parser has to tolerate.
    eq.PictureFile = QStringLiteral("0.25*x+4").leftJustified(64);
    // Module 2, channel 5 is index 1, 4 here; 0.25 * 20 + 4 = 9.
    p.busImages.DconValues.Set(QVariant(20.0f), 1, 4);
    p.cycle.FirstCycle = true;
    ProcessAnalogChannel(p.ctx, El);
    EXPECT_EQ(p.Caption(El), QStringLiteral("9"));
    p.cycle.FirstCycle = false;
    // A marker caption: any write by the next scan would replace it. The first-scan flag must be
    // off by now, as that scan writes regardless of change.
    p.mimic.Element(El)->Caption = QStringLiteral("x");
    ProcessAnalogChannel(p.ctx, El);
    EXPECT_EQ(p.Caption(El), QStringLiteral("x"));  // same reading: nothing written

    p.busImages.DconValues.Set(QVariant(QStringLiteral("err")), 1, 4);
    ProcessAnalogChannel(p.ctx, El);
    EXPECT_EQ(p.Caption(El), QStringLiteral("x"));  // no number: nothing shown
    // 0.25 * 1.234 + 4 = 4.3085, shown rounded to two decimals.
    p.busImages.DconValues.Set(QVariant(1.234), 1, 4);
    ProcessAnalogChannel(p.ctx, El);
    EXPECT_EQ(p.Caption(El), QStringLiteral("4,31"));
}

}  // namespace
}  // namespace granary
