// Finding elements by index, name word and controller address.
#include "commands/equip_search.h"
#include "model/sensor_table.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks three ways of finding elements in the plant tables: by slot index, by a word of the name
// and by a three-part controller address. The tests that search tables start from a fresh
// SearchPlant of 511 slots, where just 1, 2, 509, 510 and 511 hold an item, then change single
// records and compare what the search returns. The filled slots sit at both ends, so a loop that
// stops one short of EquipCount fails here.
struct SearchPlant : PlantFixture
{
    SearchPlant()
        : PlantFixture(511)
    {
        tables.Sensors.Resize(tables.EquipCount);
        for (int i : { 1, 2, 509, 510, 511 })
            AddItem(i, 1, 15).Name = QStringLiteral("Элемент %1").arg(i).leftJustified(32);
    }
};

TEST(SearchIndexEquip, EverySlotUpToEquipCountIsFound)
{
    SearchPlant plant;
    struct Case
    {
        // Signed and optional, so that a negative number and a missing one can be put to the
        // search like an ordinary index.
        std::optional<qint16> index;
        IndexSearch result;
    };
    // Slot 3 lies in range but was given no item, so it is Unused; 0, -1, 512 and no number at all
    // are NoSuchIndex.
    const Case cases[] = {
        { 1, IndexSearch::Found },
        { 509, IndexSearch::Found },
        { 510, IndexSearch::Found },
        { 511, IndexSearch::Found },
        { 512, IndexSearch::NoSuchIndex },
        { 0, IndexSearch::NoSuchIndex },
        { -1, IndexSearch::NoSuchIndex },
        { std::nullopt, IndexSearch::NoSuchIndex },
        { 3, IndexSearch::Unused },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchIndexEquip(plant.tables, c.index), c.result) << (c.index ? *c.index : -9999);
    EXPECT_EQ(IndexSearchMessage(IndexSearch::NoSuchIndex), QStringLiteral("Нет такого индекса"));
    EXPECT_EQ(IndexSearchMessage(IndexSearch::Unused), QStringLiteral("Выбраной индекс не задействованый!"));
    // A name of blanks and NULs counts as no name.
    plant.tables.Equip[4].Name = QString(16, QLatin1Char(' ')) + QString(16, QChar(0));
    EXPECT_EQ(SearchIndexEquip(plant.tables, 4), IndexSearch::Unused);
}

TEST(SearchNumber, ReadsWholeSixteenBitNumbers)
{
    EXPECT_EQ(SearchNumber(QStringLiteral(" 12 ")), std::optional<qint16>(12));
    // A fraction is cut to its whole part, whereas 40000 is above 32767, the largest qint16, and
    // is refused instead of wrapping to a negative index.
    EXPECT_EQ(SearchNumber(QStringLiteral("2,5")), std::optional<qint16>(2));
    EXPECT_EQ(SearchNumber(QStringLiteral("40000")), std::nullopt);
    EXPECT_EQ(SearchNumber(QStringLiteral("абв")), std::nullopt);
}

TEST(SearchNameEquip, MatchesTheTrimmedWordCaseSensitivelyUpToTheLastSlot)
{
    SearchPlant plant;
    plant.tables.Equip[2].Name = QStringLiteral("  Нория 2").leftJustified(32);
    plant.tables.Equip[511].Name = QStringLiteral("Нория 511").leftJustified(32);
    plant.tables.Equip[509].Name = QStringLiteral("нория малая").leftJustified(32);
    EXPECT_EQ(SearchNameEquip(plant.tables, QStringLiteral(" Нория ")), (std::vector<int> { 2, 511 }));
    EXPECT_EQ(SearchNameEquip(plant.tables, QStringLiteral("нория")), (std::vector<int> { 509 }));
    EXPECT_TRUE(SearchNameEquip(plant.tables, QStringLiteral("Сепаратор")).empty());
}

TEST(SearchAdressEquip, ListsAnElementOncePerMatchingChannelOrSensorAddress)
{
    SearchPlant plant;
    // Item 2 matches twice, through channel row 3 and through the second address of its sensor 5,
    // so it appears twice in the result. Item 509 differs in the channel alone, 5 against 4, and
    // stays out.
    plant.tables.Equip[2].Chan[3] = { 0, 2, 1, 4 };
    plant.tables.Sensors.At(2, 5)->Addr[1] = { 0, 2, 1, 4 };
    plant.tables.Equip[511].Chan[0] = { 0, 2, 1, 4 };
    plant.tables.Equip[509].Chan[0] = { 0, 2, 1, 5 };
    EXPECT_EQ(SearchAdressEquip(plant.tables, 2, 1, 4), (std::vector<int> { 2, 2, 511 }));
    EXPECT_TRUE(SearchAdressEquip(plant.tables, 7, 7, 7).empty());
}

}  // namespace
}  // namespace granary::test
