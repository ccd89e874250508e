// Tripper positions of the one plant that has fixed lists.
#include "sites/site_tables.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(SiteTables, FilledOnlyForTheirPlant)
{
    // Both calls fill the same struct, so a list left behind by either name shows up.
    // "мелькаторн_2" checks that a name which merely starts like the plant's does not match.
    SiteTables other;
    InitSiteTables(QStringLiteral("мелькаторн_2"), other);
    InitSiteTables(QStringLiteral("elev"), other);
    EXPECT_TRUE(other.TrolleyPosList1.empty());
    EXPECT_TRUE(other.TrolleyPosList2.empty());
    EXPECT_TRUE(other.TrolleyPosList3.empty());
    EXPECT_TRUE(TrolleyPositionTexts(other, 1).isEmpty());

    SiteTables t;
    InitSiteTables(QStringLiteral("мелькаторн"), t);
    ASSERT_EQ(t.TrolleyPosList1.size(), 66u);
    ASSERT_EQ(t.TrolleyPosList2.size(), 64u);
    ASSERT_EQ(t.TrolleyPosList3.size(), 64u);
    EXPECT_EQ(std::vector<double>(t.TrolleyPosList1.begin(), t.TrolleyPosList1.begin() + 8),
        (std::vector<double> { 0, 141, 131, 171, 132, 142, 172, 133 }));
    EXPECT_EQ(std::vector<double>(t.TrolleyPosList2.begin(), t.TrolleyPosList2.begin() + 8),
        (std::vector<double> { 0, 161, 122, 132, 162, 123, 133, 163 }));
    // With 64 entries and 12 empty places at the end, entry 51 is the last filled one, so this
    // slice checks the numbers right up to the tail.
    EXPECT_EQ(std::vector<double>(t.TrolleyPosList3.begin() + 48, t.TrolleyPosList3.begin() + 52),
        (std::vector<double> { 325, 355, 326, 151 }));
    // Entry 52 is the last filled place of list 1 (66 - 13 = 53 is the first empty one) and holds
    // a fraction, which the text test below relies on.
    EXPECT_EQ(t.TrolleyPosList1[52], 336.346);

    // Each list ends in its run of empty places, and only there (after the first entry).
    struct Tail
    {
        const std::vector<double>* list;
        size_t zeros;
    } tails[] = { { &t.TrolleyPosList1, 13 }, { &t.TrolleyPosList2, 13 }, { &t.TrolleyPosList3, 12 } };
    for (const Tail& tail : tails) {
        const size_t n = tail.list->size();
        // Entry 0 is zero in each list without belonging to the tail, hence the start at 1. For
        // list 1 the entries 53 to 65 must be zero and 1 to 52 must not.
        for (size_t k = 1; k < n; ++k)
            EXPECT_EQ((*tail.list)[k] == 0, k >= n - tail.zeros) << "entry " << k;
    }
}

TEST(SiteTables, PositionWindowLinesByTripper)
{
    SiteTables t;
    InitSiteTables(QStringLiteral("мелькаторн"), t);
    const QStringList first = TrolleyPositionTexts(t, 1);
    ASSERT_EQ(first.size(), 66);
    EXPECT_EQ(first[0], QStringLiteral("0"));
    EXPECT_EQ(first[1], QStringLiteral("141"));
    // The fraction is written with a decimal comma, unlike the literal in the table.
    EXPECT_EQ(first[52], QStringLiteral("336,346"));
    EXPECT_EQ(TrolleyPositionTexts(t, 3).size(), 64);
    // Tripper numbers run from 1 to 3, and a number on either side gives an empty list.
    EXPECT_TRUE(TrolleyPositionTexts(t, 0).isEmpty());
    EXPECT_TRUE(TrolleyPositionTexts(t, 4).isEmpty());
}

}  // namespace
}  // namespace granary
