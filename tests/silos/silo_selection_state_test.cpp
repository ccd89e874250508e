// The silo-selection views write the stored field each meaning names, at that
// field's offset and width, and nothing else.
#include "silos/silo_selection_state.h"
#include "support/field_view_bytes.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::I16Bytes;

TEST(SiloSelectionState, MeaningsLandOnTheirBytes)
{
    // Flag2 2, Value 122, PosTarget 256.
    const test::StateFieldCase state[] = {
        { "TopSilo", [](EquipStateRecord& st) { SiloSelectionState(st).TopSilo() = 0x1234; }, 256, I16Bytes() },
        { "TopSiloDirect", [](EquipStateRecord& st) { SiloSelectionState(st).TopSiloDirect() = 0x1234; }, 2,
            I16Bytes() },
        { "TripperSilo", [](EquipStateRecord& st) { SiloSelectionState(st).TripperSilo() = 0x1234; }, 122, I16Bytes() },
    };
    test::ExpectStateFields(state);
    // Param600 484; channel row k at 348 + 8k, its channel word at +6.
    const test::PlanFieldCase plan[] = {
        { "TripperCar", [](EquipRecord& eq) { SiloSelectionView(eq).TripperCar() = 0x1234; }, 484, I16Bytes() },
        { "BottomSilo(0)", [](EquipRecord& eq) { SiloSelectionView(eq).BottomSilo(0) = 0x1234; }, 354, I16Bytes() },
        { "BottomSilo(7)", [](EquipRecord& eq) { SiloSelectionView(eq).BottomSilo(7) = 0x1234; }, 410, I16Bytes() },
    };
    test::ExpectPlanFields(plan);
}

TEST(SiloSelectionState, ABottomSiloIsChosenByItsRowFlags)
{
    EquipRecord eq;
    eq.Chan[3].Flags = 1;
    const EquipRecord& selection = eq;
    EXPECT_TRUE(SiloSelectionView(selection).BottomSiloChosen(3));
    EXPECT_FALSE(SiloSelectionView(selection).BottomSiloChosen(2));
    EXPECT_FALSE(SiloSelectionView(selection).BottomSiloChosen(-1));
    EXPECT_FALSE(SiloSelectionView(selection).BottomSiloChosen(SiloSelectionSlots));
}

}  // namespace
}  // namespace granary
