/*
 * Runs one table of texts through five trimming functions and compares each result with its own
 * column. A row thus shows side by side where the functions part ways, and a change to one of them
 * that leaks into another fails in that other's column.
 */
#include "util/text_trim.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// The trims differ only in what counts as padding: the cases put a NUL, a tab
// and interior characters where one of them would go wrong. A field read up to
// its NUL keeps its blanks.
TEST(TextTrim, EachTrimDropsOnlyItsPadding)
{
    const QChar nul(0);
    struct Case
    {
        const char* name;
        QString text;
        QString trim;
        // Blanks and NULs go from the ends while a tab stays: "ab", two NULs and a blank become
        // "ab", and eight NULs become empty. A NUL between letters is kept.
        QString plan;
        // A tab goes here as well, and a NUL between letters comes out as a blank.
        QString white;
        QString planEnd;
        QString beforeNul;
    };
    const Case cases[] = {
        { "blanks around", QStringLiteral("  Нория 1  "), QStringLiteral("Нория 1"), QStringLiteral("Нория 1"),
            QStringLiteral("Нория 1"), QStringLiteral("  Нория 1"), QStringLiteral("  Нория 1  ") },
        { "only blanks", QStringLiteral("    "), QString(), QString(), QString(), QString(), QStringLiteral("    ") },
        { "empty", QString(), QString(), QString(), QString(), QString(), QString() },
        { "tab is data to Trim", QStringLiteral("\tx "), QStringLiteral("\tx"), QStringLiteral("\tx"),
            QStringLiteral("x"), QStringLiteral("\tx"), QStringLiteral("\tx ") },
        { "doubled blanks inside kept", QStringLiteral(" a  b "), QStringLiteral("a  b"), QStringLiteral("a  b"),
            QStringLiteral("a  b"), QStringLiteral(" a  b"), QStringLiteral(" a  b ") },
        { "NUL padding", QStringLiteral("ab") + nul + nul + QLatin1Char(' '), QStringLiteral("ab") + nul + nul,
            QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("ab") },
        { "NUL inside", QStringLiteral(" a") + nul + QStringLiteral("b "), QStringLiteral("a") + nul + QStringLiteral("b"),
            QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("a b"),
            QStringLiteral(" a") + nul + QStringLiteral("b"), QStringLiteral(" a") },
        { "never written", QString(8, nul), QString(8, nul), QString(), QString(), QString(), QString() },
    };
    // An expected QString() also matches an empty result that is not null, since QString compares
    // the two as equal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Trim(c.text), c.trim);
        EXPECT_EQ(TrimPlanText(c.text), c.plan);
        EXPECT_EQ(TrimWhiteSpace(c.text), c.white);
        EXPECT_EQ(TrimPlanTextEnd(c.text), c.planEnd);
        EXPECT_EQ(TextBeforeNul(c.text), c.beforeNul);
    }
}

}  // namespace
}  // namespace granary
