// Evaluations per second of interlock rule expressions: our evaluator against
// muParser evaluating the same expressions written in its infix syntax, with
// the operands read from the same plant tables through callbacks. Two sets: a
// small realistic set of an elevator's rules (the demonstration project
// carries no rule files) and 1000 generated rules.
#include "interlocks/rule_expression.h"
#include "model/tables.h"

#include <benchmark/benchmark.h>
#ifdef GRANARY_HAVE_MUPARSER
#include <muParser.h>
#endif

#include <QStringList>
#include <random>

namespace granary {
namespace {

// Compares two evaluators on the same postfix rules and the same plant data. RulePlant fills the
// tables with repeating patterns, and Plant() keeps the single copy both sides read. RunOurs
// compiles each rule into a RuleExpression; RunMuParser turns it into infix text and gives the
// parser callbacks that look up the operands. Both prepare their rules before the timed loop, so
// only evaluation is measured.
constexpr int Slots = 511;

struct RulePlant
{
    RulePlant()
    {
        t.EquipCount = Slots;
        // Items are numbered from 1, so the tables need one more element than there are items;
        // element 0 keeps its defaults.
        t.Equip.assign(Slots + 1, EquipRecord {});
        t.EquipState.assign(Slots + 1, EquipStateRecord {});
        t.RouteCount = 8;
        t.Routes.assign(9, RouteRecord {});
        for (int i = 1; i <= Slots; ++i) {
            EquipRecord& eq = t.Equip[size_t(i)];
            eq.InUse = 1;
            // Every fifth item has mode 4 and the rest mode 1, so Eqp() goes through both its raw
            // and its yes/no result.
            eq.Mode = i % 5 == 0 ? 4 : 1;
            eq.PictureType = 1;
            EquipStateRecord& st = t.EquipState[size_t(i)];
            st.RunState = qint16(i % 4);
            // Timers run from 0 to 2999: item 12 gets 84, while item 429 wraps from 3003 to 3.
            st.LogicOffTimer = i * 7 % 3000;
            // Only every third item is marked, on one route: item 24 on route 0, item 3 on route
            // 3, item 10 on none.
            st.RouteMarks[size_t(i % 8)] = i % 3 == 0 ? 1 : 0;
        }
        // Even routes get status 4, which Eqr() and Inr() accept, and odd ones status 1, which
        // they do not.
        for (int r = 0; r < 8; ++r)
            t.Routes[size_t(r)].Status = qint16(r % 2 == 0 ? 4 : 1);
        for (int c = 0; c < 64; ++c)
            for (int k = 0; k < 16; ++k)
                for (int ch = 0; ch < 16; ++ch)
                    t.Images.InputBits(c, k, ch) = quint8((c + k + ch) % 3 == 0);
    }
    Tables t;
};

RulePlant& Plant()
{
    static RulePlant plant;
    return plant;
}

struct Rule
{
    int equip;
    QString rpn;
};

// An elevator's rules: stop the feeding conveyor when the elevator it feeds
// stops, stop a machine whose aspiration fan stops, open a gate only while
// its route runs, and so on.
std::vector<Rule> RealisticRules()
{
    // Operators follow their operands. The first rule belongs to item 2 and negates eqp(3); item 3
    // has mode 1 and RunState 3, so eqp(3) is 1 and the rule gives 0.
    return {
        { 2, "eqp(3) !" },
        { 4, "eqp(5) ! eqp(6) ! |" },
        { 7, "eqp(8) ! cob(1,2,3) |" },
        { 10, "eqr(10) ! eqp(11) !  &" },
        { 12, "tmr(12) 1500 > eqp(13) &" },
        { 14, "cob(2,1,4) cob(2,1,5) & eqp(15) |" },
        { 16, "rou(2) 4 == eqp(17) &" },
        { 18, "eqp(19) eqp(21) & eqp(22) & !" },
        { 23, "inr(24) 0 >= eqp(24) &" },
        { 25, "eqp(26) 3 == cob(3,3,3) ! &" },
    };
}

std::vector<Rule> GeneratedRules(int count)
{
    // The fixed seed gives both evaluators the same generated rules within one build.
    std::mt19937 gen(20);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    auto operand = [&]() -> QString {
        // Two of the five equally likely cases give "eqp", making it twice as frequent as each
        // other operand kind.
        switch (pick(0, 4)) {
        case 0:
        case 1: return QStringLiteral("eqp(%1)").arg(pick(1, Slots));
        case 2: return QStringLiteral("cob(%1,%2,%3)").arg(pick(0, 63)).arg(pick(0, 15)).arg(pick(0, 15));
        case 3: return QStringLiteral("tmr(%1)").arg(pick(1, Slots));
        default: return QString::number(pick(0, 3000));
        }
    };
    static const char* const ops[] = { "&", "|", "==", "<", ">", "+", "-" };
    std::vector<Rule> rules;
    for (int r = 0; r < count; ++r) {
        QString text = operand();
        const int terms = pick(1, 5);
        // Each round adds one operand and one binary operator, so the stack always ends with a
        // single value. With 1 to 5 rounds a rule has 2 to 6 operands; "!" replaces the top value
        // and leaves the depth alone.
        for (int k = 0; k < terms; ++k) {
            text += QLatin1Char(' ') + operand() + QLatin1Char(' ') + QLatin1String(ops[pick(0, 6)]);
            if (pick(0, 5) == 0)
                text += QStringLiteral(" !");
        }
        rules.push_back({ pick(1, Slots), text });
    }
    return rules;
}

void RunOurs(benchmark::State& state, const std::vector<Rule>& rules)
{
    const Tables& t = Plant().t;
    std::vector<std::pair<int, RuleExpression>> compiled;
    for (const Rule& r : rules)
        compiled.emplace_back(r.equip, RuleExpression(r.rpn));
    for (auto _ : state) {
        for (const auto& [equip, expr] : compiled) {
            const RuleOutcome out = expr.Evaluate(RuleScope { t, equip, equip, false });
            benchmark::DoNotOptimize(out.value);
        }
    }
    // Counted per rule, not per pass over the set, so sets of different sizes can be compared.
    state.SetItemsProcessed(state.iterations() * qint64(rules.size()));
}

void BM_Rules_Realistic(benchmark::State& state)
{
    RunOurs(state, RealisticRules());
}
BENCHMARK(BM_Rules_Realistic);

void BM_Rules_Generated1000(benchmark::State& state)
{
    RunOurs(state, GeneratedRules(1000));
}
BENCHMARK(BM_Rules_Generated1000);

#ifdef GRANARY_HAVE_MUPARSER

// The operands as muParser callbacks over the same tables (the rule's own
// item is the scope of "eqr"; the callbacks see it through this variable).
int g_ruleEquip = 0;

// The order of the checks matters: repair (except for PictureType 17) and ShownState 9 give 1
// before the mode is looked at. Otherwise modes 1 and 5 reduce RunState to 0 or 1, while other
// positive modes return it raw, so item 15 with mode 4 yields 3.
double Eqp(double n)
{
    const Tables& t = Plant().t;
    const int i = int(n);
    if (i < 0 || i > t.EquipCount)
        throw mu::ParserError("item outside the table");
    const EquipRecord& eq = t.Equip[size_t(i)];
    const EquipStateRecord& st = t.EquipState[size_t(i)];
    if (eq.PictureType != 17 && st.InRepair != 0)
        return 1;
    if (st.ShownState == 9)
        return 1;
    if (eq.Mode == 1 || eq.Mode == 5)
        return (st.RunState == 1 || st.RunState == 3) ? 1 : 0;
    return eq.Mode <= 0 ? 0 : st.RunState;
}
double Cob(double c, double k, double ch)
{
    return Plant().t.Images.InputBits.At(int(c), int(k), int(ch));
}
double Tmr(double n)
{
    return Plant().t.EquipState.at(size_t(n)).LogicOffTimer;
}
double Rou(double r)
{
    return Plant().t.Routes.at(size_t(r)).Status;
}
// Both the named item and the rule's own item must be marked on the same route, and that route
// must have status 4 or 5. Items 6 and 30 share route 6 with status 4, so the result is 1; item 10
// has no mark and gives 0.
double Eqr(double n)
{
    const Tables& t = Plant().t;
    const auto& st = t.EquipState.at(size_t(n));
    const auto& own = t.EquipState.at(size_t(g_ruleEquip));
    for (int r = 0; r < t.RouteCount; ++r)
        if (st.RouteMarks[size_t(r)] > 0 && own.RouteMarks[size_t(r)] > 0
            && (t.Routes[size_t(r)].Status == 4 || t.Routes[size_t(r)].Status == 5))
            return 1;
    return 0;
}
// Returns the first matching route's index, which may be 0, so a miss is reported as the negated
// item number. inr(24) finds route 0 and passes "0 >="; inr(3) meets status 1 on route 3 and gives
// -3.
double Inr(double n)
{
    const Tables& t = Plant().t;
    const auto& st = t.EquipState.at(size_t(n));
    for (int r = 0; r < t.RouteCount; ++r) {
        const qint16 s = t.Routes[size_t(r)].Status;
        if (st.RouteMarks[size_t(r)] > 0 && (s == 3 || s == 4 || s == 5))
            return r;
    }
    return -n;
}
double NotOp(double v)
{
    return v == 0 ? 1 : 0;
}

// The same expression in infix form.
std::string Infix(const QString& rpn)
{
    // Holds finished infix pieces. "eqp(5) ! eqp(6) ! |" becomes "((!eqp(5)) || (!eqp(6)))"; the
    // brackets keep the postfix order whatever muParser's precedence is.
    QStringList stack;
    for (QString token : rpn.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool number = false;
        token.toInt(&number);
        // Operators have one or two characters, so a longer token is an operand; the number test
        // catches short numbers such as "0".
        if (number || token.size() >= 3) {
            stack << token;
        } else if (token == QLatin1String("!")) {
            stack.last() = QStringLiteral("(!") + stack.last() + QLatin1Char(')');
        } else {
            // The right operand was pushed last and comes off first; swapping the two would change
            // "-", "<" and ">".
            const QString right = stack.takeLast();
            const QString left = stack.takeLast();
            QString op = token;
            if (op == QLatin1String("&"))
                op = QStringLiteral("&&");
            else if (op == QLatin1String("|"))
                op = QStringLiteral("||");
            stack << QLatin1Char('(') + left + QLatin1Char(' ') + op + QLatin1Char(' ') + right + QLatin1Char(')');
        }
    }
    return stack.last().toStdString();
}

void RunMuParser(benchmark::State& state, const std::vector<Rule>& rules)
{
    std::vector<std::pair<int, std::unique_ptr<mu::Parser>>> parsers;
    for (const Rule& r : rules) {
        auto p = std::make_unique<mu::Parser>();
        // Not optimised away: every evaluation reads the plant, as ours does.
        p->DefineFun("eqp", Eqp, false);
        p->DefineFun("cob", Cob, false);
        p->DefineFun("tmr", Tmr, false);
        p->DefineFun("rou", Rou, false);
        p->DefineFun("eqr", Eqr, false);
        p->DefineFun("inr", Inr, false);
        p->DefineInfixOprt("!", NotOp);
        p->SetExpr(Infix(r.rpn));
        p->Eval();  // compiles the bytecode
        parsers.emplace_back(r.equip, std::move(p));
    }
    for (auto _ : state) {
        for (auto& [equip, parser] : parsers) {
            // Must be set before each evaluation, because Eqr() takes the rule's own item from it.
            g_ruleEquip = equip;
            benchmark::DoNotOptimize(parser->Eval());
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(rules.size()));
}

void BM_MuParser_Realistic(benchmark::State& state)
{
    RunMuParser(state, RealisticRules());
}
BENCHMARK(BM_MuParser_Realistic);

void BM_MuParser_Generated1000(benchmark::State& state)
{
    RunMuParser(state, GeneratedRules(1000));
}
BENCHMARK(BM_MuParser_Generated1000);

#endif

}  // namespace
}  // namespace granary
