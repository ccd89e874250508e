/*
 * Tests the step from a plan header to usable equipment tables. A capacity code becomes a slot
 * count and a code base, the line count is brought into range, and both end up in a PlanLayout
 * that sizes the tables. Where a check can refuse, its result holds either a value or a refusal
 * text quoting the bad number. The code base then serves to pack an equipment index and a position
 * into one number and to take them apart again. Base zero stands for having no plan, and each
 * index then resolves to slot 0.
 */
#include "model/equip_index.h"
#include "model/equip_record.h"
#include "model/plan_capacity.h"
#include "model/tables.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(PlanCapacity, CodeGivesSlotCountAndCodeBase)
{
    struct Case
    {
        qint32 code;
        qint16 count;
        qint16 base;
    };
    // The codes 511, 767 and 1023 are taken as slot counts. The other codes here fall back to 511
    // slots. The base is the power of two above the highest index, 512 or 1024, so an index cannot
    // run into the position part of a code.
    const Case cases[] = {
        { 767, 767, 1024 },
        { 1023, 1023, 1024 },
        { 511, 511, 512 },
        { 100, 511, 512 },
        { 0, 511, 512 },
        { -5, 511, 512 },
        { 5000, 511, 512 },
        { 1024, 511, 512 },
        { 32767, 511, 512 },
    };
    for (const Case& c : cases) {
        const PlanCheck<PlanCapacity> r = CapacityFromCode(c.code);
        // The assertion has to come before the lines that dereference Value, since it ends the
        // test when no value is there.
        ASSERT_TRUE(r.Value) << c.code;
        EXPECT_EQ(r.Value->EquipCount, c.count) << c.code;
        EXPECT_EQ(r.Value->EquipCodeBase, c.base) << c.code;
        EXPECT_EQ(r.Value->EquipCodeDiv, c.base) << c.code;
        EXPECT_TRUE(r.Refusal.isEmpty()) << c.code;
    }
}

TEST(PlanCapacity, UnknownOrOversizedCodeIsRefusedWithItsValue)
{
    // 512, 800 and 1022 lie between accepted counts and get no fallback, while 70000 and -40000 do
    // not fit sixteen bits.
    for (const qint32 code : { 512, 800, 1022, 70000, -40000 }) {
        const PlanCheck<PlanCapacity> r = CapacityFromCode(code);
        EXPECT_FALSE(r.Value) << code;
        EXPECT_TRUE(r.Refusal.contains(QString::number(code))) << code;
        EXPECT_TRUE(r.Refusal.contains(QStringLiteral("КОД ЕМКОСТИ"))) << code;
    }
}

TEST(PlanCapacity, LineCountIsClampedAndMustFitSixteenBits)
{
    // Counts are clamped to 256..512, so 100 gives 256 and 600 gives 512. 32768 is one past the
    // largest qint16 and is refused, not clamped to 512.
    EXPECT_EQ(MimicLineCountFrom(100).Value, 256);
    EXPECT_EQ(MimicLineCountFrom(300).Value, 300);
    EXPECT_EQ(MimicLineCountFrom(600).Value, 512);
    EXPECT_EQ(MimicLineCountFrom(-3).Value, 256);
    EXPECT_FALSE(MimicLineCountFrom(32768).Value);

    PlanHeaderRecord h;
    // The capacity code is valid here, so the refusal can only come from the line count.
    h.LineCount = 70000;
    h.CapacityCode = 767;
    PlanCheck<PlanLayout> layout = PlanLayoutFromHeader(h);
    EXPECT_FALSE(layout.Value);
    EXPECT_TRUE(layout.Refusal.contains(QStringLiteral("70000")));

    h.LineCount = 400;
    layout = PlanLayoutFromHeader(h);
    ASSERT_TRUE(layout.Value);
    EXPECT_EQ(layout.Value->MimicLineCount, 400);
    EXPECT_EQ(layout.Value->Capacity.EquipCount, 767);
}

TEST(EquipCodes, IndexAndPositionComeBackAndBaseZeroNamesTheEmptySlot)
{
    // A code is position * base + index: 2 * 1024 + 17 = 2065. Dividing 2065 by 1024 gives
    // position 2 and remainder 17.
    EXPECT_EQ(EquipCode(17, 2, 1024), 2065);
    EXPECT_EQ(CodeIndex(2065, 1024), 17);
    EXPECT_EQ(CodePosition(2065, 1024), 2);
    EXPECT_EQ(EquipCode(511, 3, 512), 2047);
    EXPECT_EQ(CodeIndex(2047, 512), 511);
    EXPECT_EQ(CodePosition(2047, 512), 3);
    EXPECT_EQ(CodeIndex(2065, 0), 0);
    EXPECT_EQ(CodePosition(2065, 0), 0);
}

TEST(EquipTables, SizedFromTheLayoutAndEmptyForARefusedPlan)
{
    Tables t;
    SizeEquipTables(t, PlanLayout { 300, PlanCapacity { 767, 1024, 1024 } });
    EXPECT_EQ(t.EquipCount, 767);
    EXPECT_EQ(t.MimicLineCount, 300);
    // One entry more than the slot count, because slot 0 exists but holds no equipment; the valid
    // indexes end at 767.
    EXPECT_EQ(t.Equip.size(), 768u);
    EXPECT_EQ(t.EquipState.size(), 768u);
    EXPECT_EQ(t.EquipStateSaved.size(), 768u);
    EXPECT_TRUE(IsEquipIndex(t, 767));
    EXPECT_FALSE(IsEquipIndex(t, 768));
    EXPECT_EQ(t.CodeIndex(3 * 1024 + 767), 767);

    // Marks an old entry before the tables are sized again for an empty layout, which leaves just
    // the blank slot 0.
    t.Equip[5].InUse = 1;
    SizeEquipTables(t, PlanLayout {});
    EXPECT_EQ(t.EquipCount, 0);
    EXPECT_EQ(t.Equip.size(), 1u);
    EXPECT_EQ(t.Equip[0].InUse, 0);
    EXPECT_FALSE(IsEquipIndex(t, 1));
    // 1029 is 1024 + 5 and would give index 5 under the earlier base, so 0 shows that the base was
    // reset too.
    EXPECT_EQ(t.CodeIndex(1029), 0);
}

}  // namespace
}  // namespace granary
