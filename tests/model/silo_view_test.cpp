// The silo, bunker, tripper and cooler views write the stored field each
// meaning names, at that field's offset and width, and nothing else.
#include "model/silo_view.h"
#include "support/field_view_bytes.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::F64Bytes;
using test::I16Bytes;
using test::U8Bytes;

TEST(SiloView, PlanRecordMeaningsLandOnTheirBytes)
{
    // Each row gives a label, a write through the view, the expected offset and the expected
    // bytes. 0x1234 has two different bytes, so a swapped or half-written word shows up.
    // PropertiesShown is a single byte and takes 0x5A instead.
    const test::PlanFieldCase cases[] = {
        { "SiloView.TripperCar", [](EquipRecord& eq) { SiloView(eq).TripperCar() = 0x1234; }, 484, I16Bytes() },
        { "SiloView.SiloGroup", [](EquipRecord& eq) { SiloView(eq).SiloGroup() = 0x1234; }, 314, I16Bytes() },
        { "SiloView.TripperControllerWord", [](EquipRecord& eq) { SiloView(eq).TripperControllerWord() = 0x1234; }, 486,
            I16Bytes() },
        { "SiloView.SiloCorpsMask", [](EquipRecord& eq) { SiloView(eq).SiloCorpsMask() = 0x1234; }, 520, I16Bytes() },
        { "SiloView.PropertiesShown", [](EquipRecord& eq) { SiloView(eq).PropertiesShown() = 0x5A; }, 479,
            U8Bytes() },
    };
    test::ExpectPlanFields(cases);
}

TEST(SiloView, RunStateMeaningsLandOnTheirBytes)
{
    // The trolley words are an array from offset 128 with two bytes each, so word 9 is at 128 + 9
    // * 2 = 146. Checking the first and the last of them fixes both start and stride.
    const test::StateFieldCase cases[] = {
        { "SiloState.TripperTarget", [](EquipStateRecord& st) { SiloState(st).TripperTarget() = 0x1234; }, 254,
            I16Bytes() },
        { "SiloState.TrolleyWords[0]", [](EquipStateRecord& st) { SiloState(st).TrolleyWords()[0] = 0x1234; }, 128,
            I16Bytes() },
        { "SiloState.TrolleyWords[9]", [](EquipStateRecord& st) { SiloState(st).TrolleyWords()[9] = 0x1234; }, 146,
            I16Bytes() },
        { "SiloState.TrolleyChanged", [](EquipStateRecord& st) { SiloState(st).TrolleyChanged() = 0x1234; }, 2,
            I16Bytes() },
        { "SiloState.BunkerQuantity", [](EquipStateRecord& st) { SiloState(st).BunkerQuantity() = 1234.5; }, 182,
            F64Bytes() },
        { "CoolerState.RegulatorMode", [](EquipStateRecord& st) { CoolerState(st).RegulatorMode() = 1234.5; }, 182,
            F64Bytes() },
    };
    // BunkerQuantity and RegulatorMode share the double at 182, so a record can hold only one of
    // them; which view fits depends on the kind of equipment.
    test::ExpectStateFields(cases);
}

}  // namespace
}  // namespace granary
