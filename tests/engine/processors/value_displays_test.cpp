// The controller address check and the small value displays: weigher
// totals, dosing sums, distributor position codes and weigher gate pictures.
#include "engine/processors/value_displays.h"

#include "engine/processors/text_field.h"
#include "engine/processors/value_plant.h"
#include "exchange/weight_display.h"
#include "model/controller_record.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(CheckIoAddress, Table)
{
    ControllerTable c;  // 8 cards of 8 channels, the presets
    struct Case
    {
        int controller, card, channel, kind;
        qint16 result;
    } cases[] = {
        { 31, 8, 8, 0, 1 },
        { 32, 1, 1, 0, -1 },
        { 0, 1, 1, 0, -1 },
        { 1, 0, 1, 0, -1 },
        { 1, 1, 0, 0, -1 },
        { 1, 9, 1, 0, -1 },
        { 1, 1, 9, 0, -1 },
        { 1, 0, 1, 3, 1 },
        { 1, 0, 0, 3, -1 },
        { 32, 0, 1, 3, -1 },
        { 1, 1, 1, 2, 0 },
        { 257, 1, 1, 0, -1 },  // not a byte
        { 1, 1, -1, 3, -1 },
    };
    for (const Case& k : cases)
        EXPECT_EQ(CheckIoAddress(c, k.controller, k.card, k.channel, k.kind), k.result)
            << k.controller << "," << k.card << "," << k.channel << " kind " << k.kind;
    c.MaxNumSlots = 64;
    c.MaxNumChannInSlot = 32;
    EXPECT_EQ(CheckIoAddress(c, 1, 64, 32, 0), 1);
}

TEST(ScaleTotal, CutToThreeDecimalsAndLoggedOnChange)
{
    test::ValuePlant p;
    const int el = 7;
    EquipRecord& eq = p.AddItem(el, ElementMode::ScaleTotal, 0);
    eq.Chan[0] = { 0x105, 2, 3, 4 };  // shift tag 5 (low byte of the flags)
    eq.TechNum = QStringLiteral(" Весы 1 ").leftJustified(16);
    const auto total = [&](const QVariant& value) {
        p.images.ScaleData.Set(value, 1, 2, 3);
        ShowScaleTotal(p.ctx, el);
        return p.Caption(el);
    };
    const auto& logged = p.processLog.ShiftValues;

    EXPECT_TRUE(total(QVariant()).isNull());  // nothing arrived: 0 is never written
    EXPECT_EQ(total(12.3456), QStringLiteral("12,345"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged.back().Name, QStringLiteral("Весы 1"));
    EXPECT_DOUBLE_EQ(logged.back().Value, 12.345);
    EXPECT_EQ(logged.back().Tag, 5);
    EXPECT_EQ(total(12.3459), QStringLiteral("12,345"));  // the same total: nothing logged
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(total(-0.0004), QStringLiteral("-0,001"));  // toward minus infinity
    EXPECT_EQ(total(0.0), QStringLiteral("-0,001"));

    // A caption that holds no number counts as -300.
    p.mimic.Element(el)->Caption = QStringLiteral("----");
    EXPECT_EQ(total(-300.0), QStringLiteral("----"));
    EXPECT_EQ(total(-299.0), QStringLiteral("-299"));

    // Controller counters in place of the weigher values.
    eq.Chan[1].Flags = 1;
    p.images.AnalogLongs.Set(qint32(4711), 1, 2, 3);
    ShowScaleTotal(p.ctx, el);
    EXPECT_EQ(p.Caption(el), QStringLiteral("4711"));
}

TEST(DosingSum, AddsTheTotalsOfLinkedTextFields)
{
    test::ValuePlant p;
    const int el = 9;
    EquipRecord& sum = p.AddItem(el, ElementMode::DosingSum, 0);
    p.AddItem(2, ElementMode::Text, PictureKind::TextField);
    p.AddItem(3, ElementMode::Text, PictureKind::TextField);
    p.AddItem(4, ElementMode::Machine, PictureKind::Conveyor);
    p.tables.EquipState[2].Total = 1200;
    p.tables.EquipState[3].Total = 345;
    p.tables.EquipState[4].Total = 100000;
    sum.NextLinks[0] = 4;
    ShowDosingSum(p.ctx, el);
    EXPECT_TRUE(p.Caption(el).isNull());  // no text field linked: the box keeps its text

    sum.NextLinks[1] = 2;
    sum.NextLinks[5] = 3 + 1024;  // a code with a position
    ShowDosingSum(p.ctx, el);
    EXPECT_EQ(p.Caption(el), QStringLiteral("1545 кг"));
}

TEST(PositionCode, SiloNameOfTheDistributorsCode)
{
    test::ValuePlant p;
    const int el = 5;
    const int silos = 8;
    EquipRecord& eq = p.AddItem(el, ElementMode::Text, PictureKind::TextField);
    eq.Flags = 1;
    eq.Chan[0] = { 0, 2, 1, 0 };
    eq.Chan[2].Channel = silos;
    EquipRecord& system = p.AddItem(silos, ElementMode::Silo, PictureKind::Silo);
    system.SystemNum = 3;
    SiloSectionRecord& row = p.tables.SiloGroups[2].Sections[1];
    row.PosCodes[4] = 5;
    row.SiloNames[4] = QStringLiteral("*12  ");
    row.PosCodes[6] = 6;
    row.SiloNames[6] = QStringLiteral("бункр");

    const auto show = [&](int inputByte) {
        p.images.InputWords.Set(qint32(inputByte), 1, 0);
        ProcessTextField(p.ctx, el);  // handed over by the text field's flag
        return p.Caption(el);
    };
    // The code comes highest bit first: 0b10100000 is code 5.
    EXPECT_EQ(show(0xA0), QStringLiteral("*12  "));
    EXPECT_EQ(p.tables.EquipState[silos].Value, 5);
    p.mimic.Element(el)->Caption = QStringLiteral("x");
    EXPECT_EQ(show(0xA0), QStringLiteral("x"));  // the same code writes nothing
    EXPECT_EQ(show(0), QStringLiteral("?????"));
    p.mimic.Element(el)->Caption = QStringLiteral("x");
    EXPECT_EQ(show(0x60), QStringLiteral("x"));  // code 6: a name, not a number: nothing shown
    EXPECT_EQ(show(0x40), QStringLiteral("?????"));  // code 2: no silo has it
}

TEST(ScaleGatePicture, CodeFromTheWeighersGateOrBottom)
{
    test::ValuePlant p;
    ScaleWeightTable weights;
    weights.ScaleStatusHigh[1] = 2;  // gate of weigher 2
    weights.ScaleStatusLow[1] = 1;  // bottom of weigher 2
    p.valueLinks.Weights = &weights;
    struct Case
    {
        qint16 flags;
        qint16 code;
    } cases[] = { { 0x200, 2 }, { 0x100, 1 }, { 0x300, 0 } };
    for (const Case& c : cases) {
        EquipRecord& eq = p.AddItem(3, ElementMode::Machine, PictureKind::AboveScaleGate);
        eq.Flags = c.flags;
        eq.Chan[0].Controller = 2;
        p.tables.EquipState[3].RunState = -1;
        ShowScaleGatePicture(p.ctx, 3);
        // Kept even though no picture file exists here.
        EXPECT_EQ(p.tables.EquipState[3].RunState, c.code) << c.flags;
    }
}

}  // namespace
}  // namespace granary
