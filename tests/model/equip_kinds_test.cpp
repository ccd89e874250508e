#include "model/equip_kinds.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// A kind byte the table has no row for (a damaged plan, a newer project) has
// no traits, whatever its value.
TEST(EquipKinds, KindsWithoutARowHaveNoTraits)
{
    for (int kind : { -1, 0, 4, 69, 255, 256, 100000 }) {
        const EquipKindTraits& t = KindTraits(kind);
        EXPECT_FALSE(t.statusInput || t.equipPanel || t.bunkerPanel || t.xmlByName || t.xmlWhenSensorListed) << kind;
    }
    EXPECT_TRUE(KindTraits(PictureKind::Bunker).bunkerPanel);
    EXPECT_FALSE(KindTraits(PictureKind::Bunker).equipPanel);
}

}  // namespace
}  // namespace granary
