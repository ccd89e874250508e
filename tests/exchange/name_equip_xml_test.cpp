/*
 * Checks which plant items are reported to outside systems, by building one slot per case and
 * asking for a verdict on it. The verdict depends on the picture kind, the name, whether the slot
 * is in use and, for bunkers, whether the item's index is in the listed set.
 */
#include "exchange/name_equip_xml.h"
#include "model/equip_kinds.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// The name is blank-padded to 32 characters, so the name rule has to cope with trailing blanks.
EquipRecord Slot(int kind, const char* name)
{
    EquipRecord eq;
    eq.InUse = 1;
    eq.PictureType = quint8(kind);
    eq.Name = QString::fromUtf8(name).leftJustified(32, QLatin1Char(' '));
    return eq;
}

// Which kinds the outside systems hear of, and which names keep one back.
TEST(NameEquipXml, ReportedKindsAndNames)
{
    const struct
    {
        int kind;
        const char* name;
        bool listed;
        bool reported;
    } cases[] = {
        { PictureKind::PneumaticNetElement, "Циклон 1", false, true },
        { PictureKind::BucketElevatorG, "Нория 3", false, true },
        { PictureKind::Separator, "Сепаратор 2", false, true },
        { PictureKind::Flap, "Клапан 7", false, true },
        { PictureKind::Gate, "Задвижка 4", false, true },
        { PictureKind::Gate, "Задвижка", false, false },
        { PictureKind::Flap, "Клапан перекидной", false, false },
        { PictureKind::Separator, "датчики сепаратора", false, false },
        { PictureKind::Bunker, "Бункер 1", true, true },
        { PictureKind::Bunker, "Бункер 2", false, false },
        { PictureKind::Conveyor, "Конвейер 5", true, false },
        { PictureKind::SluiceGate, "Шлюз 1", false, false },
    };
    for (const auto& c : cases) {
        // The set holds the same index 5 that is passed in. Being listed decides for a bunker but
        // does not help a conveyor.
        const QSet<int> listed = c.listed ? QSet<int> { 5 } : QSet<int> {};
        EXPECT_EQ(IsReportedEquip(Slot(c.kind, c.name), 5, listed), c.reported) << c.kind << ' ' << c.name;
    }
    // A numbered gate like the reported one above, so only InUse at 0 can hold it back.
    EquipRecord empty = Slot(PictureKind::Gate, "Задвижка 9");
    empty.InUse = 0;
    EXPECT_FALSE(IsReportedEquip(empty, 5, {}));
}

}  // namespace
}  // namespace granary
