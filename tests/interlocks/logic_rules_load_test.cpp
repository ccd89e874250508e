// Loading the interlock rule files: strictly four lines a rule.
#include "interlocks/logic_rules_load.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Checks how rule files become flat lists with four strings to a rule: number, source, compiled
// form and time. Lines are taken in fours, and a group counts only if its prefixes are exact and
// each is followed by text. The accepted text stays as written, such as the blank in " 7", except
// that the compiled form is lower-cased. A rejected group costs its own four lines, so the next
// one is still read in step.
TEST(LogicRulesLoad, GroupsOfFourWithTheirPrefixesInPlace)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        QStringList rules;
    } cases[] = {
        { "two groups and a stray line",
            { "n:12", "s:А и Б", "c:EQP(3) EQP(4) &", "t:0", "n: 7", "s:В", "c:EQP(5)", "t:10", "n:8" },
            { "12", "А и Б", "eqp(3) eqp(4) &", "0", " 7", "В", "eqp(5)", "10" } },
        { "a blank line after a group", { "n:1", "s:А", "c:E", "t:0", "", "n:2", "s:Б", "c:F", "t:1" },
            { "1", "А", "e", "0", "2", "Б", "f", "1" } },
        { "a wrong prefix drops its group only",
            { "n:1", "s:А", "x:E", "t:0", "n:2", "s:Б", "c:F", "t:1", "n:3", "s:В", "c:G", "t:2" },
            { "2", "Б", "f", "1", "3", "В", "g", "2" } },
        { "upper-case prefix", { "N:1", "s:А", "c:E", "t:0" }, {} },
        { "nothing after a prefix", { "n:1", "s:А", "c:E", "t:" }, {} },
        { "bad group, good group", { "n:1", "x:А", "c:E", "t:0", "n:2", "s:Б", "c:F", "t:5" }, { "2", "Б", "f", "5" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        // Written with a capital S, while other tests use elev_switchOff.lgc; the loader must find
        // either spelling.
        ASSERT_TRUE(dir.WriteLines(QStringLiteral("elev_SwitchOff.lgc"), c.lines));
        LogicRules rules;
        LoadLogicRules(dir.FilePath(QStringLiteral("elev")), rules);
        EXPECT_EQ(rules.SwitchOffRules, c.rules);
        // No switch-on file exists here, so its list must stay empty and not receive the
        // switch-off rules.
        EXPECT_TRUE(rules.SwitchOnRules.isEmpty());
    }
}

TEST(LogicRulesLoad, EachDroppedGroupIsReportedOnce)
{
    test::TempStation dir;
    // Two whole groups survive. The one with "x:" and the lone "n:4" at the end are dropped with a
    // report each, while the blank line is skipped silently.
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("elev_switchOff.lgc"),
        { "n:1", "s:А", "c:E", "t:0", "", "n:2", "s:Б", "x:F", "t:1", "n:3", "s:В", "c:G", "t:2", "n:4" }));
    LogicRules rules;
    LoadLogicRules(dir.FilePath(QStringLiteral("elev")), rules);
    EXPECT_EQ(rules.SwitchOffCount(), 2);
    // The blank line alone is no group; the broken group and the short last one are.
    EXPECT_EQ(rules.Reports.size(), 2) << rules.Reports.join(QLatin1Char('\n')).toStdString();
}

TEST(LogicRulesLoad, AnUnreadableSwitchOffFileDoesNotStopTheSwitchOnFile)
{
    test::TempStation dir;
    // A directory of that name makes the open fail even where file permissions would not stop the
    // test's user.
    ASSERT_TRUE(dir.MakeDir(QStringLiteral("elev_switchOff.lgc")));  // exists, cannot be read as a file
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("elev_switchOn.lgc"), { "n:3", "s:x", "c:Y", "t:2" }));
    LogicRules rules;
    LoadLogicRules(dir.FilePath(QStringLiteral("elev")), rules);
    EXPECT_EQ(rules.SwitchOnCount(), 1);
    // The single report is for the switch-off path; the switch-on rule is loaded regardless.
    EXPECT_EQ(rules.Reports.size(), 1);
}

TEST(LogicRulesLoad, BothFilesAndNoFiles)
{
    test::TempStation dir;
    LogicRules none;
    LoadLogicRules(dir.FilePath(QStringLiteral("elev")), none);
    // With neither file present, loading simply gives empty lists.
    EXPECT_EQ(none.SwitchOffCount() + none.SwitchOnCount(), 0);

    ASSERT_TRUE(dir.WriteLines(QStringLiteral("elev_switchOn.lgc"), { "n:3", "s:x", "c:Y", "t:2" }));
    LogicRules rules;
    LoadLogicRules(dir.FilePath(QStringLiteral("elev")), rules);
    EXPECT_EQ(rules.SwitchOffCount(), 0);
    // The rule lands in the switch-on list alone, with its compiled form lower-cased here too.
    EXPECT_EQ(rules.SwitchOnRules, (QStringList { "3", "x", "y", "2" }));
}

}  // namespace
}  // namespace granary
