/*
 * Runs the interlock rules over the equipment tables, one pass for switching off and one for
 * switching on. Both go through RunPass, which builds the run states from the rule texts when
 * needed, evaluates each rule, advances its delay clock and, once the delay is over, calls
 * SwitchOffByRule or SwitchOnByRule to issue the command. Each call of a pass counts as one cycle,
 * because it adds CycleTimeMs to the running clocks. The clocks live in the rule runs and are
 * copied to the item's state record. A rule with a fault is reported and does not hold up the
 * others.
 */
#include "interlocks/logic_rules_run.h"

#include "interlocks/logic_rules_load.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/element_modes.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/vb.h"

#include <QLoggingCategory>
#include <algorithm>

namespace granary {

Q_LOGGING_CATEGORY(lcRules, "granary.rules")

namespace {

// Element families the actions tell apart.
constexpr qint16 GateMode = 4;
constexpr qint16 PositioningGateFlag = 4;  // gate opened by a number of steps
constexpr qint16 ShownLogic = 11;          // the mimic's "логика" picture

// The run state of a rule taken from its four texts.
RuleRun MakeRun(const QStringList& texts, qsizetype first)
{
    RuleRun run;
    const std::optional<qint16> equip = CInt(Val(texts.at(first)));
    const std::optional<qint32> delay = CLng(Val(texts.at(first + 3)));
    run.expression = RuleExpression(texts.at(first + 2));
    if (!equip)
        run.problem = "an item number outside -32768 to 32767";
    else
        run.equip = *equip;
    // The product is formed in 64 bits so that the range test itself cannot overflow. 2147483
    // seconds still fit; 2147484 do not.
    if (delay && qint64(*delay) * 1000 >= -2147483648LL && qint64(*delay) * 1000 <= 2147483647LL)
        run.delayMs = *delay * 1000;
    else if (!run.problem)
        run.problem = "a delay too long to count in milliseconds";
    return run;
}

void BuildRuns(const QStringList& texts, std::vector<RuleRun>& runs)
{
    // Rebuilding starts all clocks of the list from zero and lets faults be reported again.
    runs.clear();
    const qsizetype count = texts.size() / 4;
    runs.reserve(size_t(count));
    for (qsizetype r = 0; r < count; ++r) {
        runs.push_back(MakeRun(texts, 4 * r));
        RuleRun& run = runs.back();
        // Compares only with the runs before this one. Items 5, 7, 5 give true, true, false.
        run.firstOfItem = std::none_of(runs.begin(), runs.end() - 1, [&](const RuleRun& o) { return o.equip == run.equip; });
    }
}

// A rule that cannot run is named once in the station log; it is skipped on
// every scan and the other rules go on.
void Report(LogicRules& rules, RuleRun& run, bool onPass, int index, const char* why)
{
    if (run.reported)
        return;
    run.reported = true;
    const QString text = QStringLiteral("%1 rule %2 (item %3) is not applied: %4")
                             .arg(onPass ? QStringLiteral("switch-on") : QStringLiteral("switch-off"))
                             .arg(index + 1)
                             .arg(run.equip)
                             .arg(QString::fromUtf8(why));
    qCWarning(lcRules).noquote() << text;
    rules.Reports << text;
}

// The gate commands carry travel times as 16-bit words of 100 ms.
std::optional<int> TimeWord(qint64 value)
{
    // The largest word, 32767, stands for 3276.7 seconds.
    if (value < 0 || value > 32767)
        return std::nullopt;
    return int(value);
}

void RunPass(PlantContext& plant, bool onPass)
{
    LogicRules& rules = plant.rules;
    const QStringList& texts = onPass ? rules.SwitchOnRules : rules.SwitchOffRules;
    std::vector<RuleRun>& runs = onPass ? rules.OnRuns : rules.OffRuns;
    // Only the number of rules is compared. Code that swaps the texts for the same number of
    // others must clear the runs itself, or the old ones keep running.
    if (qsizetype(runs.size()) != texts.size() / 4)
        BuildRuns(texts, runs);
    Tables& t = plant.tables;
    // The highest index that EquipCount and both tables allow. With a count of 10, 11 equipment
    // records and 9 states it is 8.
    const int last = std::min<int>(t.EquipCount, int(std::min(t.Equip.size(), t.EquipState.size())) - 1);
    const qint32 tick = plant.cycle.CycleTimeMs;

    for (size_t r = 0; r < runs.size(); ++r) {
        RuleRun& run = runs[r];
        if (run.problem) {
            Report(rules, run, onPass, int(r), run.problem);
            continue;
        }
        const int n = run.equip;
        if (n < 1 || n > last) {
            Report(rules, run, onPass, int(r), "an item outside the equipment table");
            continue;
        }
        const EquipRecord& eq = t.Equip[size_t(n)];
        EquipStateRecord& st = t.EquipState[size_t(n)];
        // A pending command, a blocked item or an empty slot holds its rules and clocks.
        if (st.Countdown > 0 || eq.InUse == 0 || st.Blocked != 0)
            continue;

        const RuleOutcome outcome = run.expression.Evaluate(RuleScope { t, n, n, onPass });
        switch (outcome.kind) {
        case RuleOutcome::Kind::Value:
            break;
        case RuleOutcome::Kind::Invalid:
            // Must come before Report, which sets the flag; in the other order the message would
            // never be shown.
            if (!run.reported)
                plant.dialogs.Notify(QString::fromUtf8(InvalidTokenMessage));
            Report(rules, run, onPass, int(r), "an invalid token");
            continue;
        case RuleOutcome::Kind::NoResult:
            Report(rules, run, onPass, int(r), "the expression computes no result");
            continue;
        case RuleOutcome::Kind::Failed:
            Report(rules, run, onPass, int(r), outcome.failure);
            continue;
        }

        const qint16 result = outcome.value;
        if (result <= 0) {
            // Only the elapsed time is cleared. A clock already started stays started, so the next
            // true scan counts its tick at once.
            run.timer = 0;
        } else {
            // A local copy, so the adjustments for gates below do not change the item's recorded
            // state.
            qint16 s = st.RunState;
            bool applies;
            if (!onPass) {
                // Gates in state 2 or 3 are open to both passes. The off pass acts on states 1 and
                // 3, for gates also 2; the on pass acts on 0 and 2, for gates also 3.
                if (eq.Mode == GateMode && s == 2)
                    s = 1;
                applies = s == 1 || s == 3;
            } else {
                if (eq.Mode == GateMode && s == 3)
                    s = 2;
                applies = s == 0 || s == 2;
            }
            bool act = false;
            if (!applies) {
                // The item is already where the rule wants it, so the clock is fully reset and the
                // delay starts afresh the next time.
                run.timing = 0;
                run.timer = 0;
            } else if (run.delayMs <= 0) {
                act = true;
            } else if (run.timing <= 0) {
                // The first true scan only starts the clock.
                run.timing = 1;
            } else {
                // Added in 64 bits and capped, so a long tick cannot wrap the timer to a negative
                // value.
                run.timer = qint32(std::min<qint64>(qint64(run.timer) + tick, 2147483647LL));
                // The delay must be exceeded, not just reached. With a delay of 3000 and a tick of
                // 1000, scan 1 starts the clock, scans 2 to 4 count to 3000 and scan 5 acts at
                // 4000.
                if (run.timer > run.delayMs) {
                    run.timing = 0;
                    run.timer = 0;
                    act = true;
                }
            }
            if (act) {
                const char* why = nullptr;
                if (!onPass) {
                    // The flag has to be set before the command is issued, so the old value is
                    // saved here and put back if the command is refused with a reason.
                    const qint16 before = st.CmdFlag;
                    st.CmdFlag = 1;  // the machine processor logs the stop as one by a rule
                    why = SwitchOffByRule(plant, n);
                    if (why)
                        st.CmdFlag = before;
                } else {
                    why = SwitchOnByRule(plant, n);
                    if (!why)
                        st.ShownState = ShownLogic;
                }
                if (why)
                    Report(rules, run, onPass, int(r), why);
            }
        }
        // Both passes write this field, so it holds the answer of the item's rule evaluated last.
        st.LogicOffActive = VbBool(result != 0);

        // The item's record shows the longest-running clock of its rules:
        // "tmr" and the status history read it there.
        qint32& itemTimer = onPass ? st.LogicOnTimer : st.LogicOffTimer;
        qint16& itemTiming = onPass ? st.LogicOnDone : st.LogicOffDone;
        // The first rule overwrites the values of the previous scan; with the maximum alone the
        // shown clock could never fall. Rules at 2000 and 5000 ms show 2000, then 5000.
        if (run.firstOfItem) {
            itemTimer = run.timer;
            itemTiming = run.timing;
        } else {
            itemTimer = std::max(itemTimer, run.timer);
            itemTiming = std::max(itemTiming, run.timing);
        }
    }
}

}  // namespace

// Returns null or the reason why the command could not be given. Null does not mean that a command
// went out: it also covers flaps and gates that need none. The index is not checked here; RunPass
// does that before calling.
const char* SwitchOffByRule(PlantContext& plant, int index)
{
    const EquipRecord& eq = plant.tables.Equip[size_t(index)];
    EquipStateRecord& st = plant.tables.EquipState[size_t(index)];
    const bool network = plant.settings.WorkMode;
    // A flap is positioned by its routes, never switched by a rule.
    if (ModeTraits(eq.Mode).twoPositionFlap)
        return nullptr;
    switch (eq.Mode) {
    case GateMode: {
        // TimeParam times 10 gives units of 100 ms, so 60 becomes 600, one minute. 3276 still fits
        // the word and 3277 does not. The limit matters only in network mode, where the word is
        // sent.
        const std::optional<int> word = TimeWord(qint64(eq.TimeParam) * 10);
        if (network && !word)
            return "a gate travel time outside 16 bits";
        // Cleared before the early return below, so a gate that needs no command also loses its
        // recorded position; SwitchOnByRule sends a positioning gate no new network command while
        // this is above zero.
        GateState(st).AutoOpened() = 0;  // the gate's opened position
        if (GateView(eq).AutoOff() > 0 || st.RunState == 0 || st.InRepair != 0)
            return nullptr;
        if (network)
            plant.commandSlots.GateClose(plant, index, *word, GateMoveCode::Move);
        else
            plant.commandSlots.StopEquipOutputs(plant, index);
        return nullptr;
    }
    default: {
        const qint32 timeout = ModeTraits(eq.Mode).switchedMachine ? 2500 : 4500;
        if (network)
            plant.commandSlots.SwitchEquip(plant, index, 0, timeout);
        else
            plant.commandSlots.WriteEquipCommand(plant, index, 0, timeout);
        return nullptr;
    }
    }
}

// Follows the same null-or-reason rule as SwitchOffByRule. Switched machines are started directly,
// gates follow their own path, and any other mode is left alone.
const char* SwitchOnByRule(PlantContext& plant, int index)
{
    const EquipRecord& eq = plant.tables.Equip[size_t(index)];
    EquipStateRecord& st = plant.tables.EquipState[size_t(index)];
    const bool network = plant.settings.WorkMode;
    if (ModeTraits(eq.Mode).switchedMachine) {
        if (network)
            plant.commandSlots.ExecOnEquip(plant, index);
        else
            plant.commandSlots.WriteEquipCommand(plant, index, 255, 4000);
        return nullptr;
    }
    if (eq.Mode != GateMode)
        return nullptr;
    if (GateView(eq).AutoOff() > 0 || st.RunState == 1 || st.InRepair != 0)
        return nullptr;
    // Without the flag the gate runs for its full travel time; with it, the time comes from a
    // number of steps.
    if ((eq.Flags & PositioningGateFlag) == 0) {
        if (!network) {
            plant.commandSlots.StartEquipOutputs(plant, index);
            return nullptr;
        }
        const std::optional<int> word = TimeWord(qint64(eq.TimeParam) * 10);
        if (!word)
            return "a gate travel time outside 16 bits";
        plant.commandSlots.GateOpen(plant, index, *word, GateMoveCode::Move);
        return nullptr;
    }
    if (!network) {
        plant.commandSlots.StartEquipOutputs(plant, index);
    } else {
        // The steps were already given, and a second command would move the gate further than
        // asked.
        if (GateState(st).AutoOpened() > 0)
            return nullptr;
        // 20 steps at a GateStep100ms of 5 give a word of 100, which is 10 seconds.
        const std::optional<int> word = TimeWord(qint64(GateView(eq).AutoOpenSteps()) * plant.settings.GateStep100ms);
        if (!word)
            return "a gate opening outside 16 bits";
        plant.commandSlots.GateOpen(plant, index, *word, GateMoveCode::Move);
    }
    // Recorded last, so a refused travel time leaves the gate marked as not yet positioned and a
    // later scan can try again.
    GateState(st).AutoOpened() = GateView(eq).AutoOpenSteps();
    return nullptr;
}

// Uses the switch-off texts, their own runs and the item's LogicOff clock fields, so its delays do
// not mix with those of the other pass.
void RunSwitchOffRules(PlantContext& plant)
{
    RunPass(plant, false);
}

void RunSwitchOnRules(PlantContext& plant)
{
    RunPass(plant, true);
}

}  // namespace granary
