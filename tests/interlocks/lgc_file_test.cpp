// The rule viewers' reader: one rule found by its number line, and the
// source text rendered as coloured Russian lines.
#include "interlocks/lgc_file.h"
#include "support/plant_fixture.h"
#include "util/cp1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Covers the path from a rule file to coloured text: the reader finds an item's rule by number,
// and the renderer turns its source into runs, taking item names from the plant tables. Three
// items are set up with names padded to 32 characters, which must appear trimmed in the output.
// Render tests the second half alone, from a source string; WriteRules feeds the reader through a
// real Windows-1251 file.
struct RuleViewerPlant : ::testing::Test
{
    RuleViewerPlant()
    {
        plant.AddItem(12, 1, 1).Name = QStringLiteral("Нория 12").leftJustified(32);
        plant.AddItem(15, 1, 1).Name = QStringLiteral("Транспортер 15").leftJustified(32);
        plant.AddItem(5, 1, 1).Name = QStringLiteral("Вентилятор").leftJustified(32);
    }

    QString WriteRules(const QString& text)
    {
        const QString path = dir.path() + QStringLiteral("/proj_switchOn.lgc");
        QFile file(path);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this helper returns the
        // path. The QFile closes on return, so the text is on disk for the reader.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ToCp1251(text));
        return path;
    }

    RichExpr Render(const char* source) { return RenderRuleSource(QString::fromUtf8(source), plant.tables); }

    QTemporaryDir dir;
    PlantFixture plant;
};

TEST_F(RuleViewerPlant, TheExampleRendersAsThreeColouredLines)
{
    // The text between slashes after a reference is not shown; the name comes from the tables.
    const RichExpr expr = Render("eqp(12)/Н1/ & !eqp(15)");
    ASSERT_TRUE(expr.ok);
    EXPECT_EQ(expr.Text(), QStringLiteral("\"Нория 12\" в норме\nИ\n\"Транспортер 15\" НЕ в норме"));
    // Runs are compared one by one because Text() would look the same with wrong colours or merged
    // runs. A plain reference is red, a negated one blue, and operators and line breaks are black.
    const std::vector<RichRun> runs {
        { "\"", RichRed, false },
        { "Нория 12", RichRed, true },
        { "\" в норме", RichRed, false },
        { "\n", RichBlack, false },
        { "И", RichBlack, false },
        { "\n", RichBlack, false },
        { "\"", RichBlue, false },
        { "Транспортер 15", RichBlue, true },
        { "\" НЕ в норме", RichBlue, false },
    };
    EXPECT_EQ(expr.runs, runs);
}

TEST_F(RuleViewerPlant, RenderingFailsOrStopsAsTheGrammarSays)
{
    struct Case
    {
        const char* source;
        bool ok;
        const char* text;
    } cases[] = {
        { "!& eqp(5)", false, "(Невозможно распознать выражение!)" },
        { "eqp(5) & !", false, "(Невозможно распознать выражение!)" },
        { "eqp(5))", false, "(Невозможно распознать выражение!)" },
        { "(eqp(5)", true, "(\n\"Вентилятор\" в норме" },
        { "!(eqp(5) | EQP(12))", true, "НЕ\n(\n\"Вентилятор\" в норме\nИЛИ\n\"Нория 12\" в норме\n)" },
        { "eqp(5) 7 eqp(12)", true, "\"Вентилятор\" в норме" },
        { "eqp(5) & 7", false, "(Невозможно распознать выражение!)" },
        { " eqp(5)", true, "" },
        { "eqp(99)", false, "(Невозможно распознать выражение!)" },
        { "eqp(5", false, "(Невозможно распознать выражение!)" },
        // A name without its closing "/" ends the rendering before the reference.
        { "eqp(12) & eqp(5)/Вент", true, "\"Нория 12\" в норме\nИ" },
    };
    for (const Case& c : cases) {
        const RichExpr expr = Render(c.source);
        EXPECT_EQ(expr.ok, c.ok) << c.source;
        EXPECT_EQ(expr.Text(), QString::fromUtf8(c.text)) << c.source;
    }
    const RichExpr negated = Render("!(eqp(5))");
    // Negating a group colours its own signs too: the first run is the negation and the last the
    // closing bracket, both blue.
    EXPECT_EQ(negated.runs.front().color, RichBlue);
    EXPECT_EQ(negated.runs.back().color, RichBlue);
    EXPECT_EQ(Render("eqp(5) & 7").runs.front().color, RichRed);
}

TEST_F(RuleViewerPlant, ReaderFindsTheFirstRuleOfAnItemInAnyCase)
{
    CLgcFile reader;
    // The name differs in case from the file WriteRules creates, so the lookup must ignore case.
    reader.SetFile(dir.path() + QStringLiteral("/PROJ_SwitchOn.lgc"));
    EXPECT_FALSE(reader.ReadExpr(12));  // no file yet
    // The first rule mentions eqp(12) but belongs to item 5, so a search through the text would
    // hit the wrong one. Item 12 then has two rules, and the earlier one must win despite its
    // capitals and blanks.
    WriteRules(QStringLiteral("n:5\r\ns:eqp(12)\r\nc:eqp(12)\r\nt:3\r\n"
                              "  N: 12 \r\nS: eqp(5) & eqp(15) \r\nc:x\r\nT:7\r\n"
                              "n:12\r\ns:second\r\nc:y\r\nt:9\r\n"
                              "n:15\r\nc:no source\r\n"));
    ASSERT_TRUE(reader.ReadExpr(12));
    EXPECT_EQ(reader.Expr(), QStringLiteral("eqp(5) & eqp(15)"));
    EXPECT_EQ(reader.ExecTime(), 7);
    // A rule without its source line, and an item without rules, leave the
    // last results as they were.
    EXPECT_FALSE(reader.ReadExpr(15));
    EXPECT_FALSE(reader.ReadExpr(4));
    // Two failed reads later the result for item 12 is still there, and rendering works from it.
    EXPECT_EQ(reader.Expr(), QStringLiteral("eqp(5) & eqp(15)"));
    EXPECT_EQ(reader.SetExpr2Rich(plant.tables).Text(),
        QStringLiteral("\"Вентилятор\" в норме\nИ\n\"Транспортер 15\" в норме"));
}

}  // namespace
}  // namespace granary::test
