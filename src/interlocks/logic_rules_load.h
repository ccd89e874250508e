#pragma once
// The project's interlock rule files <ProjectBase>_switchOff.lgc and
// <ProjectBase>_switchOn.lgc: groups of four lines "n:" equipment number,
// "s:" readable source, "c:" the expression in reverse Polish notation,
// "t:" the delay in seconds.
#include <QString>
#include <QStringList>

namespace granary {

struct LogicRules
{
    // Four texts per rule, as the scan reads them by position: the number
    // text, the source text, the expression in lower case, the delay text.
    QStringList SwitchOffRules;
    QStringList SwitchOnRules;

    int SwitchOffCount() const { return int(SwitchOffRules.size() / 4); }
    int SwitchOnCount() const { return int(SwitchOnRules.size() / 4); }
};

// Reads one rule file into `rules`, taking its lines strictly in fours. A
// group whose four prefixes are not in place, or that has nothing after a
// prefix, is dropped; a last group short of lines too. False when the file
// exists but cannot be read.
bool ReadLogicRuleFile(const QString& path, QStringList& rules);

// The switch-off rules, then the switch-on rules; a missing file gives no
// rules. A file that cannot be read ends the loading.
void LoadLogicRules(const QString& projectBase, LogicRules& rules);

}  // namespace granary
