#pragma once
// The project's interlock rule files <ProjectBase>_switchOff.lgc and
// <ProjectBase>_switchOn.lgc: groups of four lines "n:" equipment number,
// "s:" readable source, "c:" the expression in reverse Polish notation,
// "t:" the delay in seconds.
#include "interlocks/rule_expression.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace granary {

// One rule as the scan runs it: its item, delay and expression taken from
// the texts once, and its own delay clock.
struct RuleRun
{
    qint16 equip = 0;
    qint32 delayMs = 0;
    RuleExpression expression;
    qint32 timer = 0;  // ms the expression has been true after the clock started
    qint16 timing = 0;  // 1 once the clock runs
    bool firstOfItem = false;  // the first rule of its item in the file
    bool reported = false;  // a fault of the rule has been reported
    const char* problem = nullptr;  // why the texts cannot make a rule
};

struct LogicRules
{
    // Four texts per rule, as the files give them: the number text, the
    // source text, the expression in lower case, the delay text.
    QStringList SwitchOffRules;
    QStringList SwitchOnRules;

    // The rules as the passes run them, made from the texts at the first pass.
    std::vector<RuleRun> OffRuns;
    std::vector<RuleRun> OnRuns;

    // Every fault found in the files or in a rule, each reported once.
    QStringList Reports;

    int SwitchOffCount() const { return int(SwitchOffRules.size() / 4); }
    int SwitchOnCount() const { return int(SwitchOnRules.size() / 4); }
};

// Reads one rule file into `rules`. A group is four lines with the prefixes
// in place (case-sensitive) and something after each; a line that breaks a
// group drops that group only: reading goes on at the next "n:" line, and
// each dropped stretch is added to `dropped`. False when the file exists but
// cannot be read.
bool ReadLogicRuleFile(const QString& path, QStringList& rules, QStringList* dropped = nullptr);

// The switch-off rules, then the switch-on rules; a missing file gives no
// rules. Dropped groups and unreadable files go to the log and to
// `rules.Reports`.
void LoadLogicRules(const QString& projectBase, LogicRules& rules);

}  // namespace granary
