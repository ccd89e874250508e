// Loading the interlock rule files: strictly four lines a rule.
#include "interlocks/logic_rules_load.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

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
        { "a blank line shifts the rest", { "n:1", "s:А", "c:E", "t:0", "", "n:2", "s:Б", "c:F", "t:1" },
            { "1", "А", "e", "0" } },
        { "upper-case prefix", { "N:1", "s:А", "c:E", "t:0" }, {} },
        { "nothing after a prefix", { "n:1", "s:А", "c:E", "t:" }, {} },
        { "bad group, good group", { "n:1", "x:А", "c:E", "t:0", "n:2", "s:Б", "c:F", "t:5" }, { "2", "Б", "f", "5" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        ASSERT_TRUE(dir.WriteLines(QStringLiteral("elev_SwitchOff.lgc"), c.lines));
        LogicRules rules;
        LoadLogicRules(dir.FilePath(QStringLiteral("elev")), rules);
        EXPECT_EQ(rules.SwitchOffRules, c.rules);
        EXPECT_TRUE(rules.SwitchOnRules.isEmpty());
    }
}

TEST(LogicRulesLoad, BothFilesAndNoFiles)
{
    test::TempStation dir;
    LogicRules none;
    LoadLogicRules(dir.FilePath(QStringLiteral("elev")), none);
    EXPECT_EQ(none.SwitchOffCount() + none.SwitchOnCount(), 0);

    ASSERT_TRUE(dir.WriteLines(QStringLiteral("elev_switchOn.lgc"), { "n:3", "s:x", "c:Y", "t:2" }));
    LogicRules rules;
    LoadLogicRules(dir.FilePath(QStringLiteral("elev")), rules);
    EXPECT_EQ(rules.SwitchOffCount(), 0);
    EXPECT_EQ(rules.SwitchOnRules, (QStringList { "3", "x", "y", "2" }));
}

}  // namespace
}  // namespace granary
